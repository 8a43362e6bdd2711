// The pen, the fill and the turn tool, the one-player rule and the undo.
#include <algorithm>
#include <random>

#include "editor/editor_fixture.hpp"

namespace {

using kztest::PalettePoint;
using kztest::ViewPoint;

// Checks what the pen, the fill, the turn tool and the undo do to the stage, mostly through fake
// mouse and key input at view cells. A test opens a layer, loads the pen from the palette or with
// MakePattern, picks a tool and presses, then compares StageGrid and UndoGrid with copies or tags.
// MakePattern follows OpenLayer wherever both are used. The pattern and the mouse state live in
// the shared EditWork, and the random test writes them there itself and calls HandleMouse without
// frames. Unless a test makes its own stage, the stage is 32 cells wide with the player at (1,
// 13).
class EditToolsTest : public kztest::EditorTest {
 protected:
  // Pattern cell (j, i) holds blocks, characters and items of its own.
  static void MakePattern(int cols, int rows) {
    EditWork.PatternCols = cols;
    EditWork.PatternRows = rows;
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const auto tag = static_cast<std::int8_t>(10 + j + 10 * i);
        EditWork.PenPattern.Blocks[i][j].Graphic = tag;
        // The kind is never the player's, so stamping this pattern does not itself bring in a
        // second player.
        EditWork.PenPattern.Characters[i][j].Kind = CharacterOther;
        EditWork.PenPattern.Characters[i][j].Graphic = tag;
        EditWork.PenPattern.Items[i][j].Graphic = tag;
      }
    }
  }
  // Takes the column first, while the pattern arrays are indexed row first. (1, 0) gives 11 and
  // (0, 1) gives 20, so tags stay distinct for fewer than ten columns and must fit in an int8.
  static std::int8_t Tag(int j, int i) { return static_cast<std::int8_t>(10 + j + 10 * i); }
  // A press on view cell (column, row), one held frame, the release.
  void Stroke(int column, int row) {
    // The press only takes the snapshot; the held frame after it does the stamping. Without that
    // frame the pen would change nothing.
    PressAt(ViewPoint(column, row));
    MoveTo(ViewPoint(column, row));
    Frame();
    ReleaseAt(ViewPoint(column, row));
  }
};

// ---- pen

TEST_F(EditToolsTest, APressSnapshotsAndHeldFramesStamp) {
  OpenLayer(EditLayer::Blocks);
  ClickAt(PalettePoint(3));
  const BlockData before = Cell(5, 5).Block;
  PressAt(ViewPoint(5, 5));
  EXPECT_TRUE(Played(SoundId::Decide));
  // UndoLayer is the layer plus one: 1 for blocks, 2 for characters, 3 for items. 0 means there is
  // no snapshot to undo.
  EXPECT_EQ(Editor()->UndoLayer, 1);
  EXPECT_EQ(Cell(5, 5).Block, before) << "the press stamps nothing";
  MoveTo(ViewPoint(5, 5));
  Frame();
  EXPECT_EQ(Cell(5, 5).Block, PaletteCells[3].Block);
  // Dragging paints along the way.
  MoveTo(ViewPoint(6, 5));
  Frame();
  MoveTo(ViewPoint(7, 6));
  Frame();
  EXPECT_EQ(Cell(6, 5).Block, PaletteCells[3].Block);
  EXPECT_EQ(Cell(7, 6).Block, PaletteCells[3].Block);
  ReleaseAt(ViewPoint(8, 6));
  EXPECT_NE(Cell(8, 6).Block, PaletteCells[3].Block) << "the release frame does not stamp";
  EXPECT_EQ(UndoGrid[5 + 5 * 32].Block, before) << "the snapshot is from before the stroke";
}

TEST_F(EditToolsTest, APatternAtTheRightEdgeWritesOnlyTheColumnsInside) {
  OpenLayer(EditLayer::Blocks);
  MakePattern(3, 2);
  Editor()->ViewX = 12;
  const CellVector before = StageGrid;
  Stroke(19, 4);  // stage column 31, the last
  EXPECT_EQ(Cell(31, 4).Block.Graphic, Tag(0, 0));
  EXPECT_EQ(Cell(31, 5).Block.Graphic, Tag(0, 1));
  // Cells are stored row by row, so a column past the edge would land at the start of the next
  // row: column 32 of row 4 is the cell (0, 5). Counting the changes over the whole grid catches
  // such a write; only the pattern's first column, two cells, may differ.
  int changed = 0;
  for (std::size_t i = 0; i < StageGrid.size(); ++i) changed += StageGrid[i] == before[i] ? 0 : 1;
  EXPECT_EQ(changed, 2);
}

