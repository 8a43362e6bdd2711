// Test play: the editor hands its stage to the play scene and gets it back
// as it was when the pause menu's first row or a clear ends the play.
#include <string>

#include "editor/edit_buttons.hpp"
#include "editor/editor_fixture.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

class EditTestPlayTest : public kztest::EditorTest {
 protected:
  void TearDown() override {
    Key(plat::VK_SPACE, false);
    EditorTest::TearDown();
  }
  // A stage with some of everything, the player at (40, 18).
  static void Dress() {
    MakeStage(64, 20, 40, 18);
    for (int x = 0; x < 64; ++x) Cell(x, 19).Block = PaletteCells[1].Block;
    Cell(30, 18).Character = PaletteCells[2].Character;
    Cell(44, 17).Item = PaletteCells[3].Item;
    SetItemText(Cell(44, 17).Item, "ﾖｳｺｿ");
    StageHeader.TimeLimit = 300;
    SetHitCheckLevel(StageHeader, 13);
    // The undo snapshot the editor had.
    UndoGrid[5].Block = PaletteCells[4].Block;
    std::snprintf(CurrentStageFiles.CurrentStagePath, kPathBytes, "%s", "x\\s.stgkx443");
    // The editor is reached from the user-stage menu.
    PlayMode = kPlayUserStage;
  }
  // Frames until the play plays; false when it does not within limit frames.
  bool UntilPlaying(int limit = 200) {
    for (int i = 0; i < limit && !(Play() && Play()->Mode == kStatePlaying); ++i) Frame();
    return Play() && Play()->Mode == kStatePlaying;
  }
  // The editor back from the play, as it was before with the view on the start.
  void ExpectBackAsItWas(const StageHeaderRec& header, const CellVector& grid,
                         const CellVector& undo) {
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Play(), nullptr);
    EXPECT_EQ(SceneEntryKind, kScenePlay);
    EXPECT_TRUE(StageHeader == header);
    EXPECT_TRUE(StageGrid == grid);
    EXPECT_TRUE(UndoGrid == undo);
    EXPECT_EQ(Editor()->ViewX, 30);
    EXPECT_EQ(Editor()->ViewY, 5);
    EXPECT_EQ(MainCursor.SavedColumn, 10);
    EXPECT_EQ(MainCursor.SavedRow, 13);
    EXPECT_EQ(Editor()->UndoLayer, 0);
  }
  // Frames until the scene has switched; false when it has not within limit frames.
  bool UntilScene(int scene, int limit = 200) {
    for (int i = 0; i < limit && CurrentScene != scene; ++i) Frame();
    return CurrentScene == scene;
  }
  static PlayScene* Play() { return kztest::TheScenes.play; }
};

TEST_F(EditTestPlayTest, TheTestPlayRowPlaysTheStageAndThePauseMenuBringsItBackAsItWas) {
  Dress();
  const StageHeaderRec header = StageHeader;
  const CellVector grid = StageGrid;
  const CellVector undo = UndoGrid;
  OpenEditor();
  MainCursor.Row = 15;
  Frame(0, kztest::kDecide);
  Frame();
  EXPECT_EQ(TestPlayFlag, 1);
  EXPECT_EQ(NextScene, kScenePlay);
  EXPECT_STREQ(PlayStagePath, "x\\s.stgkx443");
  ASSERT_EQ(Editor()->Mode, EditMode::FadeOut);
  ASSERT_TRUE(UntilScene(kScenePlay));

  // The play scene plays the editor's own stage.
  ASSERT_TRUE(UntilPlaying());
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(StageGrid.size(), 64u * 20u);
  EXPECT_EQ(CharacterList.size(), 1u);
  EXPECT_EQ(ItemList.size(), 1u);
  Key(plat::VK_SPACE, true);
  Frame();
  Key(plat::VK_SPACE, false);
  ASSERT_EQ(Play()->Mode, kStatePaused);
  Frame();
  Tap(kDirUp);
  Tap(kDirUp);
  ASSERT_EQ(MainCursor.Row, 0);
  Tap(0, kztest::kDecide);
  EXPECT_EQ(NextScene, kSceneEditor);
  ASSERT_TRUE(UntilScene(kSceneEditor));
  Frame();

  // A new editor, entered from the play: the stage, the undo copy and the
  // header as they were, the view and the edit cursor on the start.
  ExpectBackAsItWas(header, grid, undo);
  // And it edits on: the top menu's first row is the blocks' edit screen.
  Editor()->Mode = EditMode::TopMenu;
  Tap(0, kztest::kDecide);
  EXPECT_EQ(Editor()->Mode, EditMode::EditBlocks);
  EXPECT_EQ(MainCursor.Column, 10);
  EXPECT_EQ(MainCursor.Row, 13);
}

TEST_F(EditTestPlayTest, TheTestPlayButtonStartsTheSamePlay) {
  Dress();
  OpenLayer(EditLayer::Items);
  const ScreenButton& b = EditButtonTable[9];
  ClickAt({b.x + b.w / 2, b.y + b.h / 2});
  EXPECT_EQ(TestPlayFlag, 1);
  EXPECT_EQ(NextScene, kScenePlay);
  EXPECT_STREQ(PlayStagePath, "x\\s.stgkx443");
  EXPECT_EQ(Editor()->Mode, EditMode::FadeOut);
  ASSERT_TRUE(UntilScene(kScenePlay));
  Frame();
  ASSERT_TRUE(Play());
  EXPECT_EQ(StageGrid.size(), 64u * 20u);
}

TEST_F(EditTestPlayTest, AClearComesBackToTheEditorToo) {
  Dress();
  // An item under the player's feet that clears the stage when touched.
  ItemData& goal = Cell(40, 18).Item;
  goal = ItemData{};
  goal.Graphic = 1;
  goal.StageClear = 1;
  goal.WarpX = goal.WarpY = -1;
  goal.Enlarge = goal.Flight = goal.Speed = goal.ScrollX = goal.ScrollY = -127;
  goal.Damage = goal.Impact = goal.InertiaType = goal.MaxSpeed = -127;
  const StageHeaderRec header = StageHeader;
  const CellVector grid = StageGrid;
  const CellVector undo = UndoGrid;
  OpenEditor();
  MainCursor.Row = 15;
  Tap(0, kztest::kDecide);
  ASSERT_TRUE(UntilScene(kScenePlay));
  ASSERT_TRUE(UntilPlaying());
  for (int i = 0; i < 400 && Play() && Play()->Mode != kStateClearScreen; ++i) Frame();
  ASSERT_TRUE(Play());
  ASSERT_EQ(Play()->Mode, kStateClearScreen);
  // The clear screen takes decide once its rate is up.
  for (int i = 0; i < 400 && Play() && Play()->Mode == kStateClearScreen; ++i) {
    Tap(0, kztest::kDecide);
  }
  EXPECT_EQ(NextScene, kSceneEditor);
  ASSERT_TRUE(UntilScene(kSceneEditor));
  Frame();
  ExpectBackAsItWas(header, grid, undo);
}

}  // namespace
