// Factions and hits, the object cap, the stage score and lives, the next
// stage after a clear, best scores, and the banner and message queue.
#include "game/play/play_scene.hpp"

int PlayScene::ResolveHits(Player&, CharacterListRec&) { return kGoOn; }

int PlayScene::KillObject(Actor&) { return kGoOn; }

void PlayScene::LimitObjects(ShotList&, CharacterListRec&, ShotList&) {}

void PlayScene::AddStageScore() {}

int PlayScene::AdvanceStage() { return 0; }

void PlayScene::SaveHighScore() {}

void PlayScene::ShowMessage(const char*, int, bool) {}
