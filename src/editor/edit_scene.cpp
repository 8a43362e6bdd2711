#include "editor/edit_scene.hpp"

#include "core/scene_enter.hpp"

EditScene::EditScene() = default;
EditScene::~EditScene() = default;

void EditScene::Enter() {}

void EditScene::Update() {
  RunEnterStep(&Mode, [this] { Enter(); });
}
