// Shots, characters and items created in formation by the actions.
#include "game/play/play_scene.hpp"

void PlayScene::SpawnCharacters(CharacterListRec&, double, double, int, int, int, bool, int&) {}

void PlayScene::SpawnItem(ItemListRec&, double, double, int, int&) {}

void FireShots(ShotList&, Actor&, const ActionState&, Actor*) {}

void SummonCharacters(Actor&, const ActionState&, Actor*) {}

void SummonItems(Actor&, const ActionState&, Actor*) {}
