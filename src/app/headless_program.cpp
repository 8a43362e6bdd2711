/*
 * Drives the program on the platform fakes, frame by frame, with input supplied by the caller.
 * HeadlessStart brings up the window and the services, one of the load functions fills the stage
 * model and marks the play scene as next, and HeadlessFrame then creates and updates that scene.
 * HeadlessClosed handles the messages a frame leaves behind, and HeadlessStop ends the run. The
 * state is the program's own globals, so only one run can exist at a time.
 */
#include "app/headless_program.hpp"

#include "app/app_globals.hpp"
#include "app/entry_point.hpp"
#include "app/scene_manager.hpp"
#include "core/frame_timing.hpp"
#include "core/input.hpp"
#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/scene_ids.hpp"
#include "core/system_settings.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/window.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"

#include <cstdio>

namespace {

// Kept because PeekMessage takes WM_QUIT off the queue: later calls must still report the end.
bool g_closed = false;

// The text of the last box the program showed, if any.
std::string LastBoxText() {
  const auto& boxes = plat::fake::Dialogs().boxes;
  return boxes.empty() ? std::string() : boxes.back().text;
}

// A box the program showed replaces the general fallback text. error may be null.
void Fail(std::string* error, const std::string& fallback) {
  if (!error) return;
  const std::string box = LastBoxText();
  *error = box.empty() ? fallback : box;
}

void HoldKey(int key, bool held) {
  if (held) {
    plat::fake::Input().Press(key);
  } else {
    plat::fake::Input().Release(key);
  }
}

// The play scene comes next, as the select scene or the title hands over.
void EnterPlayFrom(int scene) {
  // Only the scene numbers are set here; the scene object is made by SetScene in the next
  // HeadlessFrame.
  TestPlayFlag = 0;
  NextScene = kScenePlay;
  CurrentScene = kScenePlay;
  SceneEntryKind = scene;
}

}  // namespace

bool HeadlessStart(std::string* error) {
  g_closed = false;
  // These are final values, with none of the automatic ones (ColorBits 0, VSync 2) that
  // InitApplication would settle.
  SystemSettings.Direct3D = 0;
  SystemSettings.Window = 1;
  SystemSettings.ColorBits = 32;
  SystemSettings.VSync = 0;
  SystemSettings.Reserved = 0;
  SystemSettings.ShowFPS = 0;
  SystemSettings.ActionDelayVariant = 0;
  if (!plat::RegisterWindowClass("Morvala", MainWndProc)) {
    Fail(error, "the window class cannot be registered");
    return false;
  }
  plat::Handle window = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
  if (!window) {
    Fail(error, "the window cannot be made");
    return false;
  }
  MainWindow = window;
  MainWindowLive = window;
  AppActive = 1;
  if (!StartWithSettings(window, plat::SW_SHOWNORMAL)) {
    Fail(error, "the program cannot start in this folder");
    HeadlessStop();
    return false;
  }
  CurrentScene = kSceneTitle;
  return true;
}

void HeadlessStop() {
  ShutdownApplication(MainWindow);
  // WM_DESTROY clears MainWindowLive, so a window that has already closed is not destroyed twice.
  if (MainWindowLive) plat::DestroyWindow(MainWindowLive);
  plat::Message msg;
  // Drops what is left unhandled, so that an old WM_QUIT cannot end the next start.
  while (plat::PeekMessage(&msg)) {
  }
  MainWindow = 0;
  MainWindowLive = 0;
}

bool HeadlessLoadReplay(const char* path, std::string* error) {
  // What ran before ends first, as the title and the select scene are the
  // only scenes alive when a play starts.
  SceneManager::DestroyScenes();
  PlayMode = kPlayReplay;
  if (!TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                          PaletteNames.CharacterNames, PaletteNames.ItemNames, &CurrentReplay.Words,
                          path, UndoGrid, 0)) {
    Fail(error, "the file cannot be read");
    return false;
  }
  CurrentReplay.Cursor = 0;
  EnterPlayFrom(kSceneTitle);
  return true;
}

