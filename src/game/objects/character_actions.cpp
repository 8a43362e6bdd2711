#include "game/objects/character.hpp"

#include "game/objects/shot.hpp"

bool CountDown(int& counter) {
  --counter;
  if (counter > 0) return false;
  counter = 0;
  return true;
}

// One substep of a character's behaviour and its attack animation and sounds.

bool Character::UpdateActions(Actor&, ShotList&) { return false; }

void Character::AttackAnimation(const ActionState&) {}

void Character::PlayActionSoundNear(Actor&, int, int) {}

void Character::StartJump(Character&, double) {}
