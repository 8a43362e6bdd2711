// The built-in courses as the program ships them: every stage loads by the
// name the game forms for it, ends at a crown that clears it and has a
// replay (tools/course_replays.sh plays them); world 1 played live through its three stages keeps
// lives and score and is recorded as cleared; the last world and the last
// hell stage open no more than there are.
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless_fixture.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"

namespace {

namespace fs = std::filesystem;

struct CourseStage {
  int playMode;
  int course;  // the world, or the hell stage
  int stage;
};

const CourseStage kStages[] = {
    {kPlayWorldCourse, 1, 1}, {kPlayWorldCourse, 1, 2}, {kPlayWorldCourse, 1, 3},
    {kPlayWorldCourse, 2, 1}, {kPlayWorldCourse, 2, 2}, {kPlayWorldCourse, 2, 3},
    {kPlayWorldCourse, 3, 1}, {kPlayWorldCourse, 3, 2}, {kPlayWorldCourse, 3, 3},
    {kPlayHellStages, 1, 1},  {kPlayHellStages, 2, 1},  {kPlayHellStages, 3, 1},
    {kPlayHellStages, 4, 1},
};

// The name the select scene (first stages, hell stages) or the clear of the
// stage before (later stages) forms.
std::string StagePath(const CourseStage& s) {
  char path[kPathBytes];
  if (s.playMode == kPlayHellStages) {
    std::snprintf(path, sizeof path, "data\\地獄%d.%s", s.course, "stgkx");
  } else {
    std::snprintf(path, sizeof path, "data\\通常%d-%d.%s", s.course, s.stage, "stgkx");
  }
  return path;
}

std::string ReplayName(const CourseStage& s) {
  char name[kPathBytes];
  if (s.playMode == kPlayHellStages) {
    std::snprintf(name, sizeof name, "地獄%d.rplkx443", s.course);
  } else {
    std::snprintf(name, sizeof name, "通常%d-%d.rplkx443", s.course, s.stage);
  }
  return name;
}

class CoursesTest : public kztest::HeadlessTest {
 protected:
  // The stage's replay as the build recorded it.
  static InputLog ReplayWords(const CourseStage& s) {
    const fs::path file = ProgramFolder() / "user_data" / "rplk" / plat::Cp932ToUtf8(ReplayName(s));
    LoadedStage loaded;
    std::string reason;
    EXPECT_TRUE(ParseStageFile(plat::FromHostPath(file.string()).c_str(), true, &loaded, &reason))
        << file << ": " << reason;
    return loaded.Log;
  }

  // Plays the stage that has just started with the replay's words as the
  // keys of each frame, up to its clear tally.
  static void PlayWords(const InputLog& words) {
    UntilPlaying();
    const std::size_t b = static_cast<std::size_t>(StageHeader.Substeps);
    ASSERT_GT(b, 0u);
    for (std::size_t at = 0; at < words.size(); at += b) {
      // One frame's keys are recorded once per substep.
      for (std::size_t i = at; i < at + b && i < words.size(); ++i) ASSERT_EQ(words[i], words[at]);
      HeadlessFrame(static_cast<std::uint16_t>(words[at] & 0xFFFF), static_cast<std::uint16_t>(words[at] >> 16));
      ASSERT_EQ(ThePlayer.Dead, 0) << "frame " << at / b + 1;
      if (Live().Mode != kStatePlaying) break;
    }
    ASSERT_EQ(Live().Mode, kStateClearTally);
  }

  // The clear screen: 200 calls with nothing held, then a fresh decide.
  static void LeaveClearScreen() {
    HeadlessFrame(0, 0);  // the tally
    ASSERT_EQ(Live().Mode, kStateClearScreen);
    for (int call = 1; call <= 200; ++call) {
      HeadlessFrame(0, 0);
      ASSERT_EQ(Live().Mode, kStateClearScreen) << "call " << call;
    }
    HeadlessFrame(0, kztest::kJump);  // call 201
    ASSERT_EQ(Live().Mode, kStateFadeOut);
    for (int i = 0; i < 40 && CurrentScene == kScenePlay && Live().Mode == kStateFadeOut; ++i) {
      HeadlessFrame(0, 0);
    }
  }
};

TEST_F(CoursesTest, EveryStageLoadsByItsNameAndEndsAtACrownThatClearsIt) {
  for (const CourseStage& s : kStages) {
    const std::string path = StagePath(s);
    ASSERT_TRUE(LoadNewestStageFile(path.c_str())) << path;
    int player = 0;
    int clears = 0;
    for (const StageCell& cell : StageGrid) {
      if (cell.Character.Kind == CharacterPlayer && cell.Character.Graphic != 0) ++player;
      if (cell.Item.Graphic != 0 && cell.Item.StageClear == 0) ++clears;
    }
    EXPECT_EQ(player, 1) << path;
    EXPECT_EQ(clears, 1) << path;
    EXPECT_FALSE(ReplayWords(s).empty()) << path;
  }
}

TEST_F(CoursesTest, WorldOnePlayedLiveGoesThroughItsStagesAndIsRecorded) {
  ASSERT_EQ(ConstructionRecord.WorldCount, 3);
  ASSERT_EQ(ConstructionRecord.HellStageCount, 4);
  std::string error;
  ASSERT_TRUE(HeadlessLoadCourse(kPlayWorldCourse, 1, &error)) << error;
  int lives = 0;
  int total = 0;
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    ASSERT_EQ(CurrentScene, kScenePlay);
    EXPECT_EQ(PlayStatus.Stage, stage);
    PlayWords(ReplayWords({kPlayWorldCourse, 1, stage}));
    // The next stage goes on with what the last one left.
    if (stage > 1) {
      EXPECT_EQ(PlayStatus.Lives, lives);
      EXPECT_EQ(PlayStatus.TotalScore, total);
    }
    LeaveClearScreen();
    EXPECT_GT(PlayStatus.TotalScore, total);
    lives = PlayStatus.Lives;
    total = PlayStatus.TotalScore;
  }
  for (int i = 0; i < 40 && CurrentScene != kSceneSelect; ++i) HeadlessFrame(0, 0);
  EXPECT_EQ(CurrentScene, kSceneSelect);
  EXPECT_EQ(PlayRecord.WorldCleared[0], 1);
  EXPECT_EQ(PlayRecord.WorldsOpen, 2);
  EXPECT_TRUE(fs::exists("user_data/Record.rec"));
  PlayRecordRec written;
  ASSERT_TRUE(ReadPlayRecord(&written));
  EXPECT_EQ(written.WorldsOpen, 2);
  EXPECT_EQ(written.BestWorld[0], total);
}

TEST_F(CoursesTest, TheLastWorldAndTheLastHellStageOpenNoMore) {
  std::string error;
  ASSERT_TRUE(HeadlessLoadCourse(kPlayWorldCourse, 3, &error, 3)) << error;
  PlayWords(ReplayWords({kPlayWorldCourse, 3, 3}));
  LeaveClearScreen();
  EXPECT_EQ(PlayRecord.WorldCleared[2], 1);
  EXPECT_EQ(PlayRecord.WorldsOpen, 3);

  ASSERT_TRUE(HeadlessLoadCourse(kPlayHellStages, 4, &error)) << error;
  PlayWords(ReplayWords({kPlayHellStages, 4, 1}));
  LeaveClearScreen();
  EXPECT_EQ(PlayRecord.HellCleared[3], 1);
  EXPECT_EQ(PlayRecord.HellOpen, 4);
}

}  // namespace
