#pragma once
// Scene 1: the list of open worlds or hell stages with their best scores, or
// the user-stage menu (play a file, edit, back). It loads the chosen stage
// and hands over to the play scene or the editor.
struct SD;

class SelectMenuScene {
 public:
  SelectMenuScene();
  ~SelectMenuScene();
  SelectMenuScene(const SelectMenuScene&) = delete;
  SelectMenuScene& operator=(const SelectMenuScene&) = delete;

  void Update();

  // -1 enter pending, 0 fade-in, 1 menu, 2 fade-out.
  int Mode = -1;
  int ListScroll = 0;  // the first visible row of the course list

 private:
  using Phase = void (SelectMenuScene::*)();
  void Enter();
  void FadeIn();
  void Run();
  void FadeOut();
  void DrawScreen(bool pointer);
  void DrawCourseList(SD* target);
  void DrawUserStageMenu(SD* target);
  // Decide in each menu; true when the scene fades out.
  bool DecideCourse(int row);
  bool DecideUserMenu(int row);
  bool PlayUserStage();
  void BackToTitle();

  Phase Phases[3];
  int Bitmaps[3];
};
