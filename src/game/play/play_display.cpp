// What the play scene shows: the field, the objects, the head-up display, the
// darkness, and the surfaces they are drawn from.
#include "game/play/play_scene.hpp"

void PlayScene::DrawPlay(int, int) {}

void PlayScene::DrawFrozen(int, int) {}

bool PlayScene::LoadPlaySurfaces(SD*, const int*, int, int) { return true; }

void PlayScene::BuildLightMask(SD*, SD*) {}
