// The file choosers of the editor: the stage's music, the stage and the
// palette saved and loaded, and the default palette that "new" starts from.
// Each chooser runs with the display in dialog mode.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_dialogs.hpp"
#include "core/main_window.hpp"
#include "core/menu_cursor.hpp"
#include "core/paths.hpp"
#include "editor/edit_scene.hpp"
#include "gfx/display_present.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "stage/version.hpp"

namespace {

constexpr char kOpenTitle[] = "読み込むファイルの選択";
constexpr char kSaveTitle[] = "保存先のファイルの選択";
constexpr char kDefaultPaletteTitle[] = "デフォルトパレットの選択";
// Filters: a description and its patterns, each ended by a NUL, and one more NUL.
constexpr char kMusicFilter[] = "MidiFile ( *.mid )\0*.mid\0";
constexpr char kStageLoadFilter[] = "StageFile ( *.stgkx*;*.stgk_* )\0*.stgkx*;*.stgk_*\0";
constexpr char kPaletteFilter[] = "PaletteFile ( *.pltkx )\0*.pltkx\0";
// The older format's extensions begin so; such a file is never written over.
constexpr char kOldStagePrefix[] = "stgk_";
constexpr std::size_t kOldStagePrefixLength = sizeof kOldStagePrefix - 1;

// The extension this program writes stages with: "stgkx" and its version.
std::string CurrentStageExtension() {
  char extension[16];
  std::snprintf(extension, sizeof extension, kStageExtensionFormat, AppVersion);
  return extension;
}

// The text after the path's last dot; empty when there is none.
std::string ExtensionOf(const char* path) {
  char extension[kPathSize] = {};
  if (!GetExtension(extension, path)) return {};
  return extension;
}

void CopyPath(char (&to)[kPathBytes], const char* from) {
  std::snprintf(to, sizeof to, "%s", from);
}

// The display in dialog mode for as long as a chooser is up.
class DialogMode {
 public:
  DialogMode() { DDSetDialogMode(1); }
  ~DialogMode() { DDSetDialogMode(0); }
  DialogMode(const DialogMode&) = delete;
  DialogMode& operator=(const DialogMode&) = delete;
};

bool OpenChooser(char* file, const char* folder, const char* title, const char* filter,
                 const char* extension) {
  DialogMode mode;
  return OpenFileDialog(MainWindow, file, folder, title, filter, extension);
}

bool SaveChooser(char* file, const char* folder, const char* title, const char* filter,
                 const char* extension, int keepName) {
  DialogMode mode;
  return SaveFileDialog(MainWindow, file, folder, title, filter, extension, keepName);
}

bool WriteStage(const char* path) {
  return WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                        PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr, path);
}

}  // namespace

void EditScene::SelectBgmFile() {
  char chosen[kFileDialogBufferSize] = {};
  if (!OpenChooser(chosen, "midi", kOpenTitle, kMusicFilter, "mid")) return;
  // Stages keep their music relative to the program folder; a file the
  // folder cannot reach is not taken.
  if (!MakeRelativePath(chosen)) return;
  CopyPath(StageHeader.BgmPath, chosen);
}

int EditScene::SaveStage(int overwriteAllowed) {
  const char* current = CurrentStageFiles.CurrentStagePath;
  const std::string extension = CurrentStageExtension();
  const std::string currentExtension = ExtensionOf(current);
  if (overwriteAllowed && current[0] != '\0' && currentExtension == extension) {
    // Straight to the current file; "saved" only when it was written.
    return WriteStage(current) ? 1 : 0;
  }
  char file[kFileDialogBufferSize] = {};
  const bool oldFormat = currentExtension.size() >= kOldStagePrefixLength &&
                         currentExtension.compare(0, kOldStagePrefixLength, kOldStagePrefix) == 0;
  if (oldFormat || (current[0] != '\0' && overwriteAllowed)) {
    ReplaceExtension(file, current, extension.c_str());
  }
  std::string filter = "StageFile ( *." + extension + " )";
  filter += '\0';
  filter += "*." + extension;
  filter += '\0';
  if (!SaveChooser(file, "user_data\\stgk\\", kSaveTitle, filter.c_str(), extension.c_str(), 1)) {
    return 0;
  }
  if (WriteStage(file)) CopyPath(CurrentStageFiles.CurrentStagePath, file);
  return 0;
}

int EditScene::LoadStage() {
  char chosen[kFileDialogBufferSize] = {};
  if (!OpenChooser(chosen, "user_data\\stgk", kOpenTitle, kStageLoadFilter, "stgkx*;stgk_*")) {
    return 1;
  }
  // A file that cannot be read shows its reason and leaves the stage, the
  // paths and the view as they were.
  if (!TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                          PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr, chosen,
                          UndoGrid, 1)) {
    return 0;
  }
  ForgetShownParts();
  CopyPath(CurrentStageFiles.CurrentStagePath, chosen);
  RebuildStageBackground(StageHeader);
  CenterViewOnStart(&MainCursor.SavedColumn, &MainCursor.SavedRow);
  return 1;
}

int EditScene::SavePalette() {
  char file[kFileDialogBufferSize] = {};
  if (!SaveChooser(file, "user_data\\pltk", kSaveTitle, kPaletteFilter, kPaletteExtension, 0)) {
    return 0;
  }
  if (WritePaletteFile(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                       PaletteNames.ItemNames, file)) {
    CopyPath(CurrentStageFiles.CurrentPalettePath, file);
  }
  return 0;
}

int EditScene::LoadPalette() {
  char chosen[kFileDialogBufferSize] = {};
  if (!OpenChooser(chosen, "user_data\\pltk", kOpenTitle, kPaletteFilter, kPaletteExtension)) {
    return 1;
  }
  // The pen's pattern keeps what it held.
  if (ReadPaletteFile(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                      PaletteNames.ItemNames, chosen)) {
    ForgetShownParts();
    CopyPath(CurrentStageFiles.CurrentPalettePath, chosen);
  }
  return 1;
}

int EditScene::SelectDefaultPalette() {
  char chosen[kFileDialogBufferSize] = {};
  if (!OpenChooser(chosen, "user_data\\pltk", kDefaultPaletteTitle, kPaletteFilter,
                   kPaletteExtension)) {
    return 1;
  }
  // Only remembered: "new" reads it.
  if (!MakeRelativePath(chosen)) return 1;
  CopyPath(EditConfig.DefaultPalettePath, chosen);
  WriteEditConfig(EditConfig, kEditConfigPath);
  return 1;
}
