// Attempts played live through the whole program, saved as replay files and
// played back: where they end, and that the play goes the same way.
#include <string>
#include <vector>

#include "app/headless_fixture.hpp"
#include "app/scene_manager.hpp"
#include "game/title_scene.hpp"

namespace {

namespace fs = std::filesystem;
using kztest::HeadlessTest;
using kztest::TestStage;

// Level 10 (10 substeps), a 10-second limit, the player standing still.
TestStage TimedStage() {
  TestStage s(32, 15, 10);
  s.Frame();
  s.Player(3, 13);
  s.header.TimeLimit = 10;
  return s;
}

class ReplayEndToEndTest : public HeadlessTest {
 protected:
  // Plays idle until the time runs out; the play frames that took.
  int IdleUntilDead() {
    UntilPlaying();
    int frames = 0;
    while (!ThePlayer.Dead && frames < 1000) {
      HeadlessFrame(0, 0);
      ++frames;
    }
    return frames;
  }
};

// One idle attempt recorded live, then played back whole and one word short.
TEST_F(ReplayEndToEndTest, TimeRunsOutInPlayFrame600AndAShortLogEndsInFrame599) {
  const TestStage stage = TimedStage();
  PlayStage(stage, "timed");
  EXPECT_EQ(IdleUntilDead(), 600);
  ASSERT_EQ(CurrentReplay.Words.size(), 5990u);
  InputLog words = CurrentReplay.Words;
  stage.Write("user_data\\rplk\\timed.rplkx443", &words);
  words.pop_back();
  stage.Write("user_data\\rplk\\short.rplkx443", &words);

  std::string error;
  ASSERT_TRUE(HeadlessLoadReplay("user_data\\rplk\\timed.rplkx443", &error)) << error;
  ReplayRunResult r = RunLoadedReplay(kDefaultReplayFrames, 60);
  EXPECT_EQ(r.outcome, "time_up");
  EXPECT_EQ(r.frames, 600);
  EXPECT_EQ(r.words, 5990);
  EXPECT_EQ(r.logWords, 5990);
  ASSERT_EQ(r.hashes.size(), 10u);
  EXPECT_EQ(r.hashes.front().first, 60);
  EXPECT_EQ(r.hashes.back().first, 600);

  ASSERT_TRUE(HeadlessLoadReplay("user_data\\rplk\\short.rplkx443", &error)) << error;
  r = RunLoadedReplay(kDefaultReplayFrames, 0);
  EXPECT_EQ(r.outcome, "log_end");
  EXPECT_EQ(r.frames, 599);
  EXPECT_EQ(r.words, 5989);
  EXPECT_EQ(NextScene, kScenePlay);
  // The scene fades out to itself and plays the replay again, as the same
  // game: no new game, no life taken.
  const int lives = PlayStatus.Lives;
  int fadeOut = 0;
  while (CurrentScene == kScenePlay && Live().Mode == kStateFadeOut && fadeOut < 100) {
    HeadlessFrame(0, 0);
    ++fadeOut;
  }
  EXPECT_EQ(fadeOut, 16);
  EXPECT_EQ(Live().Mode, -1);
  EXPECT_EQ(SceneEntryKind, kScenePlay);
  int fadeIn = 0;
  int intro = 0;
  for (int i = 0; i < 300 && !Playing(); ++i) {
    const int mode = Live().Mode;
    HeadlessFrame(0, 0);
    if (mode == -1 || mode == kStateFadeIn) ++fadeIn;
    if (mode == kStateStageIntro) ++intro;
  }
  EXPECT_EQ(fadeIn, 16);
  EXPECT_EQ(intro, 80);
  EXPECT_EQ(CurrentReplay.Cursor, 0);
  HeadlessFrame(0, 0);
  EXPECT_EQ(CurrentReplay.Cursor, 10);
  EXPECT_EQ(PlayStatus.Lives, lives);
}

// A short run right with two jumps over a step.
TestStage StepStage() {
  TestStage s(64, 15, 10);
  s.Frame();
  s.Player(2, 13);
  for (int r = 12; r <= 13; ++r) s.Block(12, r);
  s.Block(20, 13);
  return s;
}

std::uint16_t StepInput(int frame, std::uint16_t* buttons) {
  *buttons = (frame >= 30 && frame < 50) || (frame >= 90 && frame < 100) ? kztest::kJump : 0;
  return frame < 20 ? 0 : frame < 110 ? kztest::kRight : kztest::kLeft;
}

TEST_F(ReplayEndToEndTest, AnAttemptSavedWithF1PlaysBackFromTheTitleFrameByFrame) {
  constexpr int kFrames = 120;
  PlayStage(StepStage(), "round");
  UntilPlaying();
  std::vector<std::uint64_t> live;
  for (int f = 0; f < kFrames; ++f) {
    std::uint16_t buttons = 0;
    const std::uint16_t directions = StepInput(f, &buttons);
    HeadlessFrame(directions, buttons);
    live.push_back(PlayStateHash(Live()));
  }
  ASSERT_EQ(CurrentReplay.Words.size(), static_cast<std::size_t>(kFrames * 10));
  EXPECT_GT(ThePlayer.X, 20.0 * 32);  // it got past the step

  // F1: the chooser offers the stage's name in user_data\rplk; saved, the
  // frame ends there.
  plat::fake::Dialogs().fileScripts.push_back({plat::fake::AcceptFile()});
  plat::fake::Input().Press(plat::VK_F1);
  const std::uint64_t before = PlayStateHash(Live());
  HeadlessFrame(0, 0);
  plat::fake::Input().Release(plat::VK_F1);
  ASSERT_EQ(plat::fake::Dialogs().fileChoosers.size(), 1u);
  const plat::fake::FileChooserRecord& chooser = plat::fake::Dialogs().fileChoosers[0];
  EXPECT_TRUE(chooser.save);
  EXPECT_EQ(chooser.name, "round_00.rplkx443");
  EXPECT_EQ(PlayStateHash(Live()), before);
  const fs::path saved = "user_data/rplk/round_00.rplkx443";
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_EQ(fs::file_size(saved), fs::file_size("user_data/stgk/round.stgkx443") + 4 + 4 * kFrames * 10);

  // Space, up twice to the title row, decide.
  plat::fake::Input().Press(plat::VK_SPACE);
  HeadlessFrame(0, 0);
  plat::fake::Input().Release(plat::VK_SPACE);
  ASSERT_EQ(Live().Mode, kStatePaused);
  for (int i = 0; i < 2; ++i) {
    HeadlessFrame(kztest::kUp, 0);
    HeadlessFrame(0, 0);
  }
  HeadlessFrame(0, kztest::kJump);
  for (int i = 0; i < 40 && CurrentScene != kSceneTitle; ++i) HeadlessFrame(0, 0);
  ASSERT_EQ(CurrentScene, kSceneTitle);
  // The title's replay entry, one row below the user stages.
  for (int i = 0; i < 40 && !(TheSceneManager.title && TheSceneManager.title->Mode == 1); ++i) {
    HeadlessFrame(0, 0);
  }
  ASSERT_NE(TheSceneManager.title, nullptr);
  HeadlessFrame(kztest::kDown, 0);
  HeadlessFrame(0, 0);
  plat::fake::Dialogs().fileScripts.push_back(
      {plat::fake::SelectFile("round_00.rplkx443"), plat::fake::AcceptFile()});
  HeadlessFrame(0, kztest::kJump);
  ASSERT_EQ(PlayMode, kPlayReplay);
  for (int i = 0; i < 40 && CurrentScene != kScenePlay; ++i) HeadlessFrame(0, 0);
  ASSERT_EQ(CurrentScene, kScenePlay);
  ASSERT_EQ(CurrentReplay.Words.size(), static_cast<std::size_t>(kFrames * 10));

  UntilPlaying();
  for (int f = 0; f < kFrames; ++f) {
    HeadlessFrame(0, 0);
    ASSERT_EQ(PlayStateHash(Live()), live[static_cast<std::size_t>(f)]) << "frame " << f + 1;
  }
  // The log ends in the first substep of the next frame.
  HeadlessFrame(0, 0);
  EXPECT_EQ(Live().Mode, kStateFadeOut);
  EXPECT_EQ(CurrentReplay.Cursor, kFrames * 10);
  EXPECT_EQ(Live().SubstepIndex, 1);
}

// Walking right into spikes.
TestStage SpikeStage() {
  TestStage s(32, 15, 10);
  s.Frame();
  s.Player(2, 13);
  s.Block(9, 13, 1);
  return s;
}

TEST_F(ReplayEndToEndTest, F2AfterADeathSavesTheFailedAttemptWhichDiesAgainInTheSameFrame) {
  PlayStage(SpikeStage(), "spikes");
  UntilPlaying();
  // The game's first attempt has no attempt before it.
  plat::fake::Input().Press(plat::VK_F2);
  HeadlessFrame(kztest::kRight, 0);
  plat::fake::Input().Release(plat::VK_F2);
  EXPECT_TRUE(plat::fake::Dialogs().fileChoosers.empty());
  std::vector<std::uint64_t> live{PlayStateHash(Live())};
  while (!ThePlayer.Dead && live.size() < 300) {
    HeadlessFrame(kztest::kRight, 0);
    live.push_back(PlayStateHash(Live()));
  }
  ASSERT_EQ(ThePlayer.Dead, 1);
  const std::size_t deathFrame = live.size();
  UntilPlaying();
  const std::size_t failedWords = PreviousReplay.Words.size();
  EXPECT_GT(failedWords, deathFrame * 10 - 10);

  plat::fake::Dialogs().fileScripts.push_back({plat::fake::AcceptFile()});
  plat::fake::Input().Press(plat::VK_F2);
  HeadlessFrame(0, 0);
  plat::fake::Input().Release(plat::VK_F2);
  ASSERT_EQ(plat::fake::Dialogs().fileChoosers.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().fileChoosers[0].name, "spikes_00.rplkx443");

  std::string error;
  ASSERT_TRUE(HeadlessLoadReplay("user_data\\rplk\\spikes_00.rplkx443", &error)) << error;
  EXPECT_EQ(CurrentReplay.Words.size(), failedWords);
  UntilPlaying();
  for (std::size_t f = 0; f < deathFrame; ++f) {
    EXPECT_EQ(ThePlayer.Dead, 0) << "frame " << f + 1;
    HeadlessFrame(0, 0);
    ASSERT_EQ(PlayStateHash(Live()), live[f]) << "frame " << f + 1;
  }
  EXPECT_EQ(ThePlayer.Dead, 1);
  // After the death the replay plays again from its first word.
  UntilPlaying();
  EXPECT_EQ(CurrentReplay.Cursor, 0);
  HeadlessFrame(0, 0);
  EXPECT_EQ(PlayStateHash(Live()), live[0]);
}

// A flying player in a closed room.
TestStage FlyingStage() {
  TestStage s(32, 15, 10);
  s.Frame();
  for (int c = 0; c < 32; ++c) s.Block(c, 0);
  s.Player(10, 7).Flight = 2;
  return s;
}

TEST_F(ReplayEndToEndTest, AFlyerSteeredWithLeftAndRightTogetherPlaysBackTheSame) {
  const TestStage stage = FlyingStage();
  PlayStage(stage, "flyer");
  UntilPlaying();
  // Held together on the keyboard, opposite keys cancel: the fixed poller
  // gives code 5.
  const std::uint16_t script[] = {kztest::kRight, kztest::kLeft | kztest::kRight,
                                  kztest::kLeft | kztest::kRight | kztest::kUp,
                                  kztest::kUp | kztest::kDown | kztest::kLeft, kztest::kLeft,
                                  15, kztest::kUp | kztest::kDown | kztest::kRight,
                                  kztest::kLeft | kztest::kRight | kztest::kDown};
  std::vector<std::uint64_t> live;
  std::vector<double> xs;
  for (std::uint16_t directions : script) {
    for (int f = 0; f < 15; ++f) {
      HeadlessFrame(directions, 0);
      if (directions == (kztest::kLeft | kztest::kRight)) {
        EXPECT_EQ(MainInput.Code, 5);
      }
      live.push_back(PlayStateHash(Live()));
      xs.push_back(ThePlayer.X);
    }
  }
  // Held left and right, the flyer stood still.
  EXPECT_EQ(xs[29], xs[15]);
  const InputLog words = CurrentReplay.Words;
  stage.Write("user_data\\rplk\\flyer.rplkx443", &words);
  std::string error;
  ASSERT_TRUE(HeadlessLoadReplay("user_data\\rplk\\flyer.rplkx443", &error)) << error;
  UntilPlaying();
  for (std::size_t f = 0; f < live.size(); ++f) {
    HeadlessFrame(0, 0);
    ASSERT_EQ(PlayStateHash(Live()), live[f]) << "frame " << f + 1;
  }
}

TEST_F(ReplayEndToEndTest, AReplayOfAStageWithoutAPlayerCannotBePlayed) {
  TestStage stage(32, 15);
  stage.Frame();
  const InputLog words(100, 0);
  stage.Write("user_data\\rplk\\nobody.rplkx443", &words);
  std::string error;
  ASSERT_TRUE(HeadlessLoadReplay("user_data\\rplk\\nobody.rplkx443", &error)) << error;
  const ReplayRunResult r = RunLoadedReplay(kDefaultReplayFrames, 0);
  EXPECT_EQ(r.outcome, "closed");
  EXPECT_EQ(r.frames, 0);
  EXPECT_EQ(r.closedReason, "プレイヤーのいないステージはプレイできません！");
}

}  // namespace
