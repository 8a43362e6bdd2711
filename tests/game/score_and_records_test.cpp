/*
 * Calls PlayScene's scoring, saving, stage-advance and message methods directly instead of running
 * frames. Scene() builds a small stage and starts a scene on it; a test then fills the globals
 * PlayStatus, PlayRecord and CurrentStageFiles, makes its call, and checks those globals or what
 * reached the disk. Modes other than the default world course are set after Scene(). AdvanceStage
 * returns the number of the scene to go to, and may load a stage into the globals or save a score
 * on the way. The message tests add fake fonts, because a message stores its measured size.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "game/hit_fixture.hpp"
#include "gfx/font.hpp"
#include "platform/fake/fake_fonts.hpp"
#include "platform/files.hpp"
#include "stage/stage_file_support.hpp"

namespace {

class ScoreTest : public kztest::HitTest {
 protected:
  // The folder has to exist before a test saves, since the score files here go under user_data.
  // The world course is the mode a test gets unless it sets another.
  void SetUp() override {
    HitTest::SetUp();
    ASSERT_TRUE(plat::MakeDirectory("user_data"));
    PlayMode = kPlayWorldCourse;
  }
  // Each call sets up the stage and the scene again. After a second call, go on with the new
  // reference or scene_, not with the reference from the first call.
  PlayScene& Scene() {
    NewPlayStage(32, 15);
    PutPlayer(1, 13);
    return Start();
  }
  static bool RecordWritten() { return plat::FileExists(kPlayRecordPath); }
  // The open counts start at -7, a value no test expects, so a read that leaves them unfilled
  // shows up. A failed read is reported here, and the caller's own checks still run.
  static PlayRecordRec RecordOnDisk() {
    PlayRecordRec r;
    r.WorldsOpen = r.HellOpen = -7;
    EXPECT_EQ(ReadPlayRecord(&r), 1);
    return r;
  }
  // A stage file with a background to tell it by.
  static void WriteStage(const char* path, int background) {
    // Works in the global stage and overwrites it, so call it before the Scene() whose stage the
    // test needs.
    kztest::MakeFreshStage();
    StageHeader.Background = background;
    ASSERT_TRUE(kztest::SaveGlobals(path));
  }
};

// ---- the stage score

TEST_F(ScoreTest, AHundredPointsGiveOneLifeAtMostPerStage) {
  // The life depends on the hundreds of the total before and after adding the percent. 180 + 250 =
  // 430 goes from 1 to 4 and still gives one life; 99 + 1 = 100 counts, as landing on a hundred is
  // enough; 100 + 99 = 199 stays within the same hundred. At 99 lives the banner shows although
  // the count can't rise.
  struct Case {
    int total, percent, lives, totalAfter, livesAfter;
    bool banner;
  } cases[] = {
      {180, 250, 2, 430, 3, true},   // two hundreds passed, one life
      {99, 1, 2, 100, 3, true},
      {100, 99, 2, 199, 2, false},
      {250, 60, 99, 310, 99, true},  // at 99 lives stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    PlayScene& scene = Scene();
    PlayMode = kPlayReplay;  // no records
    PlayStatus.TotalScore = c.total;
    PlayStatus.StagePercent = c.percent;
    PlayStatus.Lives = c.lives;
    // A marker value: a new banner restarts the count at 0, and without one the 77 must survive.
    scene.BannerFrames = 77;
    scene.AddStageScore();
    EXPECT_EQ(PlayStatus.TotalScore, c.totalAfter);
    EXPECT_EQ(PlayStatus.Lives, c.livesAfter);
    EXPECT_EQ(std::string(scene.Banner.Text), c.banner ? "1UP!!" : "");
    EXPECT_EQ(scene.BannerFrames, c.banner ? 0 : 77);
    EXPECT_TRUE(scene.MessageQueue.empty());
  }
}

// Both sums lie outside the int range, so the total must be limited without ever overflowing. The
// lives start at the largest int, where adding one first would overflow too; they come back down
// to 99. The lowest int is written as -2147483647 - 1 because 2147483648 doesn't fit an int
// literal.
TEST_F(ScoreTest, TheTotalStopsAtTheEndsOfItsRange) {
  PlayScene& scene = Scene();
  PlayMode = kPlayReplay;
  PlayStatus.TotalScore = 2147483500;
  PlayStatus.StagePercent = 2147483647;
  PlayStatus.Lives = 2147483647;
  scene.AddStageScore();
  EXPECT_EQ(PlayStatus.TotalScore, 2147483647);
  EXPECT_EQ(PlayStatus.Lives, 99);
  PlayStatus.TotalScore = -2147483600;
  PlayStatus.StagePercent = -2147483647 - 1;
  scene.AddStageScore();
  EXPECT_EQ(PlayStatus.TotalScore, -2147483647 - 1);
}

// The percent is added before the record is saved: 40 + 70 = 110. Saving first would store 40.
// Course 1 uses entry 0.
TEST_F(ScoreTest, TheStageScoreSavesTheBest) {
  PlayScene& scene = Scene();
  PlayStatus.Course = 1;
  PlayStatus.TotalScore = 40;
  PlayStatus.StagePercent = 70;
  scene.AddStageScore();
  EXPECT_EQ(PlayRecord.BestWorld[0], 110);
  EXPECT_EQ(RecordOnDisk().BestWorld[0], 110);
}

// ---- best scores

TEST_F(ScoreTest, AWorldsBestTotalIsStoredAtOrAboveTheRecord) {
  // An equal total counts as a best and writes the file, so 500 against 500 is enough. The 9 of
  // the other world must come back from the file as well, since a save may not lose the
  // neighbouring entries. One point less, 499, leaves the record alone.
  PlayScene& scene = Scene();
  PlayStatus.Course = 2;
  PlayStatus.TotalScore = 500;
  PlayRecord.BestWorld[1] = 500;
  PlayRecord.BestWorld[0] = 9;
  scene.SaveHighScore();
  ASSERT_TRUE(RecordWritten());
  EXPECT_EQ(RecordOnDisk().BestWorld[1], 500);
  EXPECT_EQ(RecordOnDisk().BestWorld[0], 9);
  PlayStatus.TotalScore = 499;
  PlayRecord.BestWorld[1] = 500;
  scene.SaveHighScore();
  EXPECT_EQ(PlayRecord.BestWorld[1], 500);
}

// Stage 3 uses entry 2. A percent of 80 is below the stored 90, so nothing is written, and the
// total of 5000 must not count in its place. 95 then replaces the 90.
TEST_F(ScoreTest, AHellStageKeepsItsBestPercentNotTheTotal) {
  PlayScene& scene = Scene();
  PlayMode = kPlayHellStages;
  PlayStatus.Stage = 3;
  PlayStatus.StagePercent = 80;
  PlayStatus.TotalScore = 5000;
  PlayRecord.BestHell[2] = 90;
  scene.SaveHighScore();
  EXPECT_EQ(PlayRecord.BestHell[2], 90);
  EXPECT_FALSE(RecordWritten());
  PlayStatus.StagePercent = 95;
  scene.SaveHighScore();
  EXPECT_EQ(RecordOnDisk().BestHell[2], 95);
}

// ScorePath ends in a dot, and the extension is added to it when the file is written. As in a
// world, an equal score is saved.
TEST_F(ScoreTest, AUserStageWritesItsScoreFile) {
  PlayScene& scene = Scene();
  PlayMode = kPlayUserStage;
  std::strcpy(CurrentStageFiles.ScorePath, "user_data\\abc.");
  CurrentStageFiles.UserStageBestScore = 300;
  PlayStatus.TotalScore = 300;
  scene.SaveHighScore();
  // Zeroed so that the 300 checked below can come from nowhere but the file.
  CurrentStageFiles.UserStageBestScore = 0;
  ASSERT_EQ(ReadStageScore(&CurrentStageFiles), 1);
  EXPECT_EQ(CurrentStageFiles.UserStageBestScore, 300);
  EXPECT_FALSE(RecordWritten());
}

// The scores of 1000 would beat the empty records, so the flag alone has to hold back the three
// saving modes. The replay is then tried with the flag off, where the mode itself must prevent the
// save.
TEST_F(ScoreTest, TestPlayAndReplaysSaveNothing) {
  PlayScene& scene = Scene();
  std::strcpy(CurrentStageFiles.ScorePath, "user_data\\abc.");
  PlayStatus.Course = 1;
  PlayStatus.Stage = 1;
  PlayStatus.TotalScore = PlayStatus.StagePercent = 1000;
  for (int mode : {kPlayWorldCourse, kPlayHellStages, kPlayUserStage}) {
    TestPlayFlag = 1;
    PlayMode = mode;
    scene.SaveHighScore();
  }
  TestPlayFlag = 0;
  PlayMode = kPlayReplay;
  scene.SaveHighScore();
  EXPECT_FALSE(RecordWritten());
  EXPECT_FALSE(plat::FileExists("user_data\\abc.erc"));
  EXPECT_EQ(PlayRecord.BestWorld[0], 0);
}

// A course or stage number n uses entry n - 1, so 0 and -1 would reach in front of the arrays and
// 101 would be entry 100, past the end. The entries are compared with a copy taken before;
// HellOpen is only held to the range 1 to 100.
TEST_F(ScoreTest, CourseNumbersOutsideTheRecordTouchNoEntry) {
  PlayScene& scene = Scene();
  PlayStatus.TotalScore = PlayStatus.StagePercent = 50;
  const PlayRecordRec before = PlayRecord;
  for (int n : {0, -1, 101, 5000}) {
    PlayStatus.Course = PlayStatus.Stage = n;
    PlayMode = kPlayWorldCourse;
    scene.SaveHighScore();
    PlayMode = kPlayHellStages;
    scene.SaveHighScore();
    scene.AdvanceStage();
  }
  EXPECT_TRUE(std::equal(std::begin(PlayRecord.BestWorld), std::end(PlayRecord.BestWorld),
                         std::begin(before.BestWorld)));
  EXPECT_TRUE(std::equal(std::begin(PlayRecord.BestHell), std::end(PlayRecord.BestHell),
                         std::begin(before.BestHell)));
  EXPECT_TRUE(std::equal(std::begin(PlayRecord.WorldCleared), std::end(PlayRecord.WorldCleared),
                         std::begin(before.WorldCleared)));
  EXPECT_TRUE(std::equal(std::begin(PlayRecord.HellCleared), std::end(PlayRecord.HellCleared),
                         std::begin(before.HellCleared)));
  EXPECT_GE(PlayRecord.HellOpen, 1);
  EXPECT_LE(PlayRecord.HellOpen, 100);
}

// ---- after a clear

TEST_F(ScoreTest, AWorldWithoutANextStageIsRecordedAsCleared) {
  // The folder stays empty, so the search for stage 2-4 fails and the world counts as finished.
  // The path that was tried remains in PlayStagePath, the stage number stays at 3, and clearing
  // the last open world raises WorldsOpen from 2 to 3.
  ASSERT_TRUE(plat::MakeDirectory("data"));
  PlayScene& scene = Scene();
  PlayStatus.Course = 2;
  PlayStatus.Stage = 3;
  scene.NextStage = 4;
  PlayRecord.WorldsOpen = 2;
  EXPECT_EQ(scene.AdvanceStage(), kSceneSelect);
  EXPECT_STREQ(PlayStagePath, "data\\通常2-4.stgkx");
  EXPECT_EQ(PlayRecord.WorldCleared[1], 1);
  EXPECT_EQ(PlayRecord.WorldsOpen, 3);
  EXPECT_EQ(PlayStatus.Stage, 3);
  EXPECT_EQ(RecordOnDisk().WorldsOpen, 3);
  EXPECT_EQ(RecordOnDisk().WorldCleared[1], 1);
  EXPECT_TRUE(StageGrid.empty()) << "the stage was let go";

  // The last world opens nothing more; an open count above it stays.
  Scene();
  PlayStatus.Course = 4;
  scene_->NextStage = 2;
  PlayRecord.WorldsOpen = 4;
  EXPECT_EQ(scene_->AdvanceStage(), kSceneSelect);
  EXPECT_EQ(PlayRecord.WorldsOpen, 4);
  Scene();
  PlayStatus.Course = 1;
  scene_->NextStage = 2;
  EXPECT_EQ(scene_->AdvanceStage(), kSceneSelect);
  EXPECT_EQ(PlayRecord.WorldsOpen, 4);
}

// Stage 2-4 exists on disk, so play goes on there. Scene() sets up its own stage after the file is
// written, so a background of 7 shows that the file was loaded. Input recorded on the old stage
// would not fit the new one, so both replays are emptied. The world isn't finished yet, and no
// record is written.
TEST_F(ScoreTest, AWorldsNextStageIsLoadedAndTheReplaysStartAfresh) {
  ASSERT_TRUE(plat::MakeDirectory("data"));
  WriteStage("data\\通常2-4.stgkx443", 7);
  PlayScene& scene = Scene();
  PlayStatus.Course = 2;
  PlayStatus.Stage = 3;
  scene.NextStage = 4;
  CurrentReplay.Words = {1, 2, 3};
  PreviousReplay.Words = {4};
  PreviousReplay.Cursor = 1;
  EXPECT_EQ(scene.AdvanceStage(), kScenePlay);
  EXPECT_EQ(PlayStatus.Stage, 4);
  EXPECT_EQ(StageHeader.Background, 7);
  EXPECT_TRUE(CurrentReplay.Words.empty());
  EXPECT_TRUE(PreviousReplay.Words.empty());
  EXPECT_EQ(PreviousReplay.Cursor, 0);
  EXPECT_FALSE(RecordWritten());
}

// Hell stages open by the number just cleared: stage 3 sets entry 2 and raises HellOpen from 3 to
// 4, whatever NextStage holds. After stage 8 the count stays at 8.
TEST_F(ScoreTest, ACleanedHellStageOpensTheNext) {
  PlayScene& scene = Scene();
  PlayMode = kPlayHellStages;
  PlayStatus.Stage = 3;
  PlayRecord.HellOpen = 3;
  scene.NextStage = 6;
  EXPECT_EQ(scene.AdvanceStage(), kSceneSelect);
  EXPECT_EQ(PlayRecord.HellCleared[2], 1);
  EXPECT_EQ(PlayRecord.HellOpen, 4);
  EXPECT_EQ(PlayStatus.Stage, 3) << "the next stage value is not used";
  EXPECT_EQ(RecordOnDisk().HellOpen, 4);
  PlayStatus.Stage = 8;
  PlayRecord.HellOpen = 8;
  scene.AdvanceStage();
  EXPECT_EQ(PlayRecord.HellOpen, 8) << "8 hell stages are built";
}

// The test-play flag is looked at first and leads to the editor. Without it, a stage that isn't
// part of a series leads to the selection.
TEST_F(ScoreTest, AUserStageGoesBackToTheEditorOrTheSelectionOrOnInItsSeries) {
  PlayScene& scene = Scene();
  PlayMode = kPlayUserStage;
  TestPlayFlag = 1;
  EXPECT_EQ(scene.AdvanceStage(), kSceneEditor);
  TestPlayFlag = 0;
  EXPECT_EQ(scene.AdvanceStage(), kSceneSelect);
  EXPECT_FALSE(StageGrid.empty()) << "a single stage is kept";

  ASSERT_TRUE(plat::MakeDirectory("x"));
  WriteStage("x\\abc-2.stgkx443", 5);
  Scene();
  // The next path is made from ScorePath by putting "-2.stgkx" in place of the final dot, which
  // gives x\abc-2.stgkx. The digits at the end of the file name are left to the search.
  std::strcpy(CurrentStageFiles.ScorePath, "x\\abc.");
  CurrentStageFiles.UserStageSeriesFlag = 1;
  PlayStatus.Stage = 1;
  scene_->NextStage = 2;
  CurrentReplay.Words = {9};
  EXPECT_EQ(scene_->AdvanceStage(), kScenePlay);
  EXPECT_STREQ(PlayStagePath, "x\\abc-2.stgkx");
  EXPECT_EQ(StageHeader.Background, 5);
  EXPECT_TRUE(CurrentReplay.Words.empty());

  // No third stage: the score is saved and the stage number goes back.
  Scene();
  // The mode, the score path and the series flag still hold from the part above. 70 beats the best
  // of 10, so the end of the series writes the score file.
  PlayStatus.Stage = 2;
  PlayStatus.TotalScore = 70;
  CurrentStageFiles.UserStageBestScore = 10;
  scene_->NextStage = 3;
  EXPECT_EQ(scene_->AdvanceStage(), kSceneSelect);
  EXPECT_EQ(PlayStatus.Stage, 2);
  EXPECT_TRUE(plat::FileExists("x\\abc.erc"));
}

// Stage 10 is not looked up at all: the score is saved and the series is over. The grid of the
// ninth stage therefore stays, whereas a failed load would have let it go.
TEST_F(ScoreTest, ASeriesEndsAfterItsNinthStage) {
  PlayScene& scene = Scene();
  PlayMode = kPlayUserStage;
  std::strcpy(CurrentStageFiles.ScorePath, "user_data\\s.");
  CurrentStageFiles.UserStageSeriesFlag = 1;
  PlayStatus.Stage = 9;
  PlayStatus.TotalScore = 40;
  scene.NextStage = 10;
  EXPECT_EQ(scene.AdvanceStage(), kSceneSelect);
  EXPECT_TRUE(plat::FileExists("user_data\\s.erc"));
  EXPECT_FALSE(StageGrid.empty()) << "nothing was loaded";
}

TEST_F(ScoreTest, ASeriesPathTooLongForItsBufferCountsAsMissing) {
  PlayScene& scene = Scene();
  PlayMode = kPlayUserStage;
  // 250 bytes and a dot: "-2.stgkx" makes 258 without the dot, 259 with
  // the NUL fits; 254 does not.
  for (std::size_t length : {250u, 254u}) {
    // With 250 letters the whole path needs 259 bytes and is tried, though no such file exists;
    // with 254 it needs 263 and is dropped before PlayStagePath is touched. Either way the stage
    // number stays at 1.
    SCOPED_TRACE(length);
    std::string base(length, 'a');
    base[0] = 'q';
    std::strcpy(CurrentStageFiles.ScorePath, (base + ".").c_str());
    CurrentStageFiles.UserStageSeriesFlag = 1;
    std::strcpy(PlayStagePath, "before");
    PlayStatus.Stage = 1;
    scene.NextStage = 2;
    EXPECT_EQ(scene.AdvanceStage(), kSceneSelect);
    EXPECT_EQ(PlayStatus.Stage, 1);
    if (length == 250) {
      EXPECT_EQ(std::string(PlayStagePath), base + "-2.stgkx");
    } else {
      EXPECT_STREQ(PlayStagePath, "before") << "not tried";
    }
  }
}

// A replay starts over without looking at NextStage, and a mode with no stages of its own falls
// back to the selection.
TEST_F(ScoreTest, AReplayPlaysAgain) {
  PlayScene& scene = Scene();
  PlayMode = kPlayReplay;
  EXPECT_EQ(scene.AdvanceStage(), kScenePlay);
  PlayMode = kPlayQuit;
  EXPECT_EQ(scene.AdvanceStage(), kSceneSelect);
}

// ---- messages

class MessageTest : public ScoreTest {
 protected:
  void SetUp() override {
    ScoreTest::SetUp();
    ASSERT_TRUE(Init(0, 16, 1));
    plat::fake::InstallFakeFonts();
    ASSERT_TRUE(CreateFonts(&MainFont, &DefaultFontDesc, 1));
  }
  // The font is released while its backend is still installed; the backend goes next, and the base
  // class last.
  void TearDown() override {
    MainFont.Release();
    plat::SetFontBackend(nullptr);
    ScoreTest::TearDown();
  }
};

// With the third argument false the text goes straight to the banner, replacing its graphic and
// restarting its count. The size is that of the text without '\r', plus 1 each way: two lines of
// 16 give a height of 33.
TEST_F(MessageTest, ABannerTakesTheTextWithoutCarriageReturnsAndItsSize) {
  PlayScene& scene = Scene();
  const TextExtent e = MainFont.MeasureText(nullptr, "ab\ncd");
  ASSERT_GT(e.width, 0);
  scene.BannerFrames = 130;
  scene.Banner.Graphic = 4;
  scene.ShowMessage("ab\r\ncd", 5, false);
  EXPECT_STREQ(scene.Banner.Text, "ab\ncd");
  EXPECT_EQ(scene.Banner.Width, e.width + 1);
  EXPECT_EQ(scene.Banner.Height, e.height + 1);
  EXPECT_EQ(scene.Banner.Height, 2 * 16 + 1);
  EXPECT_EQ(scene.BannerFrames, 0);
  EXPECT_TRUE(scene.MessageQueue.empty());
}

// With the third argument true the message waits in the queue, and the running banner keeps its
// text and its count of 40. A queued message with text drops the graphic it was given: 5 becomes
// 0.
TEST_F(MessageTest, APausingMessageIsQueuedAndTheBannerLeftAlone) {
  PlayScene& scene = Scene();
  const TextExtent e = MainFont.MeasureText(nullptr, "ab\ncd");
  scene.ShowMessage("first", 0, false);
  scene.BannerFrames = 40;
  scene.ShowMessage("ab\r\ncd", 5, true);
  ASSERT_EQ(scene.MessageQueue.size(), 1u);
  EXPECT_STREQ(scene.MessageQueue[0].Text, "ab\ncd");
  EXPECT_EQ(scene.MessageQueue[0].Width, e.width + 1);
  EXPECT_EQ(scene.MessageQueue[0].Height, e.height + 1);
  EXPECT_EQ(scene.MessageQueue[0].Graphic, 0);
  EXPECT_STREQ(scene.Banner.Text, "first");
  EXPECT_EQ(scene.BannerFrames, 40);
}

// Null and an empty string are treated alike. The graphic goes to the banner at once even though a
// pause is asked for, and the size is 0 because there is no text to measure.
TEST_F(MessageTest, NoTextShowsTheGraphicAsAnIcon) {
  PlayScene& scene = Scene();
  scene.ShowMessage("old", 0, false);
  scene.BannerFrames = 40;
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    scene.ShowMessage(text, 5, true);
    EXPECT_STREQ(scene.Banner.Text, "");
    EXPECT_EQ(scene.Banner.Width, 0);
    EXPECT_EQ(scene.Banner.Height, 0);
    EXPECT_EQ(scene.Banner.Graphic, 5);
    EXPECT_EQ(scene.BannerFrames, 0);
  }
  EXPECT_TRUE(scene.MessageQueue.empty());
}

// The cut comes before the '\r' is taken out: 2047 bytes are kept, one of them is the '\r', and
// 2046 remain. In the other order the result would be 2047.
TEST_F(MessageTest, ALongTextIsCutTo2047Bytes) {
  PlayScene& scene = Scene();
  std::string text(3000, 'x');
  text[1] = '\r';
  scene.ShowMessage(text.c_str(), 0, false);
  EXPECT_EQ(std::strlen(scene.Banner.Text), 2046u);
}

}  // namespace