TEST_F(EditToolsTest, ShiftAndCtrlChooseTheLayersThePenWrites) {
  struct Case {
    int layer;
    bool shift, ctrl;
    bool block, character, item;
  };
  // With no key the pen writes its own layer. Ctrl adds all three layers, and Shift writes
  // characters and items whatever the layer. The row with both keys shows that Shift wins, since
  // the block stays as it was.
  const Case cases[] = {
      {EditLayer::Blocks, false, false, true, false, false},
      {EditLayer::Characters, false, false, false, true, false},
      {EditLayer::Items, false, false, false, false, true},
      {EditLayer::Blocks, true, false, false, true, true},
      {EditLayer::Items, true, true, false, true, true},
      {EditLayer::Characters, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layer << c.shift << c.ctrl);
    // Each case starts from a new editor and stage, so a tag stamped by an earlier case cannot
    // pass for this one's.
    kztest::DestroyScenesWithEditor();
    kztest::MakeFreshStage();
    OpenLayer(c.layer);
    MakePattern(1, 1);
    SetItemText(EditWork.PenPattern.Items[0][0], "pen");
    Key(plat::VK_SHIFT, c.shift);
    Key(plat::VK_CONTROL, c.ctrl);
    Stroke(5, 5);
    // The keys go up before the checks, because a failing ASSERT below leaves the test at once and
    // would skip the release.
    Key(plat::VK_SHIFT, false);
    Key(plat::VK_CONTROL, false);
    const StageCell& cell = Cell(5, 5);
    EXPECT_EQ(cell.Block.Graphic == Tag(0, 0), c.block);
    EXPECT_EQ(cell.Character.Graphic == Tag(0, 0), c.character);
    EXPECT_EQ(cell.Item.Graphic == Tag(0, 0), c.item);
    if (c.item) {
      ASSERT_TRUE(cell.Item.Text);
      EXPECT_STREQ(cell.Item.Text.Get(), "pen");
      // The pointers must differ: the stamped cell owns a copy of the text, so freeing or editing
      // one leaves the other alone.
      EXPECT_NE(cell.Item.Text.Get(), EditWork.PenPattern.Items[0][0].Text.Get());
    }
  }
}

// ---- one player

TEST_F(EditToolsTest, OverwritingThePlayerMovesAFreshOneToTheFirstFreeCell) {
  OpenLayer(EditLayer::Characters);
  ClickAt(PalettePoint(0));
  Stroke(1, 13);
  EXPECT_EQ(PlayerCount(), 1);
  // Entry 0 overwrites the player at (1, 13). The stage may not be left without one, so a player
  // with entry 1's graphic appears in the first free cell.
  const CharacterData& moved = Cell(0, 0).Character;
  EXPECT_EQ(moved.Kind, CharacterPlayer);
  EXPECT_EQ(moved.Facing, 1);
  EXPECT_EQ(moved.Graphic, PaletteCells[1].Character.Graphic);
  EXPECT_EQ(Cell(1, 13).Character.Graphic, 0);
  EXPECT_NE(Cell(1, 13).Character.Kind, CharacterPlayer);
}

TEST_F(EditToolsTest, ANewPlayerRemovesTheOldOne) {
  OpenLayer(EditLayer::Characters);
  ClickAt(PalettePoint(1));
  Stroke(10, 5);
  EXPECT_EQ(PlayerCount(), 1);
  EXPECT_EQ(Cell(10, 5).Character.Kind, CharacterPlayer);
  EXPECT_EQ(Cell(10, 5).Character.Facing, 1);
  EXPECT_EQ(Cell(1, 13).Character.Graphic, 0);
  EXPECT_EQ(Cell(1, 13).Character.Kind, CharacterOther) << "entry 0's part, emptied";
  // Stamping the player on itself keeps it where it is.
  Stroke(10, 5);
  EXPECT_EQ(PlayerCount(), 1);
  EXPECT_EQ(Cell(10, 5).Character.Kind, CharacterPlayer);
}

