#include "game/objects/player.hpp"

// The player's action update and its drawing.

int Player::UpdateActions(InputState&) { return 0; }

void Player::Draw(SD*, bool) {}

// The death counts on every moving frame; the play scene restarts the stage
// or ends the game once it passes 80. Its picture comes with the drawing.
bool Player::DrawDeath(SD*, bool frozen) {
  if (frozen) return false;
  ++DeathCounter;
  return DeathCounter > 80;
}

void DrawLightMask(Player&, SD*) {}
