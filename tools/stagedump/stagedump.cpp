// stagedump dump FILE [--replay] [--palette]
// stagedump resave IN OUT [--replay] [--palette]
//
// Prints a stage, replay or palette file as JSON, or reads one and writes it
// again, with the program's own readers and writers. An older-format stage
// is converted as the program converts it; without user_data/ in the current
// folder its palette is the built-in one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "stage/stage_file.hpp"
#include "stage_json.hpp"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: stagedump dump FILE [--replay] [--palette]\n"
               "       stagedump resave IN OUT [--replay] [--palette]\n");
  return 2;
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

}  // namespace

int main(int argc, char** argv) {
  // No window, no display: boxes are only recorded.
  plat::fake::InstallFakes();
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
