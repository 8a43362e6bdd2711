// F1 and F2 during play, and the name the save chooser offers.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/paths.hpp"
#include "game/play_fixture.hpp"
#include "game/replay_paths.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace fake = plat::fake;

class ReplaySaveTest : public kztest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    fs::create_directories("user_data/rplk");
  }
  // A program path below the current folder, as the chooser shows it.
  static std::string Absolute(const std::string& relative) {
    return plat::FromHostPath(fs::current_path().string()) + "\\" + relative;
  }
  // An empty replay file, so that its name counts as taken.
  static void Take(const std::string& programPath) { kztest::WriteFile(plat::ToHostPath(programPath.c_str()), ""); }
  static std::string Offered(const char* stagePath) {
    char name[kPathSize] = "leftover";
    ProposeReplayName(name, stagePath);
    return name;
  }
  // A stage with a floor and the player, playing; its path as the select
  // scene would have set it.
  void StartStage() {
    NewPlayStage(32, 15);
    for (int c = 0; c < 32; ++c) PutBlock(c, 14);
    PutPlayer(2, 13);
    StageHeader.TimeLimit = 10;
    PaletteCells.assign(kPaletteEntries, StageCell{});
    std::snprintf(PlayStagePath, sizeof PlayStagePath, "%s", "data\\通常1-1.stgkx");
    PlayStatus.InitialLives = 3;
    EnterPlay();
  }
  static void FrameWithKey(int key) {
    fake::Input().Press(key);
    Frame();
    fake::Input().Release(key);
  }
  static void Frame() {
    kztest::MeasuredFps = 60;
    for (auto& g : SoundGroups) {
      for (auto b : g.Buffers) plat::StopSoundBuffer(b);
    }
    MainInput.Directions = 0;
    MainInput.Buttons = 0;
    kztest::SetScene(CurrentScene);
    kztest::UpdateCurrentScene();
  }
};

TEST_F(ReplaySaveTest, TheChooserOffersTheStagesNameInTheReplayFolder) {
  fake::Dialogs().fileScripts.push_back({fake::CancelFile()});
  char name[kPathSize] = {};
  EXPECT_FALSE(ChooseReplaySavePath(name, "data\\通常1-1.stgkx"));
  ASSERT_EQ(fake::Dialogs().fileChoosers.size(), 1u);
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.folder, Absolute("user_data\\rplk"));
  EXPECT_EQ(r.title, "保存先のファイルの選択");
  EXPECT_EQ(r.name, "通常1-1_00.rplkx443");
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].description, "ReplayFile ( *.rplkx443 )");
  EXPECT_EQ(r.filters[0].patterns, (std::vector<std::string>{"*.rplkx443"}));

  // A name typed without an extension gets the replay's.
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("mine"), fake::AcceptFile()});
  char chosen[kPathSize] = {};
  ASSERT_TRUE(ChooseReplaySavePath(chosen, "data\\通常1-1.stgkx"));
  EXPECT_EQ(std::string(chosen), Absolute("user_data\\rplk\\mine.rplkx443"));
}

TEST_F(ReplaySaveTest, TheOfferedNumberIsTheFirstFreeOne) {
  for (int j = 0; j <= 8; ++j) Take("user_data\\rplk\\通常1-1_0" + std::to_string(j) + ".rplkx443");
  EXPECT_EQ(Offered("data\\通常1-1.stgkx"), "通常1-1_10.rplkx443");
  for (int i = 0; i <= 8; ++i) {
    for (int j = 0; j <= 8; ++j) {
      Take("user_data\\rplk\\通常1-1_" + std::to_string(i) + std::to_string(j) + ".rplkx443");
    }
  }
  // All 81 taken: the last, which the chooser asks before replacing.
  EXPECT_EQ(Offered("data\\通常1-1.stgkx"), "通常1-1_88.rplkx443");
  fake::Dialogs().fileScripts.push_back({fake::AcceptFile(), fake::AnswerOverwrite(false), fake::CancelFile()});
  char name[kPathSize] = {};
  EXPECT_FALSE(ChooseReplaySavePath(name, "data\\通常1-1.stgkx"));
  ASSERT_EQ(fake::Dialogs().fileChoosers.size(), 1u);
  EXPECT_EQ(fake::Dialogs().fileChoosers[0].questions.size(), 1u);
}

