// Characters that act as moving blocks: pushing others out, carrying riders,
// crushing, and the overlap tests of spawning and warps.
#include "game/play/play_scene.hpp"

int PlayScene::CollideSolidCharacters(Actor&, CharacterListRec&) { return 0; }

void PlayScene::PushOutOfSolid(Actor&, CharacterListRec&, int) {}

bool PlayScene::IsSolidFor(const Actor&, const Character&) const { return false; }

bool PlayScene::OverlapsSolidCharacter(const Actor&, int, CharacterListRec&) { return false; }

bool PlayScene::TouchesSolidCharacter(const Actor&, CharacterListRec&) { return false; }

bool PlayScene::IsOnRiddenCharacter(const Actor&) { return false; }

bool PlayScene::IsOnSolidCharacter(const Actor&) { return false; }

bool PlayScene::IsCrushed(const Actor&, const HitBox&) { return false; }

int PlayScene::RideCharacter(Actor&, CharacterListRec&) { return 0; }
