#include "game/play_scene.hpp"

#include "app/app_globals.hpp"
#include "app/logs.hpp"

PlayScene::PlayScene() = default;
PlayScene::~PlayScene() = default;

void PlayScene::Enter() {}

void PlayScene::Update() {
  if (Mode == -1) {
    try {
      Enter();
    } catch (const char* text) {
      FatalLogF(MainWindowLive, "%s", text);
    }
    Mode = 0;
  }
}
