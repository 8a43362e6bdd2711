// The play scene's stage set-up and block collision on the platform fakes:
// SetStage of a 512 x 512 stage holding 10,000 walkers, each standing on a
// solid character (step 13 links every pair), beside the linear search of
// the list that the link step would make without its index; and one substep
// of block collision (gravity, the vertical move, both resolutions) for
// 10,000 walkers landing on a floor between walls.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "core/bits.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"

namespace {

constexpr int kPairs = 10000;

void NewStage(int width, int height, int level) {
  StageHeaderRec& h = StageHeader;
  h = StageHeaderRec{};
  h.Width = width;
  h.WidthPx = width * 32;
  h.WidthShift = BitIndex(static_cast<std::uint32_t>(width));
  h.Height = height;
  h.HeightPx = height * 32;
  h.TimeLimit = 601;
  h.ScrollMinX = h.ScrollMaxX = h.ScrollMinY = h.ScrollMaxY = -1;
  h.StageFrameRate = 60;
  h.Gravity = 0.4;
  SetHitCheckLevel(h, level);
  StageGrid.assign(static_cast<std::size_t>(width) * height, StageCell{});
}

StageCell& Cell(int column, int row) {
  return StageGrid[static_cast<std::size_t>(column + row * StageHeader.Width)];
}

CharacterData Figure(std::int8_t solid) {
  CharacterData d;
  d.Kind = CharacterOther;
  d.Graphic = 2;
  d.Enlarge = 1;
  d.HitPoints = 10;
  d.Faction = 1;
  d.BlockLike = solid;
  return d;
}

// 10,000 riders on 10,000 platforms: pair k in column k mod 512, rows
// 2 (k / 512) and the one below it; the player in the bottom row.
void RiderStage() {
  NewStage(512, 512, 10);
  for (int k = 0; k < kPairs; ++k) {
    const int column = k % 512;
    const int row = 2 * (k / 512);
    Cell(column, row).Character = Figure(0);
    Cell(column, row + 1).Character = Figure(1);
  }
  CharacterData& player = Cell(0, 511).Character;
  player = Figure(0);
  player.Kind = CharacterPlayer;
}

struct Fakes {
  Fakes() { plat::fake::InstallFakes(); }
};

void BM_SetStageWithRiders(benchmark::State& state) {
  static Fakes fakes;
  RiderStage();
  PlayScene scene;
  CurrentPlayScene = &scene;
  for (auto _ : state) {
    scene.SetStage(StageHeader, StageGrid, CharacterList, ItemList);
    benchmark::DoNotOptimize(CharacterList.size());
  }
  int riding = 0;
  for (const Character& c : CharacterList) riding += c.Riding;
  state.counters["characters"] = static_cast<double>(CharacterList.size());
  state.counters["riding"] = riding;
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_SetStageWithRiders)->Unit(benchmark::kMillisecond);

// The link step's search without the index: for each pair, the first
// character of the list whose covered cells begin at the platform's cell.
void BM_RideLinksByListScan(benchmark::State& state) {
  static Fakes fakes;
  RiderStage();
  PlayScene scene;
  CurrentPlayScene = &scene;
  scene.SetStage(StageHeader, StageGrid, CharacterList, ItemList);
  const int margin = StageHeader.Width / 2;
  for (auto _ : state) {
    long long found = 0;
    for (int k = 0; k < kPairs; ++k) {
      const int column = k % 512 + margin;
      const int row = 2 * (k / 512) + 1 + 10;
      for (const Character& c : CharacterList) {
        if (c.Cells.Left == column && c.Cells.Top == row) {
          found += c.Identity;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_RideLinksByListScan)->Unit(benchmark::kMillisecond);

// 10,000 walkers over a 512-wide floor with a wall every eighth column.
void BM_BlockCollision(benchmark::State& state) {
  static Fakes fakes;
  NewStage(512, 15, 10);
  for (int c = 0; c < 512; ++c) {
    Cell(c, 14).Block.Type = kBlockSolid;
    Cell(c, 14).Block.Graphic = 1;
    if (c % 8 == 0) {
      Cell(c, 13).Block.Type = kBlockSolid;
      Cell(c, 13).Block.Graphic = 1;
    }
  }
  CharacterData& player = Cell(1, 0).Character;
  player = Figure(0);
  player.Kind = CharacterPlayer;
  PlayScene scene;
  CurrentPlayScene = &scene;
  scene.SetStage(StageHeader, StageGrid, CharacterList, ItemList);
  std::vector<Character> bodies(kPairs);
  CharacterData walker = Figure(0);
  for (int i = 0; i < kPairs; ++i) {
    Character& b = bodies[static_cast<std::size_t>(i)];
    b.Setup(i + 1, walker, nullptr);
    b.PlaceAtCell(1 + i % 500, 12 + i % 2);
    b.Vx = (i % 3 - 1) * 0.5;
  }
  const double g = StageHeader.GravityPerSubstep;
  for (auto _ : state) {
    for (Character& b : bodies) {
      b.X += b.Vx;
      b.AfterMoveX();
      scene.CollideBlocksX(b);
      b.Vy += g;
      b.Y += b.Vy;
      b.AfterMoveY();
      scene.CollideBlocksY(b);
    }
    benchmark::DoNotOptimize(bodies.data());
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_BlockCollision)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
