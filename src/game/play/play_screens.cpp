// The states other than Playing: fade-in, stage title, messages, pause menu,
// clear tally and screen, game over, and the fade-out to the next scene.
#include "core/scene_ids.hpp"
#include "game/play/play_scene.hpp"

void PlayScene::FadeIn() { Mode = kStateStageIntro; }

void PlayScene::StageIntro() { Mode = kStatePlaying; }

void PlayScene::ShowMessages() {}

void PlayScene::PauseMenu() {}

void PlayScene::StageClearTally() {}

void PlayScene::StageClearScreen() {}

void PlayScene::GameOverScreen() {}

void PlayScene::FadeOutToScene() {
  Mode = -1;
  SceneEntryKind = kScenePlay;
  CurrentScene = NextScene;
}

bool PlayScene::CheckPauseKey() { return false; }
