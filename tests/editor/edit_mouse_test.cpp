// The mouse on the edit screen: the palette panel, rectangle copies with the
// right button and the double right-click pick.
#include "editor/editor_fixture.hpp"

namespace {

using kztest::PalettePoint;
using kztest::ViewPoint;

// The two fillers give the stage and the pen pattern marks that do not coincide, so an equal cell
// proves a copy and tells where it came from. Drag plays the whole right-button gesture, including
// a change of view on the way.
class EditMouseTest : public kztest::EditorTest {
 protected:
  // Every cell of a 64 x 30 stage tells where it is in all three layers.
  static void MarkEveryCell() {
    MakeStage(64, 30, 1, 28);
    for (int y = 0; y < StageHeader.Height; ++y) {
      for (int x = 0; x < StageHeader.Width; ++x) {
        StageCell& c = Cell(x, y);
        // Graphics run from 1 to 50 and repeat from column 50 on, so columns 0 and 50 look alike;
        // the rectangles in these tests stay left of that. Cell (24, 4) gets graphic 25 and switch
        // 4, a pair found nowhere else in the first 50 columns.
        c.Block.Graphic = static_cast<std::int8_t>(1 + x % 50);
        c.Block.AppearSwitch = static_cast<std::int8_t>(y);
        // The player's cell, (1, 28) here, keeps its character, so the marking does not take the
        // player off the stage.
        if (c.Character.Kind != CharacterPlayer) {
          c.Character.Kind = CharacterOther;
          // The graphic carries the row, 1 to 30, and the group the column, 0 to 63; both fit a
          // signed byte.
          c.Character.Graphic = static_cast<std::int8_t>(1 + y);
          c.Character.Group = static_cast<std::int8_t>(x);
        }
        c.Item.Graphic = static_cast<std::int8_t>(1 + x % 40);
        c.Item.Score = static_cast<std::int8_t>(y);
      }
    }
  }
  // Pattern cells that differ from every stage cell.
  static void MarkPattern() {
    // The stage marks end at graphic 50 for blocks, 30 for other characters and 40 for items, so
    // 60 is free in all three layers. The remaining fields keep their values, because one
    // differing field is enough to make a comparison fail.
    for (int r = 0; r < kPatternRows; ++r) {
      for (int c = 0; c < kPatternCols; ++c) {
        EditWork.PenPattern.Blocks[r][c].Graphic = 60;
        EditWork.PenPattern.Characters[r][c].Graphic = 60;
        EditWork.PenPattern.Items[r][c].Graphic = 60;
      }
    }
  }
  // The pattern arrays take the row first while Cell takes the column first: j is the pattern's
  // column and i its row.
  static bool PatternBlockIs(int j, int i, int x, int y) {
    return EditWork.PenPattern.Blocks[i][j] == Cell(x, y).Block;
  }
  // A right-button drag: pressed on view cell (c0, r0) with the view at
  // (vx0, vy0), released on (c1, r1) with the view at (vx1, vy1).
  void Drag(int vx0, int vy0, int c0, int r0, int vx1, int vy1, int c1, int r1) {
    // The view is set directly instead of being scrolled, so a drag can cover more than the 20 x
    // 15 cells on screen. From view column 5 at ViewX 0 to view column 19 at ViewX 10 it spans
    // stage columns 5 to 29.
    Editor()->ViewX = vx0;
    Editor()->ViewY = vy0;
    // A right press within 400 ms of the last one would be taken as a pick, so tests that drag
    // several times need this gap between gestures.
    Clock().now += 1000;
    PressAt(ViewPoint(c0, r0), plat::kMouseRight);
    Editor()->ViewX = vx1;
    Editor()->ViewY = vy1;
    // One frame runs with the button still held, so the editor meets the new view and mouse
    // position before the release ends the drag.
    MoveTo(ViewPoint(c1, r1));
    Frame();
    ReleaseAt(ViewPoint(c1, r1), plat::kMouseRight);
  }
};

// ---- the palette panel

TEST_F(EditMouseTest, ALeftPressTakesTheEntrysPartAsAOneCellPen) {
  // The text lets the test tell a deep copy from a shared pointer, and the score tells this entry
  // from an untouched one.
  SetItemText(PaletteCells[14].Item, "fourteen");
  PaletteCells[14].Item.Score = 7;
  OpenLayer(EditLayer::Items);
  // A larger pattern is left over on purpose, so the 1 x 1 size checked below must come from the
  // press.
  EditWork.PatternCols = 3;
  EditWork.PatternRows = 2;
  PressAt(PalettePoint(14));
  EXPECT_TRUE(Played(SoundId::Decide));
  const ItemData& pen = EditWork.PenPattern.Items[0][0];
  // This equality holds although the next check finds two different text pointers, so items
  // compare by the content of their texts and not by address.
  EXPECT_EQ(pen, PaletteCells[14].Item);
  EXPECT_NE(pen.Text.Get(), PaletteCells[14].Item.Text.Get()) << "the pen owns its own text";
  EXPECT_EQ(EditWork.PatternEntry, 14);
  EXPECT_EQ(EditWork.PatternCols, 1);
  EXPECT_EQ(EditWork.PatternRows, 1);
  EXPECT_EQ(Editor()->Panel, PanelMode::Palette);
  ReleaseAt(PalettePoint(14));
  // Entry 0 is taken too: it erases.
  PressAt(PalettePoint(0));
  EXPECT_EQ(EditWork.PatternEntry, 0);
  EXPECT_EQ(EditWork.PenPattern.Items[0][0], PaletteCells[0].Item);
  // The pen held a copy of "fourteen" until now; taking an entry without a text must drop it.
  EXPECT_FALSE(EditWork.PenPattern.Items[0][0].Text);
}

// Kind and facing of the pen follow from the entry's number, while the graphic comes from the
// entry itself.
TEST_F(EditMouseTest, ThePensCharacterIsThePlayerOnlyFromEntryOne) {
  OpenLayer(EditLayer::Characters);
  struct Case {
    int entry;
    int kind;
    int facing;
  };
  for (const Case c :
       {Case{1, CharacterPlayer, 1}, Case{14, CharacterOther, 0}, Case{0, CharacterOther, 0}}) {
    SCOPED_TRACE(c.entry);
    // The stored facing is the opposite of the expected one: entry 1 holds 0 and must give 1,
    // entries 14 and 0 hold 1 and must give 0. A plain copy of the field would fail in all three
    // cases.
    PaletteCells[static_cast<std::size_t>(c.entry)].Character.Facing = 1 - c.facing;
    ClickAt(PalettePoint(c.entry));
    const CharacterData& pen = EditWork.PenPattern.Characters[0][0];
    EXPECT_EQ(pen.Kind, c.kind);
    EXPECT_EQ(pen.Facing, c.facing);
    EXPECT_EQ(pen.Graphic, PaletteCells[static_cast<std::size_t>(c.entry)].Character.Graphic);
  }
}

// Entry 0 is the eraser and has nothing to edit, so the press gives the error sound and leaves the
// panel and the pen alone.
TEST_F(EditMouseTest, ARightPressOnEntryZeroIsRefused) {
  OpenLayer(EditLayer::Blocks);
  PressAt(PalettePoint(0), plat::kMouseRight);
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_FALSE(Played(SoundId::Decide));
  EXPECT_EQ(Editor()->Panel, PanelMode::Palette);
  EXPECT_EQ(Editor()->PaletteEntry, 0);
  EXPECT_EQ(EditWork.PatternEntry, 0);
}

TEST_F(EditMouseTest, ARightPressOpensTheEntryForEditing) {
  OpenLayer(EditLayer::Characters);
  // A page other than 0 shows that opening an entry goes back to its first page.
  Editor()->Page = 3;
  PressAt(PalettePoint(14), plat::kMouseRight);
  EditScene* e = Editor();
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(e->Panel, PanelMode::PaletteEntry) << "the click reached no later step";
  EXPECT_EQ(e->PaletteEntry, 14);
  EXPECT_EQ(e->Page, 0);
  // The panel points at the palette's own cell and not at a copy, so what the parameter buttons
  // change is changed in the palette. All three parts are set, whatever the layer.
  EXPECT_EQ(e->ShownBlock, &PaletteCells[14].Block);
  EXPECT_EQ(e->ShownCharacter, &PaletteCells[14].Character);
  EXPECT_EQ(e->ShownItem, &PaletteCells[14].Item);
  // The press is used up by clearing both flags. Otherwise a later step of the same frame could
  // take it as a click away from the panel buttons and close the entry just opened.
  EXPECT_EQ(EditWork.MouseState.LeftPressed, 0);
  EXPECT_EQ(EditWork.MouseState.RightPressed, 0);
  EXPECT_EQ(EditWork.PatternEntry, 0) << "the pen is not taken";
}

// The pick tool gives the left button the meaning the right one has with the pen: the entry opens
// and is not taken as the pen.
TEST_F(EditMouseTest, WithThePickToolALeftPressOpensTheEntryToo) {
  OpenLayer(EditLayer::Items);
  Editor()->Tool = EditTool::Pick;
  PressAt(PalettePoint(20));
  EXPECT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
  EXPECT_EQ(Editor()->PaletteEntry, 20);
  EXPECT_EQ(EditWork.PatternEntry, 0);
}

TEST_F(EditMouseTest, AClickAwayFromThePanelButtonsEndsTheEntrysEdit) {
  OpenLayer(EditLayer::Blocks);
  // The three points are one outside the controls, one in the stage view and one on another
  // palette entry; none of them may do its usual work while an entry is open.
  for (const kztest::Point away : {kztest::kAwayPoint, ViewPoint(3, 3), PalettePoint(5)}) {
    SCOPED_TRACE(away.x);
    ClickAt(PalettePoint(14), plat::kMouseRight);
    ASSERT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
    // No pick was made here; the flag is set by hand to show that leaving the entry clears it as
    // well.
    Editor()->PickHeld = 1;
    PressAt(away);
    EXPECT_TRUE(Played(SoundId::Decide));
    EXPECT_EQ(Editor()->Panel, PanelMode::Palette);
    EXPECT_EQ(Editor()->PickHeld, 0);
    EXPECT_NE(EditWork.PatternEntry, 5) << "the palette ignores clicks while an entry is edited";
    ReleaseAt(away);
  }
}

TEST_F(EditMouseTest, APanelButtonThatActsKeepsTheEntryUnderEdit) {
  OpenLayer(EditLayer::Blocks);
  ClickAt(PalettePoint(14), plat::kMouseRight);
  ClickAt({620, 125});  // copy parameters
  EXPECT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
  // The filled clipboard proves that the button acted. Without this check a press that hit nothing
  // could not be told from one that worked.
  ASSERT_TRUE(Editor()->ParamClipboard.Block);
}

// ---- rectangles

TEST_F(EditMouseTest, ARightPressStartsARectangle) {
  MarkEveryCell();
  OpenLayer(EditLayer::Blocks);
  Clock().now = 5000;
  PressAt(ViewPoint(5, 2), plat::kMouseRight);
  EXPECT_TRUE(Played(SoundId::Invisible));
  EXPECT_EQ(EditWork.PenTarget.x, 5);
  EXPECT_EQ(EditWork.PenTarget.y, 2);
  EXPECT_EQ(EditWork.PenShape, PenShape::RectangleDrag);
  MoveTo(ViewPoint(7, 3));
  Frame();
  // The pattern keeps its old width until the release, which does the copying and also turns the
  // pen shape back to PatternArea.
  EXPECT_EQ(EditWork.PatternCols, 1) << "nothing is copied while the button is held";
  ReleaseAt(ViewPoint(7, 3), plat::kMouseRight);
  EXPECT_EQ(EditWork.PenShape, PenShape::PatternArea);
  // Both corner cells belong to the rectangle: columns 5 to 7 make 3 and rows 2 to 3 make 2.
  EXPECT_EQ(EditWork.PatternCols, 3);
  EXPECT_EQ(EditWork.PatternRows, 2);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(PatternBlockIs(j, i, 5 + j, 2 + i)) << j << "," << i;
  }
}

