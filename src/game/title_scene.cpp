#include "game/title_scene.hpp"

#include "app/scene_enter.hpp"

TitleScene::TitleScene() = default;
TitleScene::~TitleScene() = default;

void TitleScene::Enter() {}

void TitleScene::Update() {
  RunEnterStep(&Mode, [this] { Enter(); });
}
