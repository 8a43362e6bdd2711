/*
 * Asks for a replay file and hands back its relative path, with dialog mode switched on around the
 * chooser and off again on each way out.
 */
#include "game/replay_paths.hpp"

#include <cstring>

#include "core/file_dialogs.hpp"
#include "core/main_window.hpp"
#include "gfx/display_present.hpp"
#include "platform/input.hpp"

namespace {

const char kReplayFilter[] = "ReplayFile ( *.rplkx*;*.rplk_* )\0*.rplkx*;*.rplk_*\0";

}  // namespace

bool ChooseReplayOpenPath(char* path) {
  // The choice stays in a local buffer until it is accepted, so a cancelled or refused one leaves
  // path unchanged.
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

bool HandleReplaySaveKeys() { return false; }
