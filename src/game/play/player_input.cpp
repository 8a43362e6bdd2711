// The input and the block under the feet turned into the player's motion.
#include "game/play/play_scene.hpp"

void PlayScene::ApplyPlayerInput(Player&, InputState&) {}

void PlayScene::StartWalkAnimation(Player&) {}

void PlayScene::ApplyBlockEffect(Player&) {}