TEST_F(EditToolsTest, OnAStageWithNoFreeCellThePlayerGoesToTheFirstOtherCell) {
  for (StageCell& c : StageGrid) c.Character = PaletteCells[5].Character;
  // Forces the kind whatever entry 5 holds, so that no cell counts as free and the only player is
  // the one put at (0, 0) next.
  for (StageCell& c : StageGrid) c.Character.Kind = CharacterOther;
  Cell(0, 0).Character = PaletteCells[1].Character;
  Cell(0, 0).Character.Kind = CharacterPlayer;
  OpenLayer(EditLayer::Characters);
  CharacterData other = PaletteCells[7].Character;
  other.Kind = CharacterOther;
  Editor()->PlaceCharacter(0, 0, other);
  EXPECT_EQ(PlayerCount(), 1);
  // Cell 0 has just received the other character, so the search for a new place must skip it and
  // takes the next cell.
  EXPECT_EQ(Cell(1, 0).Character.Kind, CharacterPlayer);
  EXPECT_EQ(Cell(0, 0).Character, other);
  // And from a later cell, to cell 0.
  Editor()->PlaceCharacter(5, 3, PaletteCells[1].Character);
  // Placing the player at (5, 3) has emptied (1, 0), but the player pushed out here still goes to
  // cell 0. An emptied cell keeps the kind CharacterOther and so does not count as free.
  Editor()->PlaceCharacter(5, 3, other);
  EXPECT_EQ(PlayerCount(), 1);
  EXPECT_EQ(Cell(0, 0).Character.Kind, CharacterPlayer);
}

// Random strokes, rectangles, fills, turns and undos, driven through the
// scene's mouse handling; the stage always keeps one player.
TEST_F(EditToolsTest, EveryEditKeepsExactlyOnePlayer) {
  MakeStage(64, 30, 20, 20);
  for (int i = 0; i < 200; ++i) {
    // 7919 shares no factor with 1920, the 64 x 30 cells, so the 200 steps hit 200 different
    // cells. Cells that already hold a character, the player's among them, are left alone.
    StageCell& c = StageGrid[static_cast<std::size_t>((i * 7919) % 1920)];
    if (c.Character.Kind == CharacterNone) c.Character = PaletteCells[2 + i % 60].Character;
    if (c.Character.Kind == CharacterNone) c.Character.Kind = CharacterOther;
  }
  OpenLayer(EditLayer::Characters);
  EditScene* e = Editor();
  MouseState& m = EditWork.MouseState;
  std::mt19937 rng(20);
  // A plain remainder on a fixed seed gives the same sequence with every standard library, which
  // the standard distributions do not promise, so a failing step can be repeated.
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto at = [&](int column, int row) {
    // HandleMouse is called without a frame, so the cursor cell and the mouse pixel are both set
    // here and must agree. Cells are 16 pixels wide and the 8 aims at the middle: cell (0, 0) is
    // pixel (40, 120).
    MainCursor.Column = column;
    MainCursor.Row = row;
    m.X = 32 + 16 * column + 8;
    m.Y = 112 + 16 * row + 8;
  };
  auto mouse = [&](int lp, int lh, int rp, int rh, int rr) {
    m.LeftPressed = lp;
    m.LeftHeld = lh;
    m.RightPressed = rp;
    m.RightHeld = rh;
    m.RightReleased = rr;
    m.LeftReleased = 0;
    e->HandleMouse();
  };
  // A view that shows the player half of the time, so that rectangles and
  // strokes often take or hit it.
  auto view = [&] {
    if (pick(2) == 0) {
      const CellPos p = FindPlayerStart(StageHeader, StageGrid);
      // Subtracting 0 to 19 puts the player in one of the view's 20 columns, and the clamp keeps
      // the view on the stage (64 - 20 = 44, 30 - 15 = 15). For a player at x 60 and a pick of 5,
      // 55 becomes 44 and the player is in column 16, still visible.
      e->ViewX = std::clamp(p.x - pick(20), 0, 44);
      e->ViewY = std::clamp(p.y - pick(15), 0, 15);
    } else {
      e->ViewX = pick(45);
      e->ViewY = pick(16);
    }
  };
  int playerPens = 0;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    e->Mode = EditMode::EditBlocks + pick(3);
    view();
    Key(plat::VK_SHIFT, pick(3) == 0);
    Key(plat::VK_CONTROL, pick(3) == 0);
    Clock().now += 1000;
    // Out of 20, the draws give 5 palette picks, 6 strokes, 3 rectangles, 2 fills, 2 turns and 2
    // undos.
    const int op = pick(20);
    if (op < 5) {  // a palette entry into the pen, the player's often
      e->Panel = PanelMode::Palette;
      e->Tool = EditTool::Pen;
      if (pick(2) == 0) e->Mode = EditMode::EditCharacters;
      const int entry = pick(2) == 0 ? 1 : pick(65);
      m.X = PalettePoint(entry).x;
      m.Y = PalettePoint(entry).y;
      mouse(1, 1, 0, 0, 0);
    } else if (op < 11) {  // a stroke
      e->Tool = EditTool::Pen;
      for (int i = 0; i < kPatternRows; ++i) {
        for (int j = 0; j < kPatternCols; ++j) {
          playerPens += EditWork.PenPattern.Characters[i][j].Kind == CharacterPlayer ? 1 : 0;
        }
      }
      at(pick(20), pick(15));
      mouse(1, 1, 0, 0, 0);
      for (int k = 0; k < 3; ++k) {
        at(pick(20), pick(15));
        mouse(0, 1, 0, 0, 0);
      }
    } else if (op < 14) {  // a rectangle into the pen
      e->Tool = EditTool::Pen;
      at(pick(20), pick(15));
      mouse(0, 0, 1, 1, 0);
      // The view moves between the press and the release, so the two corners can lie further apart
      // than one view shows.
      view();
      at(pick(20), pick(15));
      mouse(0, 0, 0, 0, 1);
    } else if (op < 16) {  // a fill
      e->Tool = EditTool::Fill;
      at(pick(20), pick(15));
      mouse(1, 1, 0, 0, 0);
    } else if (op < 18) {  // a turn
      e->Tool = EditTool::Turn;
      at(pick(20), pick(15));
      mouse(1, 1, 0, 0, 0);
    } else {
      e->Undo(StageGrid);
    }
    ASSERT_EQ(PlayerCount(), 1);
  }
  // Guards against a run that proves nothing: without the player in the pen, strokes would never
  // try to place a second one.
  EXPECT_GT(playerPens, 20) << "the strokes stamped the player often enough to tell";
  Key(plat::VK_SHIFT, false);
  Key(plat::VK_CONTROL, false);
}