bool HeadlessLoadCourse(int playMode, int number, std::string* error, int stage) {
  SceneManager::DestroyScenes();
  PlayMode = playMode;
  // Hell stage 5 gives data\地獄5.stgkx; world 2, stage 3 gives data\通常2-3.stgkx. The stage argument
  // counts only for worlds.
  if (playMode == kPlayHellStages) {
    PlayStatus.Course = kCourseHell;
    PlayStatus.Stage = number;
    PlayStatus.InitialLives = ConstructionRecord.LivesHell;
    std::snprintf(PlayStagePath, sizeof PlayStagePath, "data\\地獄%d.%s", number, "stgkx");
  } else {
    PlayStatus.Course = number;
    PlayStatus.Stage = stage;
    PlayStatus.InitialLives = ConstructionRecord.LivesWorld;
    std::snprintf(PlayStagePath, sizeof PlayStagePath, "data\\通常%d-%d.%s", number, stage, "stgkx");
  }
  if (!LoadNewestStageFile(PlayStagePath)) {
    if (error) *error = "no version of the stage loads";
    return false;
  }
  EnterPlayFrom(kSceneSelect);
  return true;
}

bool HeadlessLoadUserStage(const char* path, std::string* error) {
  SceneManager::DestroyScenes();
  PlayMode = kPlayUserStage;
  PlayStatus.Course = kCourseUser;
  PlayStatus.Stage = 1;
  PlayStatus.InitialLives = ConstructionRecord.LivesUser;
  std::snprintf(PlayStagePath, sizeof PlayStagePath, "%s", path);
  // The null stands where HeadlessLoadReplay passes the replay words: a user stage is loaded
  // without an input log.
  if (!TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                          PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr, PlayStagePath,
                          UndoGrid, 0)) {
    Fail(error, "the file cannot be read");
    return false;
  }
  // MakeScorePath works from the stage's own path, so ScorePath is filled with it first. Without a
  // readable score the best score starts at 0.
  std::snprintf(CurrentStageFiles.ScorePath, sizeof CurrentStageFiles.ScorePath, "%s", PlayStagePath);
  MakeScorePath(&CurrentStageFiles);
  if (!ReadStageScore(&CurrentStageFiles)) CurrentStageFiles.UserStageBestScore = 0;
  EnterPlayFrom(kSceneSelect);
  return true;
}

// Each of the eight keys is pressed or released on every call, before the poll, so none stays held
// from the frame before. Buttons 5, for example, holds Z and C.
void HeadlessFrame(std::uint16_t directions, std::uint16_t buttons) {
  HoldKey(plat::VK_LEFT, directions & kDirLeft);
  HoldKey(plat::VK_RIGHT, directions & kDirRight);
  HoldKey(plat::VK_UP, directions & kDirUp);
  HoldKey(plat::VK_DOWN, directions & kDirDown);
  static constexpr int kButtonKeys[4] = {'Z', 'X', 'C', 'V'};
  for (int i = 0; i < 4; ++i) HoldKey(kButtonKeys[i], (buttons >> i) & 1);
  PollMainInput();
  try {
    SceneManager::SetScene(CurrentScene);
  } catch (const char* text) {
    // Posts WM_CLOSE, so the failure shows up at the caller's next HeadlessClosed.
    FatalLogF(MainWindowLive, "%s", text);
  }
  SceneManager::UpdateCurrent();
  if (TheSceneManager.play) TheSceneManager.play->MeasuredFps = FrameRate;
}

bool HeadlessClosed() {
  plat::Message msg;
  while (!g_closed && plat::PeekMessage(&msg)) {
    if (msg.message == plat::WM_QUIT) {
      g_closed = true;
    } else {
      plat::DispatchMessage(msg);
    }
  }
  return g_closed;
}

PlayScene* HeadlessPlayScene() { return TheSceneManager.play; }