// The corners are put in order before the copy, so pattern cell (0, 0) is the top left stage cell
// (5, 2) and not the cell the press fell on.
TEST_F(EditMouseTest, ADragBackwardsCopiesTheSameRectangle) {
  MarkEveryCell();
  OpenLayer(EditLayer::Blocks);
  Drag(0, 0, 7, 3, 0, 0, 5, 2);
  EXPECT_EQ(EditWork.PatternCols, 3);
  EXPECT_EQ(EditWork.PatternRows, 2);
  EXPECT_TRUE(PatternBlockIs(0, 0, 5, 2));
  EXPECT_TRUE(PatternBlockIs(2, 1, 7, 3));
}

TEST_F(EditMouseTest, ARectangleWiderThanThePatternKeepsItsStart) {
  MarkEveryCell();
  OpenLayer(EditLayer::Blocks);
  // Rightwards: twenty columns from the start.
  Drag(0, 0, 5, 2, 10, 0, 19, 4);
  // The drag ends at stage column 10 + 19 = 29, which makes 25 columns; the 20 nearest the start,
  // 5 to 24, are kept.
  EXPECT_EQ(EditWork.PatternCols, 20);
  EXPECT_EQ(EditWork.PatternRows, 3);
  for (int j = 0; j < 20; ++j) EXPECT_TRUE(PatternBlockIs(j, 0, 5 + j, 2)) << j;
  EXPECT_TRUE(PatternBlockIs(19, 2, 24, 4));
  // Leftwards: twenty columns up to the start.
  Drag(12, 0, 18, 2, 0, 0, 0, 2);
  // The press is at stage column 12 + 18 = 30 and the release at 0. The cut takes the far end
  // again, so columns 11 to 30 remain, still stored from left to right.
  EXPECT_EQ(EditWork.PatternCols, 20);
  EXPECT_EQ(EditWork.PatternRows, 1);
  for (int j = 0; j < 20; ++j) EXPECT_TRUE(PatternBlockIs(j, 0, 11 + j, 2)) << j;
  // Downwards: fifteen rows from the start.
  Drag(0, 0, 4, 3, 0, 10, 4, 14);
  // Rows 3 to 24 are 22 rows, cut to 3 to 17.
  EXPECT_EQ(EditWork.PatternCols, 1);
  EXPECT_EQ(EditWork.PatternRows, 15);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(PatternBlockIs(0, i, 4, 3 + i)) << i;
  // Upwards: fifteen rows up to the start.
  Drag(0, 15, 4, 14, 0, 0, 4, 0);
  // The drag runs from row 15 + 14 = 29 up to row 0; rows 15 to 29 remain.
  EXPECT_EQ(EditWork.PatternRows, 15);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(PatternBlockIs(0, i, 4, 15 + i)) << i;
}

