#include "game/play_scene.hpp"

#include "app/scene_enter.hpp"

PlayScene::PlayScene() = default;
PlayScene::~PlayScene() = default;

void PlayScene::Enter() {}

void PlayScene::Update() {
  RunEnterStep(&Mode, [this] { Enter(); });
}
