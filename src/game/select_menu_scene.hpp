#pragma once

class SelectMenuScene {
 public:
  SelectMenuScene();
  ~SelectMenuScene();
  SelectMenuScene(const SelectMenuScene&) = delete;
  SelectMenuScene& operator=(const SelectMenuScene&) = delete;

  void Update();

  int Mode = -1;  // -1 until the enter step has run
  int Step = 0;

 private:
  void Enter();
};
