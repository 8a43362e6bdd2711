#pragma once
// The four scene slots and the frame loop. Only the current scene is alive.

class TitleScene;
class SelectMenuScene;
class PlayScene;
class EditScene;

enum SceneId { kSceneTitle = 0, kSceneSelect = 1, kScenePlay = 2, kSceneEditor = 3 };

class SceneManager {
 public:
  TitleScene* title = nullptr;
  SelectMenuScene* select = nullptr;
  PlayScene* play = nullptr;
  EditScene* editor = nullptr;
  // Kept for the course-select scene while it is away.
  int UserMenuRow = 0;
  int CourseRow = 0;
  int CourseScroll = 0;

  static int RunFrame();
  static void SetScene(int n);
  static void Present();
  static void DestroyScenes();
  static void WaitForFrame();
};

extern SceneManager TheSceneManager;

// For tests: a scene creation that fails as if memory had run out.
extern bool SceneCreateFails;
