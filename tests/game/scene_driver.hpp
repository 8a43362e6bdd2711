#pragma once
// The scene switch of the program's shell, for the scenes of the game layer:
// the shell's scene manager sits above the game and is not linked into its
// tests. It keeps the shell's protocol: only the requested scene lives, a
// scene that is already there stays, an unknown number deletes them all.
#include <new>

#include "core/scene_ids.hpp"
#include "game/play/play_scene.hpp"
#include "game/select_menu_scene.hpp"
#include "game/title_scene.hpp"

namespace kztest {

struct SceneSlots {
  TitleScene* title = nullptr;
  SelectMenuScene* select = nullptr;
  PlayScene* play = nullptr;
};

inline SceneSlots TheScenes;
// The frame rate the shell's loop would have measured, handed to the play
// scene after every update as the shell does.
inline int MeasuredFps = 60;

template <typename Scene>
void DeleteScene(Scene*& slot) {
  delete slot;
  slot = nullptr;
}

inline void DestroyScenes() {
  DeleteScene(TheScenes.title);
  DeleteScene(TheScenes.select);
  DeleteScene(TheScenes.play);
  CurrentPlayScene = nullptr;
}

// The shell's SetScene for scenes 0..2; scene 3 (the editor) is left to the
// editor's tests, so asking for it only deletes the game's scenes.
inline void SetScene(int n) {
  SceneSlots& s = TheScenes;
  if ((n == kSceneTitle && s.title) || (n == kSceneSelect && s.select) || (n == kScenePlay && s.play)) {
    return;
  }
  if (n != kSceneTitle) DeleteScene(s.title);
  if (n != kSceneSelect) DeleteScene(s.select);
  if (n != kScenePlay) {
    DeleteScene(s.play);
    CurrentPlayScene = nullptr;
  }
  switch (n) {
    case kSceneTitle: s.title = new TitleScene(); break;
    case kSceneSelect: s.select = new SelectMenuScene(); break;
    case kScenePlay:
      s.play = new PlayScene();
      CurrentPlayScene = s.play;
      break;
    default: break;
  }
}

// The current scene's update, as the shell's frame runs it, and the measured
// rate for the play scene.
inline void UpdateCurrentScene() {
  switch (CurrentScene) {
    case kSceneTitle:
      if (TheScenes.title) TheScenes.title->Update();
      break;
    case kSceneSelect:
      if (TheScenes.select) TheScenes.select->Update();
      break;
    case kScenePlay:
      if (TheScenes.play) TheScenes.play->Update();
      break;
    default: break;
  }
  if (TheScenes.play) TheScenes.play->MeasuredFps = MeasuredFps;
}

}  // namespace kztest
