// replaygen PROGRAM_FOLDER SCRIPT_OR_FOLDER...
// replaygen --trace PROGRAM_FOLDER SCRIPT [EVERY]
//
// Plays each built-in stage live, headless, from a script of the keys held
// in each frame, and writes the attempt that cleared it as the stage's
// replay, user_data\rplk\通常W-S.rplkx443 or 地獄N.rplkx443. A script named
// W-S.txt plays stage S of world W, hellN.txt hell stage N.
//
// A script is lines of a frame count and the keys held for those frames:
// L R U D for the arrows, Z X C V for the buttons, "-" for none; "#" starts
// a comment. --trace plays one script and prints the player every EVERY
// play frames (default 10) and where the attempt ended, writing nothing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_program.hpp"
#include "core/scene_ids.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"

namespace fs = std::filesystem;

namespace {

struct Step {
  int frames = 0;
  std::uint16_t directions = 0;
  std::uint16_t buttons = 0;
};

struct Script {
  int playMode = kPlayWorldCourse;
  int course = 0;  // the world, or the hell stage
  int stage = 1;
  std::vector<Step> steps;
};

bool ParseKeys(const std::string& keys, Step* step) {
  if (keys == "-") return true;
  for (char k : keys) {
    switch (k) {
      case 'L': step->directions |= 1; break;
      case 'R': step->directions |= 2; break;
      case 'U': step->directions |= 4; break;
      case 'D': step->directions |= 8; break;
      case 'Z': step->buttons |= 1; break;
      case 'X': step->buttons |= 2; break;
      case 'C': step->buttons |= 4; break;
      case 'V': step->buttons |= 8; break;
      default: return false;
    }
  }
  return true;
}

bool ReadScript(const fs::path& path, Script* out) {
  const std::string name = path.stem().string();
  int a = 0;
  int b = 0;
  if (std::sscanf(name.c_str(), "hell%d", &a) == 1) {
    out->playMode = kPlayHellStages;
    out->course = a;
  } else if (std::sscanf(name.c_str(), "%d-%d", &a, &b) == 2) {
    out->course = a;
    out->stage = b;
  } else {
    std::fprintf(stderr, "replaygen: %s: not a stage's script name\n", path.c_str());
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "replaygen: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    Step step;
    std::string keys;
    if (!(words >> step.frames)) continue;
    if (!(words >> keys) || step.frames <= 0 || !ParseKeys(keys, &step)) {
      std::fprintf(stderr, "replaygen: %s:%d: expected a frame count and keys\n", path.c_str(), number);
      return false;
    }
    out->steps.push_back(step);
  }
  return true;
}

// The replay's name in the program's form.
std::string ReplayPath(const Script& s) {
  char path[kPathBytes];
  if (s.playMode == kPlayHellStages) {
    std::snprintf(path, sizeof path, "user_data\\rplk\\地獄%d.rplkx443", s.course);
  } else {
    std::snprintf(path, sizeof path, "user_data\\rplk\\通常%d-%d.rplkx443", s.course, s.stage);
  }
  return path;
}

bool Playing() {
  const PlayScene* scene = HeadlessPlayScene();
  return scene && CurrentScene == kScenePlay && scene->StageReady && scene->Mode == kStatePlaying;
}

void Trace(int frame, const char* what) {
  const PlayScene* scene = HeadlessPlayScene();
  // Where the player's feet are, in stage cells (the play grid has margins).
  const double column = (ThePlayer.X + ThePlayer.Width / 2.0) / 32.0 - StageHeader.Width / 2;
  const double row = (ThePlayer.Y + ThePlayer.Height) / 32.0 - 10;
  std::printf("%5d %-8s cell %6.2f %6.2f  vx %6.2f vy %6.2f hp %3d points %3d time %3d", frame,
              what, column, row, ThePlayer.Vx, ThePlayer.Vy, ThePlayer.Hp, scene ? scene->Points : 0,
              scene ? scene->TimeLeft : 0);
  // The figures near the player (all of them in the first frame), where
  // their feet are.
  for (const Character& c : CharacterList) {
    const double cc = (c.X + c.Width / 2.0) / 32.0 - StageHeader.Width / 2;
    const double cr = (c.Y + c.Height) / 32.0 - 10;
    if (frame == 1 || (cc > column - 8 && cc < column + 10)) {
      std::printf("  [%.1f %.1f%s]", cc, cr, c.Dead ? " dead" : "");
    }
  }
  std::printf("\n");
}

// Plays the script; the words of the attempt that cleared, or false.
bool Record(const Script& s, int traceEvery, InputLog* words, const char* name) {
  std::string error;
  if (!HeadlessLoadCourse(s.playMode, s.course, &error, s.stage)) {
    std::fprintf(stderr, "replaygen: %s: %s\n", name, plat::Cp932ToUtf8(error).c_str());
    return false;
  }
  for (int i = 0; i < 400 && !Playing(); ++i) HeadlessFrame(0, 0);
  int frame = 0;
  std::vector<Step> steps = s.steps;
  steps.push_back(Step{300, 0, 0});  // time for the clear to come
  for (const Step& step : steps) {
    for (int f = 0; f < step.frames; ++f) {
      HeadlessFrame(step.directions, step.buttons);
      ++frame;
      if (HeadlessClosed()) {
        std::fprintf(stderr, "replaygen: %s: the program closed in frame %d\n", name, frame);
        return false;
      }
      const PlayScene* scene = HeadlessPlayScene();
      if (ThePlayer.Dead) {
        if (traceEvery > 0) Trace(frame, "died");
        std::fprintf(stderr, "replaygen: %s: the player died in frame %d at %.1f, %.1f\n", name,
                     frame, ThePlayer.X, ThePlayer.Y);
        return false;
      }
      if (scene && scene->Mode == kStateClearTally) {
        if (traceEvery > 0) Trace(frame, "cleared");
        *words = CurrentReplay.Words;
        return true;
      }
      if (traceEvery > 0 && (frame == 1 || frame % traceEvery == 0)) Trace(frame, "");
    }
  }
  std::fprintf(stderr, "replaygen: %s: the script ends without the clear, at %.1f, %.1f\n", name,
               ThePlayer.X, ThePlayer.Y);
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: replaygen PROGRAM_FOLDER SCRIPT_OR_FOLDER...\n"
               "       replaygen --trace PROGRAM_FOLDER SCRIPT [EVERY]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool trace = argc >= 2 && std::string(argv[1]) == "--trace";
  if (trace ? (argc < 4 || argc > 5) : argc < 3) return Usage();
  const fs::path folder = argv[trace ? 2 : 1];
  std::vector<fs::path> scripts;
  if (trace) {
    scripts.push_back(fs::absolute(argv[3]));
  } else {
    // The build records each script on its own, so that they run side by side.
    for (int i = 2; i < argc; ++i) {
      const fs::path named = fs::absolute(argv[i]);
      if (!fs::is_directory(named)) {
        scripts.push_back(named);
        continue;
      }
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(named, ec)) {
        if (entry.path().extension() == ".txt") scripts.push_back(entry.path());
      }
      if (ec) {
        std::fprintf(stderr, "replaygen: cannot list %s\n", argv[i]);
        return 1;
      }
    }
  }
  const int every = trace && argc == 5 ? std::atoi(argv[4]) : 10;
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "replaygen: cannot enter %s\n", folder.c_str());
    return 1;
  }
  plat::fake::InstallFakes();
  std::string error;
  if (!HeadlessStart(&error)) {
    std::fprintf(stderr, "replaygen: %s\n", plat::Cp932ToUtf8(error).c_str());
    return 1;
  }
  int failed = 0;
  for (const fs::path& file : scripts) {
    Script script;
    InputLog words;
    const std::string name = file.filename().string();
    if (!ReadScript(file, &script) || !Record(script, trace ? every : 0, &words, name.c_str())) {
      ++failed;
      // No replay is better than one of an older stage.
      if (!trace && script.course > 0) {
        std::error_code ec;
        fs::remove(plat::ToHostPath(ReplayPath(script).c_str()), ec);
      }
      continue;
    }
    if (trace) continue;
    const std::string path = ReplayPath(script);
    if (!WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                        PaletteNames.CharacterNames, PaletteNames.ItemNames, &words, path.c_str())) {
      std::fprintf(stderr, "replaygen: cannot write %s\n", plat::Cp932ToUtf8(path).c_str());
      ++failed;
    }
  }
  HeadlessStop();
  // A stage its script no longer clears is reported; the build goes on and
  // the tests that play the replays say what broke.
  if (failed > 0) std::fprintf(stderr, "replaygen: %d of %zu scripts did not clear their stage\n", failed, scripts.size());
  return trace && failed > 0 ? 1 : 0;
}
