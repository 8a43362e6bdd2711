#include "game/select_menu_scene.hpp"

#include "app/scene_enter.hpp"

SelectMenuScene::SelectMenuScene() = default;
SelectMenuScene::~SelectMenuScene() = default;

void SelectMenuScene::Enter() {}

void SelectMenuScene::Update() {
  RunEnterStep(&Mode, [this] { Enter(); });
}
