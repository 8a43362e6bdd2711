// The states other than Playing: fade-in, stage title, messages, pause menu,
// clear tally and screen, game over, and the fade-out to the next scene.
// Each draws over the still field.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/frame_timing.hpp"
#include "core/input.hpp"
#include "core/menu_cursor.hpp"
#include "core/scene_ids.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "game/replay_paths.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/fade.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"
#include "gfx/widgets.hpp"
#include "platform/input.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr double kFadeStep = 6.0;
constexpr int kIntroFrames = 80;
constexpr int kCardFrames = 100;  // the spinning card, then the card alone
constexpr int kRateFrames = 200;  // the rate, and decide is taken
constexpr std::uint16_t kDecideBit = 1;
constexpr std::uint16_t kCancelBit = 2;
constexpr int kButtonChannel = 1;

SD* Sheet(int slot) { return &SurfaceSlots[slot]; }
SD* FontSP() { return Sheet(29); }
SD* WindowSheet() { return Sheet(27); }
SD* Font16() { return Sheet(3); }
SD* Accessory() { return Sheet(26); }

void PlaySound(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }

struct PauseLayout {
  int x, y, w, h;
  const char* text;
};

// By test play and by the number of rows.
PauseLayout PauseWindow(bool testPlay, bool threeRows) {
  if (threeRows) {
    return testPlay ? PauseLayout{224, 216, 192, 48, " ^ｴﾃﾞｨｯﾄ@ﾍﾓﾄﾞﾙ\n ^ﾘﾄﾗｲ@\n ﾂﾂﾞｹﾙ"}
                    : PauseLayout{240, 216, 160, 48, " ^ﾀｲﾄﾙ@ﾍﾓﾄﾞﾙ\n ^ﾘﾄﾗｲ@\n ﾂﾂﾞｹﾙ"};
  }
  return testPlay ? PauseLayout{224, 224, 192, 32, " ^ｴﾃﾞｨｯﾄ@ﾍﾓﾄﾞﾙ\n ﾂﾂﾞｹﾙ"}
                  : PauseLayout{240, 224, 160, 32, " ^ﾀｲﾄﾙ@ﾍﾓﾄﾞﾙ\n ﾂﾂﾞｹﾙ"};
}

