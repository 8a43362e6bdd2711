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
// Which objects take part is kept between passes (HitRoster), so a pass
// looks at the objects on screen and, for cancelling, at the boxes of the
// attacks that may meet a cancelling one, not at every object of the lists.
#include "game/play/hits.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/hit_grid.hpp"
#include "game/play/hit_roster.hpp"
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
  return std::find(s.HitList.begin(), s.HitList.end(), identity) != s.HitList.end();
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

// A body of the pass with what the rules read of it. A character's boxes and
// bytes hold for the whole pass; the figure's (the player's) are read again
// before every pair, since an item applied mid-pass may move or change it.
struct BodyRef {
  Actor* actor;
  HitBox box1;  // contact
  HitBox box2;  // what attacks hit
  int faction;   // the body list it is in
  int position;  // its place there
  int identity;
  int damage;
  int impact;
  bool active;
  bool dead;
  bool solid;
  bool hard;  // solid without hit points
};

// The pass reads a few fields spread over each object, most of them on
// lines no longer in the nearest caches: the lines are asked for some
// objects ahead, so that their waits overlap.
constexpr std::size_t kAhead = 6;

void PrefetchBody(const Actor& a) {
  __builtin_prefetch(&a.Identity);
  __builtin_prefetch(&a.Active);
  __builtin_prefetch(&a.Dead);
  __builtin_prefetch(&a.Definition.BlockLike);
  __builtin_prefetch(&a.Definition.Impact);
  __builtin_prefetch(&a.Memory);
  __builtin_prefetch(&a.HitBox1.Box.Bottom);
  __builtin_prefetch(&a.HitBox2.Box.Bottom);
}

void PrefetchAttack(const Shot& s) {
  __builtin_prefetch(&s.X);
  __builtin_prefetch(&s.Bottom);
  __builtin_prefetch(&s.Active);
  __builtin_prefetch(&s.HitList);
  __builtin_prefetch(&s.Page.CharacterPenetration);
}

void ReadBody(BodyRef& b) {
  const Actor& a = *b.actor;
  b.box1 = a.HitBox1.Box;
  b.box2 = a.HitBox2.Box;
  b.identity = a.Identity;
  b.damage = a.Definition.Damage;
  b.impact = a.Definition.Impact;
  b.active = a.Active != 0;
  b.dead = a.Dead != 0;
  b.solid = IsSolid(a);
  b.hard = IsSolidWithoutHp(a);
}

// An active shot of the pass; its box and bytes hold for the whole pass.
// Made without zeroing: a pass fills every field.
struct AttackRef {
  AttackRef() {}
  Shot* shot;
  HitBox box;
  std::uint32_t number;  // in the roster
  int damage;
  int impact;
  int acquired;
  bool passes;
  bool sword;
  bool pierces;
};

// The storage of a pass, kept for the next.
struct HitScratch {
  HitRoster roster;
  std::vector<BodyRef> bodies;  // living, active characters by faction and place
  std::vector<BodyRef> figures;  // the player, by faction and place
  std::vector<AttackRef> attacks;  // the active shots by faction and place
  std::vector<std::uint32_t> activeAttacks[kFactions];
  std::vector<std::uint8_t> removed;  // by roster number: taken out by this pass
  HitGrid targets;   // hit boxes 2 of the characters
  HitGrid contacts;  // hit boxes 1 of the characters that are not solid
  HitGrid cancellers;
  std::vector<std::uint32_t> found;
  std::vector<std::uint32_t> candidates;
  std::vector<std::uint32_t> candidateStart;
  std::vector<std::uint32_t> cursor;
  std::vector<std::uint32_t> bodyOrder[kFactions];  // characters that can touch, by faction
  struct CancelPair {
    std::uint32_t d;  // roster numbers, d of the lower faction
    std::uint32_t e;
    std::uint8_t df;  // their factions
    std::uint8_t ef;
  };
  std::vector<CancelPair> cancelPairs;
  std::vector<std::uint32_t> removedShots;
};

HitScratch& Scratch() {
  static HitScratch s;
  return s;
}

