#pragma once

class EditScene {
 public:
  EditScene();
  ~EditScene();
  EditScene(const EditScene&) = delete;
  EditScene& operator=(const EditScene&) = delete;

  void Update();

  int Mode = -1;  // -1 until the enter step has run
  int Step = 0;

 private:
  void Enter();
};
