// The hit rules of one frame at hit-check level 10: ten passes of
// ResolveHits with the hit memories aging between them, over N bodies and N
// shots on screen (the player and N - 1 walking characters, nine in ten
// without hit points, factions 0-7 in turn; shots of damage 1, half of them
// passing through characters, one in eight cancelling) while the character
// and enemy-shot lists are filled with off-screen ones up to 10,000 (50,000
// for the run at the cap; the off-screen shots are plain ones of factions
// 1-7). Every frame starts from the same state, restored outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/bits.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"

namespace {

constexpr int kPassesPerFrame = 10;  // b at level 10

class Seeded {
 public:
  explicit Seeded(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<std::uint32_t>(s_ >> 11);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint64_t s_;
};

struct Fakes {
  Fakes() { plat::fake::InstallFakes(); }
};

// A 512 x 64 stage, camera locked on both axes.
void NewStage() {
  StageHeaderRec& h = StageHeader;
  h = StageHeaderRec{};
  h.Width = 512;
  h.WidthPx = 512 * 32;
  h.WidthShift = BitIndex(512u);
  h.Height = 64;
  h.HeightPx = 64 * 32;
  h.TimeLimit = 601;
  h.ScrollMinX = h.ScrollMaxX = h.ScrollMinY = h.ScrollMaxY = -1;
  h.AutoScrollX = h.AutoScrollY = 121;
  h.StageFrameRate = 60;
  h.Gravity = 0.4;
  SetHitCheckLevel(h, 10);
  StageGrid.assign(512u * 64u, StageCell{});
  CharacterData& player = StageGrid[0].Character;
  player.Kind = CharacterPlayer;
  player.Graphic = 1;
  player.Enlarge = 1;
  player.HitPoints = 255;
  player.Damage = 1;
}

struct BodyState {
  Actor* actor;
  std::int32_t hp;
};

class HitWorld {
 public:
  HitWorld(int n, int filled) {
    static Fakes fakes;
    NewStage();
    CurrentPlayScene = &scene_;
    scene_.SetStage(StageHeader, StageGrid, CharacterList, ItemList);
    // The view: 640 x 480 pixels well inside the stage.
    scene_.AxisX.Position = 8192 + 4000;
    scene_.AxisY.Position = 320 + 800;
    const double left = scene_.AxisX.Position;
    const double top = scene_.AxisY.Position;
    Seeded r(static_cast<std::uint64_t>(n) * 7919u + static_cast<std::uint64_t>(filled));
    auto onScreen = [&](double& x, double& y) {
      x = left + r.Below(640 - 16);
      y = top + r.Below(480 - 16);
    };
    // Off screen: anywhere in the stage but a band around the view.
    auto offScreen = [&](double& x, double& y) {
      do {
        x = 8192 + r.Below(16384 - 32);
        y = 320 + r.Below(2048 - 32);
      } while (x > left - 64 && x < left + 640 + 64 && y > top - 64 && y < top + 480 + 64);
    };
    Boxes(ThePlayer);
    ThePlayer.Active = 1;
    double x, y;
    onScreen(x, y);
    Put(ThePlayer, x, y);
    bodies_.push_back({&ThePlayer, ThePlayer.Hp});

    int identity = 1;
    for (int k = 1; k < filled; ++k) {
      const bool visible = k < n;
      CharacterData d;
      d.Kind = CharacterOther;
      d.Graphic = 2;
      d.Enlarge = 1;
      d.Faction = static_cast<std::int8_t>(k % 8);
      d.HitPoints = static_cast<std::uint8_t>(k % 10 == 9 ? 10 : 255);
      d.Damage = 1;
      scene_.CreateCharacter(CharacterList, 0, 0, &identity, d, nullptr);
      Character& c = CharacterList.back();
      Boxes(c);
      if (visible) {
        onScreen(x, y);
      } else {
        offScreen(x, y);
      }
      Put(c, x, y);
      c.Active = visible ? 1 : 0;
      scene_.BodyListAt(c.Faction).push_back(&c);
      if (visible) bodies_.push_back({&c, c.Hp});
    }
    // N shots on screen, faction 0 the player's; then characters' shots off
    // screen until the enemy shots number filled.
    int enemy = 0;
    for (int k = 0; enemy < filled; ++k) {
      const bool visible = k < n;
      const int faction = visible ? k % 8 : 1 + k % 7;
      Shot s;
      s.Kind = faction == 0 ? kKindPlayer : kKindCharacter;
      enemy += faction == 0 ? 0 : 1;
      s.Identity = k + 1;
      s.Faction = faction;
      s.Page.Faction = static_cast<std::int8_t>(faction);
      s.IsShot = 1;
      s.Width = s.Height = s.BaseWidth = s.BaseHeight = 16;
      if (visible) {
        onScreen(x, y);
      } else {
        offScreen(x, y);
      }
      s.X = x;
      s.Y = y;
      s.Right = x + 15;
      s.Bottom = y + 15;
      s.Vx = (k % 3) - 1.0;
      s.Page.Damage = 1;
      s.Page.CharacterPenetration = static_cast<std::int8_t>(k % 2);
      s.CancelsAttacks = visible && k % 8 == 3 ? 1 : 0;
      s.Active = visible ? 1 : 0;
      shots_.push_back(s);
    }
  }
  ~HitWorld() {
    scene_.ClearObjects(0);
    ThePlayer.Shots.clear();
    scene_.EnemyShots.clear();
    CurrentPlayScene = nullptr;
  }

