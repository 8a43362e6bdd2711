// stagedump dump FILE [--replay] [--palette]
// stagedump resave IN OUT [--replay] [--palette]
// stagedump play REPLAYFILE [--frames N] [--hash-every K]
//
// Prints a stage, replay or palette file as JSON, or reads one and writes it
// again, with the program's own readers and writers. An older-format stage
// is converted as the program converts it; without user_data/ in the current
// folder its palette is the built-in one.
//
// play runs a replay in the build's program folder without a screen, as the
// title's replay entry plays it, until the clear, a death, the time running
// out, the log's end or N play frames, and prints where it ended.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_program.hpp"
#include "app/replay_runner.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "stage/stage_file.hpp"
#include "stage_json.hpp"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: stagedump dump FILE [--replay] [--palette]\n"
               "       stagedump resave IN OUT [--replay] [--palette]\n"
               "       stagedump play REPLAYFILE [--frames N] [--hash-every K]\n");
  return 2;
}

// A whole decimal number in lo..INT_MAX.
bool ParseCount(const char* text, int lo, int* out) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

std::string Utf8(const std::string& cp932) { return plat::Cp932ToUtf8(cp932); }

// Paths on the command line are the host's; the readers take the program's.
std::string ProgramPath(const char* host) { return plat::FromHostPath(host); }

int Fail(const char* path, const std::string& reason) {
  std::fprintf(stderr, "stagedump: %s: %s\n", path, Utf8(reason).c_str());
  return 1;
}

// What the writers reported through their boxes.
int WriteFailed(const char* path) {
  std::string why;
  for (const auto& box : plat::fake::Dialogs().boxes) why += Utf8(box.text) + " ";
  std::fprintf(stderr, "stagedump: %s: %s\n", path, why.empty() ? "cannot be written" : why.c_str());
  return 1;
}

int Play(const std::string& file, int frames, int hashEvery) {
  // The file is named from where the tool was started; the program runs in
  // its own folder.
  std::error_code ec;
  const std::filesystem::path replay = std::filesystem::absolute(file, ec);
  if (ec || chdir(KZ_GAME_DIR) != 0) {
    std::fprintf(stderr, "stagedump: cannot enter the program folder %s\n", KZ_GAME_DIR);
    return 1;
  }
  std::string error;
  if (!HeadlessStart(&error)) {
    std::fprintf(stderr, "stagedump: %s\n", Utf8(error).c_str());
    return 1;
  }
  const std::string path = ProgramPath(replay.string().c_str());
  if (!HeadlessLoadReplay(path.c_str(), &error)) {
    HeadlessStop();
    return Fail(file.c_str(), error);
  }
  const ReplayRunResult result = RunLoadedReplay(frames, hashEvery);
  HeadlessStop();
  if (result.outcome == "closed") {
    return Fail(file.c_str(), result.closedReason.empty() ? "the program closed" : result.closedReason);
  }
  std::printf("%s\n", ReplayRunJson(result, hashEvery > 0).c_str());
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // No window, no display: boxes are only recorded.
  plat::fake::InstallFakes();
  if (argc >= 2 && std::strcmp(argv[1], "play") == 0) {
    std::string file;
    int frames = kDefaultReplayFrames;
    int hashEvery = 0;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
        if (!ParseCount(argv[++i], 1, &frames)) return Usage();
      } else if (std::strcmp(argv[i], "--hash-every") == 0 && i + 1 < argc) {
        if (!ParseCount(argv[++i], 0, &hashEvery)) return Usage();
      } else if (file.empty() && argv[i][0] != '-') {
        file = argv[i];
      } else {
        return Usage();
      }
    }
    if (file.empty()) return Usage();
    return Play(file, frames, hashEvery);
  }
  std::vector<std::string> args;
  bool replay = false;
  bool palette = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--replay") == 0) {
      replay = true;
    } else if (std::strcmp(argv[i], "--palette") == 0) {
      palette = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.empty() || (replay && palette)) return Usage();
  const std::string& command = args[0];
  if (command == "dump" && args.size() == 2) {
    const std::string in = ProgramPath(args[1].c_str());
    std::string reason;
    if (palette) {
      LoadedPalette loaded;
      if (!ParsePaletteFile(in.c_str(), &loaded, &reason)) return Fail(args[1].c_str(), reason);
      stagedump::PrintPalette(stdout, loaded);
    } else {
      LoadedStage loaded;
      if (!ParseStageFile(in.c_str(), replay, &loaded, &reason)) return Fail(args[1].c_str(), reason);
      stagedump::PrintStage(stdout, loaded, replay);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (command == "resave" && args.size() == 3) {
    const std::string in = ProgramPath(args[1].c_str());
    const std::string out = ProgramPath(args[2].c_str());
    std::string reason;
    if (palette) {
      LoadedPalette loaded;
      if (!ParsePaletteFile(in.c_str(), &loaded, &reason)) return Fail(args[1].c_str(), reason);
      if (!WritePaletteFile(loaded.Palette, loaded.Names.BlockNames, loaded.Names.CharacterNames,
                            loaded.Names.ItemNames, out.c_str())) {
        return WriteFailed(args[2].c_str());
      }
      return 0;
    }
    LoadedStage loaded;
    if (!ParseStageFile(in.c_str(), replay, &loaded, &reason)) return Fail(args[1].c_str(), reason);
    if (!WriteStageFile(loaded.Header, loaded.Grid, loaded.Palette, loaded.Names.BlockNames,
                        loaded.Names.CharacterNames, loaded.Names.ItemNames, replay ? &loaded.Log : nullptr,
                        out.c_str())) {
      return WriteFailed(args[2].c_str());
    }
    return 0;
  }
  return Usage();
}
