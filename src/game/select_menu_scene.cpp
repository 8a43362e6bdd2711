#include "game/select_menu_scene.hpp"

#include "app/app_globals.hpp"
#include "app/logs.hpp"

SelectMenuScene::SelectMenuScene() = default;
SelectMenuScene::~SelectMenuScene() = default;

void SelectMenuScene::Enter() {}

void SelectMenuScene::Update() {
  if (Mode == -1) {
    try {
      Enter();
    } catch (const char* text) {
      FatalLogF(MainWindowLive, "%s", text);
    }
    Mode = 0;
  }
}
