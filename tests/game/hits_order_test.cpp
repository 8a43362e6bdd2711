// The hit rules' walk, written out as plain loops over the faction lists,
// beside the scene's indexed one on seeded layouts: both must leave the same
// hit points, deaths, pushes, hit lists, memories, shots, sounds, points and
// result.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/hit_fixture.hpp"

namespace {

// A small deterministic generator (the library's distributions differ
// between implementations).
class Seeded {
 public:
  // The multiplication spreads neighbouring seeds apart, and the 1 keeps seed 0 from giving a zero
  // state, which the shifts in Next could never leave.
  explicit Seeded(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<std::uint32_t>(s_ >> 11);
  }
  // Both ends are included, so In(2, 5) has four outcomes. hi must not be below lo: a range of
  // zero would divide by zero.
  int In(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1)); }
  bool OneIn(int n) { return Next() % static_cast<std::uint32_t>(n) == 0; }

 private:
  std::uint64_t s_;
};

bool IsSolid(const Actor& a) { return a.Definition.BlockLike == 1; }
HitBox BodyBox(const ObjectCore& o) { return HitBox{o.X, o.Y, o.Right, o.Bottom}; }

bool InHitList(const Shot& s, int identity) {
  return std::find(s.HitList.begin(), s.HitList.end(), identity) != s.HitList.end();
}
void AddToHitList(Shot& s, int identity) { s.HitList.push_back(identity); }
// An actor without a memory holds nothing. The time left in an entry isn't looked at: an entry
// counts for as long as it is in the list, and AgeHitMemory runs between passes.
bool MemoryHolds(const Actor& a, int identity) {
  if (!a.Memory) return false;
  for (const HitMemoryEntry& e : *a.Memory) {
    if (e.Identity == identity) return true;
  }
  return false;
}

// The rules as they read, one pair at a time over the whole lists.
class PlainHits {
 public:
  explicit PlainHits(PlayScene& scene) : scene_(scene) {}

  // The order matters: a shot spent in Attacks is gone before Cancels, and a body killed by a shot
  // is dead before Contacts. A result of 1 or 2 skips the remaining steps, while a message lets
  // them all run and is reported only at the end.
  int Run() {
    int r = Attacks();
    if (r == 1 || r == 2) return r;
    r = Contacts();
    if (r == 1 || r == 2) return r;
    Cancels();
    return message_ ? kShowMessage : kGoOn;
  }

 private:
  // Out of its attack list, then erased; the attack after it.
  AttackList::iterator Erase(AttackList& list, AttackList::iterator at) {
    // The pointer is copied first because Remove invalidates the iterator. The attack list only
    // points at the shot, so it must let go before the list that stores the shot destroys it.
    Shot* shot = *at;
    const AttackList::iterator next = list.Remove(shot);
    (shot->Kind == kKindPlayer ? ThePlayer.Shots : scene_.EnemyShots).Remove(shot);
    return next;
  }
  // 1 or 2 end the walk; 3 is remembered.
  int Result(int r) {
    // A message comes back as kGoOn, so callers can return on any non-zero result and still walk
    // on after a message.
    if (r == kShowMessage) message_ = true;
    return r == kStageCleared || r == kPlayerDies ? r : kGoOn;
  }

