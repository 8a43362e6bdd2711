/*
 * Loads stage files on a worker thread and resets the editor's data. Load fills the request,
 * starts LoadThreadProc and pumps messages until the worker has ended, then hands the parsed stage
 * to CommitLoadedStage. LoadNewestStageFile tries numbered names with RunQuietly, which shows no
 * box for a failed read or commit. The editor reset is split: PrepareEditorReset writes just to
 * its arguments, ApplyEditorResetEffects then does the global and visible work, and the background
 * is rebuilt last.
 */
#include "stage/stage_loading.hpp"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/message_box.hpp"
#include "core/paths.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/display_present.hpp"
#include "gfx/surface.hpp"
#include "gfx/widgets.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/window.hpp"
#include "stage/background.hpp"
#include "stage/default_palette.hpp"
#include "stage/file_errors.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_ops.hpp"

// LoadThreadProc takes no argument and works on this object, so loads have to be run through it.
// Its destructor stops a worker still running at program exit.
LoadRequest TheLoadRequest;

namespace {

constexpr int kBackgroundSlot = 30;
constexpr std::uint32_t kLoadingFillColor = 16;
constexpr std::uint32_t kWindowFrameColor = 31;
constexpr int kWindowSlot = 27;  // "bmp\\Window.bmp"
constexpr int kFont32Slot = 2;   // "bmp\\Font32.bmp"
constexpr char kNoDefaultPalette[] = "デフォルトパレット「%s」が見つかりませんでした！";

// The loading window of editor loads: the whole back buffer in palette
// number 16 and a window with "^ﾛｰﾄﾞ@ﾁｭｳ" (loading).
void DrawLoadingWindow() {
  if (!lpDTCon && !lpDDCon) return;
  DDFillRect(&BackBuffer, 0, 0, 640, 480, kLoadingFillColor);
  // The editor's window background and 32-pixel font, framed as its other windows.
  DrawWindowText(&BackBuffer, 208, 224, 224, 32, &SurfaceSlots[kWindowSlot], 1, kWindowFrameColor,
                 &SurfaceSlots[kFont32Slot], 32, 32, "^ﾛｰﾄﾞ@ﾁｭｳ", 0);
}

void CopyName(char (&to)[kPathBytes], const char* from) {
  // At most 259 bytes are copied, so the last byte stays 0 and the result is terminated even when
  // a longer path is cut.
  std::memset(to, 0, sizeof to);
  std::strncpy(to, from, kPathBytes - 1);
}

}  // namespace

// ---- the request

LoadRequest::~LoadRequest() { StopThread(); }

// Parses into locals and then moves them into the request. It takes Path and whether a log is
// wanted from there, and leaves the caller's records to the main thread.
std::uint32_t LoadThreadProc() {
  LoadRequest& r = TheLoadRequest;
  LoadedStage loaded;
  std::string reason;
  const bool ok = ParseStageFile(r.Path.c_str(), r.Log != nullptr, &loaded, &reason);
  r.Loaded = std::move(loaded);
  r.Reason = std::move(reason);
  r.Result = ok ? 1 : 0;
  return static_cast<std::uint32_t>(r.Result);
}

bool LoadRequest::Run(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                      PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                      PaletteNameTable& itemNames, InputLog* log, const char* path,
                      CellVector& undoGrid, int flag) {
  return Load(header, grid, palette, blockNames, characterNames, itemNames, log, path, undoGrid,
              flag, true);
}

bool LoadRequest::RunQuietly(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                             PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                             PaletteNameTable& itemNames, InputLog* log, const char* path,
                             CellVector& undoGrid, int flag) {
  return Load(header, grid, palette, blockNames, characterNames, itemNames, log, path, undoGrid,
              flag, false);
}

