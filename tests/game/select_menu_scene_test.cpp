/*
 * Plays the select scene frame by frame with made-up input and checks what it hands to the next
 * scene. Its Mode goes from 0 during the fade-in to 1 while the menu takes input, and to 2 once a
 * choice is made. The choice sets NextScene at once, but CurrentScene changes some frames later,
 * so tests wait with UntilMenu and UntilScene. The user-stage tests also script the file dialog
 * that the menu opens.
 */
#include "game/select_menu_scene.hpp"

#include <string>

#include "game/play/play_scene.hpp"
#include "game/scene_fixture.hpp"
#include "platform/files.hpp"

namespace {

using kztest::kCancel;
using kztest::kDecide;

class SelectMenuSceneTest : public kztest::SceneTest {
 protected:
  // Use it after a frame has run in the select scene; before that there may be no scene to point
  // to.
  SelectMenuScene* Select() { return kztest::TheScenes.select; }
  // A built-in stage file the newest-version search finds.
  static void WriteBuiltInStage(const char* path) {
    ASSERT_TRUE(plat::MakeDirectory("data"));
    kztest::MakeFreshStage();
    ASSERT_TRUE(kztest::SaveGlobals(path));
    // Empties the stage again, so that a filled StageGrid later on must have been loaded by the
    // scene.
    ResetStageGlobals();
  }
};

// Cancel is pressed on the odd frames and released on the even ones, so there are fresh presses
// during the fade. None may be acted on or kept for later: NextScene is still 0 when the menu
// opens on frame 16.
TEST_F(SelectMenuSceneTest, TheFadeInTakesSixteenFramesBeforeInput) {
  PlayMode = kPlayWorldCourse;
  CurrentScene = kSceneSelect;
  for (int i = 1; i <= 15; ++i) {
    Frame(0, i % 2 ? kCancel : 0);
    ASSERT_EQ(Select()->Mode, 0) << "frame " << i;
  }
  Frame();
  EXPECT_EQ(Select()->Mode, 1);
  EXPECT_EQ(NextScene, 0);
}

TEST_F(SelectMenuSceneTest, AWorldWithoutAStageFilePlaysErrorAndStays) {
  EnterSelect(kPlayWorldCourse);
  // A single Frame, not a Tap: each frame first stops all sounds, so a second one would silence
  // the sound before it is checked.
  Frame(0, kDecide);
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_FALSE(Played(SoundId::Decide));
  EXPECT_EQ(Select()->Mode, 1);
  EXPECT_EQ(std::string(PlayStagePath), "data\\通常1-1.stgkx");
  EXPECT_EQ(PlayStatus.Course, 1);
  EXPECT_EQ(PlayStatus.Stage, 1);
}

// One step down selects world 2, whose first stage is on disk. The stage is loaded in the frame of
// the choice, before the scene changes.
TEST_F(SelectMenuSceneTest, AWorldWithAStageFileStartsThePlayScene) {
  WriteBuiltInStage("data\\通常2-1.stgkx443");
  PlayRecord.WorldsOpen = 3;
  ConstructionRecord.LivesWorld = 5;
  EnterSelect(kPlayWorldCourse);
  Tap(kDirDown);
  Frame(0, kDecide);
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(Select()->Mode, 2);
  EXPECT_EQ(NextScene, kScenePlay);
  EXPECT_EQ(PlayStatus.Course, 2);
  EXPECT_EQ(PlayStatus.InitialLives, 5);
  EXPECT_FALSE(StageGrid.empty());
  UntilScene(kScenePlay);
  EXPECT_EQ(SceneEntryKind, kSceneSelect);
  // The play scene sets the loaded stage up and plays it after its fade-in
  // and stage title.
  for (int i = 0; i < 100 && SceneMode() != kStatePlaying; ++i) Frame();
  EXPECT_EQ(SceneMode(), kStatePlaying);
  // The attempt under way is already taken off the initial 5 lives.
  EXPECT_EQ(PlayStatus.Lives, 4);
  EXPECT_EQ(PlayField.size(), 2u * StageHeader.Width * (StageHeader.Height + 20));
  EXPECT_EQ(ThePlayer.Dead, 0);
}

// Hell stages have no course number in their path: the row gives the stage, and the course is a
// fixed value.
TEST_F(SelectMenuSceneTest, AHellStageLoadsItsOwnFile) {
  WriteBuiltInStage("data\\地獄1.stgkx443");
  ConstructionRecord.LivesHell = 7;
  EnterSelect(kPlayHellStages);
  Frame(0, kDecide);
  EXPECT_EQ(Select()->Mode, 2);
  EXPECT_EQ(std::string(PlayStagePath), "data\\地獄1.stgkx");
  EXPECT_EQ(PlayStatus.Course, kCourseHell);
  EXPECT_EQ(PlayStatus.Stage, 1);
  EXPECT_EQ(PlayStatus.InitialLives, 7);
}

// Ten rows show at once, so the furthest scroll is 25 - 10 = 15. The first step puts row 9 at the
// top, at Y 128. The second would scroll to 18 and stops at 15. The third stops on the last row,
// 24, which is the tenth one shown: 128 + 32 * 9 = 416.
TEST_F(SelectMenuSceneTest, TwentyFiveWorldsShowTenRowsAndPageByNine) {
  PlayRecord.WorldsOpen = 25;
  EnterSelect(kPlayWorldCourse);
  Tap(kDirRight);
  EXPECT_EQ(MainCursor.Row, 9);
  EXPECT_EQ(Select()->ListScroll, 9);
  EXPECT_EQ(MainCursor.Y, 128);
  Tap(kDirRight);
  EXPECT_EQ(Select()->ListScroll, 15);  // the last page: worlds 16 to 25
  Tap(kDirRight);
  EXPECT_EQ(MainCursor.Row, 24);
  EXPECT_EQ(MainCursor.Y, 128 + 32 * 9);
  EXPECT_EQ(MainCursor.X, 32);
}

// Row 12 is world 13, hence the file 13-1. It lies within the ten rows from 9 to 18, so the scroll
// stays at 9 and the pointer is three rows down, at 128 + 96 = 224.
TEST_F(SelectMenuSceneTest, ReEntryRestoresTheRowAndTheScroll) {
  WriteBuiltInStage("data\\通常13-1.stgkx443");
  PlayRecord.WorldsOpen = 25;
  EnterSelect(kPlayWorldCourse);
  Tap(kDirRight);  // row 9, scroll 9
  for (int i = 0; i < 3; ++i) Tap(kDirDown);
  ASSERT_EQ(MainCursor.Row, 12);
  Frame(0, kDecide);
  UntilScene(kScenePlay);
  // The play scene sends the player back after the course.
  MainCursor = MenuCursor{};
  CurrentScene = kSceneSelect;
  UntilMenu();
  Frame();
  EXPECT_EQ(MainCursor.Row, 12);
  EXPECT_EQ(Select()->ListScroll, 9);
  EXPECT_EQ(MainCursor.Y, 128 + 32 * 3);
}

// The title's rows are numbered like the modes, so the mode gives both the expected row and its Y.
// The scenes are destroyed for each mode so that no remembered row carries over.
TEST_F(SelectMenuSceneTest, CancelReturnsToTheTitleWithThePointerOnThatMode) {
  for (int mode : {kPlayWorldCourse, kPlayHellStages, kPlayUserStage}) {
    SCOPED_TRACE(mode);
    kztest::DestroyScenes();
    EnterSelect(mode);
    Frame(0, kCancel);
    EXPECT_TRUE(Played(SoundId::Cancel));
    EXPECT_EQ(NextScene, kSceneTitle);
    UntilScene(kSceneTitle);
    EXPECT_EQ(SceneEntryKind, kSceneSelect);
    UntilMenu();
    Frame();
    EXPECT_EQ(MainCursor.Row, mode);
    EXPECT_EQ(MainCursor.Y, 320 + 32 * mode);
  }
}

// Entering the selection ends a test play. The second row prepares the palette and a stage in the
// frame of the choice, so the editor finds both when it starts; the third row leads back to the
// title.
TEST_F(SelectMenuSceneTest, TheUserMenuEditsOrGoesBack) {
  TestPlayFlag = 1;
  EnterSelect(kPlayUserStage);
  EXPECT_EQ(TestPlayFlag, 0);
  Tap(kDirDown);
  Frame(0, kDecide);
  EXPECT_EQ(NextScene, kSceneEditor);
  EXPECT_EQ(PaletteCells.size(), static_cast<std::size_t>(kPaletteEntries));
  EXPECT_FALSE(StageGrid.empty());
  UntilScene(kSceneEditor);

  CurrentScene = kSceneSelect;
  UntilMenu();
  Frame();
  EXPECT_EQ(MainCursor.Row, 1);  // remembered
  Tap(kDirDown);
  Frame(0, kDecide);
  EXPECT_EQ(NextScene, kSceneTitle);
  UntilScene(kSceneTitle);
  UntilMenu();
  Frame();
  EXPECT_EQ(MainCursor.Row, 2);
}

class UserStageTest : public SelectMenuSceneTest {
 protected:
  void SetUp() override {
    SelectMenuSceneTest::SetUp();
    ASSERT_TRUE(plat::MakeDirectory("user_data"));
    ASSERT_TRUE(plat::MakeDirectory("user_data\\stgk"));
    ConstructionRecord.LivesUser = 4;
    EnterSelect(kPlayUserStage);
  }
  // The script is queued before the frame because the dialog opens and closes within it. The menu
  // stands on its first row, which loads a file.
  void Choose(const char* name) {
    plat::fake::Dialogs().fileScripts.push_back(
        {plat::fake::TypeFileName(name), plat::fake::AcceptFile()});
    Frame(0, kDecide);
  }
};

TEST_F(UserStageTest, AChosenStageIsLoadedWithItsBestScore) {
  kztest::MakeFreshStage();
  ASSERT_TRUE(kztest::SaveGlobals("user_data\\stgk\\mine.stgkx443"));
  ResetStageGlobals();
  // A leftover best score must not pass to the new stage, which has no score file and so starts
  // from 0.
  CurrentStageFiles.UserStageBestScore = 99;
  Choose("mine.stgkx443");
  EXPECT_EQ(Select()->Mode, 2);
  EXPECT_EQ(NextScene, kScenePlay);
  EXPECT_EQ(std::string(PlayStagePath), ".\\user_data\\stgk\\mine.stgkx443");
  EXPECT_EQ(PlayStatus.Course, kCourseUser);
  EXPECT_EQ(PlayStatus.InitialLives, 4);
  EXPECT_EQ(CurrentStageFiles.UserStageBestScore, 0);  // no score file yet
  EXPECT_FALSE(StageGrid.empty());
  const auto& chooser = plat::fake::Dialogs().fileChoosers.at(0);
  EXPECT_EQ(chooser.title, "読み込むファイルの選択");
  ASSERT_EQ(chooser.filters.size(), 1u);
  EXPECT_EQ(chooser.filters[0].description, "StageFile ( *.stgkx*;*.rplkx*;*.stgk_*;*.rplk_* )");
}

// A replay chosen here lends just its stage: the three recorded words are dropped and the mode
// stays that of a user stage, so the player has control.
TEST_F(UserStageTest, AReplayFilePlaysAsItsStageWithoutItsWords) {
  kztest::MakeFreshStage();
  const InputLog words = {4, 8, 1};
  ASSERT_TRUE(kztest::SaveGlobals("user_data\\stgk\\run.rplkx443", &words));
  ResetStageGlobals();
  Choose("run.rplkx443");
  EXPECT_EQ(Select()->Mode, 2);
  EXPECT_EQ(PlayStatus.Course, kCourseUser);
  EXPECT_FALSE(StageGrid.empty());
  EXPECT_TRUE(CurrentReplay.Words.empty());
  EXPECT_EQ(PlayMode, kPlayUserStage);
}

// A bad file must not end the program: a box gives the reason, no close message is posted, and the
// menu still takes input a frame later. No half-read stage is left behind.
TEST_F(UserStageTest, AStageThatCannotBeReadPlaysErrorAndStays) {
  kztest::WriteFile("user_data/stgk/bad.stgkx443", "not a stage");
  Choose("bad.stgkx443");
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_EQ(Select()->Mode, 1);
  EXPECT_FALSE(CloseWasPosted());
  EXPECT_FALSE(plat::fake::Dialogs().boxes.empty());  // the reason
  EXPECT_TRUE(StageGrid.empty());
  Frame();
  EXPECT_EQ(Select()->Mode, 1);
}

// Backing out of the dialog isn't a choice, so the menu stays open and no scene is set.
TEST_F(UserStageTest, ACancelledChooserStays) {
  plat::fake::Dialogs().fileScripts.push_back({plat::fake::CancelFile()});
  Frame(0, kDecide);
  EXPECT_EQ(Select()->Mode, 1);
  EXPECT_EQ(NextScene, 0);
}

}  // namespace