// points x 100 / max points: the product in 64 bits (it overflows 32 from
// 21,474,837 points), the result held within int.
int StagePercentOf(std::int32_t points, std::int32_t maxPoints) {
  if (maxPoints == 0) return 0;
  const long long percent = static_cast<long long>(points) * 100 / maxPoints;
  return static_cast<int>(std::clamp<long long>(percent, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void PlayScene::FadeIn() {
  DrawFrozen(1, 0);
  if (DDFadeIn(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) {
    Mode = kStateStageIntro;
  }
}

void PlayScene::StageIntro() {
  DrawFrozen(1, 0);
  if (++StateFrames >= kIntroFrames) {
    ThePlayer.Anim.Cursor.Start(0);
    ThePlayer.WalkAnimation = 0;
    StateFrames = 0;
    Mode = kStatePlaying;
    return;
  }
  if (PlayMode == kPlayUserStage) {
    DDBlt(&BackBuffer, 210, 224, 128, 32, FontSP(), 192, 128, 1);
    DDBlt(&BackBuffer, 322, 224, 64, 32, FontSP(), 320, 128, 1);
    DrawNumber(&BackBuffer, 402, 224, 32, 32, FontSP(), 192, 288, 1, PlayStatus.Stage, 1, 0);
  } else {
    DDBlt(&BackBuffer, 256, 224, 128, 32, FontSP(), 192, 128, 1);
    DrawNumber(&BackBuffer, 384, 224, 32, 32, FontSP(), 192, 288, 1, PlayStatus.Stage, 1, 0);
  }
}

void PlayScene::ShowMessages() {
  RecordInputHistory(&MainInput);
  ApplyOneShotButtons(&MainInput, 0);
  if (CheckPauseKey()) {
    Step = 0;
    Mode = kStatePaused;
    return;
  }
  if (HandleReplaySaveKeys()) return;
  if (Step == 0) {
    Step = 1;
  } else if (Step != 1) {
    return;
  }
  const bool newPress = (MainInput.Buttons & kDecideBit) != 0 &&
                        (InputValueAgo(&MainInput, kButtonChannel, 1) & kDecideBit) == 0;
  if (newPress) {
    if (!MessageQueue.empty()) MessageQueue.erase(MessageQueue.begin());
    if (MessageQueue.empty()) {
      PlaySound(SoundId::Decide);
      // The decide held into play does nothing until every button is up.
      KeyLatch = 1;
      Step = 0;
      Mode = NextStage != 0 ? kStateClearTally : kStatePlaying;
      return;
    }
  }
  DrawFrozen(1, 0);
  if (MessageQueue.empty()) return;
  const QueuedMessage& m = MessageAt(0);
  // An empty text shows no box, but still waits for decide.
  if (m.Text[0] == '\0') return;
  const int x = 320 - m.Width / 2;
  const int y = 240 - m.Height / 2;
  DrawWindow(&BackBuffer, x, y, m.Width + 2, m.Height, WindowSheet(), 1, 31);
  MainFont.DrawText(&BackBuffer, x + 1, y + 2, m.Text, 0);
}

void PlayScene::PauseMenu() {
  if (HandleReplaySaveKeys()) return;
  // A user stage offers a retry between leaving and continuing.
  const bool threeRows = PlayMode == kPlayUserStage;
  const int continueRow = threeRows ? 2 : 1;
  if (Step == 0) {
    MainCursor.Row = continueRow;
    Step = 1;
  } else if (Step != 1) {
    return;
  }
  ApplyOneShotButtons(&MainInput, 0);
  ApplyAutoRepeat(&MainInput);
  const int originX = TestPlayFlag ? 224 : 240;
  const int originY = threeRows ? 216 : 224;
  MoveGridCursor(&MainInput, &MainCursor, 0, 16, originX, originY, 0, continueRow);
  PlayCursorMoveSound(&MainInput, 2, GroupOf(SoundId::CursorMove));
  if (MainInput.Buttons & kDecideBit) {
    PlaySound(SoundId::Decide);
    const int row = MainCursor.Row;
    if (row == 0) {
      Mode = kStateFadeOut;
      Step = 0;
      if (TestPlayFlag) {
        NextScene = kSceneEditor;
      } else {
        NextScene = kSceneTitle;
        MainCursor.Row = PlayMode;
      }
    } else if (row != continueRow) {
      PlayStatus.Lives = PlayStatus.SavedLives;
      PlayStatus.TotalScore = PlayStatus.SavedTotal;
      SetStage(StageHeader, StageGrid, CharacterList, ItemList);
      Step = 0;
      Mode = kStateStageIntro;
    } else {
      KeyLatch = 1;
      Mode = SavedState;
      Step = SavedStep;
    }
    return;
  }
  if (MainInput.Buttons & kCancelBit) {
    PlaySound(SoundId::Cancel);
    KeyLatch = 1;
    Mode = SavedState;
    // The two-row menu starts the paused state over (a clear screen spins again).
    Step = threeRows ? SavedStep : 0;
    return;
  }
  DrawFrozen(1, 0);
  const PauseLayout w = PauseWindow(TestPlayFlag != 0, threeRows);
  DrawWindowText(&BackBuffer, w.x, w.y, w.w, w.h, WindowSheet(), 1, 31, Font16(), 16, 16, w.text,
                 0);
  DDBlt(&BackBuffer, MainCursor.X, MainCursor.Y, 16, 16, Accessory(), 112, 0, 1);
}

void PlayScene::StageClearTally() {
  PlayStatus.StagePercent = StagePercentOf(Points, MaxPoints);
  AddStageScore();
  Step = 0;
  Mode = kStateClearScreen;
}

void PlayScene::StageClearScreen() {
  if (CheckPauseKey()) {
    Step = 0;
    Mode = kStatePaused;
    return;
  }
  if (HandleReplaySaveKeys()) return;
  if (Step == 0) {
    StateFrames = 0;
    Step = 1;
  } else if (Step != 1) {
    return;
  }
  ApplyOneShotButtons(&MainInput, 0);
  ApplyAutoRepeat(&MainInput);
  if ((MainInput.Buttons & kDecideBit) && StateFrames >= kRateFrames) {
    PlaySound(SoundId::Decide);
    NextScene = AdvanceStage();
    StateFrames = 0;
    Step = 0;
    Mode = kStateFadeOut;
    return;
  }
  DrawFrozen(1, 0);
  ++StateFrames;
  if (StateFrames < kCardFrames) {
    const int time = static_cast<int>(StateFrames * 0.01 * 1536.0);
    DrawSpinBlit(&BackBuffer, 256, 224, 128, 32, FontSP(), 192, 192, FontSP(), 320, 192, 128, 32, 1,
                 time, 0);
  } else {
    DDBlt(&BackBuffer, 256, 224, 128, 32, FontSP(), 192, 192, 1);
  }
  if (StateFrames >= kRateFrames) {
    DDBlt(&BackBuffer, 256, 256, 96, 32, FontSP(), 192, 224, 1);
    DrawNumber(&BackBuffer, 368, 256, 32, 32, FontSP(), 192, 320, 1, PlayStatus.StagePercent, 3, 0);
  }
}

void PlayScene::GameOverScreen() {
  if (CheckPauseKey()) {
    Step = 0;
    Mode = kStatePaused;
    return;
  }
  if (HandleReplaySaveKeys()) return;
  // A held decide counts: no one-shot filter here.
  if (MainInput.Buttons & kDecideBit) {
    PlaySound(SoundId::Decide);
    SaveHighScore();
    Mode = kStateFadeOut;
    // The title comes at the next frame, without a fade.
    CurrentScene = kSceneTitle;
    return;
  }
  DrawFrozen(1, 0);
  DDBlt(&BackBuffer, 248, 224, 144, 32, FontSP(), 192, 256, 1);
}

void PlayScene::FadeOutToScene() {
  SceneFadeIdle = 0;
  if (!DDFadeOut(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) return;
  SceneFadeIdle = 1;
  Mode = -1;
  SceneEntryKind = kScenePlay;
  CurrentScene = NextScene;
  // The stage's own rate ends with the play; the construction's override stays.
  if (ConstructionRecord.FrameRateOverride == 0) FrameRate = 60;
  DDFillSurface(&BackBuffer, 16);
}

bool PlayScene::CheckPauseKey() {
  // Held now, not a new press: a held Space pauses again after every continue.
  if (!plat::IsKeyDown(plat::VK_SPACE)) return false;
  PlaySound(SoundId::Decide);
  SavedState = Mode;
  SavedStep = Step;
  return true;
}
