// The play states other than Playing, run frame by frame without a display:
// the fade-in and stage title, the pause key and menu, the messages, the
// clear tally and screen, the game over, the fade-out, and the end of the
// player's death.
#include <climits>
#include <cstring>
#include <vector>

#include "core/frame_timing.hpp"
#include "core/menu_cursor.hpp"
#include "game/play_fixture.hpp"
#include "platform/fake/fake_input.hpp"

namespace {

// Button bits for the second argument of Frame; as recorded, they are shifted into the high half
// of the word.
constexpr std::uint16_t kDecide = 1;
constexpr std::uint16_t kCancel = 2;

class PlayScreensTest : public kztest::PlayTest {
 protected:
  // Space comes from the fake keyboard and not from Frame's arguments. Letting go here covers a
  // test that stops at a failed assertion while holding it.
  void TearDown() override {
    plat::fake::Input().Release(plat::VK_SPACE);
    PlayTest::TearDown();
  }
  // A 32 x 15 stage with the player standing on a floor.
  void FloorStage(int level = 10) {
    NewPlayStage(32, 15, level);
    PutPlayer(4, 12);
    for (int c = 0; c < 32; ++c) PutBlock(c, 13);
  }
  // The key stays down over the following frames until it is released, unlike directions and
  // buttons, which Frame sets anew at each call.
  static void HoldSpace(bool down) {
    if (down) {
      plat::fake::Input().Press(plat::VK_SPACE);
    } else {
      plat::fake::Input().Release(plat::VK_SPACE);
    }
  }
  static std::size_t Words() { return CurrentReplay.Words.size(); }
  // Enters a state as the play would, with its sub-state at the start.
  static void Into(int state) {
    Live().Mode = state;
    Live().Step = 0;
  }
  // The box size is fixed here instead of measured, so no font is needed. The state machine waits
  // on the queue, not on the size.
  static void Queue(const char* text) {
    QueuedMessage m;
    std::snprintf(m.Text, sizeof m.Text, "%s", text);
    m.Width = 120;
    m.Height = 18;
    Live().MessageQueue.push_back(m);
  }
};

// Updates 1 to 16 are the fade-in, 17 to 96 the 80 title calls, and 97 is the first play frame.
// Nothing is recorded before that one.
TEST_F(PlayScreensTest, TheFadeInAndTheStageTitleComeBeforeTheFirstPlayFrame) {
  FloorStage();
  CurrentScene = kScenePlay;
  SceneEntryKind = kSceneSelect;
  for (int update = 1; update <= 15; ++update) Frame();
  EXPECT_EQ(Live().Mode, kStateFadeIn);
  Frame();  // the 16th fade-in call is done
  EXPECT_EQ(Live().Mode, kStateStageIntro);
  // Set to values other than 0 so that the reset on entering play can be seen.
  ThePlayer.WalkAnimation = 1;
  ThePlayer.Anim.Cursor.Start(1);
  for (int update = 17; update <= 95; ++update) Frame();
  EXPECT_EQ(Live().Mode, kStateStageIntro);
  EXPECT_EQ(Live().StateFrames, 79);
  Frame();  // the 80th title call enters play
  EXPECT_EQ(Live().Mode, kStatePlaying);
  EXPECT_EQ(Live().StateFrames, 0);
  EXPECT_EQ(ThePlayer.WalkAnimation, 0);
  EXPECT_EQ(ThePlayer.Anim.Cursor.CurrentSequence(), 0);
  EXPECT_EQ(Words(), 0u);
  EXPECT_EQ(Live().SubstepIndex, 0);
  Frame();  // update 97: the first play frame
  EXPECT_EQ(Words(), 10u);
  EXPECT_EQ(Live().StateFrames, 1);  // the START picture counts
}

TEST_F(PlayScreensTest, SpaceHeldFromTheStartPausesOnlyInPlayAndAgainAfterContinue) {
  FloorStage();
  StageHeader.TimeLimit = 30;
  HoldSpace(true);
  CurrentScene = kScenePlay;
  SceneEntryKind = kSceneSelect;
  for (int update = 1; update <= 96; ++update) Frame();
  ASSERT_EQ(Live().Mode, kStatePlaying);  // neither the fade-in nor the title pause
  StopSounds();
  Frame();
  EXPECT_EQ(Live().Mode, kStatePaused);
  EXPECT_EQ(Live().Step, 0);
  EXPECT_EQ(Live().SavedState, kStatePlaying);
  EXPECT_EQ(Live().SavedStep, 0);
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(Words(), 0u);
  EXPECT_EQ(FrameCounter(2, 0), 1) << "the time did not tick";
  Frame();  // the menu opens on continue
  EXPECT_EQ(MainCursor.Row, 1);
  // Space is still down. The latch set by continue holds back the buttons but not the pause key,
  // so the next frame pauses again before any substep runs.
  Frame(0, kDecide);
  EXPECT_EQ(Live().Mode, kStatePlaying);
  EXPECT_EQ(Live().KeyLatch, 1);
  Frame();
  EXPECT_EQ(Live().Mode, kStatePaused);
  EXPECT_EQ(Words(), 0u);
}

// User stages have three rows, with continue on row 2 and the origin at y 248; the other modes
// have two, with continue on row 1 and y 240. Test play moves x from 240 to 224 in either menu, so
// a user stage in test play opens at row 2, 224, 248.
TEST_F(PlayScreensTest, ThePauseMenuOpensOnContinueWithItsRowsAndOrigins) {
  struct Case {
    int playMode;
    int testPlay;
    int row;
    int x;
    int y;
  };
  const Case cases[] = {
      {kPlayWorldCourse, 0, 1, 240, 240}, {kPlayHellStages, 0, 1, 240, 240},
      {kPlayUserStage, 0, 2, 240, 248},   {kPlayUserStage, 1, 2, 224, 248},
      {kPlayWorldCourse, 1, 1, 224, 240}, {kPlayReplay, 0, 1, 240, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playMode * 10 + c.testPlay);
    kztest::DestroyScenes();
    FloorStage();
    PlayMode = c.playMode;
    TestPlayFlag = c.testPlay;
    // Playback needs words enough to last. At 10 substeps a frame these cover 1000 frames, so the
    // replay does not end before the pause.
    CurrentReplay.Words.assign(10000, 0);
    EnterPlay();
    // Starts the cursor on another row, so the expected row can only come from the menu's opening.
    MainCursor.Row = 0;
    HoldSpace(true);
    Frame();
    HoldSpace(false);
    ASSERT_EQ(Live().Mode, kStatePaused);
    Frame();
    EXPECT_EQ(Live().Step, 1);
    EXPECT_EQ(MainCursor.Row, c.row);
    EXPECT_EQ(MainCursor.X, c.x);
    EXPECT_EQ(MainCursor.Y, c.y);
    Frame(kDirDown);  // wraps to the first row
    EXPECT_EQ(MainCursor.Row, 0);
  }
}

TEST_F(PlayScreensTest, TheFirstRowLeavesForTheTitleOrTheEditor) {
  for (int testPlay : {0, 1}) {
    SCOPED_TRACE(testPlay);
    kztest::DestroyScenes();
    FloorStage();
    PlayMode = kPlayHellStages;
    TestPlayFlag = testPlay;
    EnterPlay();
    HoldSpace(true);
    Frame();
    HoldSpace(false);
    Frame();
    // This mode has the two-row menu, so one step up from continue reaches the row that leaves.
    Frame(kDirUp);
    ASSERT_EQ(MainCursor.Row, 0);
    Frame();
    StopSounds();
    Frame(0, kDecide);
    EXPECT_TRUE(Played(SoundId::Decide));
    EXPECT_EQ(Live().Mode, kStateFadeOut);
    EXPECT_EQ(Live().Step, 0);
    EXPECT_EQ(NextScene, testPlay ? kSceneEditor : kSceneTitle);
    // The title's menu opens on the mode that was played.
    EXPECT_EQ(MainCursor.Row, testPlay ? 0 : kPlayHellStages);
  }
}

// Entering took one life of 3, and the 2 left were saved. The test then spoils lives, total,
// points and position, so that each one must be brought back: the lives and total from their saved
// values, the points and position by a new set-up. Retry itself costs no life.
TEST_F(PlayScreensTest, RetryGivesBackTheStagesLivesAndScoreAndShowsTheTitle) {
  FloorStage();
  PlayMode = kPlayUserStage;
  PlayStatus.InitialLives = 3;
  EnterPlay();
  ASSERT_EQ(PlayStatus.SavedLives, 2);
  PlayStatus.Lives = 0;
  PlayStatus.TotalScore = 250;
  PlayStatus.SavedTotal = 40;
  const double startX = ThePlayer.X;
  ThePlayer.X += 100;
  Live().Points = 5;
  HoldSpace(true);
  Frame();
  HoldSpace(false);
  Frame();
  Frame(kDirUp);  // from continue to retry
  ASSERT_EQ(MainCursor.Row, 1);
  Frame();
  Frame(0, kDecide);
  EXPECT_EQ(Live().Mode, kStateStageIntro);
  EXPECT_EQ(Live().Step, 0);
  EXPECT_EQ(PlayStatus.Lives, 2);
  EXPECT_EQ(PlayStatus.TotalScore, 40);
  EXPECT_EQ(Live().Points, 0);
  EXPECT_DOUBLE_EQ(ThePlayer.X, startX);  // the stage was set up again
}

TEST_F(PlayScreensTest, ContinueAndCancelResumeThePausedState) {
  // Paused in the clear screen's 50th frame: continue resumes it there, the
  // two-row cancel starts it over, the three-row cancel resumes it.
  struct Case {
    int playMode;
    bool cancel;
    int framesAfter;  // state frames after the first frame back
  };
  // Fifty frames ran before the pause and one runs after it, which gives 51: neither the frame
  // that pauses nor the menu's frames count. The two-row cancel goes back to step 0, which clears
  // the count, so the first frame back makes it 1.
  const Case cases[] = {
      {kPlayWorldCourse, false, 51},
      {kPlayWorldCourse, true, 1},
      {kPlayUserStage, true, 51},
      {kPlayUserStage, false, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playMode * 10 + c.cancel);
    kztest::DestroyScenes();
    FloorStage();
    PlayMode = c.playMode;
    EnterPlay();
    Into(kStateClearScreen);
    for (int i = 0; i < 50; ++i) Frame();
    ASSERT_EQ(Live().StateFrames, 50);
    HoldSpace(true);
    Frame();
    HoldSpace(false);
    ASSERT_EQ(Live().Mode, kStatePaused);
    EXPECT_EQ(Live().SavedState, kStateClearScreen);
    EXPECT_EQ(Live().SavedStep, 1);
    Frame();
    StopSounds();
    Frame(0, c.cancel ? kCancel : kDecide);
    EXPECT_TRUE(Played(c.cancel ? SoundId::Cancel : SoundId::Decide));
    EXPECT_EQ(Live().Mode, kStateClearScreen);
    EXPECT_EQ(Live().KeyLatch, 1);
    Frame();
    EXPECT_EQ(Live().StateFrames, c.framesAfter);
  }
}

// With NextStage at 0 the emptied queue returns to play, otherwise it goes on to the clear tally.
// In both cases the last press is latched, so that it does not act as a button in the state that
// follows.
TEST_F(PlayScreensTest, EachNewDecidePressTakesOneMessage) {
  for (int nextStage : {0, 3}) {
    SCOPED_TRACE(nextStage);
    kztest::DestroyScenes();
    FloorStage();
    EnterPlay();
    Queue("first");
    Queue("");  // an empty text shows no box but waits all the same
    Live().NextStage = nextStage;
    Into(kStateMessages);
    Frame();
    Frame();
    EXPECT_EQ(Live().MessageQueue.size(), 2u);
    Frame(0, kDecide);
    EXPECT_EQ(Live().MessageQueue.size(), 1u);
    EXPECT_EQ(Live().Mode, kStateMessages);
    Frame(0, kDecide);  // held: not a new press
    Frame(0, kDecide);
    EXPECT_EQ(Live().MessageQueue.size(), 1u);
    // A frame without buttons is needed here, or the decide below would still be the old press.
    Frame();
    StopSounds();
    Frame(0, kDecide);
    EXPECT_TRUE(Live().MessageQueue.empty());
    EXPECT_TRUE(Played(SoundId::Decide));
    EXPECT_EQ(Live().KeyLatch, 1);
    EXPECT_EQ(Live().Step, 0);
    EXPECT_EQ(Live().Mode, nextStage ? kStateClearTally : kStatePlaying);
  }
  // In play the held decide does nothing until every button is up.
  const std::size_t before = Words();
  // The last round ended in the clear tally, so play is entered by hand. The latch is still set
  // from the last message.
  Into(kStatePlaying);
  Frame(0, kDecide);
  ASSERT_EQ(Words(), before + 10);
  EXPECT_EQ(CurrentReplay.Words.back() >> 16, 0u);
  Frame();
  Frame(0, kDecide);
  EXPECT_EQ(CurrentReplay.Words.back() >> 16, 1u);
}

TEST_F(PlayScreensTest, TheClearTallyTakesThePercentOfTheStagesPoints) {
  struct Case {
    int points;
    int maxPoints;
    int percent;
  };
  // The percent is points x 100 / maxPoints with the fraction dropped: 700 / 9 gives 77. A maximum
  // of 0 gives 0 instead of dividing, and a result outside the range of int stops at its nearest
  // end.
  const Case cases[] = {
      {7, 9, 77},
      {9, 9, 100},
      {5, 0, 0},
      // Beyond 21,474,837 points the product needs 64 bits.
      {30000000, 33000000, 90},
      {INT_MAX, 1, INT_MAX},
      {INT_MIN, 1, INT_MIN},
  };
  FloorStage();
  EnterPlay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    Live().Points = c.points;
    Live().MaxPoints = c.maxPoints;
    Into(kStateClearTally);
    // Starts at the step that takes the percent, so a single Frame computes it and passes to the
    // clear screen.
    Live().Step = 1;
    Frame();
    EXPECT_EQ(PlayStatus.StagePercent, c.percent);
    EXPECT_EQ(Live().Mode, kStateClearScreen);
    EXPECT_EQ(Live().Step, 0);
  }
}

