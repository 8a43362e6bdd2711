#pragma once
// The four scene slots and the frame loop. Only the current scene is alive;
// this is the one place that constructs scenes.
#include "core/scene_ids.hpp"

class TitleScene;
class SelectMenuScene;
class PlayScene;
class EditScene;

class SceneManager {
 public:
  TitleScene* title = nullptr;
  SelectMenuScene* select = nullptr;
  PlayScene* play = nullptr;
  EditScene* editor = nullptr;

  static int RunFrame();
  static void SetScene(int n);
  // The update of the scene CurrentScene names, when it exists.
  static void UpdateCurrent();
  static void Present();
  static void DestroyScenes();
  static void WaitForFrame();
};

extern SceneManager TheSceneManager;

// For tests: a scene creation that fails as if memory had run out.
extern bool SceneCreateFails;
