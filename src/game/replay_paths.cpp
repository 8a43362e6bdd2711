#include "game/replay_paths.hpp"

#include <cstdio>
#include <cstring>

#include "core/file_dialogs.hpp"
#include "core/main_window.hpp"
#include "core/paths.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "gfx/display_present.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"
#include "stage/version.hpp"

namespace {

const char kReplayFilter[] = "ReplayFile ( *.rplkx*;*.rplk_* )\0*.rplkx*;*.rplk_*\0";
const char kReplayFolder[] = "user_data\\rplk\\";
constexpr int kNumberedDigits = 9;  // _00 .. _88
// "_ij" grows a name by three bytes.
constexpr std::size_t kNumberBytes = 3;

void ReplayExtension(char (&extension)[16]) {
  std::snprintf(extension, sizeof extension, kReplayExtensionFormat, AppVersion);
}

// The first of base_00 .. base_88 that names no file; when all 81 exist the
// last one, and the chooser asks before it is replaced.
void FirstFreeNumberedName(char* candidate, const char* base) {
  for (int i = 0; i < kNumberedDigits; ++i) {
    for (int j = 0; j < kNumberedDigits; ++j) {
      MakeNumberedName(candidate, base, i, j);
      if (!plat::FileExists(candidate)) return;
    }
  }
}

}  // namespace

bool ChooseReplayOpenPath(char* path) {
  char chosen[kFileDialogBufferSize] = {};
  DDSetDialogMode(1);
  if (!OpenFileDialog(MainWindow, chosen, "user_data\\rplk", "読み込むファイルの選択", kReplayFilter,
                      "rplkx*;rplk_*")) {
    DDSetDialogMode(0);
    return false;
  }
  if (!MakeRelativeOrRefuse(chosen)) {
    // The box showed the mouse; the game screen hides it again.
    while (plat::ShowCursor(false) >= 0) {
    }
    DDSetDialogMode(0);
    return false;
  }
  std::memcpy(path, chosen, kFileDialogBufferSize);
  path[kFileDialogBufferSize - 1] = '\0';
  DDSetDialogMode(0);
  return true;
}

void ProposeReplayName(char* name, const char* stagePath) {
  name[0] = '\0';
  if (stagePath == nullptr || stagePath[0] == '\0') return;
  char extension[16];
  ReplayExtension(extension);
  // A stage path without a dot keeps its name as it is.
  char file[kPathSize] = {};
  if (std::strlen(stagePath) >= kPathSize) return;
  ReplaceExtension(file, stagePath, extension);
  StripDirectory(file);
  char base[kPathSize];
  const int n = std::snprintf(base, sizeof base, "%s%s", kReplayFolder, file);
  // The folder, the name and its number must fit in one path; a name cut
  // short could replace another file, so none is offered.
  if (n < 0 || static_cast<std::size_t>(n) + kNumberBytes >= kPathSize) return;
  char candidate[kPathSize] = {};
  FirstFreeNumberedName(candidate, base);
  StripDirectory(candidate);
  std::snprintf(name, kFileDialogBufferSize, "%s", candidate);
}

bool ChooseReplaySavePath(char* name, const char* stagePath) {
  char extension[16];
  ReplayExtension(extension);
  ProposeReplayName(name, stagePath);
  DDSetDialogMode(1);
  char filter[64] = {};
  // Description and pattern, each with its NUL, and the list's closing NUL.
  const int d = std::snprintf(filter, sizeof filter, "ReplayFile ( *.%s )", extension);
  std::snprintf(filter + d + 1, sizeof filter - static_cast<std::size_t>(d) - 2, "*.%s", extension);
  const bool chosen = SaveFileDialog(MainWindow, name, kReplayFolder, "保存先のファイルの選択", filter,
                                     extension, 1);
  DDSetDialogMode(0);
  return chosen;
}

bool HandleReplaySaveKeys() {
  if (PlayMode == kPlayReplay) return false;
  const ReplayLog* log = nullptr;
  if (plat::IsKeyDown(plat::VK_F1)) {
    log = &CurrentReplay;
  } else if (plat::IsKeyDown(plat::VK_F2)) {
    log = &PreviousReplay;
  } else {
    return false;
  }
  if (log->Words.empty()) {
    PlaySoundGroup(GroupOf(SoundId::Error), kPlayOnce);
    return false;
  }
  PlaySoundGroup(GroupOf(SoundId::Decide), kPlayOnce);
  char name[kFileDialogBufferSize] = {};
  if (ChooseReplaySavePath(name, PlayStagePath)) {
    // A failed write has shown its own box; play goes on either way.
    WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                   PaletteNames.CharacterNames, PaletteNames.ItemNames, &log->Words, name);
  }
  return true;
}