  // Attacking factions go in ascending order, then victim factions, then attacks and bodies in
  // list order. That order decides which kill, sound or item comes first, so the indexed walk has
  // to reproduce it.
  int Attacks() {
    for (int i = 0; i < kFactions; ++i) {
      if (scene_.AttackListAt(i).empty()) continue;
      for (int j = 0; j < kFactions; ++j) {
        if (j == i || scene_.BodyListAt(j).empty()) continue;
        AttackList& attacks = scene_.AttackListAt(i);
        for (auto mi = attacks.begin(); mi != attacks.end();) {
          Shot& m = **mi;
          // Removal waits until the faction's bodies have been walked, so an ordinary shot lying
          // over two of them hits both. It is gone before the next faction's turn.
          bool remove = false;
          for (Actor* vp : scene_.BodyListAt(j)) {
            Actor& v = *vp;
            // The flags are read again for each pair, so a change made by an earlier hit in the
            // same walk counts at once.
            if (!m.Active || !v.Active || v.Dead) continue;
            // Only a solid body defined with 255 hit points is hard. A solid one with fewer can be
            // worn down, gives the damage sound and is knocked back, and PassesBlocks doesn't
            // spare it.
            const bool hard = IsSolid(v) && v.Definition.HitPoints == 255;
            if (hard && m.PassesBlocks) continue;
            // The victim's second hit box meets the attack's whole body here; contacts between
            // bodies use the first hit box instead.
            if (!HitBox::Overlaps(v.HitBox2.Box, BodyBox(m)) || InHitList(m, v.Identity)) continue;
            // A true result is handled as a death. The death sound comes before KillObject, so it
            // is recorded ahead of any sound that call plays. If the kill ends the walk, the
            // knockback and the shot's removal below don't happen.
            if (v.ChangeHp(-static_cast<int>(m.Page.Damage))) {
              if (v.Kind == kKindCharacter) PlayRuleSound(SoundId::Death);
              if (int r = Result(scene_.KillObject(v))) return r;
            } else if (!hard && (m.Page.Damage != 0 || m.Page.Impact != 0)) {
              PlayRuleSound(SoundId::Damage);
            }
            if (!hard) v.KnockbackFromShot(m);
            // An attack that isn't a shot stays after a hit, and so does a penetrating shot; the
            // hit list keeps either from hitting the same body again on a later pass. A solid body
            // still stops a penetrating shot unless it passes blocks.
            if (!m.IsShot) {
              AddToHitList(m, v.Identity);
            } else if (m.Page.CharacterPenetration) {
              AddToHitList(m, v.Identity);
              if (IsSolid(v) && !m.PassesBlocks) remove = true;
            } else {
              remove = true;
            }
            // Entry 0 means no item. The item is applied once for each body hit, so a shot that
            // strikes two bodies gives it twice. Returning here leaves even a spent shot in its
            // lists, and the outcome shows that.
            if (m.Page.AcquiredItem != 0) {
              Item item;
              item.Setup(0, CellAt(PaletteCells, m.Page.AcquiredItem).Item, 0);
              if (int r = Result(scene_.ApplyItem(&item))) return r;
            }
          }
          mi = remove ? Erase(attacks, mi) : std::next(mi);
        }
      }
    }
    return kGoOn;
  }

  // Each pair of factions is met once, lower number first, and both sides of a contact are settled
  // together.
  int Contacts() {
    const int cooldown = StageHeader.ContactCooldown;
    for (int g = 0; g < kFactions; ++g) {
      if (scene_.BodyListAt(g).empty()) continue;
      for (int h = g + 1; h < kFactions; ++h) {
        if (scene_.BodyListAt(h).empty()) continue;
        for (Actor* tp : scene_.BodyListAt(g)) {
          for (Actor* ap : scene_.BodyListAt(h)) {
            Actor& t = *tp;
            Actor& a = *ap;
            // Solid bodies take no part in contacts. Flags and boxes are read for each pair, so a
            // body that dies or is warped by a dropped item goes on from its new state, not from
            // the one it had when its row began.
            if (!t.Active || !a.Active || IsSolid(t) || IsSolid(a) || t.Dead || a.Dead) continue;
            // Only the memory of the body in the lower faction is asked, though survivors on both
            // sides write an entry below.
            if (!HitBox::Overlaps(t.HitBox1.Box, a.HitBox1.Box) || MemoryHolds(t, a.Identity)) {
              continue;
            }
            // Both losses and both knockbacks come before either death is handled, so two bodies
            // can kill each other in one contact.
            const bool dt = t.ChangeHp(-static_cast<int>(a.Definition.Damage));
            const bool da = a.ChangeHp(-static_cast<int>(t.Definition.Damage));
            t.KnockbackFrom(a);
            a.KnockbackFrom(t);
            if (t.Definition.Damage || a.Definition.Damage || t.Definition.Impact ||
                a.Definition.Impact) {
              // One sound serves the whole contact, even a deadly one. It stays silent only if
              // neither side has damage or impact.
              PlayRuleSound(SoundId::Damage);
            }
            // The lower faction's death is settled first. If it ends the walk, the other body's
            // death isn't handled and it gets no memory entry.
            if (dt) {
              if (int r = Result(scene_.KillObject(t))) return r;
            } else if (t.Memory) {
              // Only a survivor remembers the other body, for the stage's cooldown.
              t.Memory->push_back({a.Identity, cooldown});
            }
            if (da) {
              if (int r = Result(scene_.KillObject(a))) return r;
            } else if (a.Memory) {
              a.Memory->push_back({t.Identity, cooldown});
            }
          }
        }
      }
    }
    return kGoOn;
  }

