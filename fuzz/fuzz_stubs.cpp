// What the readers call outside the stage data, reduced to nothing: no logs,
// no boxes, no display. The editor reset that older files start from gives
// the built-in palette, as it does when no palette file can be read.
#include <cstdarg>
#include <cstdio>

#include "core/logs.hpp"
#include "core/message_box.hpp"
#include "core/system_info.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_loading.hpp"

int DebugLog(const char*) { return 0; }
int DebugLogF(const char*, ...) { return 0; }
int ShowError(const char*) { return 1; }
int ShowErrorF(const char*, ...) { return 1; }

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
