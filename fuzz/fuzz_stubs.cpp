// What the readers call outside their files, reduced to nothing: no logs,
// no boxes, no display, no dialogs (the drawing-mode dialog beside the
// System.ini reader is never opened here). The editor reset that older files
// start from gives the built-in palette, as it does when no palette file can
// be read.
#include <cstdarg>
#include <cstdio>

#include "app/app_globals.hpp"
#include "core/logs.hpp"
#include "core/message_box.hpp"
#include "core/system_info.hpp"
#include "platform/dialogs.hpp"
#include "platform/window.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_loading.hpp"

int DebugLog(const char*) { return 0; }
int DebugLogF(const char*, ...) { return 0; }
int ShowError(const char*) { return 1; }
int ShowErrorF(const char*, ...) { return 1; }

BootSettingsRec BootSettings{};

namespace plat {
bool EndDialog(Handle, LResult) { return false; }
bool CheckDlgButton(Handle, int, unsigned) { return false; }
unsigned IsDlgButtonChecked(Handle, int) { return 0; }
bool SetDialogCaption(Handle, const char*) { return false; }
bool GetDialogRect(Handle, Rect*) { return false; }
bool MoveDialog(Handle, int, int, int, int) { return false; }
bool SetCursorPos(int, int) { return false; }
Rect GetDesktopRect() { return Rect{}; }
}  // namespace plat

plat::MemoryStatus GetMemoryStatus() {
  plat::MemoryStatus m;
  m.availPhys = 1ull << 32;
  return m;
}

void PrepareEditorReset(CellVector& palette, PaletteNameTables& names, EditorResetEffects* effects) {
  *effects = EditorResetEffects{};
  effects->Requested = true;
  MakeDefaultPalette(palette, names.BlockNames, names.CharacterNames, names.ItemNames);
}

void ApplyEditorResetEffects(const EditorResetEffects&) {}
void FinishEditorResetEffects(const StageHeaderRec&) {}
