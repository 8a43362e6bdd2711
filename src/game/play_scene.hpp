#pragma once

class PlayScene {
 public:
  PlayScene();
  ~PlayScene();
  PlayScene(const PlayScene&) = delete;
  PlayScene& operator=(const PlayScene&) = delete;

  void Update();

  int Mode = -1;  // -1 until the enter step has run
  int Step = 0;
  int MeasuredFps = 0;  // frames per second the loop measured, set every frame

 private:
  void Enter();
};

// The live play scene, or null; the scene manager keeps it equal to its play
// slot. Object code reaches the scene through it.
extern PlayScene* CurrentPlayScene;
