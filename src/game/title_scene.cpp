#include "game/title_scene.hpp"

#include "app/app_globals.hpp"
#include "app/logs.hpp"

TitleScene::TitleScene() = default;
TitleScene::~TitleScene() = default;

void TitleScene::Enter() {}

void TitleScene::Update() {
  if (Mode == -1) {
    try {
      Enter();
    } catch (const char* text) {
      FatalLogF(MainWindowLive, "%s", text);
    }
    Mode = 0;
  }
}
