#include "editor/edit_scene.hpp"

#include "app/scene_enter.hpp"

EditScene::EditScene() = default;
EditScene::~EditScene() = default;

void EditScene::Enter() {}

void EditScene::Update() {
  RunEnterStep(&Mode, [this] { Enter(); });
}