TEST_F(PlayScreensTest, TheClearScreenTakesDecideFromIts201stCall) {
  // A press in call 200 is used up by the one-shot filter and does not count
  // when held; a new press in call 201 does.
  for (bool pressIn200 : {true, false}) {
    SCOPED_TRACE(pressIn200);
    kztest::DestroyScenes();
    FloorStage();
    EnterPlay();
    Into(kStateClearScreen);
    // The press in call 120 comes too early and must neither leave the screen nor be remembered
    // for later.
    for (int call = 1; call <= 199; ++call) Frame(0, call == 120 ? kDecide : 0);
    EXPECT_EQ(Live().Mode, kStateClearScreen);
    Frame(0, pressIn200 ? kDecide : 0);
    EXPECT_EQ(Live().StateFrames, 200);
    StopSounds();
    Frame(0, kDecide);
    if (pressIn200) {
      EXPECT_EQ(Live().Mode, kStateClearScreen);
      EXPECT_EQ(Live().StateFrames, 201);
      continue;
    }
    EXPECT_TRUE(Played(SoundId::Decide));
    EXPECT_EQ(Live().Mode, kStateFadeOut);
    EXPECT_EQ(Live().StateFrames, 0);
    EXPECT_EQ(Live().Step, 0);
  }
}

// The driver switches scenes at the start of a frame. CurrentScene already names the title after
// the decide, but the play scene lives until the next Frame, so Live may be read up to there and
// not after it.
TEST_F(PlayScreensTest, GameOverTakesAHeldDecideAtOnceWithoutAFade) {
  FloorStage();
  EnterPlay();
  Into(kStateGameOver);
  Frame();
  EXPECT_EQ(CurrentScene, kScenePlay);
  StopSounds();
  Frame(0, kDecide);
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(CurrentScene, kSceneTitle);
  EXPECT_EQ(Live().Mode, kStateFadeOut);
  EXPECT_EQ(SceneFadeIdle, 1);
  Frame();
  EXPECT_EQ(kztest::TheScenes.play, nullptr);
  EXPECT_NE(kztest::TheScenes.title, nullptr);
}