// The open layer is copied in each case. Shift adds the items, Ctrl alone adds both other layers,
// and with both keys down Shift wins, so the blocks stay out.
TEST_F(EditMouseTest, ShiftAndCtrlChooseTheLayersARectangleCopies) {
  struct Case {
    bool shift, ctrl;
    bool block, character, item;
  };
  const Case cases[] = {
      {false, false, false, true, false},
      {true, false, false, true, true},
      {true, true, false, true, true},
      {false, true, true, true, true},
  };
  MarkEveryCell();
  // Cell (6, 4) ends up in pattern column 1, where the copied item must own a text of its own.
  SetItemText(Cell(6, 4).Item, "message");
  OpenLayer(EditLayer::Characters);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shift << c.ctrl);
    // The marks are laid anew for each case, because layers copied by the case before would
    // otherwise still match the stage.
    MarkPattern();
    Key(plat::VK_SHIFT, c.shift);
    Key(plat::VK_CONTROL, c.ctrl);
    Drag(0, 0, 5, 4, 0, 0, 6, 4);
    Key(plat::VK_SHIFT, false);
    Key(plat::VK_CONTROL, false);
    ASSERT_EQ(EditWork.PatternCols, 2);
    const PenPatternRec& p = EditWork.PenPattern;
    for (int j = 0; j < 2; ++j) {
      // The check works both ways: a layer the keys leave out must still carry graphic 60 and so
      // differ from the stage cell.
      EXPECT_EQ(p.Blocks[0][j] == Cell(5 + j, 4).Block, c.block) << j;
      EXPECT_EQ(p.Characters[0][j] == Cell(5 + j, 4).Character, c.character) << j;
      EXPECT_EQ(p.Items[0][j] == Cell(5 + j, 4).Item, c.item) << j;
    }
    if (c.item) {
      EXPECT_NE(p.Items[0][1].Text.Get(), Cell(6, 4).Item.Text.Get());
    }
    // Pattern cells outside the rectangle keep their content.
    EXPECT_EQ(p.Blocks[0][2].Graphic, 60);
    EXPECT_EQ(p.Characters[1][0].Graphic, 60);
    EXPECT_EQ(p.Items[0][2].Graphic, 60);
  }
}

