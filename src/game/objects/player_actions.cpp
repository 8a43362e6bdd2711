#include "game/objects/player.hpp"

// The player's action update and its drawing.

int Player::UpdateActions(InputState&) { return 0; }

void Player::Draw(SD*, bool) {}

bool Player::DrawDeath(SD*, bool) { return false; }

void DrawLightMask(Player&, SD*) {}