// ---- fill

TEST_F(EditToolsTest, AFillTilesThePatternFromItsStart) {
  OpenLayer(EditLayer::Blocks);
  MakePattern(2, 2);  // A B / C D
  Editor()->Tool = EditTool::Fill;
  PressAt(ViewPoint(5, 5));
  EXPECT_TRUE(Played(SoundId::Decide));
  // The pattern is anchored at the pressed cell, also to the left of it and above. Cell (4, 5) is
  // one column before the start, and -1 wraps to pattern column 1, hence Tag(1, 0). Cell (7, 6) is
  // 2 right and 1 down, which gives column 0, row 1.
  EXPECT_EQ(Cell(5, 5).Block.Graphic, Tag(0, 0));
  EXPECT_EQ(Cell(4, 5).Block.Graphic, Tag(1, 0));
  EXPECT_EQ(Cell(5, 4).Block.Graphic, Tag(0, 1));
  EXPECT_EQ(Cell(4, 4).Block.Graphic, Tag(1, 1));
  EXPECT_EQ(Cell(6, 5).Block.Graphic, Tag(1, 0));
  EXPECT_EQ(Cell(7, 6).Block.Graphic, Tag(0, 1));
  // The whole open area inside the walls and above the floor, no more.
  for (int y = 0; y < 14; ++y) {
    for (int x = 1; x < 31; ++x) ASSERT_NE(Cell(x, y).Block.Graphic, 0) << x << "," << y;
  }
  EXPECT_EQ(Cell(0, 5).Block, PaletteCells[1].Block);
  EXPECT_EQ(Cell(10, 14).Block, PaletteCells[1].Block);
  EXPECT_EQ(Editor()->FillMap, nullptr) << "the marks go with the fill";
}

