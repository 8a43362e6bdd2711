// Factions and hits: the attacks of each faction against the bodies of the
// others, body contact, attacks cancelling attacks, kills and the cap on the
// number of objects.
//
// The rules walk faction by faction, attack by attack and body by body in
// list order, and that order decides which kill comes first, which sounds
// play and when the walk stops. The walk here keeps it exactly while looking
// only at pairs that can meet: the characters' boxes do not move during a
// pass, so they are put in bucket grids once and each attack or body finds
// its partners there, taken in list order; the player, whom an item applied
// mid-pass may warp, scale or resize, is tested where it stands in its list.
#include "game/play/hits.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/hit_grid.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

void (*RuleSoundObserver)(SoundId id) = nullptr;

void PlayRuleSound(SoundId id) {
  PlaySoundGroup(GroupOf(id), kPlayOnce);
  if (RuleSoundObserver) RuleSoundObserver(id);
}

namespace {

bool IsSolid(const Actor& a) { return a.Definition.BlockLike == 1; }
bool IsSolidWithoutHp(const Actor& a) {
  return IsSolid(a) && a.Definition.HitPoints == kNoHitPoints;
}

HitBox BodyBox(const ObjectCore& o) { return HitBox{o.X, o.Y, o.Right, o.Bottom}; }

bool SameBox(const HitBox& a, const HitBox& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

bool InHitList(const Shot& s, int identity) {
  const auto* list = s.HitList.get();
  return list && std::find(list->begin(), list->end(), identity) != list->end();
}

void AddToHitList(Shot& s, int identity) {
  if (!s.HitList && !s.HitList.Create()) return;
  s.HitList->push_back(identity);
}

bool MemoryHolds(const Actor& a, int identity) {
  const HitMemory* m = a.Memory.get();
  if (!m) return false;
  for (const HitMemoryEntry& e : *m) {
    if (e.Identity == identity) return true;
  }
  return false;
}

void Remember(Actor& a, int identity) {
  if (a.Memory) a.Memory->push_back(HitMemoryEntry{identity, StageHeader.ContactCooldown});
}

// A body of the pass: a character, boxed, or a figure tested where it stands.
struct BodyRef {
  Actor* actor;
  int faction;   // the body list it is in
  int position;  // its place there
};

// A shot of the pass.
struct AttackRef {
  Shot* shot;
  HitBox box;
  int faction;   // the attack list it is in
  int position;  // its place there
  bool cancels;
  bool removed;  // taken out by this pass
};

// The storage of a pass, kept for the next.
struct HitScratch {
  std::vector<BodyRef> bodies;  // living, active characters by faction and place
  std::vector<BodyRef> direct;  // the player (kind 1), by faction and place
  std::vector<AttackRef> attacks;  // every shot by faction and place
  std::vector<std::uint32_t> activeAttacks[kFactions];
  HitGrid targets;   // hit boxes 2 of the characters
  HitGrid contacts;  // hit boxes 1 of the characters that are not solid
  HitGrid cancellers;
  std::vector<std::uint32_t> found;
  std::vector<std::uint32_t> candidates;
  std::vector<std::uint32_t> candidateStart;
  std::vector<std::uint32_t> cursor;
  std::vector<std::uint32_t> bodyOrder[kFactions];  // entries of bodies that touch, by faction
  struct CancelPair {
    std::uint32_t d;
    std::uint32_t e;
  };
  std::vector<CancelPair> cancelPairs;
  std::vector<std::uint32_t> removedShots;
};

HitScratch& Scratch() {
  static HitScratch s;
  return s;
}

void SortUnique(std::vector<std::uint32_t>& v, std::size_t from) {
  // Candidate lists are short: insertion sort beats the library's set-up.
  for (std::size_t i = from + 1; i < v.size(); ++i) {
    const std::uint32_t x = v[i];
    std::size_t j = i;
    while (j > from && v[j - 1] > x) {
      v[j] = v[j - 1];
      --j;
    }
    v[j] = x;
  }
}

class HitPass {
 public:
  explicit HitPass(PlayScene& scene) : scene_(scene), s_(Scratch()) {}

  int Run() {
    Gather();
    int result = AttacksAgainstBodies();
    if (result == kGoOn) result = BodyContacts();
    if (result == kGoOn) CancelAttacks();
    Flush();
    if (result != kGoOn) return result;
    return message_ ? kShowMessage : kGoOn;
  }

 private:
  // Every body and attack once, into the pass's own arrays.
  void Gather() {
    s_.bodies.clear();
    s_.direct.clear();
    s_.attacks.clear();
    s_.removedShots.clear();
    s_.targets.Clear();
    s_.contacts.Clear();
    for (int j = 0; j < kFactions; ++j) {
      const BodyList& list = scene_.BodyListAt(j);
      for (std::size_t q = 0; q < list.size(); ++q) {
        Actor* a = list[q];
        const BodyRef ref{a, j, static_cast<int>(q)};
        if (a->Kind == kKindPlayer) {
          s_.direct.push_back(ref);
          continue;
        }
        if (!a->Active || a->Dead) continue;
        const auto id = static_cast<std::uint32_t>(s_.bodies.size());
        s_.bodies.push_back(ref);
        s_.targets.Add(a->HitBox2.Box, id);
        if (!IsSolid(*a)) s_.contacts.Add(a->HitBox1.Box, id);
      }
    }
    s_.targets.Build();
    s_.contacts.Build();
    for (int i = 0; i < kFactions; ++i) {
      s_.activeAttacks[i].clear();
      const AttackList& list = scene_.AttackListAt(i);
      for (std::size_t q = 0; q < list.size(); ++q) {
        Shot* shot = list[q];
        const auto id = static_cast<std::uint32_t>(s_.attacks.size());
        s_.attacks.push_back(AttackRef{shot, BodyBox(*shot), i, static_cast<int>(q),
                                       shot->CancelsAttacks != 0, false});
        if (shot->Active) s_.activeAttacks[i].push_back(id);
      }
    }
  }

  // ---- step 1

  int AttacksAgainstBodies() {
    for (int i = 0; i < kFactions; ++i) {
      const std::vector<std::uint32_t>& mine = s_.activeAttacks[i];
      if (mine.empty()) continue;
      // Each attack's characters of other factions, in list order.
      s_.candidates.clear();
      s_.candidateStart.clear();
      s_.cursor.clear();
      for (std::uint32_t m : mine) {
        const std::size_t from = s_.candidates.size();
        s_.candidateStart.push_back(static_cast<std::uint32_t>(from));
        s_.cursor.push_back(static_cast<std::uint32_t>(from));
        s_.targets.Query(s_.attacks[m].box, [&](std::uint32_t b) {
          if (s_.bodies[b].faction != i) s_.candidates.push_back(b);
        });
        SortUnique(s_.candidates, from);
      }
      s_.candidateStart.push_back(static_cast<std::uint32_t>(s_.candidates.size()));
      for (int j = 0; j < kFactions; ++j) {
        if (j == i || scene_.BodyListAt(j).empty()) continue;
        for (std::size_t k = 0; k < mine.size(); ++k) {
          AttackRef& m = s_.attacks[mine[k]];
          std::uint32_t& at = s_.cursor[k];
          const std::uint32_t end = s_.candidateStart[k + 1];
          while (at < end && s_.bodies[s_.candidates[at]].faction < j) ++at;
          if (m.removed) continue;
          bool spent = false;
          int result = kGoOn;
          // The characters of faction j this attack overlaps, with the
          // figures of faction j at their places among them.
          std::size_t d = 0;
          auto nextDirect = [&]() -> const BodyRef* {
            while (d < s_.direct.size() && s_.direct[d].faction < j) ++d;
            return d < s_.direct.size() && s_.direct[d].faction == j ? &s_.direct[d] : nullptr;
          };
          while (result == kGoOn) {
            const BodyRef* figure = nextDirect();
            const BodyRef* body = at < end && s_.bodies[s_.candidates[at]].faction == j
                                      ? &s_.bodies[s_.candidates[at]]
                                      : nullptr;
            if (!figure && !body) break;
            if (figure && (!body || figure->position < body->position)) {
              ++d;
              result = Strike(m, *figure->actor, spent);
            } else {
              ++at;
              result = Strike(m, *body->actor, spent);
            }
          }
          if (result != kGoOn) return result;
          if (spent) RemoveShot(mine[k]);
        }
      }
    }
    return kGoOn;
  }

  // One attack on one body; spent is set when the attack is used up.
  int Strike(AttackRef& ref, Actor& v, bool& spent) {
    Shot& m = *ref.shot;
    if (!m.Active || !v.Active || v.Dead) return kGoOn;
    const bool hard = IsSolidWithoutHp(v);
    if (hard && m.PassesBlocks) return kGoOn;
    if (!HitBox::Overlaps(v.HitBox2.Box, ref.box) || InHitList(m, v.Identity)) return kGoOn;
    const int damage = m.Page.Damage;
    if (v.ChangeHp(-damage)) {
      if (v.Kind == kKindCharacter) PlayRuleSound(SoundId::Death);
      const int r = scene_.KillObject(v);
      if (r == kStageCleared || r == kPlayerDies) return r;
      if (r == kShowMessage) message_ = true;
    } else if (!hard && (damage != 0 || m.Page.Impact != 0)) {
      PlayRuleSound(SoundId::Damage);
    }
    if (!hard) v.KnockbackFromShot(m);
    if (!m.IsShot) {
      AddToHitList(m, v.Identity);  // a sword strike hits each body once
    } else if (m.Page.CharacterPenetration != 0) {
      AddToHitList(m, v.Identity);
      if (IsSolid(v) && !m.PassesBlocks) spent = true;
    } else {
      spent = true;
    }
    if (m.Page.AcquiredItem != 0) {
      Item acquired;
      acquired.Setup(0, CellAt(PaletteCells, m.Page.AcquiredItem).Item, 0);
      const int r = scene_.ApplyItem(&acquired);
      if (r == kStageCleared || r == kPlayerDies) return r;
      if (r == kShowMessage) message_ = true;
    }
    return kGoOn;
  }

  // ---- step 2

  int BodyContacts() {
    // The bodies of each faction that can touch, in list order.
    for (auto& order : s_.bodyOrder) order.clear();
    for (std::uint32_t b = 0; b < s_.bodies.size(); ++b) {
      if (!IsSolid(*s_.bodies[b].actor)) s_.bodyOrder[s_.bodies[b].faction].push_back(b);
    }
    // Each character's partners of later factions, in list order.
    s_.candidates.clear();
    s_.candidateStart.assign(s_.bodies.size() + 1, 0);
    for (std::uint32_t b = 0; b < s_.bodies.size(); ++b) {
      const std::size_t from = s_.candidates.size();
      s_.candidateStart[b] = static_cast<std::uint32_t>(from);
      const BodyRef& t = s_.bodies[b];
      if (IsSolid(*t.actor)) continue;
      s_.contacts.Query(t.actor->HitBox1.Box, [&](std::uint32_t a) {
        if (s_.bodies[a].faction > t.faction) s_.candidates.push_back(a);
      });
      SortUnique(s_.candidates, from);
    }
    s_.candidateStart[s_.bodies.size()] = static_cast<std::uint32_t>(s_.candidates.size());
    s_.cursor.assign(s_.candidateStart.begin(), s_.candidateStart.end());

    for (int g = 0; g < kFactions; ++g) {
      if (scene_.BodyListAt(g).empty()) continue;
      for (int h = g + 1; h < kFactions; ++h) {
        if (scene_.BodyListAt(h).empty()) continue;
        // The bodies of g in list order: characters and figures merged.
        const std::vector<std::uint32_t>& chars = s_.bodyOrder[g];
        std::size_t c = 0;
        std::size_t d = FirstDirect(g);
        while (true) {
          const bool haveChar = c < chars.size();
          const bool haveFigure = d < s_.direct.size() && s_.direct[d].faction == g;
          if (!haveChar && !haveFigure) break;
          int result;
          if (haveFigure &&
              (!haveChar || s_.direct[d].position < s_.bodies[chars[c]].position)) {
            result = FigureContacts(*s_.direct[d].actor, h);
            ++d;
          } else {
            result = CharacterContacts(chars[c], h);
            ++c;
          }
          if (result != kGoOn) return result;
        }
      }
    }
    return kGoOn;
  }

  std::size_t FirstDirect(int faction) const {
    std::size_t d = 0;
    while (d < s_.direct.size() && s_.direct[d].faction < faction) ++d;
    return d;
  }

  // A character t against the bodies of faction h.
  int CharacterContacts(std::uint32_t tb, int h) {
    Actor& t = *s_.bodies[tb].actor;
    std::uint32_t& at = s_.cursor[tb];
    const std::uint32_t end = s_.candidateStart[tb + 1];
    while (at < end && s_.bodies[s_.candidates[at]].faction < h) ++at;
    std::uint32_t k = at;
    std::size_t d = FirstDirect(h);
    while (true) {
      const bool haveChar = k < end && s_.bodies[s_.candidates[k]].faction == h;
      const bool haveFigure = d < s_.direct.size() && s_.direct[d].faction == h;
      if (!haveChar && !haveFigure) return kGoOn;
      int result;
      if (haveFigure && (!haveChar || s_.direct[d].position <
                                          s_.bodies[s_.candidates[k]].position)) {
        result = Touch(t, *s_.direct[d].actor);
        ++d;
      } else {
        result = Touch(t, *s_.bodies[s_.candidates[k]].actor);
        ++k;
      }
      if (result != kGoOn) return result;
    }
  }

  // A figure t against the bodies of faction h: its box is looked up again
  // whenever a contact has moved or resized it.
  int FigureContacts(Actor& t, int h) {
    int done = -1;  // the list place last handled
    while (true) {
      const HitBox box = t.HitBox1.Box;
      s_.found.clear();
      s_.contacts.Query(box, [&](std::uint32_t a) {
        if (s_.bodies[a].faction == h && s_.bodies[a].position > done) s_.found.push_back(a);
      });
      SortUnique(s_.found, 0);
      std::size_t k = 0;
      std::size_t d = FirstDirect(h);
      while (d < s_.direct.size() && s_.direct[d].faction == h && s_.direct[d].position <= done) {
        ++d;
      }
      bool moved = false;
      while (!moved) {
        const bool haveChar = k < s_.found.size();
        const bool haveFigure = d < s_.direct.size() && s_.direct[d].faction == h;
        if (!haveChar && !haveFigure) return kGoOn;
        int result;
        if (haveFigure &&
            (!haveChar || s_.direct[d].position < s_.bodies[s_.found[k]].position)) {
          done = s_.direct[d].position;
          result = Touch(t, *s_.direct[d].actor);
          ++d;
        } else {
          done = s_.bodies[s_.found[k]].position;
          result = Touch(t, *s_.bodies[s_.found[k]].actor);
          ++k;
        }
        if (result != kGoOn) return result;
        moved = !SameBox(box, t.HitBox1.Box);
      }
    }
  }

  // Two bodies of different factions in contact hurt each other.
  int Touch(Actor& t, Actor& a) {
    if (!t.Active || !a.Active || IsSolid(t) || IsSolid(a) || t.Dead || a.Dead) return kGoOn;
    if (!HitBox::Overlaps(t.HitBox1.Box, a.HitBox1.Box) || MemoryHolds(t, a.Identity)) {
      return kGoOn;
    }
    const bool tDied = t.ChangeHp(-static_cast<int>(a.Definition.Damage));
    const bool aDied = a.ChangeHp(-static_cast<int>(t.Definition.Damage));
    t.KnockbackFrom(a);
    a.KnockbackFrom(t);
    if (t.Definition.Damage != 0 || a.Definition.Damage != 0 || t.Definition.Impact != 0 ||
        a.Definition.Impact != 0) {
      PlayRuleSound(SoundId::Damage);
    }
    if (tDied) {
      const int r = scene_.KillObject(t);
      if (r == kStageCleared || r == kPlayerDies) return r;
      if (r == kShowMessage) message_ = true;
    } else {
      Remember(t, a.Identity);
    }
    if (aDied) {
      const int r = scene_.KillObject(a);
      if (r == kStageCleared || r == kPlayerDies) return r;
      if (r == kShowMessage) message_ = true;
    } else {
      Remember(a, t.Identity);
    }
    return kGoOn;
  }

  // ---- step 3

  // Overlapping attacks of two factions where one cancels: the pairs come
  // from the cancelling attacks' grid, then are walked in the rules' order.
  void CancelAttacks() {
    HitGrid& grid = s_.cancellers;
    grid.Clear();
    for (std::uint32_t a = 0; a < s_.attacks.size(); ++a) {
      if (s_.attacks[a].cancels && !s_.attacks[a].removed) grid.Add(s_.attacks[a].box, a);
    }
    grid.Build();
    if (grid.Empty()) return;
    s_.cancelPairs.clear();
    for (std::uint32_t x = 0; x < s_.attacks.size(); ++x) {
      const AttackRef& sx = s_.attacks[x];
      if (sx.removed) continue;
      grid.Query(sx.box, [&](std::uint32_t y) {
        const AttackRef& sy = s_.attacks[y];
        if (sy.faction == sx.faction) return;
        if (sx.cancels && y < x) return;  // both cancel: the pair is met from each side
        if (sx.faction < sy.faction) {
          s_.cancelPairs.push_back({x, y});
        } else {
          s_.cancelPairs.push_back({y, x});
        }
      });
    }
    // Attack entries are numbered by faction and place, so this is the
    // rules' order: faction j, faction k, attack d of j, attack e of k.
    std::sort(s_.cancelPairs.begin(), s_.cancelPairs.end(), [&](const auto& p, const auto& q) {
      const int pk = s_.attacks[p.e].faction;
      const int qk = s_.attacks[q.e].faction;
      if (s_.attacks[p.d].faction != s_.attacks[q.d].faction) return p.d < q.d;
      if (pk != qk) return pk < qk;
      if (p.d != q.d) return p.d < q.d;
      return p.e < q.e;
    });
    std::size_t i = 0;
    while (i < s_.cancelPairs.size()) {
      // One attack d against the attacks of one faction k.
      const std::uint32_t d = s_.cancelPairs[i].d;
      const int k = s_.attacks[s_.cancelPairs[i].e].faction;
      bool marked = false;
      for (; i < s_.cancelPairs.size() && s_.cancelPairs[i].d == d &&
             s_.attacks[s_.cancelPairs[i].e].faction == k;
           ++i) {
        const std::uint32_t e = s_.cancelPairs[i].e;
        if (s_.attacks[d].removed || s_.attacks[e].removed) continue;
        if (s_.attacks[d].cancels) marked = true;
        if (s_.attacks[e].cancels) RemoveShot(e);
      }
      if (marked) RemoveShot(d);
    }
  }

  // ---- removal

  void RemoveShot(std::uint32_t a) {
    s_.attacks[a].removed = true;
    s_.removedShots.push_back(a);
  }

  // The shots taken out by the pass leave their attack lists and shot lists.
  void Flush() {
    for (std::uint32_t a : s_.removedShots) {
      const AttackRef& ref = s_.attacks[a];
      Shot* shot = ref.shot;
      scene_.AttackListAt(ref.faction).Remove(shot);
      ShotList& list = shot->Kind == kKindPlayer ? ThePlayer.Shots : scene_.EnemyShots;
      list.Remove(shot);
    }
    s_.removedShots.clear();
  }

  PlayScene& scene_;
  HitScratch& s_;
  bool message_ = false;
};

}  // namespace

int PlayScene::ResolveHits(Player&, CharacterListRec&) { return HitPass(*this).Run(); }

int PlayScene::KillObject(Actor& a) {
  if (a.Kind == kKindPlayer) return kPlayerDies;
  if (a.Dead) return kGoOn;
  const int result = ApplyItem(a.DropItem());
  a.Dead = 1;
  return result;
}

namespace {

void TrimShots(PlayScene& scene, ShotList& list) {
  while (list.size() > kObjectCap) {
    Shot& newest = list.back();
    scene.AttackListAt(newest.Page.Faction).Remove(&newest);
    list.pop_back();
  }
}

}  // namespace

void PlayScene::LimitObjects(ShotList& playerShots, CharacterListRec& characters,
                             ShotList& enemyShots) {
  TrimShots(*this, playerShots);
  while (characters.size() > kObjectCap) {
    Character& newest = characters.back();
    BodyListAt(newest.Faction).Remove(&newest);
    characters.pop_back();
  }
  TrimShots(*this, enemyShots);
}
