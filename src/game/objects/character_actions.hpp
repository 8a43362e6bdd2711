#pragma once
// The handlers of a character's action pages, by action type: each runs one
// substep of its page's cycle; true when the page's hit-point cost killed the
// character.
#include "game/objects/character.hpp"

using CharacterActionHandler = bool (*)(Character& c, ActionState& s, Actor& player,
                                        ShotList& enemyShots);
constexpr int kCharacterActionTypes = 12;
extern const CharacterActionHandler CharacterActionHandlers[kCharacterActionTypes];
// The handler of a type byte; a byte no row names does nothing.
CharacterActionHandler CharacterActionFor(int type);

bool CharacterActionNone(Character& c, ActionState& s, Actor& player, ShotList& enemyShots);
bool CharacterActionShot(Character& c, ActionState& s, Actor& player, ShotList& enemyShots);
bool CharacterActionJump(Character& c, ActionState& s, Actor& player, ShotList& enemyShots);
bool CharacterActionSummonCharacter(Character& c, ActionState& s, Actor& player,
                                    ShotList& enemyShots);
bool CharacterActionSummonItem(Character& c, ActionState& s, Actor& player, ShotList& enemyShots);
bool CharacterActionMove(Character& c, ActionState& s, Actor& player, ShotList& enemyShots);
bool CharacterActionAccelMove(Character& c, ActionState& s, Actor& player, ShotList& enemyShots);
bool CharacterActionWarp(Character& c, ActionState& s, Actor& player, ShotList& enemyShots);
bool CharacterActionTransparent(Character& c, ActionState& s, Actor& player,
                                ShotList& enemyShots);
bool CharacterActionReverseFacing(Character& c, ActionState& s, Actor& player,
                                  ShotList& enemyShots);
