/*
 * Checks how the play scene enters, steps, records, plays back and leaves, by driving it through
 * the scene driver one frame at a time. A test builds a stage in the global header and grid,
 * changes global settings, and only then enters the scene, because set-up reads them at that
 * point. After that, Frame feeds the input and runs the substeps, and the test reads the results
 * from the live scene, ThePlayer and CurrentReplay. The number of recorded words shows how many
 * substeps ran, so many expectations are frames times the substeps of the hit-check level. Frame
 * silences the sound buffers first, so Played tells only of the latest frame.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/music.hpp"
#include "game/play_fixture.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_music.hpp"
#include "platform/fake/fake_system.hpp"
#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace {

class PlayFrameTest : public kztest::PlayTest {
 protected:
  // One word is recorded per substep, with the directions in the low 16 bits and the buttons in
  // the high 16.
  static std::size_t Words() { return CurrentReplay.Words.size(); }
};

// The default level 10 gives 10 substeps a frame, so the single play frame leaves 10 words. The
// fade-in and title frames that EnterPlay runs add none.
TEST_F(PlayFrameTest, TheSceneEntersAndPassesToPlay) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayStatus.InitialLives = 3;
  EnterPlay();
  EXPECT_EQ(CurrentPlayScene, &Live());
  EXPECT_TRUE(Live().StageReady);
  EXPECT_EQ(PlayStatus.Lives, 2);  // a new game takes its first life
  EXPECT_FALSE(PlayField.empty());
  Frame();
  EXPECT_EQ(Live().SubstepIndex, 10);
  EXPECT_EQ(Words(), 10u);
  EXPECT_EQ(Live().MeasuredFps, 60);
}

// The view's left edge moves from 1024 and meets the player at 1064.5. After 40 frames it stands
// at 1064 and has not touched it; frame 41 brings it to 1065 and carries the player along from
// then on, until the block in column 3 leaves no room in frame 81.
TEST_F(PlayFrameTest, AutoScrollPushesThePlayerIntoABlockAndCrushesIt) {
  // Level 12 (2 substeps), auto-scroll 10: one pixel a frame from 1024.
  NewPlayStage(64, 15, 12);
  PutPlayer(1, 13);
  for (int c = 0; c < 64; ++c) PutBlock(c, 14);
  PutBlock(3, 13);
  StageHeader.AutoScrollX = 10;
  EnterPlay();
  PlayScene& scene = Live();
  EXPECT_DOUBLE_EQ(ThePlayer.X, 1064.5);
  EXPECT_DOUBLE_EQ(scene.AxisX.Position, 1024);
  for (int frame = 1; frame <= 40; ++frame) Frame();
  EXPECT_DOUBLE_EQ(scene.AxisX.Position, 1064.0);
  EXPECT_DOUBLE_EQ(ThePlayer.X, 1064.5);
  Frame();
  EXPECT_DOUBLE_EQ(ThePlayer.X, 1065.0);
  for (int frame = 42; frame <= 80; ++frame) Frame();
  EXPECT_EQ(ThePlayer.Dead, 0);
  EXPECT_DOUBLE_EQ(ThePlayer.X, 1104.0);
  Frame();  // frame 81
  EXPECT_EQ(ThePlayer.Dead, 1);
  EXPECT_TRUE(Played(SoundId::Scream));
  // The view's edge on the left, the block on the right: the solid-character
  // step finds both contacts before the rechecks do.
  EXPECT_DOUBLE_EQ(ThePlayer.X, 1105.0);
  const std::string log = Debug();
  EXPECT_TRUE(Has(log, "Dead1"));
  EXPECT_FALSE(Has(log, "Quomel.LRUD"));
  // Dead, nothing but the camera and the enemy shots move on.
  Frame();
  EXPECT_DOUBLE_EQ(ThePlayer.X, 1105.0);
  EXPECT_DOUBLE_EQ(scene.AxisX.Position, 1106.0);
}

// Ten seconds at 60 frames are 600 frames. The first 599 record 599 x 10 = 5990 words, frame 600
// kills before its substeps and adds none, and recording goes on with the player dead: 60 more
// frames make 6590. The run stops at frame 660, before the death wait is over and the stage
// restarts.
TEST_F(PlayFrameTest, TheTimeLimitKillsBeforeTheSubsteps) {
  NewPlayStage(32, 15, 10);  // 10 substeps
  PutPlayer(1, 13);
  for (int c = 0; c < 32; ++c) PutBlock(c, 14);  // nothing else kills it
  StageHeader.TimeLimit = 10;
  EnterPlay();
  for (int frame = 1; frame <= 599; ++frame) Frame();
  EXPECT_EQ(Words(), 5990u);
  EXPECT_EQ(Live().TimeLeft, 1);
  EXPECT_EQ(ThePlayer.Dead, 0);
  Frame();
  EXPECT_EQ(ThePlayer.Dead, 1);
  EXPECT_EQ(Live().TimeLeft, 0);
  EXPECT_TRUE(Played(SoundId::Scream));
  EXPECT_EQ(Words(), 5990u);  // none in the frame of the death
  Frame();
  EXPECT_EQ(Words(), 6000u);
  for (int frame = 602; frame <= 660; ++frame) Frame();
  EXPECT_EQ(Words(), 6590u);
}

// A limit of 601, set by NewPlayStage, means no limit. 700 frames are more than 11 seconds, yet
// TimeLeft must not move from 601.
TEST_F(PlayFrameTest, WithoutATimeLimitTheTimeNeverRunsOut) {
  NewPlayStage(32, 15, 1);
  PutPlayer(1, 13);
  for (int c = 0; c < 32; ++c) PutBlock(c, 14);
  EnterPlay();
  for (int frame = 0; frame < 700; ++frame) Frame();
  EXPECT_EQ(ThePlayer.Dead, 0);
  EXPECT_EQ(Live().TimeLeft, 601);
}

TEST_F(PlayFrameTest, HeldButtonsWaitForARelease) {
  NewPlayStage(32, 15, 1);
  PutPlayer(1, 13);
  EnterPlay();
  // The latch masks the buttons but lets the directions through. It drops only in a frame without
  // buttons, so the same press counts again only after the empty Frame below.
  Live().KeyLatch = 1;
  Frame(kDirRight, 1);
  EXPECT_EQ(CurrentReplay.Words.back(), 0x00000002u);  // the button half is 0
  Frame(0, 1);
  EXPECT_EQ(CurrentReplay.Words.back(), 0u);
  Frame();
  EXPECT_EQ(Live().KeyLatch, 0);
  Frame(0, 1);
  EXPECT_EQ(CurrentReplay.Words.back(), 0x00010000u);
}

TEST_F(PlayFrameTest, EverySubstepIsRecordedAtAnyFrameRate) {
  NewPlayStage(32, 15, 12);
  PutPlayer(1, 13);
  // A low measured rate must not change the number of substeps: level 12 still records 2 words for
  // the frame.
  kztest::MeasuredFps = 3;
  EnterPlay();
  const std::size_t before = Words();
  Frame(kDirLeft | kDirUp, 2);
  EXPECT_EQ(Live().MeasuredFps, 3);
  ASSERT_EQ(Words(), before + 2);
  EXPECT_EQ(CurrentReplay.Words.back(), 0x00020005u);
}

TEST_F(PlayFrameTest, APlayedBackReplayStartsAgainAtItsEnd) {
  NewPlayStage(32, 15, 12);  // 2 substeps
  PutPlayer(1, 13);
  PlayMode = kPlayReplay;
  // Three words at 2 substeps a frame: the first frame takes two and leaves the second word in
  // MainInput. The next frame has one word for two substeps, so the replay ends within it and the
  // scene fades out towards itself.
  CurrentReplay.Words = {kDirRight, kDirLeft | (1u << 16), kDirDown | kDirRight};
  EnterPlay();
  EXPECT_EQ(CurrentReplay.Cursor, 0);
  Frame(kDirUp, 4);  // the replay's words, not the input, steer
  EXPECT_EQ(CurrentReplay.Cursor, 2);
  EXPECT_EQ(MainInput.Directions, kDirLeft);
  EXPECT_EQ(MainInput.Buttons, 1);
  EXPECT_EQ(MainInput.Code, 4);
  EXPECT_EQ(Words(), 3u);  // nothing recorded in playback
  Frame();
  EXPECT_EQ(Live().SubstepIndex, 2);
  EXPECT_EQ(Live().Mode, kStateFadeOut);
  EXPECT_EQ(NextScene, kScenePlay);
  EXPECT_EQ(MainInput.Directions, 0);  // the end leaves the input cleared
  PlayScene* before = &Live();
  // SceneEntryKind becomes kScenePlay when the fade-out hands over, so this waits for the second
  // run. The fade-out, fade-in and title together take 16 + 16 + 80 = 112 frames, well within the
  // bound.
  for (int i = 0; i < 200 && !(Live().Mode == kStatePlaying && SceneEntryKind == kScenePlay); ++i) {
    Frame();
  }
  ASSERT_EQ(Live().Mode, kStatePlaying);
  EXPECT_EQ(&Live(), before);  // entered again, not made anew
  EXPECT_EQ(CurrentReplay.Cursor, 0);
  Frame();
  EXPECT_EQ(CurrentReplay.Cursor, 2);
}

TEST_F(PlayFrameTest, AStageWithoutAPlayerIsRefused) {
  for (int testPlay : {0, 1}) {
    SCOPED_TRACE(testPlay);
    // The old scene and its boxes must go first, or the second round would reuse the scene and
    // count the first round's message.
    kztest::DestroyScenes();
    plat::fake::Dialogs().boxes.clear();
    NewPlayStage(32, 15);
    PutCharacter(3, 13);
    TestPlayFlag = testPlay;
    CurrentScene = kScenePlay;
    SceneEntryKind = kSceneSelect;
    Frame();
    ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
    EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "プレイヤーのいないステージはプレイできません！");
    EXPECT_EQ(plat::fake::Dialogs().boxes[0].caption, "エラー");
    EXPECT_TRUE(PlayField.empty());  // no set-up
    EXPECT_TRUE(CharacterList.empty());
    for (int i = 0; i < 40 && CurrentScene == kScenePlay; ++i) Frame();
    EXPECT_EQ(CurrentScene, testPlay ? kSceneEditor : kSceneTitle);
  }
}

TEST_F(PlayFrameTest, ASceneWithoutItsGridNeitherStepsNorDraws) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  // With so little free memory the play grid is not made. This has to be set before the first
  // Frame, where the scene sets itself up; EnterPlay cannot be used, as the scene stays in its
  // fade-in.
  plat::fake::System().memory.availPhys = 100;
  CurrentScene = kScenePlay;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(Live().StageReady);
  EXPECT_EQ(Live().Mode, kStateFadeIn);
  EXPECT_EQ(Words(), 0u);
}

TEST_F(PlayFrameTest, StageMusicPlaysOnlyFromTheProgramFolder) {
  kztest::WriteFile(plat::ToHostPath("midi\\Stage01.mid"), "MThd");
  TheMidiPlayer.Enable();
  ASSERT_TRUE(ResizeSound(&TheMidiPlayer, 1));
  std::vector<std::string>& log = plat::fake::Music().log;
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  std::snprintf(StageHeader.BgmPath, sizeof StageHeader.BgmPath, "%s", "midi\\Stage01.mid");
  EnterPlay();
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, kMusicStage);
  EXPECT_TRUE(std::find(log.begin(), log.end(), "open midi\\Stage01.mid") != log.end());
  kztest::DestroyScenes();
  // The first run's open line also holds the name Stage01, so the log is emptied once that scene
  // is gone. The log is what proves the refusal, since CurrentMusic is -1 for a missing file too.
  log.clear();
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  std::snprintf(StageHeader.BgmPath, sizeof StageHeader.BgmPath, "%s", "..\\Stage01.mid");
  EnterPlay();
  for (const std::string& line : log) EXPECT_EQ(line.find("Stage01"), std::string::npos) << line;
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, -1);  // silent, as for a missing file
  TheMidiPlayer.CloseAll();
}

TEST_F(PlayFrameTest, LeavingThePlaySceneFreesItsObjectsAndTheStage) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutCharacter(5, 13);
  Cell(7, 13).Item.Graphic = 2;
  EnterPlay();
  // The player is not in CharacterList, so the two characters placed give one entry.
  ASSERT_EQ(CharacterList.size(), 1u);
  ASSERT_EQ(ItemList.size(), 1u);
  kztest::DestroyScenes();
  EXPECT_TRUE(CharacterList.empty());
  EXPECT_TRUE(ItemList.empty());
  EXPECT_TRUE(PlayField.empty());
  EXPECT_TRUE(StageGrid.empty());
}

// Test play forces the stage number to 1 and leaves StageGrid alive when the scene ends, while the
// play grid is freed as usual.
TEST_F(PlayFrameTest, TestPlayKeepsTheStageForTheEditor) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  TestPlayFlag = 1;
  PlayStatus.Stage = 4;
  EnterPlay();
  EXPECT_EQ(PlayStatus.Stage, 1);
  EXPECT_EQ(PlayStatus.Lives, 0);  // no life is taken
  kztest::DestroyScenes();
  EXPECT_FALSE(StageGrid.empty());
  EXPECT_TRUE(PlayField.empty());
}

}  // namespace
