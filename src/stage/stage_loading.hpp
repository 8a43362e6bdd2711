#pragma once
// Loading stages: the request that carries a stage-file read to the loading
// thread and its result back, the search for the newest version of a built-in
// stage, and the reset of the editor's data.
//
// The worker only parses the file into the request's LoadedStage; the main
// thread pumps the window's messages meanwhile and, once the worker has
// ended, moves the result into the stage model and shows whatever box the
// load has to show. So the model is never touched by two threads.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/system.hpp"
#include "stage/stage_file.hpp"

// How long the main thread waits for the worker before it gives up.
inline constexpr std::uint32_t kLoadTimeLimitSeconds = 10;

struct LoadRequest {
  std::uint32_t ThreadId = 0;
  std::unique_ptr<plat::Thread> ThreadHandle;  // none when no worker needs stopping
  int Result = 0;                              // the worker's parse: 1 read, 0 failed

  // The records the load fills (the stage globals) and its arguments.
  StageHeaderRec* Header = nullptr;
  CellVector* Grid = nullptr;
  CellVector* Palette = nullptr;
  PaletteNameTable* BlockNames = nullptr;
  PaletteNameTable* CharacterNames = nullptr;
  PaletteNameTable* ItemNames = nullptr;
  InputLog* Log = nullptr;
  std::string Path;
  CellVector* UndoGrid = nullptr;
  int Flag = 0;  // 1 for editor loads: the undo grid is sized, the loading window shown

  // Written by the worker, read by the main thread only after it has ended.
  LoadedStage Loaded;
  std::string Reason;
  // Set by StopThread: the worker was waited for because the program closes.
  bool StoppedByClose = false;

  LoadRequest() = default;
  LoadRequest(const LoadRequest&) = delete;
  LoadRequest& operator=(const LoadRequest&) = delete;
  ~LoadRequest();

  // Loads a file on the worker and moves it into the given records; true
  // when it was read. A failure shows its reason and changes nothing.
  bool Run(StageHeaderRec& header, CellVector& grid, CellVector& palette,
           PaletteNameTable& blockNames, PaletteNameTable& characterNames,
           PaletteNameTable& itemNames, InputLog* log, const char* path, CellVector& undoGrid,
           int flag);
  // Run, without a box when the file is missing or damaged (the newest-
  // version search tries the next file instead).
  bool RunQuietly(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                  PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                  PaletteNameTable& itemNames, InputLog* log, const char* path,
                  CellVector& undoGrid, int flag);

  // The worker's start, resume and stop (the application shell's part).
  bool StartThread(std::uint32_t (*proc)());
  bool Resume();
  void StopThread();

 private:
  bool Load(StageHeaderRec& header, CellVector& grid, CellVector& palette,
            PaletteNameTable& blockNames, PaletteNameTable& characterNames,
            PaletteNameTable& itemNames, InputLog* log, const char* path, CellVector& undoGrid,
            int flag, bool report);
};

extern LoadRequest TheLoadRequest;

// The worker's procedure: parses the file the global request names.
std::uint32_t LoadThreadProc();

// Loads the newest existing version of a stage into the stage globals (no
// log, flag 0): "stgkx" with 999 down to 000, then "stgk_" with 299 down to
// 000. A file that exists but fails to load is passed over.
bool LoadNewestStageFile(const char* path);

// The editor's data afresh: its configuration (made when missing), the
// default palette (the built-in one when that cannot be read), a new stage
// and the background.
void ResetEditorData();

// The parts of the editor reset, for loads of the older format, whose
// conversion starts from the reset data on the loading thread: the data
// (touching no global), the side effects (main thread, before the commit)
// and the background (main thread, after it).
void PrepareEditorReset(CellVector& palette, PaletteNameTables& names, EditorResetEffects* effects);
void ApplyEditorResetEffects(const EditorResetEffects& effects);
void FinishEditorResetEffects(const StageHeaderRec& header);

// Releases the stage background surface and builds it again for the header;
// nothing when no display is set up.
void RebuildStageBackground(const StageHeaderRec& header);