bool LoadRequest::Load(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                       PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                       PaletteNameTable& itemNames, InputLog* log, const char* path,
                       CellVector& undoGrid, int flag, bool report) {
  // A worker that ran out of time may still be reading into this record.
  if (ThreadHandle) {
    DebugLog("LoadRequest::Run: a load is still running");
    return false;
  }
  // No worker is running yet, so the request may be rewritten. Clearing Result, Loaded and Reason
  // keeps an earlier load's outcome from being taken for this one.
  Header = &header;
  Grid = &grid;
  Palette = &palette;
  BlockNames = &blockNames;
  CharacterNames = &characterNames;
  ItemNames = &itemNames;
  Log = log;
  Path = path ? path : "";
  UndoGrid = &undoGrid;
  Flag = flag;
  Result = 0;
  Loaded = LoadedStage{};
  Reason.clear();
  StoppedByClose = false;

  if (!StartThread(LoadThreadProc)) return false;
  if (flag) DrawLoadingWindow();
  PresentFrame();

  const std::uint64_t start = plat::TimeMs();
  // A close request stops the worker from inside the dispatch (StopThread),
  // which leaves no handle to wait on.
  while (ThreadHandle && !ThreadHandle->Wait(0)) {
    plat::PumpHostEvents();
    plat::Message msg;
    if (plat::PeekMessage(&msg)) {
      if (msg.message == plat::WM_QUIT) {
        // The quit is the main loop's; the worker is waited for so that
        // nothing of it outlives this call.
        plat::PostQuitMessage(static_cast<int>(msg.wParam));
        StopThread();
        StoppedByClose = true;
        break;
      }
      plat::DispatchMessage(msg);
    } else {
      // With nothing to dispatch, a short wait on the worker keeps this loop from spinning.
      ThreadHandle->Wait(1);
    }
    // Whole seconds are compared: 9999 ms gives 9 and goes on, 10000 ms gives 10 and stops. The
    // last Wait(0) lets a worker that has just ended count as finished. This box does not depend
    // on report.
    if ((plat::TimeMs() - start) / 1000 >= kLoadTimeLimitSeconds && ThreadHandle && !ThreadHandle->Wait(0)) {
      ShowErrorF("%s", kReasonOutOfMemory);
      plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
      // ThreadHandle stays set here, so Load refuses further requests until the worker has been
      // stopped.
      return false;  // the close request stops the worker
    }
  }
  ThreadHandle.reset();
  ThreadId = 0;
  if (StoppedByClose) return false;  // the program is closing; nothing is committed

  const std::string shownPath = Path;
  if (Result == 0) {
    DebugLogF("LoadRequest::Run: %s: %s", shownPath.c_str(), Reason.c_str());
    if (report) ShowReadError(shownPath.c_str(), Reason);
    Loaded = LoadedStage{};
    return false;
  }
  const bool committed = CommitLoadedStage(Loaded, header, grid, palette, blockNames, characterNames,
                                           itemNames, log, undoGrid, flag);
  Loaded = LoadedStage{};
  if (!committed) {
    if (report) ShowReadError(shownPath.c_str(), kReasonOutOfMemory);
    return false;
  }
  return true;
}

// ---- the newest version of a stage

bool LoadNewestStageFile(const char* path) {
  // A missing name costs one existence test and no thread, which matters with up to 1300 names to
  // try.
  auto tryLoad = [](const char* candidate) {
    return plat::FileExists(candidate) &&
           TheLoadRequest.RunQuietly(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                                     PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr,
                                     candidate, UndoGrid, 0);
  };
  char base[kPathBytes] = {};
  ReplaceExtension(base, path, "stgkx");
  // Room for the longest case: a 259-byte base, the 8 bytes of "stgk_299" and the NUL make 268.
  // The length test below then skips names of 260 bytes or more.
  char candidate[kPathBytes + 8];
  for (int h = 9; h >= 0; --h) {
    for (int t = 9; t >= 0; --t) {
      for (int u = 9; u >= 0; --u) {
        // For "a.stg" the names run a.stgkx999, a.stgkx998 and so on, so the first one that loads
        // has the highest number.
        std::snprintf(candidate, sizeof candidate, "%s%d%d%d", base, h, t, u);
        if (std::strlen(candidate) < kPathBytes && tryLoad(candidate)) return true;
      }
    }
  }
  // The older format: the name's dot stays, its extension goes.
  ReplaceExtension(base, path, "");
  for (int h = 2; h >= 0; --h) {
    for (int t = 9; t >= 0; --t) {
      for (int u = 9; u >= 0; --u) {
        std::snprintf(candidate, sizeof candidate, "%sstgk_%d%d%d", base, h, t, u);
        if (std::strlen(candidate) < kPathBytes && tryLoad(candidate)) return true;
      }
    }
  }
  return false;
}