TEST_F(EditToolsTest, AFillFollowsSidesNotCorners) {
  // A closed ring of walls at 20..24 x 3..7 whose corner (20, 3) is open: its
  // inside touches the outside only across a corner.
  for (int x = 20; x <= 24; ++x) {
    Cell(x, 3).Block = PaletteCells[2].Block;
    Cell(x, 7).Block = PaletteCells[2].Block;
  }
  for (int y = 3; y <= 7; ++y) {
    Cell(20, y).Block = PaletteCells[2].Block;
    Cell(24, y).Block = PaletteCells[2].Block;
  }
  // The open corner can be entered from (19, 3), outside the ring. Its neighbours (21, 3) and (20,
  // 4) are walls, and the inside cell (21, 4) touches it only diagonally.
  Cell(20, 3).Block = BlockData{};
  OpenLayer(EditLayer::Blocks);
  MakePattern(1, 1);
  Editor()->Tool = EditTool::Fill;
  PressAt(ViewPoint(5, 5));
  EXPECT_EQ(Cell(20, 3).Block.Graphic, Tag(0, 0));
  EXPECT_EQ(Cell(22, 5).Block.Graphic, 0) << "not reached across a corner";
  EXPECT_EQ(Cell(21, 3).Block, PaletteCells[2].Block);
}

TEST_F(EditToolsTest, AFillPaintsBlocksWhateverTheLayer) {
  SetItemText(Cell(5, 5).Item, "kept");
  Cell(5, 5).Character = PaletteCells[4].Character;
  OpenLayer(EditLayer::Items);
  MakePattern(1, 1);
  Editor()->Tool = EditTool::Fill;
  const StageCell before = Cell(5, 5);
  PressAt(ViewPoint(5, 5));
  EXPECT_EQ(Editor()->UndoLayer, 3);
  EXPECT_EQ(Cell(5, 5).Block.Graphic, Tag(0, 0));
  EXPECT_EQ(Cell(5, 5).Character, before.Character);
  EXPECT_EQ(Cell(5, 5).Item, before.Item);
  // Held frames do not fill again.
  Cell(6, 6).Block = BlockData{};
  MoveTo(ViewPoint(6, 6));
  Frame();
  EXPECT_EQ(Cell(6, 6).Block.Graphic, 0);
}

TEST_F(EditToolsTest, APatternEqualToTheSourceEndsAtOnce) {
  OpenLayer(EditLayer::Blocks);
  MakePattern(1, 1);
  // A painted cell still looks like the source here, so a fill that told visited cells by their
  // blocks alone would never finish.
  EditWork.PenPattern.Blocks[0][0] = BlockData{};
  Editor()->Tool = EditTool::Fill;
  const CellVector before = StageGrid;
  PressAt(ViewPoint(5, 5));
  EXPECT_EQ(StageGrid, before);
  // Half the pattern equal to the source: every cell is still visited once.
  MakePattern(2, 1);
  EditWork.PenPattern.Blocks[0][1] = BlockData{};
  // The button must go up first, since only a new press starts a fill.
  ReleaseAt(ViewPoint(5, 5));
  PressAt(ViewPoint(5, 5));
  for (int x = 1; x < 31; ++x) {
    // Comparing the remainder with 0 also works left of the start, where it is negative: x = 2
    // gives -1, the empty half, and x = 1 gives 0, the tagged half.
    EXPECT_EQ(Cell(x, 2).Block.Graphic, (x - 5) % 2 == 0 ? Tag(0, 0) : 0) << x;
  }
}

TEST_F(EditToolsTest, AFillCoversAWholeUniformStageOfAnySize) {
  // One uniform region of 512 x 512 = 262144 cells, filled from a corner. It shows that the fill
  // copes with a very large area and stops at the stage's edges.
  MakeStage(512, 512, 0, 0);
  for (StageCell& c : StageGrid) c.Block = PaletteCells[4].Block;
  OpenLayer(EditLayer::Blocks);
  MakePattern(1, 1);
  Editor()->Tool = EditTool::Fill;
  PressAt(ViewPoint(0, 0));
  long filled = 0;
  for (const StageCell& c : StageGrid) filled += c.Block.Graphic == Tag(0, 0) ? 1 : 0;
  EXPECT_EQ(filled, 262144);
}

// ---- turn

