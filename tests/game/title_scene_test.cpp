/*
 * Plays the title scene frame by frame with simulated input and checks its fade-in, its menu and
 * what each kind of choice does. Mode is 0 during the fade-in, 1 while the menu takes input and 2
 * once a choice is leaving for another scene. The menu rows come from three flags in
 * ConstructionRecord plus two fixed rows, and deciding a row puts its item number into PlayMode.
 * That number leads to the select scene, to the replay chooser or to closing the program. The
 * tests set the flags and PlayMode before UntilMenu, because the menu and its starting row depend
 * on them.
 */
#include "game/title_scene.hpp"

#include <vector>

#include "core/music.hpp"
#include "game/scene_fixture.hpp"
#include "platform/fake/fake_music.hpp"
#include "platform/files.hpp"

namespace {

using kztest::kCancel;
using kztest::kDecide;

class TitleSceneTest : public kztest::SceneTest {
 protected:
  void SetFlags(int world, int hell, int user) {
    ConstructionRecord.TitleWorldCourse = world;
    ConstructionRecord.TitleHellStages = hell;
    ConstructionRecord.TitleUserStage = user;
  }
  TitleScene* Title() { return kztest::TheScenes.title; }
};

// Decide is pressed on the odd frames from 1 to 15, so a press that got through would change Mode
// before frame 16. That frame ends the fade and must leave PlayMode and NextScene at 0.
TEST_F(TitleSceneTest, TheFadeInTakesSixteenFramesAndIgnoresInput) {
  for (int i = 1; i <= 15; ++i) {
    Frame(0, i % 2 ? kDecide : 0);
    ASSERT_EQ(Title()->Mode, 0) << "frame " << i;
  }
  Frame(kDirDown, 0);
  EXPECT_EQ(Title()->Mode, 1);
  EXPECT_EQ(PlayMode, 0);
  EXPECT_EQ(NextScene, 0);
}

struct FlagCase {
  int world, hell, user;
  // Item numbers from top to bottom; 3 and 4 end each list whatever the flags are.
  std::vector<int> items;
};

TEST_F(TitleSceneTest, TheMenuFollowsTheConstructionFlags) {
  const FlagCase cases[] = {
      {1, 1, 1, {0, 1, 2, 3, 4}}, {0, 0, 0, {3, 4}},    {1, 0, 0, {0, 3, 4}},
      {0, 1, 0, {1, 3, 4}},       {0, 0, 1, {2, 3, 4}}, {1, 1, 0, {0, 1, 3, 4}},
      {1, 0, 1, {0, 2, 3, 4}},    {0, 1, 1, {1, 2, 3, 4}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world << c.hell << c.user);
    const int count = static_cast<int>(c.items.size());
    // Every row a mode that opens the select scene, decided in a fresh title.
    for (int row = 0; row < count - 2; ++row) {
      SCOPED_TRACE(row);
      // The flags are set after ResetGameGlobals and before UntilMenu, so the new title shows this
      // case and nothing from the previous row.
      kztest::DestroyScenes();
      ResetMenuCursor();
      ResetGameGlobals();
      CurrentScene = kSceneTitle;
      SetFlags(c.world, c.hell, c.user);
      UntilMenu();
      Frame();
      ASSERT_EQ(Title()->ItemCount, count);
      for (int i = 0; i < count; ++i) EXPECT_EQ(Title()->Items[i], c.items[i]);
      for (int i = 0; i < row; ++i) Tap(kDirDown);
      EXPECT_EQ(MainCursor.Row, row);
      EXPECT_EQ(MainCursor.Y, 320 + 32 * row);
      Frame(0, kDecide);
      EXPECT_TRUE(Played(SoundId::Decide));
      // The item number counts, not the row: with flags 0, 1, 1 the second row gives PlayMode 2.
      EXPECT_EQ(PlayMode, c.items[row]);
      EXPECT_EQ(NextScene, kSceneSelect);
      EXPECT_EQ(Title()->Mode, 2);
      UntilScene(kSceneSelect);
      EXPECT_EQ(SceneEntryKind, kSceneTitle);
      EXPECT_EQ(MainCursor.Row, 0);  // cleared on the way out
    }
    // The pointer wraps over the last row, the quit row, to the top.
    kztest::DestroyScenes();
    ResetGameGlobals();
    ResetMenuCursor();
    SetFlags(c.world, c.hell, c.user);
    CurrentScene = kSceneTitle;
    UntilMenu();
    Tap(kDirUp);
    EXPECT_EQ(MainCursor.Row, count - 1);
    Tap(kDirDown);
    EXPECT_EQ(MainCursor.Row, 0);
  }
}

TEST_F(TitleSceneTest, AHeldDirectionBlocksDecideAndCancelDoesNothing) {
  UntilMenu();
  // The first frame moves the pointer one row down and the second only holds the key; Decide is
  // dropped on both. PlayMode 1 at the end shows that holding did not move it again.
  Frame(kDirDown, kDecide);
  Frame(kDirDown, kDecide);
  EXPECT_EQ(Title()->Mode, 1);
  Frame(0, kCancel);
  EXPECT_EQ(Title()->Mode, 1);
  Frame();
  Frame(0, kDecide);
  EXPECT_EQ(Title()->Mode, 2);
  EXPECT_EQ(PlayMode, 1);
}

TEST_F(TitleSceneTest, QuitClosesTheProgramAndTheTitleStays) {
  UntilMenu();
  Tap(kDirUp);  // the last row
  ASSERT_TRUE(CloseWasPosted() == false);
  Frame(0, kDecide);
  EXPECT_EQ(PlayMode, 4);
  EXPECT_TRUE(CloseWasPosted());
  EXPECT_EQ(Title()->Mode, 1);
}

TEST_F(TitleSceneTest, ACancelledReplayChooserLeavesTheTitleInItsMenu) {
  UntilMenu();
  for (int i = 0; i < 3; ++i) Tap(kDirDown);
  // The answer has to be queued first, because the chooser opens and returns within the Decide
  // frame.
  plat::fake::Dialogs().fileScripts.push_back({plat::fake::CancelFile()});
  Frame(0, kDecide);
  EXPECT_EQ(PlayMode, 3);
  EXPECT_EQ(Title()->Mode, 1);
  ASSERT_EQ(plat::fake::Dialogs().fileChoosers.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().fileChoosers[0].title, "読み込むファイルの選択");
}

TEST_F(TitleSceneTest, AChosenReplayIsLoadedAndOpensThePlayScene) {
  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  ASSERT_TRUE(plat::MakeDirectory("user_data\\rplk"));
  kztest::MakeFreshStage();
  const InputLog words = {1, 2, 0x10004, 8};
  ASSERT_TRUE(kztest::SaveGlobals("user_data\\rplk\\a.rplkx443", &words));
  // Clears the stage that was just saved, so that the filled StageGrid checked below has to come
  // from the file.
  ResetStageGlobals();
  UntilMenu();
  for (int i = 0; i < 3; ++i) Tap(kDirDown);
  plat::fake::Dialogs().fileScripts.push_back(
      {plat::fake::TypeFileName("a.rplkx443"), plat::fake::AcceptFile()});
  Frame(0, kDecide);
  EXPECT_EQ(Title()->Mode, 2);
  EXPECT_EQ(NextScene, kScenePlay);
  EXPECT_EQ(CurrentReplay.Words, words);
  EXPECT_EQ(CurrentReplay.Cursor, 0);
  EXPECT_FALSE(StageGrid.empty());
  UntilScene(kScenePlay);
}

TEST_F(TitleSceneTest, TheRowComesFromPlayModeAndStaysOnTheMenu) {
  struct Case {
    int world, hell, user, mode, row;
  };
  // The row is the position of the mode in the item list, so mode 3 in {3, 4} is row 0. A mode
  // missing from the list serves as the row itself, limited to the last row: 2 stays 2 among four
  // items and becomes 1 among two.
  const Case cases[] = {
      {1, 1, 1, 2, 2},  // back from a user stage
      {1, 1, 1, 3, 3},  // back from a replay
      {0, 0, 0, 3, 0},  {0, 1, 1, 2, 1},
      {1, 1, 0, 2, 2},  // not offered: the mode's own number
      {0, 0, 0, 2, 1},  // not offered and past the menu: its last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world << c.hell << c.user << " mode " << c.mode);
    kztest::DestroyScenes();
    CurrentScene = kSceneTitle;
    SetFlags(c.world, c.hell, c.user);
    PlayMode = c.mode;
    UntilMenu();
    EXPECT_EQ(MainCursor.Row, c.row);
    Frame();
    EXPECT_EQ(MainCursor.Y, 320 + 32 * c.row);
  }
}


TEST_F(TitleSceneTest, TheTitleMusicPlaysOnIntoTheSelectScene) {
  for (const MusicRow& row : MusicTable) kztest::WriteFile(plat::ToHostPath(row.Path), "MThd");
  TheMidiPlayer.Enable();
  ASSERT_TRUE(ResizeSound(&TheMidiPlayer, 1));
  std::vector<std::string>& log = plat::fake::Music().log;
  UntilMenu();
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, kMusicTitle);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "open midi\\Title.mid");
  Frame(0, kDecide);
  UntilScene(kSceneSelect);
  UntilMenu();
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, kMusicTitle);
  // The log is held by reference, so an extra open or play call made by the select scene would
  // raise this count.
  EXPECT_EQ(log.size(), 2u);  // not restarted
  TheMidiPlayer.CloseAll();
}

}  // namespace