// Without the override, play takes the stage's rate of 30 and the hand-over puts back 60. With it,
// the user's 45 stays throughout. The sixteenth call also moves NextScene into CurrentScene and
// leaves the mode at -1, which makes the scene start afresh if it is entered again.
TEST_F(PlayScreensTest, TheFadeOutHandsOverOnItsSixteenthCall) {
  for (int override : {0, 1}) {
    SCOPED_TRACE(override);
    kztest::DestroyScenes();
    FloorStage();
    StageHeader.StageFrameRate = 30;
    ConstructionRecord.FrameRateOverride = override;
    FrameRate = 45;
    EnterPlay();
    ASSERT_EQ(FrameRate, override ? 45 : 30);
    NextScene = kSceneSelect;
    Into(kStateFadeOut);
    for (int call = 1; call <= 15; ++call) {
      Frame();
      EXPECT_EQ(SceneFadeIdle, 0);
    }
    EXPECT_EQ(Live().Mode, kStateFadeOut);
    EXPECT_EQ(CurrentScene, kScenePlay);
    Frame();
    EXPECT_EQ(SceneFadeIdle, 1);
    EXPECT_EQ(Live().Mode, -1);
    EXPECT_EQ(SceneEntryKind, kScenePlay);
    EXPECT_EQ(CurrentScene, kSceneSelect);
    EXPECT_EQ(FrameRate, override ? 45 : 60);
  }
}