  // CancelsAttacks removes the shot that carries it: when two shots overlap and only d has the
  // flag, d goes and e stays; with both flagged, both go. Inactive shots take part as well.
  void Cancels() {
    for (int j = 0; j < kFactions; ++j) {
      for (int k = j + 1; k < kFactions; ++k) {
        AttackList& dl = scene_.AttackListAt(j);
        AttackList& el = scene_.AttackListAt(k);
        // Emptiness is asked again for each pair, since an earlier one may have used up a list.
        if (dl.empty() || el.empty()) continue;
        for (auto di = dl.begin(); di != dl.end();) {
          Shot& d = **di;
          // d is only marked here, so it still meets the rest of the other list and can take
          // several flagged shots with it.
          bool marked = false;
          for (auto ei = el.begin(); ei != el.end();) {
            Shot& e = **ei;
            if (HitBox::Overlaps(BodyBox(e), BodyBox(d)) && (d.CancelsAttacks || e.CancelsAttacks)) {
              if (d.CancelsAttacks) marked = true;
              if (e.CancelsAttacks) {
                ei = Erase(el, ei);
                continue;
              }
            }
            ++ei;
          }
          di = marked ? Erase(dl, di) : std::next(di);
        }
      }
    }
  }

  PlayScene& scene_;
  // Play makes a new PlainHits for each pass, so a message never carries over into the next one.
  bool message_ = false;
};