// With the other two tools a right press in the view neither plays the rectangle's sound nor
// starts a drag.
TEST_F(EditMouseTest, OnlyThePenAndTheFillCopyRectangles) {
  MarkEveryCell();
  OpenLayer(EditLayer::Blocks);
  for (int tool : {EditTool::Turn, EditTool::Pick}) {
    Editor()->Tool = tool;
    // The gap keeps the second tool's press from counting as a double right-click on the same
    // cell.
    Clock().now += 1000;
    PressAt(ViewPoint(5, 2), plat::kMouseRight);
    EXPECT_FALSE(Played(SoundId::Invisible));
    EXPECT_NE(EditWork.PenShape, PenShape::RectangleDrag);
    ReleaseAt(ViewPoint(6, 2), plat::kMouseRight);
  }
  Editor()->Tool = EditTool::Fill;
  Drag(0, 0, 5, 2, 0, 0, 6, 2);
  EXPECT_EQ(EditWork.PatternCols, 2);
}

TEST_F(EditMouseTest, ARightReleaseOutsideTheStageCopiesNothing) {
  MarkEveryCell();
  // The smaller stage replaces the 64 x 30 one, so that part of the view can lie beyond its right
  // edge.
  MakeStage(32, 15, 1, 13);
  OpenLayer(EditLayer::Blocks);
  Editor()->ViewX = 20;  // view columns 12..19 lie beyond the stage
  Clock().now += 1000;
  PressAt(ViewPoint(5, 2), plat::kMouseRight);
  // View column 15 is stage column 35, past the last column 31, while the press at column 25 was
  // inside.
  ReleaseAt(ViewPoint(15, 2), plat::kMouseRight);
  EXPECT_EQ(EditWork.PatternCols, 1);
  EXPECT_EQ(EditWork.PenShape, PenShape::RectangleDrag) << "the drag goes on";
}

