#include "game/play/play_scene.hpp"

#include "core/input.hpp"
#include "core/main_window.hpp"
#include "core/message_box.hpp"
#include "core/music.hpp"
#include "core/scene_enter.hpp"
#include "core/scene_ids.hpp"
#include "game/game_globals.hpp"
#include "game/replay_paths.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/surface.hpp"
#include "platform/window.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "stage/stage_ops.hpp"

namespace {

constexpr int kBackgroundSlot = 30;

}  // namespace

const int PlaySurfaceIds[kPlaySurfaceCount] = {27, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                               14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29};


PlayScene::PlayScene()
    : States{&PlayScene::FadeIn,          &PlayScene::StageIntro,       &PlayScene::PlayFrame,
             &PlayScene::ShowMessages,    &PlayScene::PauseMenu,        &PlayScene::StageClearTally,
             &PlayScene::StageClearScreen, &PlayScene::GameOverScreen, &PlayScene::FadeOutToScene} {
  EmptyFactionLists();
}

PlayScene::~PlayScene() {
  for (int id : PlaySurfaceIds) DDReleaseSurface(&SurfaceSlots[id]);
  DDReleaseSurface(&SurfaceSlots[kBackgroundSlot]);
  // Test play keeps the stage for the editor.
  ClearObjects(TestPlayFlag ? 0 : 1);
  AttackLists.clear();
  BodyLists.clear();
  MessageQueue.clear();
  EnemyShots.clear();
}

void PlayScene::Update() {
  const bool entering = Mode == -1;
  RunEnterStep(&Mode, [this] { Enter(); });
  // A stage without a player is not played: the scene leaves at once.
  if (entering && NoPlayerCell) Mode = kStateFadeOut;
  if (Mode < 0 || Mode >= kPlayStates) return;
  // Without a stage nothing is stepped or drawn; the scene may still leave.
  if (!StageReady && Mode != kStateFadeOut) return;
  const StateFunction state = States[Mode];
  (this->*state)();
}

void PlayScene::Enter() {
  StageReady = false;
  NoPlayerCell = false;
  PlayStageMusic();
  if (SceneEntryKind != kScenePlay) {
    if (!LoadPlaySurfaces(SurfaceSlots, PlaySurfaceIds, kPlaySurfaceCount, 0)) {
      // A sheet that failed to load has said so in its own box.
      if (!SurfaceFileFailed) FatalOutOfMemory();
      plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
    }
    ResetGame();
    UseLife(&PlayStatus);
  }
  RebuildStageBackground(StageHeader);
  if (!StageHasPlayer()) {
    ShowError("プレイヤーのいないステージはプレイできません！");
    NextScene = TestPlayFlag ? kSceneEditor : kSceneTitle;
    NoPlayerCell = true;
    return;
  }
  SetStage(StageHeader, StageGrid, CharacterList, ItemList);
}

void PlayScene::PlayFrame() {
  ApplyKeyLocks();
  RecordInputHistory(&MainInput);
  ApplyKeyLatch();
  if (CheckPauseKey()) {
    Step = 0;
    Mode = kStatePaused;
    return;
  }
  if (HandleReplaySaveKeys()) return;  // nothing is drawn in this frame
  if (TickTime(-1) && !ThePlayer.Dead) {
    PlayerDies();
    return;
  }
  for (int i = 1; i <= StageHeader.Substeps; ++i) {
    SubstepIndex = i;
    if (!RunSubstep()) return;
    if (SubstepWatcher) SubstepWatcher(*this);
  }
  DrawPlay(0, 1);
}

bool PlayScene::RunSubstep() {
  if (!ReplayInput()) return false;
  AgeHitMemories();
  ActivateObjects();
  ClearContactsAndSaveBoxes();
  AxisX.Advance();
  AxisY.Advance();
  // A dead player moves nothing but the enemy shots until the display has
  // shown its death.
  if (!ThePlayer.Dead) {
    if (!MoveSolidCharacters()) return false;
    if (!ThePlayer.Dead && !MovePlayer()) return false;
    if (!ThePlayer.Dead && !MoveOtherCharacters()) return false;
    if (!ThePlayer.Dead) MovePlayerShots();
  }
  MoveEnemyShots();
  if (!ThePlayer.Dead && !HandleResult(ResolveHits(ThePlayer, CharacterList))) return false;
  LimitObjects(ThePlayer.Shots, CharacterList, EnemyShots);
  if (!ThePlayer.Dead && !HandleResult(TouchItems(ThePlayer, ItemList))) return false;
  return true;
}

bool PlayScene::StageHasPlayer() const {
  if (StageGrid.empty()) return false;
  const CellPos start = FindPlayerStart(StageHeader, StageGrid);
  const long long index = static_cast<long long>(start.y) * StageHeader.Width + start.x;
  return CellAt(StageGrid, index).Character.Kind == CharacterPlayer;
}

void PlayScene::PlayStageMusic() {
  // A path outside the program folder plays like a missing file: silence.
  const char* path = IsProgramFolderPath(StageHeader.BgmPath) ? StageHeader.BgmPath : "";
  PlayMusic(&TheMidiPlayer, 0, kMusicStage, path, 0, 1);
}