// When play follows play the driver keeps the object, and the entry kind tells it that this is no
// new game. Lives and total stay, and the total is saved again as the value a retry returns to.
TEST_F(PlayScreensTest, ThePlaySceneNamedAgainKeepsItsGame) {
  FloorStage();
  PlayStatus.InitialLives = 3;
  EnterPlay();
  PlayStatus.Lives = 1;
  PlayStatus.TotalScore = 123;
  NextScene = kScenePlay;
  Into(kStateFadeOut);
  PlayScene* before = &Live();
  for (int i = 0; i < 16; ++i) Frame();
  ASSERT_EQ(Live().Mode, -1);
  Frame();  // entered again: no new game, no life taken
  EXPECT_EQ(&Live(), before);
  EXPECT_EQ(Live().Mode, kStateFadeIn);
  EXPECT_EQ(PlayStatus.Lives, 1);
  EXPECT_EQ(PlayStatus.TotalScore, 123);
  EXPECT_EQ(PlayStatus.SavedTotal, 123);
}

// Frame 600 leaves 30 - 10 = 20 seconds and gives the first count; frame 1740 leaves 1 and gives
// the last. Frame 1800 reaches 0, where the player dies instead of a count being heard.
TEST_F(PlayScreensTest, TheLastTwentySecondsCountAloudWhilePlaying) {
  FloorStage(1);
  StageHeader.TimeLimit = 30;
  EnterPlay();
  std::vector<int> counted;
  for (int frame = 1; frame <= 1800; ++frame) {
    Frame();
    if (Played(SoundId::Count)) counted.push_back(frame);
    if (frame == 1799) {
      ASSERT_EQ(ThePlayer.Dead, 0);
    }
  }
  std::vector<int> want;
  for (int frame = 600; frame <= 1740; frame += 60) want.push_back(frame);
  EXPECT_EQ(counted, want);
  EXPECT_EQ(ThePlayer.Dead, 1);
  EXPECT_EQ(Live().TimeLeft, 0);
}

