#include "editor/edit_scene.hpp"

#include "app/app_globals.hpp"
#include "app/logs.hpp"

EditScene::EditScene() = default;
EditScene::~EditScene() = default;

void EditScene::Enter() {}

void EditScene::Update() {
  if (Mode == -1) {
    try {
      Enter();
    } catch (const char* text) {
      FatalLogF(MainWindowLive, "%s", text);
    }
    Mode = 0;
  }
}
