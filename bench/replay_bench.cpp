// The built-in stages played back headless from their replays in the
// build's program folder, as stagedump play runs them: windowed 32-bit
// DirectDraw on the platform fakes, software drawing, no presenting.
//
// PlayFrame/<stage>: every play frame of the stage's replay is timed on its
// own; the counters give the mean and the worst frame in milliseconds (the
// aim is under 2 ms for the heaviest stage). HeadlessSpeed/<stage>: the
// longest replay played whole, in play frames a second and as a multiple of
// the 60 a second the game runs at.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_program.hpp"
#include "app/replay_runner.hpp"
#include "core/scene_ids.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "stage/stage_file.hpp"

namespace {

namespace fs = std::filesystem;
// Milliseconds of this thread's processor time: on a shared machine the
// frames are not charged for the time other processes run (and <chrono>
// does not build under the program's execution character set).
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Replay {
  std::string name;  // UTF-8, for the benchmark's name
  std::string path;  // the program's form
  std::size_t words = 0;
};

bool Playing() {
  const PlayScene* scene = HeadlessPlayScene();
  return scene && CurrentScene == kScenePlay && scene->StageReady && scene->Mode == kStatePlaying &&
         ThePlayer.Dead == 0;
}

bool Ended() {
  const PlayScene* scene = HeadlessPlayScene();
  return !scene || scene->Mode == kStateClearTally || scene->Mode == kStateClearScreen ||
         scene->Mode == kStateFadeOut || ThePlayer.Dead != 0;
}

// The replay loaded and played up to its first play frame.
bool Start(const Replay& r) {
  std::string error;
  if (!HeadlessLoadReplay(r.path.c_str(), &error)) return false;
  for (int i = 0; i < 400 && !Playing(); ++i) HeadlessFrame(0, 0);
  return Playing();
}

void PlayFrame(benchmark::State& state, const Replay& r) {
  double sum = 0.0;
  double worst = 0.0;
  long long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!Start(r)) {
      state.SkipWithError("the replay does not play");
      return;
    }
    state.ResumeTiming();
    while (!Ended()) {
      const double t0 = NowMs();
      HeadlessFrame(0, 0);
      const double ms = NowMs() - t0;
      sum += ms;
      worst = std::max(worst, ms);
      ++frames;
    }
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["mean_ms"] = frames ? sum / static_cast<double>(frames) : 0.0;
  state.counters["worst_ms"] = worst;
}

void HeadlessSpeed(benchmark::State& state, const Replay& r) {
  long long frames = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!Start(r)) {
      state.SkipWithError("the replay does not play");
      return;
    }
    state.ResumeTiming();
    const double t0 = NowMs();
    while (!Ended()) {
      HeadlessFrame(0, 0);
      ++frames;
    }
    seconds += (NowMs() - t0) / 1e3;
  }
  const double perSecond = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
  state.counters["frames_per_s"] = perSecond;
  state.counters["x60"] = perSecond / 60.0;
}

std::vector<Replay> CourseReplays() {
  std::vector<Replay> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("user_data/rplk", ec)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".rplkx443") continue;
    Replay r;
    r.name = entry.path().stem().string();
    r.path = "user_data\\rplk\\" + plat::FromHostPath(file);
    LoadedStage loaded;
    std::string reason;
    if (!ParseStageFile(r.path.c_str(), true, &loaded, &reason)) continue;
    r.words = loaded.Log.size();
    out.push_back(r);
  }
  std::sort(out.begin(), out.end(), [](const Replay& a, const Replay& b) { return a.name < b.name; });
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (chdir(KZ_GAME_DIR) != 0) {
    std::fprintf(stderr, "replay_bench: cannot enter %s\n", KZ_GAME_DIR);
    return 1;
  }
  plat::fake::InstallFakes();
  std::string error;
  if (!HeadlessStart(&error)) {
    std::fprintf(stderr, "replay_bench: %s\n", plat::Cp932ToUtf8(error).c_str());
    return 1;
  }
  const std::vector<Replay> replays = CourseReplays();
  if (replays.empty()) {
    std::fprintf(stderr, "replay_bench: no course replays in %s/user_data/rplk\n", KZ_GAME_DIR);
    return 1;
  }
  for (const Replay& r : replays) {
    benchmark::RegisterBenchmark(("PlayFrame/" + r.name).c_str(), PlayFrame, r)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  const Replay& longest = *std::max_element(
      replays.begin(), replays.end(), [](const Replay& a, const Replay& b) { return a.words < b.words; });
  benchmark::RegisterBenchmark(("HeadlessSpeed/" + longest.name).c_str(), HeadlessSpeed, longest)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  HeadlessStop();
  return 0;
}