// Everything a pass may change, as text lines, so a difference reads.
struct Outcome {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

std::string Num(double v) {
  char buf[40];
  // Seventeen significant digits tell any two different doubles apart, so even a last-bit
  // difference in a push shows. The longest such text has 24 characters.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The kill count in the first test searches for " dead 1 " in this text, so the spaces around that
// field matter. Memory entries keep their order, which makes a contact recorded out of turn
// visible.
std::string DescribeActor(const Actor& a) {
  std::string s = "actor " + std::to_string(a.Identity) + " hp " + std::to_string(a.Hp) + " dead " +
                  std::to_string(a.Dead) + " push " + Num(a.PushVx) + "," + Num(a.PushVy) + " " +
                  std::to_string(a.Pushed) + " inertia " + Num(a.InertiaVx) + "," +
                  Num(a.InertiaVy) + " vy " + Num(a.Vy) + " at " + Num(a.X) + "," + Num(a.Y) + " " +
                  std::to_string(a.Width) + "x" + std::to_string(a.Height) + " memory";
  if (a.Memory) {
    for (const HitMemoryEntry& e : *a.Memory) {
      s += " " + std::to_string(e.Identity) + ":" + std::to_string(e.SubstepsLeft);
    }
  }
  return s;
}

// Build deals a layout from a seed, Play runs one of the two walks on it and writes down what is
// left, and Stir changes the stage between passes. A walk changes the stage it runs on, so each
// Play needs a fresh Build with the same seed.
class HitsOrderTest : public kztest::HitTest {
 protected:
  // A crowd of figures and shots of four factions in a few cells, with drop
  // items and acquired items that score, clear, pause, kill, warp or scale.
  // Every fourth layout is a rush: a strong player among weak figures whose
  // drop items all move it, so that its contacts go on from new places.
  void Build(std::uint64_t seed) {
    seed_ = seed;
    Seeded r(seed);
    // Shot identities are printed in the outcome, so both builds of a seed have to count from 1
    // again.
    shots_ = 0;
    const bool rush = seed % 4 == 0;
    NewPlayStage(16, 16, r.OneIn(3) ? 2 : 10);
    CharacterData& p = PutPlayer(r.In(2, 5), r.In(1, 4));
    p.Faction = static_cast<std::int8_t>(rush ? 0 : r.In(0, 3));
    p.HitPoints = static_cast<std::uint8_t>(r.OneIn(6) ? 255 : r.In(3, 12));
    p.Damage = static_cast<std::uint8_t>(rush ? 6 : r.In(0, 4));
    p.Impact = static_cast<std::int8_t>(r.In(0, 2));
    const int figures = rush ? 24 : r.In(0, 14);
    for (int n = 0; n < figures; ++n) {
      // Sixteen figures fill a row: figure 17 stands in column 1 of row 9. These cells only carry
      // the data into the set-up; the bodies are moved into the crowd afterwards.
      const int column = n % 16;
      const int row = 8 + n / 16;
      CharacterData& d = PutCharacter(column, row);
      d.Faction = static_cast<std::int8_t>(rush ? r.In(1, 3) : r.In(0, 3));
      // A rush has no figure with 255 hit points, so its solid bodies can all be broken.
      d.HitPoints = static_cast<std::uint8_t>(rush ? r.In(1, 3) : r.OneIn(5) ? 255 : r.In(1, 6));
      d.BlockLike = static_cast<std::int8_t>(r.OneIn(5) ? 1 : 0);
      d.Damage = static_cast<std::uint8_t>(r.In(0, 2));
      d.Impact = static_cast<std::int8_t>(r.In(0, 2));
      d.Flight = 1;
      if (rush || r.OneIn(2)) Cell(column, row).Item = RandomItem(r);
      if (rush) {
        // The draws that could clear the stage, hurt the player or cost time are taken back, and a
        // warp is always set, so a rush isn't cut short by them and each dropped item has a place
        // to send the player.
        ItemData& item = Cell(column, row).Item;
        item.WarpX = static_cast<std::int8_t>(r.In(2, 6));
        item.WarpY = static_cast<std::int8_t>(r.In(1, 5));
        item.StageClear = -1;
        item.HitPointChange = 0;
        item.TimeChange = 0;
      }
    }
    // Refilling the whole palette drops the items of the previous seed. Shots refer to entries 1
    // to 3, as 0 stands for no item.
    PaletteCells.assign(kPaletteEntries, StageCell{});
    for (int i = 0; i < 4; ++i) PaletteCells[static_cast<std::size_t>(i)].Item = RandomItem(r);
    // The cells must be complete before this call, which sets up the stage from them; positions,
    // flags and shots come after it because they change the finished bodies.
    PlayScene& scene = Start();
    PlayStatus.Stage = 1;
    scene.TimeLeft = r.OneIn(8) ? 5 : 601;
    // The crowd: 160 x 128 pixels of the stage, where the warps land too.
    auto place = [&](Actor& a) {
      // The hit boxes differ from the body in size and are shifted by up to 4 pixels. Put has to
      // come after Set, since it brings the boxes to the body's new place.
      const int size = r.In(6, 30);
      a.HitBox1.Set(r.In(-4, 4), r.In(-4, 4), size, r.In(6, 30));
      a.HitBox2.Set(r.In(-4, 4), r.In(-4, 4), r.In(4, 24), r.In(4, 24));
      Put(a, 320 + r.In(0, 160) + (r.OneIn(2) ? 0.5 : 0.0), 352 + r.In(0, 128));
      a.Vx = r.In(-3, 3);
      a.Vy = r.In(-3, 3);
      // Some bodies begin with a remembered identity, so a contact may be refused in the first
      // pass and allowed once the entry has aged away.
      if (r.OneIn(4) && a.Memory) a.Memory->push_back({r.In(0, 15), r.In(1, 3)});
    };
    place(ThePlayer);
    // This only lowers Hp, to 12 at most, so that a player defined with 255 hit points can die
    // too.
    ThePlayer.Hp = std::min<int>(ThePlayer.Hp, r.In(1, 12));
    for (Character& c : CharacterList) {
      place(c);
      c.Active = r.OneIn(8) ? 0 : 1;
      c.Dead = r.OneIn(10) ? 1 : 0;
    }
    const int shots = r.In(0, 16);
    for (int n = 0; n < shots; ++n) {
      Shot& s = AddShot(r.In(0, 3), 320 + r.In(0, 160), 352 + r.In(0, 128),
                        static_cast<std::uint8_t>(r.In(0, 3)));
      s.Page.Impact = static_cast<std::int8_t>(r.In(0, 2));
      s.Page.CharacterPenetration = static_cast<std::int8_t>(r.OneIn(2) ? 1 : 0);
      s.PassesBlocks = r.OneIn(3) ? 1 : 0;
      s.CancelsAttacks = r.OneIn(4) ? 1 : 0;
      s.IsShot = r.OneIn(6) ? 0 : 1;
      s.Active = r.OneIn(8) ? 0 : 1;
      s.Vx = r.In(-4, 4);
      s.Facing = r.In(0, 1);
      if (r.OneIn(8)) s.Page.AcquiredItem = static_cast<std::int8_t>(r.In(1, 3));
      const int size = r.In(8, 40);
      // Right must follow the new width, because the walk takes the shot's box from its edges: a
      // size of 40 at x 320 gives Right 359.
      s.Width = size;
      s.Right = s.X + size - 1;
    }
    // Each list in its own order: the player anywhere among its faction.
    for (BodyList& list : scene.BodyLists) Shuffle(list, r);
    for (AttackList& list : scene.AttackLists) {
      // Only the pointers are shuffled; the shots stay where they are stored. The list is then
      // refilled through its own Register in the new order.
      std::vector<Shot*> order(list.begin(), list.end());
      Shuffle(order, r);
      list.clear();
      for (Shot* shot : order) list.Register(*shot);
    }
  }

  // Starting from an item that changes nothing, each effect is drawn on its own, so one item can
  // combine several, such as a warp with a pause.
  static ItemData RandomItem(Seeded& r) {
    ItemData d = PlainItem();
    d.Score = static_cast<std::int8_t>(r.In(0, 5));
    if (r.OneIn(12)) d.StageClear = static_cast<std::int8_t>(r.In(0, 3));
    if (r.OneIn(10)) {
      d.Pause = 1;
      if (r.OneIn(2)) SetItemText(d, "stop");
    }
    // The player has at most 12 Hp after Build, so a loss of 100 is more than it can have.
    if (r.OneIn(15)) d.HitPointChange = -100;
    if (r.OneIn(12)) d.TimeChange = -10;
    if (r.OneIn(3)) {
      d.WarpX = static_cast<std::int8_t>(r.In(2, 6));
      // A WarpY of -1 keeps the player's height, which gives warps along x alone.
      d.WarpY = static_cast<std::int8_t>(r.OneIn(3) ? -1 : r.In(1, 5));
    }
    if (r.OneIn(5)) d.Enlarge = static_cast<std::int8_t>(r.In(1, 3));
    if (r.OneIn(6)) d.Sound = static_cast<std::int8_t>(r.In(1, 16));
    if (r.OneIn(6)) d.Damage = static_cast<std::int8_t>(r.In(0, 3));
    if (r.OneIn(6)) d.Impact = static_cast<std::int8_t>(r.In(0, 3));
    if (r.OneIn(8)) {
      d.SwitchNumber = static_cast<std::int8_t>(r.In(1, 4));
      d.SwitchOperation = static_cast<std::int8_t>(r.In(0, 2));
    }
    return d;
  }

  // Each place from the last down to the second swaps with a random one at or before it. Empty and
  // single lists are left as they are and draw nothing.
  template <typename List>
  static void Shuffle(List& list, Seeded& r) {
    for (std::size_t i = list.size(); i > 1; --i) {
      std::swap(list[i - 1], list[static_cast<std::size_t>(r.Next() % i)]);
    }
  }

  // An empty list gives null and uses no random number, so callers must test the result.
  template <typename T>
  static T* Pick(std::vector<T*>& from, Seeded& r) {
    return from.empty() ? nullptr : from[static_cast<std::size_t>(r.Next() % from.size())];
  }

  // What the frame's other steps do to the lists and flags between passes:
  // objects come on and off screen, characters are erased, shots are fired,
  // erased, moved and changed, and body lists change in place.
  void Stir(int pass) {
    // The changes depend on seed and pass alone, so the plain and the indexed run get the same
    // ones. With fewer than seven passes no two pairs share a stream: seed 3 in pass 2 uses 23,
    // while seed 4 starts at 28.
    Seeded r(seed_ * 7 + static_cast<std::uint64_t>(pass));
    PlayScene& scene = *scene_;
    const int changes = r.In(0, 6);
    // Some passes see only changes that leave every flag and attack list
    // as it was.
    const bool inPlace = r.OneIn(3);
    for (int n = 0; n < changes; ++n) {
      // The candidates are gathered anew for each change, because an earlier one may have erased
      // the object a pointer leads to.
      std::vector<Character*> characters;
      for (Character& c : CharacterList) characters.push_back(&c);
      std::vector<Shot*> shots;
      for (ShotList* list : {&ThePlayer.Shots, &scene.EnemyShots}) {
        for (Shot& s : *list) shots.push_back(&s);
      }
      Character* c = Pick(characters, r);
      Shot* s = Pick(shots, r);
      static constexpr int kInPlace[] = {5, 7, 8};
      // Cases 5, 7 and 8 move a shot, reverse a body list, and move a character while flipping its
      // Dead mark. None of them adds or removes anything, so counting entries wouldn't reveal
      // them.
      switch (inPlace ? kInPlace[r.In(0, 2)] : r.In(0, 9)) {
        case 0:
          if (c) c->Active = c->Active ? 0 : 1;
          break;
        case 1:
          if (s) s->Active = s->Active ? 0 : 1;
          break;
        case 2:
          if (c) {
            // The body list holds a pointer to the character, so it has to let go before the
            // character is erased.
            scene.BodyListAt(c->Faction).Remove(c);
            for (auto it = CharacterList.begin(); it != CharacterList.end(); ++it) {
              if (&*it == c) {
                CharacterList.erase(it);
                // Erasing ends the iterator's life, so the loop must stop here.
                break;
              }
            }
          }
          break;
        case 3:
          if (s) (s->Kind == kKindPlayer ? ThePlayer.Shots : scene.EnemyShots).Remove(s);
          break;
        case 4: {
          Shot& added = AddShot(r.In(0, 3), 320 + r.In(0, 160), 352 + r.In(0, 128),
                                static_cast<std::uint8_t>(r.In(0, 3)));
          added.Active = r.OneIn(3) ? 0 : 1;
          added.CancelsAttacks = r.OneIn(3) ? 1 : 0;
          added.Page.CharacterPenetration = static_cast<std::int8_t>(r.OneIn(2) ? 1 : 0);
          break;
        }
        case 5:
          if (s) {
            // Both edges move by the same amount, which keeps the width.
            const int dx = r.In(-24, 24);
            s->X += dx;
            s->Right += dx;
          }
          break;
        case 6:
          if (s) s->CancelsAttacks = s->CancelsAttacks ? 0 : 1;
          break;
        case 7: {
          BodyList& list = scene.BodyListAt(r.In(0, 3));
          std::reverse(list.begin(), list.end());
          break;
        }
        case 8:
          if (c) {
            c->Dead = c->Dead ? 0 : 1;
            Put(*c, c->X + r.In(-16, 16), c->Y + r.In(-16, 16));
          }
          break;
        default:
          ThePlayer.Active = ThePlayer.Active ? 0 : 1;
          break;
      }
    }
  }

  // Up to three passes with the memories aging between them, stopping at a
  // result that ends the frame; with stir, the lists and flags change
  // between the passes too.
  Outcome Play(bool plain, bool stir = false) {
    Outcome out;
    // Clearing here, after Build, leaves only the sounds played from the first pass on.
    Sounds().clear();
    PlayScene& scene = *scene_;
    for (int pass = 0; pass < 3; ++pass) {
      // The plain walk starts from nothing each pass, while the scene is the same object
      // throughout and may keep what it indexed. Running several passes on it is what puts that to
      // the test.
      const int result = plain ? PlainHits(scene).Run() : scene.ResolveHits(ThePlayer, CharacterList);
      out.Add("result " + std::to_string(result));
      // A pass that ends the frame is followed by neither aging nor stirring, so the outcome shows
      // the stage just as the walk left it.
      if (result == kStageCleared || result == kPlayerDies) break;
      ThePlayer.AgeHitMemory();
      for (Character& c : CharacterList) c.AgeHitMemory();
      // This also runs after the third pass, where the changes show only in the outcome.
      if (stir) Stir(pass);
    }
    out.Add(DescribeActor(ThePlayer));
    for (const Character& c : CharacterList) out.Add(DescribeActor(c));
    for (const ShotList* list : {&ThePlayer.Shots, &scene.EnemyShots}) {
      for (const Shot& s : *list) {
        std::string line = "shot " + std::to_string(s.Identity) + " hit";
        for (int id : s.HitList) line += " " + std::to_string(id);
        out.Add(line);
      }
    }
    // Attack lists are written in their own order, so a removal that disturbs the remaining shots
    // is noticed even if the same ones are left.
    for (int f = 0; f < kFactions; ++f) {
      std::string line = "attacks " + std::to_string(f);
      for (const Shot* s : scene.AttackListAt(f)) line += " " + std::to_string(s->Identity);
      out.Add(line);
    }
    std::string sounds = "sounds";
    for (SoundId id : Sounds()) sounds += " " + std::to_string(static_cast<int>(id));
    out.Add(sounds);
    out.Add("points " + std::to_string(scene.Points) + " next " + std::to_string(scene.NextStage) +
            " switches " + std::to_string(scene.SwitchBits) + " time " +
            std::to_string(scene.TimeLeft) + " messages " +
            std::to_string(scene.MessageQueue.size()) + " banner " + scene.Banner.Text);
    return out;
  }

  std::uint64_t seed_ = 0;
};

TEST_F(HitsOrderTest, TheIndexedWalkMeetsThePairsOfThePlainLoopsInTheirOrder) {
  SetDebugLog(0, "KZ_Game.txt");  // thousands of stage set-ups
  int ended = 0, kills = 0;
  int results[4] = {};
  for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
    Build(seed);
    const Outcome plain = Play(true);
    // The plain run has used up the layout, so it is dealt again from the same seed.
    Build(seed);
    const Outcome indexed = Play(false);
    ASSERT_EQ(plain.lines, indexed.lines) << "seed " << seed;
    // The first line is the first pass's result, so a message counts here as well as a cleared
    // stage or a death.
    ended += plain.lines[0] != "result 0";
    for (const std::string& line : plain.lines) {
      // The digit follows the seven characters of "result ", and four counters suffice only while
      // the result codes stay within 0 to 3.
      if (line.rfind("result ", 0) == 0) ++results[line[7] - '0'];
    }
    for (const std::string& line : plain.lines) {
      kills += line.find(" dead 1 ") != std::string::npos;
    }
  }
  // The layouts reach every way a pass can end.
  EXPECT_GT(ended, 100);
  // These floors keep the comparison from passing on layouts where little happens. A change to the
  // odds in Build or RandomItem can push a count below its floor even though both walks still
  // agree.
  EXPECT_GT(kills, 1000);
  EXPECT_GT(results[kStageCleared], 10);
  EXPECT_GT(results[kPlayerDies], 10);
  EXPECT_GT(results[kShowMessage], 10);
}

// The indexed walk keeps who takes part from one pass to the next; objects
// that come on or off screen, erased or added objects, shots moved or
// changed and body lists reordered between passes must all be seen.
TEST_F(HitsOrderTest, ChangesBetweenPassesAreSeenByTheNextPass) {
  SetDebugLog(0, "KZ_Game.txt");
  int ended = 0;
  for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
    Build(seed);
    // Both runs are stirred alike only while their stages agree, since picks depend on what the
    // lists hold. A first difference can therefore spread into many lines; the earliest one that
    // differs is the best place to start.
    const Outcome plain = Play(true, true);
    Build(seed);
    const Outcome indexed = Play(false, true);
    ASSERT_EQ(plain.lines, indexed.lines) << "seed " << seed;
    ended += plain.lines[0] != "result 0";
  }
  EXPECT_GT(ended, 100);
}

}  // namespace
