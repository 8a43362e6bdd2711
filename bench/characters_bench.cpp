// Whole play frames of stages crowded with characters, on the platform fakes:
// stages made in code at hit-check level 10 (ten substeps a frame), floors
// every fourth row, one character in every free cell: per ten columns three
// of GroundTurn walkers, two of SideSwingA flyers, one of circling flyers,
// one of VerticalSwingA flyers and three each holding a flying solid
// platform on the floor, a GroundTurn walker riding it and a Stationary
// shooter above; all of group "all", factions 1 and 2, invincible. The
// player is shut in a room in the middle of the stage. After the set-up and
// 60 frames, 300 frames are timed one by one in processor time: the mean and
// the worst frame in ms, and ns per character-substep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#include "core/bits.hpp"
#include "game/game_globals.hpp"
#include "game/objects/move_patterns.hpp"
#include "game/play/play_scene.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"

namespace {

// Milliseconds of this thread's processor time: on a shared machine the
// frames are not charged for the time other processes run (and <chrono>
// does not build under the program's execution character set).
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Fakes {
  Fakes() { plat::fake::InstallFakes(); }
};

void NewStage(int width, int height) {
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
  SetHitCheckLevel(h, 10);
  StageGrid.assign(static_cast<std::size_t>(width) * height, StageCell{});
}

StageCell& Cell(int column, int row) {
  return StageGrid[static_cast<std::size_t>(column + row * StageHeader.Width)];
}

void Block(int column, int row) {
  BlockData& b = Cell(column, row).Block;
  b = BlockData{};
  b.Graphic = 1;
  b.Type = 2;
  b.ExemptFaction = -1;
}

CharacterData& Figure(int column, int row, int pattern, int speed, int flight, int solid) {
  CharacterData& d = Cell(column, row).Character;
  d = CharacterData{};
  d.Kind = CharacterOther;
  d.Graphic = 2;
  d.Enlarge = 1;
  d.HitPoints = 255;
  d.Group = 126;
  d.Faction = static_cast<std::int8_t>(1 + (column + row) % 2);
  d.Facing = static_cast<std::uint8_t>(column % 2);
  d.MovePattern = static_cast<std::int8_t>(pattern);
  d.Speed = static_cast<std::int8_t>(speed);
  d.Flight = static_cast<std::int8_t>(flight);
  d.BlockLike = static_cast<std::int8_t>(solid);
  d.MoveRange = static_cast<std::int8_t>(1 + column % 2);
  return d;
}

// The stage, with at most limit characters; the count placed.
int CrowdedStage(int width, int height, int limit) {
  NewStage(width, height);
  for (int row = 3; row < height; row += 4) {
    for (int column = 0; column < width; ++column) Block(column, row);
  }
  for (int row = 0; row < height; ++row) {
    Block(0, row);
    Block(width - 1, row);
  }
  // The player's room, in the middle.
  const int px = width / 2;
  const int py = (height / 8) * 4 + 2;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -2; dy <= 1; ++dy) Block(px + dx, py + dy);
  }
  Cell(px, py).Block = BlockData{};
  Cell(px, py - 1).Block = BlockData{};
  auto inRoom = [&](int column, int row) {
    return column >= px - 1 && column <= px + 1 && row >= py - 2 && row <= py + 1;
  };
  CharacterData& player = Cell(px, py).Character;
  player = CharacterData{};
  player.Kind = CharacterPlayer;
  player.Graphic = 1;
  player.Enlarge = 1;
  player.HitPoints = 255;
  player.Facing = 1;

  int placed = 0;
  for (int band = 0; band + 3 <= height; band += 4) {
    for (int column = 1; column < width - 1; ++column) {
      if (placed + 3 > limit) return placed;
      bool clear = true;
      for (int r = band; r < band + 3; ++r) clear = clear && !inRoom(column, r);
      if (!clear) continue;
      const int kind = (column + band / 4) % 10;
      for (int r = band; r < band + 3; ++r) {
        const int tier = r - band;  // 0 top, 2 on the floor
        if (kind < 3) {
          Figure(column, r, kMoveGroundTurn, 1 + column % 3, 0, 0);
        } else if (kind < 5) {
          Figure(column, r, kMoveSideSwingA, 1 + column % 2, 2, 0);
        } else if (kind == 5) {
          Figure(column, r, kMoveCircle, 2, 1, 0);
        } else if (kind == 6) {
          Figure(column, r, kMoveVerticalSwingA, 1, 2, 0).MoveRange = 1;
        } else if (tier == 2) {
          Figure(column, r, kMoveSideSwingA, 1, 2, 1).MoveRange = 1;  // the platform
        } else if (tier == 1) {
          Figure(column, r, kMoveGroundTurn, 1, 0, 0);  // its rider
        } else {
          CharacterData& shooter = Figure(column, r, kMoveStationary, 0, 2, 0);
          ActionPage& page = shooter.Pages[0];
          page.Type = kActionShot;
          page.Interval = 10;
          page.Timing = static_cast<std::int8_t>(column % 10);
          page.Duration = 1;
          page.Enlarge = 1;
          page.Speed = 4;
          page.Count = 1;
          page.Direction = kToFront;
          page.Faction = -1;
          page.FlightDistance = 10;
        }
        ++placed;
      }
    }
  }
  return placed;
}

// The play frames of a crowded stage; frames timed one by one.
void RunFrames(benchmark::State& state, int width, int height, int limit, bool indexed,
               int warmFrames, int timedFrames) {
  static Fakes fakes;
  const int placed = CrowdedStage(width, height, limit);
  double mean = 0;
  double worst = 0;
  std::size_t characters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PlayScene scene;
    CurrentPlayScene = &scene;
    scene.UseSolidIndex = indexed;
    scene.SetStage(StageHeader, StageGrid, CharacterList, ItemList);
    scene.MeasuredFps = 60;
    scene.Mode = kStatePlaying;
    for (int frame = 0; frame < warmFrames; ++frame) scene.PlayFrame();
    state.ResumeTiming();
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(timedFrames));
    for (int frame = 0; frame < timedFrames; ++frame) {
      const double start = NowMs();
      scene.PlayFrame();
      ms.push_back(NowMs() - start);
    }
    state.PauseTiming();
    double sum = 0;
    for (double m : ms) sum += m;
    mean = sum / timedFrames;
    worst = *std::max_element(ms.begin(), ms.end());
    characters = CharacterList.size();
    benchmark::DoNotOptimize(ThePlayer.X);
    CurrentPlayScene = nullptr;
    state.ResumeTiming();
  }
  state.counters["characters"] = static_cast<double>(characters);
  state.counters["placed"] = placed;
  state.counters["frame_mean_ms"] = mean;
  state.counters["frame_worst_ms"] = worst;
  state.counters["ns_per_character_substep"] =
      mean * 1e6 / (static_cast<double>(characters) * StageHeader.Substeps);
}

void BM_Frames10000(benchmark::State& state) { RunFrames(state, 256, 56, 10000, true, 60, 300); }
BENCHMARK(BM_Frames10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Frames50000(benchmark::State& state) { RunFrames(state, 512, 144, 50000, true, 60, 300); }
BENCHMARK(BM_Frames50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 10,000 with plain scans of the list for every solid-character
// query, right after the set-up and for a few frames only: what the index
// saves.
void BM_Frames10000PlainScans(benchmark::State& state) {
  RunFrames(state, 256, 56, 10000, false, 2, 3);
}
BENCHMARK(BM_Frames10000PlainScans)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
