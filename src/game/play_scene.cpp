/*
 * Runs the enter step from Update, through which Mode leaves -1.
 */
#include "game/play_scene.hpp"

#include "core/scene_enter.hpp"

PlayScene::PlayScene() = default;
PlayScene::~PlayScene() = default;

void PlayScene::Enter() {}

void PlayScene::Update() {
  RunEnterStep(&Mode, [this] { Enter(); });
}