TEST_F(EditToolsTest, TheTurnToolFlipsFacingWithoutASnapshot) {
  OpenLayer(EditLayer::Characters);
  Editor()->Tool = EditTool::Turn;
  // Only the lowest bit may flip; the high bit shows that the rest of the byte is kept: 0x80
  // becomes 0x81.
  Cell(3, 3).Character.Facing = 0x80;
  const CellVector undo = UndoGrid;
  PressAt(ViewPoint(3, 3));
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(Cell(3, 3).Character.Facing, 0x81);
  MoveTo(ViewPoint(3, 3));
  Frame();
  EXPECT_EQ(Cell(3, 3).Character.Facing, 0x81) << "only on the press";
  ReleaseAt(ViewPoint(3, 3));
  // The player starts with Facing 1. The stroke includes a held frame, so a 0 afterwards means it
  // was turned just once.
  Stroke(1, 13);
  EXPECT_EQ(Cell(1, 13).Character.Facing, 0);
  EXPECT_EQ(Editor()->UndoLayer, 0);
  EXPECT_EQ(UndoGrid, undo);
}

// ---- undo

TEST_F(EditToolsTest, UndoAfterAStrokeRestoresEveryLayerWithTexts) {
  SetItemText(Cell(5, 5).Item, "old message");
  Cell(5, 5).Item.Graphic = 3;
  OpenLayer(EditLayer::Characters);
  MakePattern(1, 1);
  SetItemText(EditWork.PenPattern.Items[0][0], "new");
  const CellVector before = StageGrid;
  // With Ctrl held the pen overwrites all three layers, though UndoLayer names only the
  // characters. The undo must therefore bring back the whole cell, text included.
  Key(plat::VK_CONTROL, true);
  PressAt(ViewPoint(5, 5));
  EXPECT_EQ(Editor()->UndoLayer, 2);
  for (int x = 5; x < 9; ++x) {
    MoveTo(ViewPoint(x, 5));
    Frame();
  }
  ReleaseAt(ViewPoint(9, 5));
  Key(plat::VK_CONTROL, false);
  ASSERT_STREQ(Cell(5, 5).Item.Text.Get(), "new");
  Editor()->Undo(StageGrid);
  EXPECT_EQ(Editor()->UndoLayer, 0);
  EXPECT_EQ(StageGrid, before);
  EXPECT_STREQ(Cell(5, 5).Item.Text.Get(), "old message");
  // Undo gives the stage its own copy of the text instead of sharing the one in UndoGrid.
  EXPECT_NE(Cell(5, 5).Item.Text.Get(), UndoGrid[5 + 5 * 32].Item.Text.Get());
  // The snapshot is gone: a second undo changes nothing.
  Cell(2, 2).Block = PaletteCells[6].Block;
  const CellVector after = StageGrid;
  Editor()->Undo(StageGrid);
  EXPECT_EQ(StageGrid, after);
}

TEST_F(EditToolsTest, UndoAfterAFillRestoresTheStage) {
  OpenLayer(EditLayer::Items);
  MakePattern(2, 2);
  Editor()->Tool = EditTool::Fill;
  const CellVector before = StageGrid;
  PressAt(ViewPoint(5, 5));
  ASSERT_NE(StageGrid, before);
  // The value names the items layer although the fill painted blocks; the undo restores the blocks
  // all the same.
  EXPECT_EQ(Editor()->UndoLayer, 3);
  Editor()->Undo(StageGrid);
  EXPECT_EQ(StageGrid, before);
}

TEST_F(EditToolsTest, TheSnapshotOwnsItsTexts) {
  SetItemText(Cell(4, 4).Item, "shared?");
  OpenLayer(EditLayer::Blocks);
  // The count is taken after the editor has opened, so texts that exist by then are part of the
  // base. From there it goes to +1 with the snapshot's copy, back to 0 when the cell's text is
  // freed, and to -1 when the second snapshot, now without that text, replaces the first.
  const long texts = ItemText::LiveCount();
  Editor()->SaveUndo();
  EXPECT_EQ(ItemText::LiveCount(), texts + 1);
  FreeItemText(Cell(4, 4).Item);
  ASSERT_TRUE(UndoGrid[4 + 4 * 32].Item.Text);
  EXPECT_STREQ(UndoGrid[4 + 4 * 32].Item.Text.Get(), "shared?");
  // A second snapshot replaces the first without leaking it.
  Editor()->SaveUndo();
  EXPECT_EQ(ItemText::LiveCount(), texts - 1);
}

}  // namespace