TEST_F(PlayScreensTest, ThePausedScreenNeverCounts) {
  FloorStage(1);
  StageHeader.TimeLimit = 30;
  EnterPlay();
  for (int frame = 1; frame <= 660; ++frame) Frame();
  ASSERT_TRUE(Played(SoundId::Count));
  ASSERT_EQ(Live().TimeLeft, 19);
  // Frame 660 has just ended a second and counted 19. Pausing exactly there would show a count
  // repeated from an unchanged time.
  HoldSpace(true);
  Frame();
  HoldSpace(false);
  for (int i = 0; i < 100; ++i) {
    Frame();
    ASSERT_FALSE(Played(SoundId::Count)) << i;
  }
  // The frame that resumes does not tick either, so the next count comes a full 60 frames later,
  // at 18.
  Frame(0, kDecide);
  ASSERT_EQ(Live().Mode, kStatePlaying);
  for (int frame = 1; frame <= 60; ++frame) {
    Frame();
    EXPECT_EQ(Played(SoundId::Count), frame == 60) << frame;
  }
  EXPECT_EQ(Live().TimeLeft, 18);
}

class DeathTest : public PlayScreensTest {
 protected:
  // Enters play, kills the player, and runs the 80 drawn frames after the
  // frame of the death.
  void DieAndWait() {
    EnterPlay();
    // The death is set off between frames, so the first Frame below is the first one drawn after
    // it. A player that is dead stays in Playing for these 80 frames.
    Live().PlayerDies();
    for (int frame = 1; frame <= 80; ++frame) Frame();
    EXPECT_EQ(Live().Mode, kStatePlaying);
    EXPECT_EQ(ThePlayer.Dead, 1);
  }
};