// ---- the editor's data

void PrepareEditorReset(CellVector& palette, PaletteNameTables& names, EditorResetEffects* effects) {
  EditorResetEffects& fx = *effects;
  fx = EditorResetEffects{};
  fx.Requested = true;
  if (!ParseEditConfigFile(kEditConfigPath, &fx.Config, nullptr)) {
    // Whatever the failed parse left is discarded. Writing the file is left to
    // ApplyEditorResetEffects, as this function may run on the loading thread.
    fx.Config = EditConfigRec{};
    CopyName(fx.Config.DefaultPalettePath, kDefaultPalettePath);
    fx.WriteConfig = true;
  }
  const char* path = fx.Config.DefaultPalettePath;
  LoadedPalette loaded;
  // Preset so that a path refused by IsProgramFolderPath, which never reaches the parser, gets the
  // not-found message below.
  std::string reason = kReasonCannotOpen;
  // A path from the file is opened only inside the program folder.
  if (IsProgramFolderPath(path) && ParsePaletteFile(path, &loaded, &reason)) {
    palette.swap(loaded.Palette);
    names = loaded.Names;
    return;
  }
  char text[kLogTextSize];
  if (reason == kReasonCannotOpen) {
    std::snprintf(text, sizeof text, kNoDefaultPalette, path);
    fx.Message = text;
  } else {
    fx.Message = ReadErrorText(path, reason);
  }
  // Reached after either kind of failure: the message is kept for later and the built-in palette
  // stands in.
  MakeDefaultPalette(palette, names.BlockNames, names.CharacterNames, names.ItemNames);
}

void ApplyEditorResetEffects(const EditorResetEffects& effects) {
  CurrentStageFiles.CurrentStagePath[0] = '\0';
  CurrentStageFiles.CurrentPalettePath[0] = '\0';
  EditConfig = effects.Config;
  if (effects.WriteConfig) WriteEditConfig(EditConfig, kEditConfigPath);
  if (!effects.Message.empty()) ShowError(effects.Message.c_str());
}

void FinishEditorResetEffects(const StageHeaderRec& header) { RebuildStageBackground(header); }

void RebuildStageBackground(const StageHeaderRec& header) {
  if (!lpDTCon && !lpDDCon) return;
  SD* slot = &SurfaceSlots[kBackgroundSlot];
  BitmapDesc& desc = BitmapList[kBackgroundSlot];
  DDReleaseSurface(slot);
  CreateBackgroundWith(header, [slot, &desc](const char* file) {
    // CreateBackgroundWith supplies the file name. It is stored in the slot's BitmapList entry
    // before the surface is made from it, and the result tells whether that worked.
    CopyName(desc.path, file);
    const int r = DDCreateSurfaceFromFile(slot, desc.path, desc.colorKey, DDBitsPerPixel, desc.ddMemoryType,
                                          desc.d3dMemoryType, desc.derived, desc.paletteMap,
                                          desc.mirrorCellWidth, desc.mirrorCellHeight, 0);
    return r == 0;
  });
}

void ResetEditorData() {
  FreeCellTexts(PaletteCells, 0);
  FreeCellTexts(StageGrid, 1);
  FreeCellTexts(UndoGrid, 1);

  CellVector palette;
  PaletteNameTables names;
  EditorResetEffects effects;
  PrepareEditorReset(palette, names, &effects);
  ApplyEditorResetEffects(effects);
  // The palette has to be in place before NewStage, which takes the player and the wall from
  // PaletteCells entry 1; with an empty palette CellAt would throw.
  PaletteCells.swap(palette);
  PaletteNames = names;

  StageHeader.BgmPath[0] = '\0';
  NewStage(StageHeader, StageGrid, UndoGrid);
  // Comes last because it reads the header NewStage has just filled.
  RebuildStageBackground(StageHeader);
}
