#pragma once
// The player's action handlers, one per action type, the failure sound that
// says an action could not start, and where the darkness is cut out.
#include "game/objects/player.hpp"

struct InputState;
struct SoundGroup;

using PlayerActionHandler = int (*)(Player& player, ActionState& s, InputState& input);
constexpr int kPlayerActionTypes = 14;
// By page byte 0; a type outside the table acts as None.
extern const PlayerActionHandler PlayerActionHandlers[kPlayerActionTypes];

int PlayerActionNone(Player& player, ActionState& s, InputState& input);
int PlayerActionShot(Player& player, ActionState& s, InputState& input);
int PlayerActionJump(Player& player, ActionState& s, InputState& input);
int PlayerActionSummonCharacter(Player& player, ActionState& s, InputState& input);
int PlayerActionSummonItem(Player& player, ActionState& s, InputState& input);
// MoveA and MoveB.
int PlayerActionMove(Player& player, ActionState& s, InputState& input);
int PlayerActionAccelMove(Player& player, ActionState& s, InputState& input);
int PlayerActionWarp(Player& player, ActionState& s, InputState& input);
int PlayerActionTransparent(Player& player, ActionState& s, InputState& input);
int PlayerActionReverseFacing(Player& player, ActionState& s, InputState& input);
int PlayerActionSword(Player& player, ActionState& s, InputState& input);
int PlayerActionMoveKeysOff(Player& player, ActionState& s, InputState& input);
int PlayerActionActionKeysOff(Player& player, ActionState& s, InputState& input);

// Plays the group when more than a second of substeps has passed since the
// counter was last reset, and resets it.
void PlayFailSound(SoundGroup& group, int& counter);

// The top left of the 640 x 480 window cut out of a light mask of that size
// around the player; false without darkness.
bool LightMaskSource(const Player& player, int maskWidth, int maskHeight, int& sx, int& sy);
