/*
 * Keeps flat copies of the factions' bodies and attacks so that the hit rules need not walk the
 * scene's lists each time. Refresh rebuilds them only when the scene, the player, a body list or
 * one of the two global change counters differs from what was last seen. Make gathers everything,
 * Index derives the lists of active and cancelling shots, and Stamp records the counters. Drop
 * shrinks the copies in place instead of gathering again.
 */
#include "game/play/hit_roster.hpp"

#include <algorithm>
#include <cstring>

void HitRoster::Refresh(PlayScene& scene, const Actor& player) {
  if (!Current(scene, player)) Make(scene, player);
}

bool HitRoster::Unchanged() const {
  return made_ && attackChanges_ == AttackList::Changes() && flagChanges_ == CountedFlag::Changes();
}

bool HitRoster::Current(PlayScene& scene, const Actor& player) const {
  if (!Unchanged() || scene_ != &scene || player_ != &player) return false;
  // Body lists are plain vectors, changed in place too: they are compared
  // whole, which reads only the lists.
  for (int j = 0; j < kFactions; ++j) {
    const BodyList& list = scene.BodyListAt(j);
    const std::vector<Actor*>& was = bodyLists_[j];
    if (list.size() != was.size()) return false;
    // An empty list is not compared, since its data pointer may be null.
    if (!list.empty() && std::memcmp(list.data(), was.data(), list.size() * sizeof(Actor*)) != 0) {
      return false;
    }
  }
  return true;
}

void HitRoster::Make(PlayScene& scene, const Actor& player) {
  scene_ = &scene;
  player_ = &player;
  for (int j = 0; j < kFactions; ++j) {
    const BodyList& list = scene.BodyListAt(j);
    bodyLists_[j].assign(list.begin(), list.end());
    std::vector<Body>& bodies = bodies_[j];
    bodies.clear();
    for (std::size_t q = 0; q < list.size(); ++q) {
      // The flags are scattered over the heap: asked for ahead.
      if (q + 16 < list.size()) __builtin_prefetch(&list[q + 16]->Active);
      Actor* a = list[q];
      const bool figure = a == &player;
      // The player is kept even when inactive. The stored number is the place in the full list,
      // not among the kept bodies.
      if (figure || a->Active) bodies.push_back(Body{a, static_cast<int>(q), figure});
    }
  }
  // The attack lists are linked lists, and following one is a chain of
  // waits on memory: the eight are followed side by side, a step of each in
  // turn, so that their waits overlap.
  AttackList::iterator at[kFactions];
  AttackList::iterator end[kFactions];
  std::uint32_t next[kFactions];
  std::uint32_t total = 0;
  for (int i = 0; i < kFactions; ++i) {
    AttackList& list = scene.AttackListAt(i);
    at[i] = list.begin();
    end[i] = list.end();
    // Lists of 3, 0 and 2 shots start at 0, 3 and 3. Each list fills its own range, so taking
    // turns does not disturb its order.
    first_[i] = next[i] = total;
    total += static_cast<std::uint32_t>(list.size());
  }
  first_[kFactions] = total;
  shots_.resize(total);
  faction_.resize(total);
  activeFlags_.resize(total);
  cancels_.resize(total);
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < kFactions; ++i) {
      if (at[i] == end[i]) continue;
      more = true;
      Shot* shot = *at[i]++;
      const std::uint32_t n = next[i]++;
      shots_[n] = shot;
      faction_[n] = static_cast<std::uint8_t>(i);
      activeFlags_[n] = shot->Active != 0;
      cancels_[n] = shot->CancelsAttacks != 0;
    }
  }
  Index();
  Stamp();
}

void HitRoster::Index() {
  for (int i = 0; i < kFactions; ++i) active_[i].clear();
  cancellers_.clear();
  for (std::uint32_t n = 0; n < shots_.size(); ++n) {
    if (activeFlags_[n]) active_[faction_[n]].push_back(n);
    if (cancels_[n]) cancellers_.push_back(n);
  }
}

void HitRoster::Stamp() {
  attackChanges_ = AttackList::Changes();
  flagChanges_ = CountedFlag::Changes();
  made_ = true;
}

// The numbers are slots in the present arrays. Stamp accepts every change counted so far, so the
// scene's lists and flags must differ from the copies only by these shots.
void HitRoster::Drop(const std::vector<std::uint32_t>& numbers) {
  if (numbers.empty()) {
    Stamp();
    return;
  }
  dropped_.assign(shots_.size(), 0);
  // Marking slots makes a number given twice harmless.
  for (std::uint32_t n : numbers) dropped_[n] = 1;
  std::uint32_t kept = 0;
  std::uint32_t firsts[kFactions + 1] = {};
  for (std::uint32_t n = 0; n < shots_.size(); ++n) {
    if (dropped_[n]) continue;
    // kept never passes n, so no unread slot is overwritten and the order stays.
    shots_[kept] = shots_[n];
    faction_[kept] = faction_[n];
    activeFlags_[kept] = activeFlags_[n];
    cancels_[kept] = cancels_[n];
    ++firsts[faction_[kept] + 1];
    ++kept;
  }
  shots_.resize(kept);
  faction_.resize(kept);
  activeFlags_.resize(kept);
  cancels_.resize(kept);
  for (int i = 0; i < kFactions; ++i) firsts[i + 1] += firsts[i];
  std::copy(firsts, firsts + kFactions + 1, first_);
  Index();
  Stamp();
}
