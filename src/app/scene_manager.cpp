/*
 * Keeps one of the four scenes alive and runs its frames. RunFrame paces, restores lost surfaces,
 * polls input, lets SetScene match the objects to CurrentScene, then updates and presents. A scene
 * that changes CurrentScene during its update is therefore replaced in the next frame, not while
 * it is still running.
 */
#include "app/scene_manager.hpp"

#include <new>

#include "app/app_globals.hpp"
#include "app/entry_point.hpp"
#include "core/frame_timing.hpp"
#include "core/input.hpp"
#include "core/logs.hpp"
#include "editor/edit_scene.hpp"
#include "game/play/play_scene.hpp"
#include "game/select_menu_scene.hpp"
#include "game/title_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/display_present.hpp"
#include "platform/clock.hpp"

SceneManager TheSceneManager;
// When true, NewScene fails as if memory had run out, which leads to SetScene's throw.
bool SceneCreateFails = false;

namespace {

template <typename Scene>
void DeleteScene(Scene*& slot) {
  delete slot;
  slot = nullptr;
}

template <typename Scene>
Scene* NewScene() {
  if (SceneCreateFails) return nullptr;
  return new (std::nothrow) Scene();
}

void UpdateCurrentScene() {
  SceneManager& m = TheSceneManager;
  switch (CurrentScene) {
    case kSceneTitle:
      if (m.title) m.title->Update();
      break;
    case kSceneSelect:
      if (m.select) m.select->Update();
      break;
    case kScenePlay:
      if (m.play) m.play->Update();
      break;
    case kSceneEditor:
      if (m.editor) m.editor->Update();
      break;
    default:
      break;
  }
}

}  // namespace

void SceneManager::WaitForFrame() {
  // Frames are held back here only under DirectDraw.
  if (lpDTCon || !lpDDCon) return;
  while (!FrameGate(FrameRate)) plat::SleepMs(1);
}

int SceneManager::RunFrame() {
  WaitForFrame();
  // Lost DirectDraw surfaces come back before anything is drawn on them.
  if (!lpDTCon && lpDDCon && !DDRestore()) return 0;
  PollMainInput();
  try {
    SetScene(CurrentScene);
  } catch (const char* text) {
    // The slot is empty after the throw, so the update below does nothing; the posted WM_CLOSE
    // ends the program.
    FatalLogF(MainWindowLive, "%s", text);
  }
  UpdateCurrentScene();
  int fps = FpsCounter(1);
  if (TheSceneManager.play) TheSceneManager.play->MeasuredFps = fps;
  if (SystemSettings.ShowFPS == 1) {
    DrawBitmapTextF(&BackBuffer, 584, 460, 8, 16, &SurfaceSlots[1], "FPS %2d", fps);
  }
  Present();
  return 1;
}

// Does nothing when the wanted scene exists. Otherwise the others are deleted before the new one
// is constructed, so the old and new scenes do not overlap. An unknown number deletes all four and
// creates none, without a throw.
void SceneManager::SetScene(int n) {
  SceneManager& m = TheSceneManager;
  bool valid = n >= kSceneTitle && n <= kSceneEditor;
  if (valid) {
    bool present = (n == kSceneTitle && m.title) || (n == kSceneSelect && m.select) ||
                   (n == kScenePlay && m.play) || (n == kSceneEditor && m.editor);
    if (present) return;
  }
  if (n != kSceneTitle) DeleteScene(m.title);
  if (n != kSceneSelect) DeleteScene(m.select);
  if (n != kScenePlay) {
    DeleteScene(m.play);
    CurrentPlayScene = nullptr;
  }
  if (n != kSceneEditor) DeleteScene(m.editor);
  bool created = false;
  switch (n) {
    case kSceneTitle: created = (m.title = NewScene<TitleScene>()) != nullptr; break;
    case kSceneSelect: created = (m.select = NewScene<SelectMenuScene>()) != nullptr; break;
    case kScenePlay:
      created = (m.play = NewScene<PlayScene>()) != nullptr;
      // CurrentPlayScene has to follow m.play here and wherever that slot is deleted, or it would
      // point at a dead scene.
      CurrentPlayScene = m.play;
      break;
    case kSceneEditor: created = (m.editor = NewScene<EditScene>()) != nullptr; break;
    default: return;
  }
  if (!created) throw "Create Error";
}

void SceneManager::Present() { PresentFrame(); }

void SceneManager::DestroyScenes() {
  SceneManager& m = TheSceneManager;
  DeleteScene(m.title);
  DeleteScene(m.select);
  DeleteScene(m.play);
  CurrentPlayScene = nullptr;
  DeleteScene(m.editor);
}