  // The state every frame starts from.
  void Restore() {
    for (const BodyState& b : bodies_) {
      Actor& a = *b.actor;
      a.Hp = b.hp;
      a.Dead = 0;
      a.PushVx = a.PushVy = a.PrevPushVy = 0.0;
      a.InertiaVx = a.InertiaVy = 0.0;
      a.Pushed = 0;
      if (a.Memory) a.Memory->clear();
    }
    ThePlayer.Shots.clear();
    scene_.EnemyShots.clear();
    for (AttackList& list : scene_.AttackLists) list.clear();
    for (const Shot& s : shots_) (s.Kind == kKindPlayer ? ThePlayer.Shots : scene_.EnemyShots).Add(s);
  }

  void AgeOnly() {
    for (int pass = 0; pass < kPassesPerFrame; ++pass) {
      ThePlayer.AgeHitMemory();
      for (Character& c : CharacterList) c.AgeHitMemory();
    }
  }
  // The agings, then every body's flag and every attack's flags and box.
  double WalkFlags() {
    double n = 0;
    for (int pass = 0; pass < kPassesPerFrame; ++pass) {
      ThePlayer.AgeHitMemory();
      for (Character& c : CharacterList) c.AgeHitMemory();
      for (const BodyList& list : scene_.BodyLists) {
        for (const Actor* a : list) n += a->Active;
      }
      for (const AttackList& list : scene_.AttackLists) {
        for (const Shot* s : list) n += s->Active + s->CancelsAttacks + s->X;
      }
    }
    return n;
  }
  int Frame() {
    int result = kGoOn;
    for (int pass = 0; pass < kPassesPerFrame; ++pass) {
      ThePlayer.AgeHitMemory();
      for (Character& c : CharacterList) c.AgeHitMemory();
      result |= scene_.ResolveHits(ThePlayer, CharacterList);
    }
    return result;
  }

  std::size_t Shots() const { return ThePlayer.Shots.size() + scene_.EnemyShots.size(); }

  // Attack-body and body-body pairs that overlap at the start, by brute
  // force: what the passes really have to look at.
  long long OverlappingPairs() const {
    long long pairs = 0;
    std::vector<const Shot*> active;
    for (const Shot& s : shots_) {
      if (s.Active) active.push_back(&s);
    }
    for (const BodyState& b : bodies_) {
      const HitBox& h2 = b.actor->HitBox2.Box;
      const HitBox& h1 = b.actor->HitBox1.Box;
      for (const Shot* s : active) {
        if (s->Faction != b.actor->Faction && HitBox::Overlaps(h2, HitBox{s->X, s->Y, s->Right, s->Bottom})) {
          ++pairs;
        }
      }
      for (const BodyState& o : bodies_) {
        if (o.actor->Faction > b.actor->Faction && HitBox::Overlaps(h1, o.actor->HitBox1.Box)) ++pairs;
      }
    }
    return pairs;
  }

 private:
  static void Boxes(Actor& a) {
    a.HitBox1.Set(0, 0, 16, 16);
    a.HitBox2.Set(0, 0, 16, 16);
  }
  static void Put(Actor& a, double x, double y) {
    a.X = x;
    a.Y = y;
    a.Right = x + a.Width - 1;
    a.Bottom = y + a.Height - 1;
    a.UpdateHitBoxesX();
    a.UpdateHitBoxesY();
  }

  PlayScene scene_;
  std::vector<BodyState> bodies_;
  std::vector<Shot> shots_;
};

void BM_HitsFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int filled = static_cast<int>(state.range(1));
  HitWorld world(n, filled);
  world.Restore();
  const std::size_t before = world.Shots();
  world.Frame();
  const std::size_t used = before - world.Shots();
  for (auto _ : state) {
    state.PauseTiming();
    world.Restore();
    state.ResumeTiming();
    benchmark::DoNotOptimize(world.Frame());
  }
  state.counters["bodies"] = static_cast<double>(CharacterList.size() + 1);
  state.counters["shots"] = static_cast<double>(before);
  state.counters["shots_used"] = static_cast<double>(used);
  state.counters["overlaps"] = static_cast<double>(world.OverlappingPairs());
}
BENCHMARK(BM_HitsFrame)
    ->Args({100, 10000})
    ->Args({1000, 10000})
    ->Args({5000, 10000})
    ->Args({1000, 50000})
    ->Unit(benchmark::kMillisecond);

// For reading the figures: a frame of ten agings of every hit memory, each
// followed by a walk over the faction lists that only reads every body's
// flag and every attack's flags and box (what a pass costs that looks at
// every object); and the agings alone, which every frame above pays: what
// the passes cost beyond them is theirs.
void BM_FrameFloor(benchmark::State& state) {
  HitWorld world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  world.Restore();
  for (auto _ : state) {
    state.PauseTiming();
    world.Restore();
    state.ResumeTiming();
    benchmark::DoNotOptimize(world.WalkFlags());
  }
}
BENCHMARK(BM_FrameFloor)->Args({1000, 10000})->Unit(benchmark::kMillisecond);

void BM_AgingAlone(benchmark::State& state) {
  HitWorld world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  world.Restore();
  for (auto _ : state) {
    state.PauseTiming();
    world.Restore();
    state.ResumeTiming();
    world.AgeOnly();
  }
}
BENCHMARK(BM_AgingAlone)->Args({1000, 10000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