// ---- the double right-click pick

class EditPickTest : public EditMouseTest {
 protected:
  // The block goes in before the layer opens, so a pick at (6, 4) finds an object; (8, 4) is left
  // empty for the opposite case.
  void SetUp() override {
    EditMouseTest::SetUp();
    Cell(6, 4).Block = PaletteCells[3].Block;
    OpenLayer(EditLayer::Blocks);
  }
};

TEST_F(EditPickTest, TwoRightPressesWithin400MsPickTheCell) {
  Clock().now = 10000;
  ClickAt(ViewPoint(6, 4), plat::kMouseRight);
  // The first press's release copied the cell as a one-cell pen.
  EXPECT_EQ(EditWork.PatternCols, 1);
  EXPECT_EQ(EditWork.PatternRows, 1);
  EXPECT_EQ(EditWork.PenPattern.Blocks[0][0], Cell(6, 4).Block);
  EXPECT_EQ(Editor()->LastRightPress, 10000u);
  // The gap is exactly 400 ms, the longest that still counts as a double press.
  Clock().now = 10400;
  PressAt(ViewPoint(6, 4), plat::kMouseRight);
  EditScene* e = Editor();
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_FALSE(Played(SoundId::Invisible));
  EXPECT_EQ(e->PickHeld, 1);
  EXPECT_EQ(e->Panel, PanelMode::PlacedObject);
  // The panel points into the stage grid, so its buttons change the placed block itself.
  EXPECT_EQ(e->ShownBlock, &Cell(6, 4).Block);
  EXPECT_EQ(EditWork.PenTarget.x, 6);
  EXPECT_EQ(EditWork.PenTarget.y, 4);
  EXPECT_EQ(e->Page, 0);
  EXPECT_EQ(e->LastRightPress, 10000u) << "a pick leaves the time of the last press";
  ReleaseAt(ViewPoint(6, 4), plat::kMouseRight);
  EXPECT_EQ(e->PickHeld, 1);
}

