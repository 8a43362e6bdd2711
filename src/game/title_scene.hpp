#pragma once

class TitleScene {
 public:
  TitleScene();
  ~TitleScene();
  TitleScene(const TitleScene&) = delete;
  TitleScene& operator=(const TitleScene&) = delete;

  void Update();

  int Mode = -1;  // -1 until the enter step has run
  int Step = 0;

 private:
  void Enter();
};
