#pragma once
// Scene 0: the title picture and the menu of play modes. The choice goes to
// PlayMode and leads to the course select, a replay, or the end.

class TitleScene {
 public:
  TitleScene();
  ~TitleScene();
  TitleScene(const TitleScene&) = delete;
  TitleScene& operator=(const TitleScene&) = delete;

  void Update();

  // -1 enter pending, 0 fade-in, 1 menu, 2 fade-out.
  int Mode = -1;
  int ItemCount = 0;
  int Items[5] = {};  // the PlayMode of each menu row, top to bottom

 private:
  using Phase = void (TitleScene::*)();
  void Enter();
  void FadeIn();
  void Run();
  void FadeOut();
  void DrawScreen();
  void DrawItems();
  void DrawPointer();
  // What decide does with the mode chosen; true when the scene fades out.
  bool Decide(int mode);

  Phase Phases[3];
  int Bitmaps[5];
};