TEST_F(ReplaySaveTest, TheOfferedNameComesFromTheStagesFileName) {
  EXPECT_EQ(Offered(".\\user_data\\stgk\\abc-1.stgkx443"), "abc-1_00.rplkx443");
  // Test play of an unsaved stage: no name.
  EXPECT_EQ(Offered(""), "");
  // A name that would not fit in a path with the folder and its number is
  // not offered cut short.
  // user_data\rplk\ (15), the name (233), ".rplkx443" (9) and "_00" are
  // 260 bytes, one more than a path holds with its NUL.
  const std::string longName = ".\\user_data\\stgk\\" + std::string(233, 'a') + ".stgkx443";
  EXPECT_EQ(Offered(longName.c_str()), "");
  const std::string fits = ".\\user_data\\stgk\\" + std::string(232, 'b') + ".stgkx443";
  EXPECT_EQ(Offered(fits.c_str()), std::string(232, 'b') + "_00.rplkx443");

  fake::Dialogs().fileScripts.push_back({fake::CancelFile()});
  char name[kPathSize] = {};
  ChooseReplaySavePath(name, longName.c_str());
  ASSERT_EQ(fake::Dialogs().fileChoosers.size(), 1u);
  EXPECT_EQ(fake::Dialogs().fileChoosers[0].name, "");
}

TEST_F(ReplaySaveTest, PlaybackIgnoresTheSaveKeys) {
  PlayMode = kPlayReplay;
  CurrentReplay.Words = {1, 2, 3};
  PreviousReplay.Words = {4};
  for (int key : {plat::VK_F1, plat::VK_F2}) {
    StopSounds();
    fake::Input().Press(key);
    EXPECT_FALSE(HandleReplaySaveKeys());
    fake::Input().Release(key);
    EXPECT_FALSE(Played(SoundId::Error));
    EXPECT_FALSE(Played(SoundId::Decide));
  }
  EXPECT_TRUE(fake::Dialogs().fileChoosers.empty());
}

TEST_F(ReplaySaveTest, WithNothingToSaveTheKeysSoundAnErrorAndTheFrameGoesOn) {
  StartStage();
  // The attempt's first play frame: nothing recorded yet.
  FrameWithKey(plat::VK_F1);
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_EQ(CurrentReplay.Words.size(), 10u);
  // The game's first attempt: no attempt before it.
  FrameWithKey(plat::VK_F2);
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_EQ(CurrentReplay.Words.size(), 20u);
  EXPECT_TRUE(fake::Dialogs().fileChoosers.empty());
}

TEST_F(ReplaySaveTest, ACancelledSaveEndsTheFrameBeforeItsSubstepsAndTimeTick) {
  StartStage();
  for (int f = 1; f <= 58; ++f) Frame();
  fake::Dialogs().fileScripts.push_back({fake::CancelFile()});
  FrameWithKey(plat::VK_F1);
  EXPECT_TRUE(Played(SoundId::Decide));
  ASSERT_EQ(fake::Dialogs().fileChoosers.size(), 1u);
  EXPECT_EQ(CurrentReplay.Words.size(), 580u);
  // The 60th tick of the time comes a frame later than it would have.
  Frame();
  EXPECT_EQ(Live().TimeLeft, 10);
  Frame();
  EXPECT_EQ(Live().TimeLeft, 9);
  EXPECT_FALSE(fs::exists("user_data/rplk/通常1-1_00.rplkx443"));
}

TEST_F(ReplaySaveTest, ASavedReplayIsTheStageFileAndTheAttemptsWords) {
  StartStage();
  for (int f = 1; f <= 5; ++f) Frame();
  const InputLog words = CurrentReplay.Words;
  fake::Dialogs().fileScripts.push_back({fake::AcceptFile()});
  FrameWithKey(plat::VK_F1);
  EXPECT_EQ(CurrentReplay.Words.size(), 50u);
  const std::string replay = plat::ToHostPath("user_data\\rplk\\通常1-1_00.rplkx443");
  ASSERT_TRUE(fs::exists(replay));
  ASSERT_TRUE(WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                             PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr, "stage.stgkx443"));
  EXPECT_EQ(fs::file_size(replay), fs::file_size("stage.stgkx443") + 4 + 4 * 50);
  LoadedStage loaded;
  std::string reason;
  ASSERT_TRUE(ParseStageFile("user_data\\rplk\\通常1-1_00.rplkx443", true, &loaded, &reason)) << reason;
  EXPECT_EQ(loaded.Log, words);
}

}  // namespace