// The double press is still taken as a pick, as its sound shows, but with no object there nothing
// is held and the target becomes (-1, -1), no cell.
TEST_F(EditPickTest, APickOnAnEmptyCellShowsThePalette) {
  Clock().now = 10000;
  ClickAt(ViewPoint(8, 4), plat::kMouseRight);
  Clock().now = 10400;
  PressAt(ViewPoint(8, 4), plat::kMouseRight);
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(Editor()->PickHeld, 0);
  EXPECT_EQ(Editor()->Panel, PanelMode::Palette);
  EXPECT_EQ(Editor()->ShownBlock, nullptr);
  EXPECT_EQ(EditWork.PenTarget.x, -1);
  EXPECT_EQ(EditWork.PenTarget.y, -1);
}

TEST_F(EditPickTest, A401MsGapStartsARectangleInstead) {
  Clock().now = 10000;
  ClickAt(ViewPoint(6, 4), plat::kMouseRight);
  // One millisecond over the limit makes this an ordinary press, which also stores its own time as
  // the start of a new gap.
  Clock().now = 10401;
  PressAt(ViewPoint(6, 4), plat::kMouseRight);
  EXPECT_TRUE(Played(SoundId::Invisible));
  EXPECT_EQ(Editor()->PickHeld, 0);
  EXPECT_EQ(EditWork.PenShape, PenShape::RectangleDrag);
  EXPECT_EQ(Editor()->LastRightPress, 10401u);
}

TEST_F(EditPickTest, WhilePickedTheToolRestsUntilALeftReleaseInTheView) {
  Clock().now = 10000;
  ClickAt(ViewPoint(6, 4), plat::kMouseRight);
  Clock().now = 10300;
  ClickAt(ViewPoint(6, 4), plat::kMouseRight);
  ASSERT_EQ(Editor()->PickHeld, 1);
  const StageCell before = Cell(2, 2);
  PressAt(ViewPoint(2, 2));
  // A left press with the pen would normally take the undo snapshot at once; UndoLayer 0 means
  // there is none.
  EXPECT_EQ(Editor()->UndoLayer, 0) << "the pen took no snapshot";
  MoveTo(ViewPoint(2, 2));
  Frame();
  EXPECT_EQ(Cell(2, 2), before) << "and stamped nothing";
  EXPECT_EQ(Editor()->PickHeld, 1);
  // This release ends the pick and does nothing else; the stage can be changed only from the next
  // press on.
  ReleaseAt(ViewPoint(2, 2));
  EditScene* e = Editor();
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(e->PickHeld, 0);
  EXPECT_EQ(e->Panel, PanelMode::Palette);
  EXPECT_EQ(e->ShownBlock, nullptr);
  EXPECT_EQ(EditWork.PenTarget.x, -1);
  EXPECT_EQ(EditWork.PenTarget.y, -1);
  // The pen works again.
  PressAt(ViewPoint(2, 2));
  EXPECT_EQ(e->UndoLayer, 1);
}

TEST_F(EditPickTest, ALeftReleaseOutsideTheViewKeepsThePick) {
  Clock().now = 10000;
  ClickAt(ViewPoint(6, 4), plat::kMouseRight);
  Clock().now = 10100;
  ClickAt(ViewPoint(6, 4), plat::kMouseRight);
  // Unlike a palette entry under edit, a picked object stays on the panel when the click falls
  // outside the view.
  ClickAt(kztest::kAwayPoint);
  EXPECT_EQ(Editor()->PickHeld, 1);
  EXPECT_EQ(Editor()->Panel, PanelMode::PlacedObject);
}

}  // namespace