void SortRange(std::vector<std::uint32_t>& v, std::size_t from) {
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
  HitPass(PlayScene& scene, const Player& player) : scene_(scene), player_(player), s_(Scratch()) {}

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
  // The bodies and attacks that take part, into the pass's own arrays.
  void Gather() {
    HitRoster& roster = s_.roster;
    roster.Refresh(scene_, player_);
    s_.bodies.clear();
    s_.figures.clear();
    s_.attacks.clear();
    s_.removedShots.clear();
    s_.removed.assign(roster.AttackCount(), 0);
    s_.targets.Clear();
    s_.contacts.Clear();
    for (int j = 0; j < kFactions; ++j) {
      const std::vector<HitRoster::Body>& members = roster.Bodies(j);
      for (std::size_t q = 0; q < members.size(); ++q) {
        if (q + kAhead < members.size()) PrefetchBody(*members[q + kAhead].actor);
        const HitRoster::Body& member = members[q];
        Actor* a = member.actor;
        if (!member.figure && (!a->Active || a->Dead)) continue;
        // Its memory, which the contacts read.
        if (a->Memory && !a->Memory->empty()) __builtin_prefetch(a->Memory->data());
        BodyRef& ref = (member.figure ? s_.figures : s_.bodies).emplace_back();
        ref.actor = a;
        ref.faction = j;
        ref.position = member.position;
        if (member.figure) continue;
        ReadBody(ref);
        const auto id = static_cast<std::uint32_t>(s_.bodies.size() - 1);
        s_.targets.Add(ref.box2, id);
        if (!ref.solid) s_.contacts.Add(ref.box1, id);
      }
    }
    s_.targets.Build();
    s_.contacts.Build();
    for (int i = 0; i < kFactions; ++i) {
      s_.activeAttacks[i].clear();
      const std::vector<std::uint32_t>& active = roster.ActiveAttacks(i);
      for (std::size_t q = 0; q < active.size(); ++q) {
        if (q + kAhead < active.size()) PrefetchAttack(*roster.AttackAt(active[q + kAhead]));
        const std::uint32_t n = active[q];
        Shot* shot = roster.AttackAt(n);
        if (!shot->Active) continue;
        if (!shot->HitList.empty()) __builtin_prefetch(shot->HitList.data());
        s_.activeAttacks[i].push_back(static_cast<std::uint32_t>(s_.attacks.size()));
        AttackRef& ref = s_.attacks.emplace_back();
        ref.shot = shot;
        ref.number = n;
        ref.box = BodyBox(*shot);
        ref.damage = shot->Page.Damage;
        ref.impact = shot->Page.Impact;
        ref.acquired = shot->Page.AcquiredItem;
        ref.passes = shot->PassesBlocks != 0;
        ref.sword = shot->IsShot == 0;
        ref.pierces = shot->Page.CharacterPenetration != 0;
      }
    }
  }

  // The figures of faction f, from the first.
  std::size_t FirstFigure(int faction) const {
    std::size_t d = 0;
    while (d < s_.figures.size() && s_.figures[d].faction < faction) ++d;
    return d;
  }
  bool FigureOf(std::size_t d, int faction) const {
    return d < s_.figures.size() && s_.figures[d].faction == faction;
  }

  // 1 and 2 end the pass; a 3 is remembered.
  int Result(int r) {
    if (r == kShowMessage) message_ = true;
    return r == kStageCleared || r == kPlayerDies ? r : kGoOn;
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
        SortRange(s_.candidates, from);
      }
      s_.candidateStart.push_back(static_cast<std::uint32_t>(s_.candidates.size()));
      for (int j = 0; j < kFactions; ++j) {
        if (j == i || scene_.BodyListAt(j).empty()) continue;
        const std::size_t firstFigure = FirstFigure(j);
        for (std::size_t k = 0; k < mine.size(); ++k) {
          AttackRef& m = s_.attacks[mine[k]];
          std::uint32_t& at = s_.cursor[k];
          const std::uint32_t end = s_.candidateStart[k + 1];
          while (at < end && s_.bodies[s_.candidates[at]].faction < j) ++at;
          if (s_.removed[m.number]) continue;
          bool spent = false;
          // The characters of faction j this attack overlaps, with the
          // figures of faction j at their places among them.
          std::size_t d = firstFigure;
          while (true) {
            BodyRef* body = at < end && s_.bodies[s_.candidates[at]].faction == j
                                ? &s_.bodies[s_.candidates[at]]
                                : nullptr;
            const bool figure = FigureOf(d, j);
            if (!figure && !body) break;
            int r;
            if (figure && (!body || s_.figures[d].position < body->position)) {
              BodyRef& f = s_.figures[d++];
              ReadBody(f);
              r = Strike(m, f, spent);
            } else {
              ++at;
              r = Strike(m, *body, spent);
            }
            if (r != kGoOn) return r;
          }
          if (spent) RemoveShot(m.number);
        }
      }
    }
    return kGoOn;
  }

  // One attack on one body; spent is set when the attack is used up.
  int Strike(const AttackRef& m, BodyRef& v, bool& spent) {
    if (!v.active || v.dead) return kGoOn;
    if (v.hard && m.passes) return kGoOn;
    if (!HitBox::Overlaps(v.box2, m.box)) return kGoOn;
    Shot& shot = *m.shot;
    if (InHitList(shot, v.identity)) return kGoOn;
    Actor& body = *v.actor;
    if (body.ChangeHp(-m.damage)) {
      if (body.Kind == kKindCharacter) PlayRuleSound(SoundId::Death);
      const int r = scene_.KillObject(body);
      v.dead = body.Dead != 0;
      if (Result(r) != kGoOn) return r;
    } else if (!v.hard && (m.damage != 0 || m.impact != 0)) {
      PlayRuleSound(SoundId::Damage);
    }
    if (!v.hard) body.KnockbackFromShot(shot);
    if (m.sword) {
      shot.HitList.push_back(v.identity);  // a sword strike hits each body once
    } else if (m.pierces) {
      shot.HitList.push_back(v.identity);
      if (v.solid && !m.passes) spent = true;
    } else {
      spent = true;
    }
    if (m.acquired != 0) {
      Item acquired;
      acquired.Setup(0, CellAt(PaletteCells, m.acquired).Item, 0);
      if (const int r = Result(scene_.ApplyItem(&acquired))) return r;
    }
    return kGoOn;
  }

  // ---- step 2

  int BodyContacts() {
    // The characters of each faction that can touch, in list order.
    for (auto& order : s_.bodyOrder) order.clear();
    for (std::uint32_t b = 0; b < s_.bodies.size(); ++b) {
      if (!s_.bodies[b].solid) s_.bodyOrder[s_.bodies[b].faction].push_back(b);
    }
    // Each character's partners of later factions, in list order.
    s_.candidates.clear();
    s_.candidateStart.assign(s_.bodies.size() + 1, 0);
    for (std::uint32_t b = 0; b < s_.bodies.size(); ++b) {
      const std::size_t from = s_.candidates.size();
      s_.candidateStart[b] = static_cast<std::uint32_t>(from);
      const BodyRef& t = s_.bodies[b];
      if (t.solid) continue;
      s_.contacts.Query(t.box1, [&](std::uint32_t a) {
        if (s_.bodies[a].faction > t.faction) s_.candidates.push_back(a);
      });
      SortRange(s_.candidates, from);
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
        std::size_t d = FirstFigure(g);
        while (true) {
          const bool haveChar = c < chars.size();
          const bool haveFigure = FigureOf(d, g);
          if (!haveChar && !haveFigure) break;
          int r;
          if (haveFigure && (!haveChar || s_.figures[d].position < s_.bodies[chars[c]].position)) {
            r = FigureContacts(s_.figures[d++], h);
          } else {
            r = CharacterContacts(chars[c++], h);
          }
          if (r != kGoOn) return r;
        }
      }
    }
    return kGoOn;
  }

  // A character t against the bodies of faction h.
  int CharacterContacts(std::uint32_t tb, int h) {
    BodyRef& t = s_.bodies[tb];
    std::uint32_t& at = s_.cursor[tb];
    const std::uint32_t end = s_.candidateStart[tb + 1];
    while (at < end && s_.bodies[s_.candidates[at]].faction < h) ++at;
    std::uint32_t k = at;
    std::size_t d = FirstFigure(h);
    while (true) {
      const bool haveChar = k < end && s_.bodies[s_.candidates[k]].faction == h;
      const bool haveFigure = FigureOf(d, h);
      if (!haveChar && !haveFigure) return kGoOn;
      int r;
      if (haveFigure &&
          (!haveChar || s_.figures[d].position < s_.bodies[s_.candidates[k]].position)) {
        BodyRef& f = s_.figures[d++];
        ReadBody(f);
        r = Touch(t, f);
      } else {
        r = Touch(t, s_.bodies[s_.candidates[k++]]);
      }
      if (r != kGoOn) return r;
    }
  }

  // A figure t against the bodies of faction h: its partners are looked up
  // again whenever a contact has moved or resized it.
  int FigureContacts(BodyRef& t, int h) {
    int done = -1;  // the list place last handled
    while (true) {
      ReadBody(t);
      const HitBox box = t.box1;
      s_.found.clear();
      s_.contacts.Query(box, [&](std::uint32_t a) {
        if (s_.bodies[a].faction == h && s_.bodies[a].position > done) s_.found.push_back(a);
      });
      SortRange(s_.found, 0);
      std::size_t k = 0;
      std::size_t d = FirstFigure(h);
      while (FigureOf(d, h) && s_.figures[d].position <= done) ++d;
      bool moved = false;
      while (!moved) {
        const bool haveChar = k < s_.found.size();
        const bool haveFigure = FigureOf(d, h);
        if (!haveChar && !haveFigure) return kGoOn;
        int r;
        if (haveFigure &&
            (!haveChar || s_.figures[d].position < s_.bodies[s_.found[k]].position)) {
          BodyRef& f = s_.figures[d++];
          done = f.position;
          ReadBody(f);
          r = Touch(t, f);
        } else {
          BodyRef& a = s_.bodies[s_.found[k++]];
          done = a.position;
          r = Touch(t, a);
        }
        if (r != kGoOn) return r;
        ReadBody(t);
        moved = !SameBox(box, t.box1);
      }
    }
  }

  // Two bodies of different factions in contact hurt each other.
  int Touch(BodyRef& t, BodyRef& a) {
    if (!t.active || !a.active || t.solid || a.solid || t.dead || a.dead) return kGoOn;
    if (!HitBox::Overlaps(t.box1, a.box1)) return kGoOn;
    Actor& tb = *t.actor;
    Actor& ab = *a.actor;
    if (MemoryHolds(tb, a.identity)) return kGoOn;
    const bool tDied = tb.ChangeHp(-a.damage);
    const bool aDied = ab.ChangeHp(-t.damage);
    tb.KnockbackFrom(ab);
    ab.KnockbackFrom(tb);
    if (t.damage != 0 || a.damage != 0 || t.impact != 0 || a.impact != 0) {
      PlayRuleSound(SoundId::Damage);
    }
    if (tDied) {
      const int r = scene_.KillObject(tb);
      t.dead = tb.Dead != 0;
      if (Result(r) != kGoOn) return r;
    } else {
      Remember(tb, a.identity);
    }
    if (aDied) {
      const int r = scene_.KillObject(ab);
      a.dead = ab.Dead != 0;
      if (Result(r) != kGoOn) return r;
    } else {
      Remember(ab, t.identity);
    }
    return kGoOn;
  }

  // ---- step 3

  // Overlapping attacks of two factions where one cancels: the pairs come
  // from the cancelling attacks' grid, then are walked in the rules' order.
  // Inactive attacks take part too, so every attack of a faction that faces
  // a cancelling one of another is looked at; the other factions' are not.
  void CancelAttacks() {
    const HitRoster& roster = s_.roster;
    HitGrid& grid = s_.cancellers;
    grid.Clear();
    unsigned cancelling = 0;  // factions with a cancelling attack
    for (std::uint32_t n : roster.Cancellers()) {
      if (s_.removed[n]) continue;
      grid.Add(BodyBox(*roster.AttackAt(n)), n);
      cancelling |= 1u << roster.FactionOf(n);
    }
    grid.Build();
    if (grid.Empty()) return;
    s_.cancelPairs.clear();
    for (int f = 0; f < kFactions; ++f) {
      if ((cancelling & ~(1u << f)) == 0) continue;
      const std::uint32_t from = roster.FirstAttack(f);
      const std::uint32_t to = roster.FirstAttack(f + 1);
      for (std::uint32_t x = from; x < to; ++x) {
        // The boxes are scattered over the heap: asked for ahead.
        if (x + 4 * kAhead < to) {
          const Shot* ahead = roster.AttackAt(x + 4 * kAhead);
          __builtin_prefetch(&ahead->X);
          __builtin_prefetch(&ahead->Bottom);
        }
        if (s_.removed[x]) continue;
        const bool xCancels = roster.Cancels(x);
        grid.Query(BodyBox(*roster.AttackAt(x)), [&](std::uint32_t y) {
          const int g = roster.FactionOf(y);
          if (g == f) return;
          if (xCancels && y < x) return;  // both cancel: the pair is met from each side
          if (f < g) {
            s_.cancelPairs.push_back({x, y, static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(g)});
          } else {
            s_.cancelPairs.push_back({y, x, static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(f)});
          }
        });
      }
    }
    // The rules' order: faction j, faction k, attack d of j, attack e of k.
    std::sort(s_.cancelPairs.begin(), s_.cancelPairs.end(), [](const auto& p, const auto& q) {
      if (p.df != q.df) return p.df < q.df;
      if (p.ef != q.ef) return p.ef < q.ef;
      if (p.d != q.d) return p.d < q.d;
      return p.e < q.e;
    });
    std::size_t i = 0;
    while (i < s_.cancelPairs.size()) {
      // One attack d against the attacks of one faction k.
      const std::uint32_t d = s_.cancelPairs[i].d;
      const int k = s_.cancelPairs[i].ef;
      bool marked = false;
      for (; i < s_.cancelPairs.size() && s_.cancelPairs[i].d == d && s_.cancelPairs[i].ef == k;
           ++i) {
        const std::uint32_t e = s_.cancelPairs[i].e;
        if (s_.removed[d] || s_.removed[e]) continue;
        if (roster.Cancels(d)) marked = true;
        if (roster.Cancels(e)) RemoveShot(e);
      }
      if (marked) RemoveShot(d);
    }
  }

  // ---- removal

  // n is the attack's roster number.
  void RemoveShot(std::uint32_t n) {
    s_.removed[n] = 1;
    s_.removedShots.push_back(n);
  }

  // The shots taken out by the pass leave their attack lists and shot lists,
  // and the roster, which stays in step unless something else changed.
  void Flush() {
    HitRoster& roster = s_.roster;
    const bool inStep = roster.Unchanged();
    for (std::uint32_t n : s_.removedShots) {
      Shot* shot = roster.AttackAt(n);
      scene_.AttackListAt(roster.FactionOf(n)).Remove(shot);
      (shot->Kind == kKindPlayer ? ThePlayer.Shots : scene_.EnemyShots).Remove(shot);
    }
    if (inStep) {
      roster.Drop(s_.removedShots);
    } else {
      roster.Forget();
    }
    s_.removedShots.clear();
  }

  PlayScene& scene_;
  const Player& player_;
  HitScratch& s_;
  bool message_ = false;
};

}  // namespace

int PlayScene::ResolveHits(Player& player, CharacterListRec&) { return HitPass(*this, player).Run(); }

int PlayScene::KillObject(Actor& a) {
  if (a.Kind == kKindPlayer) return kPlayerDies;
  if (a.Dead) return kGoOn;
  const int result = ApplyItem(a.DropItem());
  a.Dead = 1;
  return result;
}

namespace {

// The newest shots over the cap leave their attack list, then their list.
void TrimShots(ShotList& list) {
  while (list.size() > kObjectCap) list.Remove(&list.back());
}

}  // namespace

void PlayScene::LimitObjects(ShotList& playerShots, CharacterListRec& characters,
                             ShotList& enemyShots) {
  TrimShots(playerShots);
  while (characters.size() > kObjectCap) {
    Character& newest = characters.back();
    BodyListAt(newest.Faction).Remove(&newest);
    characters.pop_back();
  }
  TrimShots(enemyShots);
}