// Lives go from 3 to 2 on entering and to 1 at the restart. The set-up brings the player back
// alive with its death counter at 0.
TEST_F(DeathTest, The81stDrawnFrameAfterADeathRestartsTheStage) {
  FloorStage();
  PlayStatus.InitialLives = 3;
  DieAndWait();
  ASSERT_EQ(PlayStatus.Lives, 2);
  Frame();
  EXPECT_EQ(Live().Mode, kStateStageIntro);
  EXPECT_EQ(PlayStatus.Lives, 1);
  EXPECT_EQ(ThePlayer.Dead, 0);
  EXPECT_EQ(ThePlayer.DeathCounter, 0);
  // The set-up cleared the count; the same frame's START step counted once.
  EXPECT_EQ(Live().StateFrames, 1);
}

// The only life was taken on entering, so the count is already 0 at the death. It must stay there
// and not go below.
TEST_F(DeathTest, WithoutALifeLeftTheGameIsOver) {
  FloorStage();
  PlayStatus.InitialLives = 1;
  DieAndWait();
  ASSERT_EQ(PlayStatus.Lives, 0);
  Frame();
  EXPECT_EQ(Live().Mode, kStateGameOver);
  EXPECT_EQ(PlayStatus.Lives, 0);
}

// With one initial life an ordinary game would be over at this death, so reaching the stage title
// shows that the lives were not asked for. The replay is long enough, as 80 frames use only 800 of
// its words.
TEST_F(DeathTest, TestPlayAndPlaybackRestartWithoutTakingALife) {
  for (int replay : {0, 1}) {
    SCOPED_TRACE(replay);
    kztest::DestroyScenes();
    FloorStage();
    PlayStatus.InitialLives = 1;
    TestPlayFlag = replay ? 0 : 1;
    PlayMode = replay ? kPlayReplay : kPlayUserStage;
    CurrentReplay.Words.assign(10000, 0);
    DieAndWait();
    const int lives = PlayStatus.Lives;
    Frame();
    EXPECT_EQ(Live().Mode, kStateStageIntro);
    EXPECT_EQ(PlayStatus.Lives, lives);
  }
}

TEST_F(DeathTest, AFrozenDeathDoesNotCount) {
  FloorStage();
  EnterPlay();
  Live().PlayerDies();
  Frame();
  EXPECT_EQ(ThePlayer.DeathCounter, 1);
  HoldSpace(true);
  Frame();
  HoldSpace(false);
  // More frames than the 80 of the death wait: if the counter ran on during the pause, the stage
  // would have restarted by now.
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(Live().Mode, kStatePaused);
  EXPECT_EQ(ThePlayer.DeathCounter, 1);
}

}  // namespace
