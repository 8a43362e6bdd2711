// The stage-settings menus: value menus with their ends and wrap, the
// hit-check level with its derived values, the height and width changes,
// the scroll range, the list menus and the return.
#include <cstring>
#include <string>

#include "editor/edit_pictures.hpp"
#include "editor/editor_fixture.hpp"
#include "game/game_globals.hpp"
#include "gfx/bitmap_list.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_system.hpp"
#include "stage/stage_globals.hpp"

namespace {

using Field = std::int32_t StageHeaderRec::*;

// One key press in one value menu: the field is set to start, the menu is opened, the key is
// tapped and the field must equal expected.
struct ValueCase {
  const char* name;
  int row;
  // A pointer to a 32-bit integer member, which lets one loop serve many menus. Gravity is a
  // double and needs its own table.
  Field field;
  int start;
  std::uint16_t key;
  int expected;
};

// The tests open menus by their top menu row. Mode TopMenu with step 0 means that the menu has
// been left.
class EditMenusTest : public kztest::EditorTest {
 protected:
  // Decide keeps whatever the menu shows; the menu goes back to its row.
  void LeaveWithDecide(int row) {
    // A failed ASSERT in a helper ends only the helper, so the calling test goes on to its next
    // line.
    Tap(0, kztest::kDecide);
    ASSERT_EQ(Editor()->Mode, EditMode::TopMenu);
    ASSERT_EQ(Editor()->Step, 0);
    ASSERT_EQ(MainCursor.Row, row);
  }
  // The index is compared as a signed number, so a negative keep exempts no cell.
  static bool EveryCellEmptyBut(long long keep) {
    for (std::size_t i = 0; i < StageGrid.size(); ++i) {
      if (static_cast<long long>(i) != keep && !(StageGrid[i] == StageCell{})) return false;
    }
    return true;
  }
};

// A big step that would pass an end stops there, and only a step taken from the end itself wraps.
// Time 560 right stops at 601, and 601 right goes on to 10. Likewise x scroll 115 right stops at
// 121 and 121 up gives -120. The values 601 and 121 lie one past the plain numbers and stand for
// "no limit" and "fixed".
TEST_F(EditMenusTest, ValuesStepByTheirSmallAndBigStepsAndWrapOrStopAtTheirEnds) {
  const ValueCase cases[] = {
      {"time 10 down", 3, &StageHeaderRec::TimeLimit, 10, kDirDown, 601},
      {"time 601 down", 3, &StageHeaderRec::TimeLimit, 601, kDirDown, 600},
      {"time 601 up", 3, &StageHeaderRec::TimeLimit, 601, kDirUp, 10},
      {"time 600 up", 3, &StageHeaderRec::TimeLimit, 600, kDirUp, 601},
      {"time 560 right", 3, &StageHeaderRec::TimeLimit, 560, kDirRight, 601},
      {"time 50 left", 3, &StageHeaderRec::TimeLimit, 50, kDirLeft, 10},
      {"time 601 right", 3, &StageHeaderRec::TimeLimit, 601, kDirRight, 10},
      {"x scroll -120 down", 5, &StageHeaderRec::AutoScrollX, -120, kDirDown, 121},
      {"x scroll 121 up", 5, &StageHeaderRec::AutoScrollX, 121, kDirUp, -120},
      {"x scroll 115 right", 5, &StageHeaderRec::AutoScrollX, 115, kDirRight, 121},
      {"x scroll -115 left", 5, &StageHeaderRec::AutoScrollX, -115, kDirLeft, -120},
      {"x scroll -120 left", 5, &StageHeaderRec::AutoScrollX, -120, kDirLeft, 121},
      {"y scroll -120 down", 6, &StageHeaderRec::AutoScrollY, -120, kDirDown, 121},
      {"y scroll 7 up", 6, &StageHeaderRec::AutoScrollY, 7, kDirUp, 8},
      {"level 19 up", 13, &StageHeaderRec::HitCheckLevel, 19, kDirUp, 1},
      {"level 1 down", 13, &StageHeaderRec::HitCheckLevel, 1, kDirDown, 19},
      {"level 5 right", 13, &StageHeaderRec::HitCheckLevel, 5, kDirRight, 15},
      {"frame rate 30 down", 14, &StageHeaderRec::StageFrameRate, 30, kDirDown, 120},
      {"frame rate 115 right", 14, &StageHeaderRec::StageFrameRate, 115, kDirRight, 120},
      {"frame rate 60 left", 14, &StageHeaderRec::StageFrameRate, 60, kDirLeft, 50},
  };
  OpenEditor();
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the menu opens, so that the menu starts from this value.
    StageHeader.*c.field = c.start;
    OpenMenu(c.row);
    Tap(c.key);
    // The field already changes while the menu is open; decide merely leaves it as it is.
    EXPECT_EQ(StageHeader.*c.field, c.expected);
    LeaveWithDecide(c.row);
    EXPECT_EQ(StageHeader.*c.field, c.expected);
  }
}

// The menus write into the stage header while they are open, so cancel has to restore the value
// held at opening, however many steps were taken since.
TEST_F(EditMenusTest, CancelPutsEveryValueBackAndReturnsOnTheMenusRow) {
  struct CancelCase {
    int row;
    Field field;
    int start;
  } cases[] = {{3, &StageHeaderRec::TimeLimit, 300},     {5, &StageHeaderRec::AutoScrollX, 4},
               {6, &StageHeaderRec::AutoScrollY, -3},    {13, &StageHeaderRec::HitCheckLevel, 7},
               {14, &StageHeaderRec::StageFrameRate, 90}};
  OpenEditor();
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.row);
    StageHeader.*c.field = c.start;
    OpenMenu(c.row);
    // Two different steps, so that undoing just the last one would not pass. Level 7 goes to 17
    // and then 18, and cancel must give 7.
    Tap(kDirRight);
    Tap(kDirUp);
    // Guards the test itself: if the keys had no effect, the check after cancel would prove
    // nothing.
    ASSERT_NE(StageHeader.*c.field, c.start);
    Tap(0, kztest::kCancel);
    EXPECT_EQ(StageHeader.*c.field, c.start);
    EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
    EXPECT_EQ(Editor()->Step, 0);
    EXPECT_EQ(MainCursor.Row, c.row);
  }
  // Gravity is a double, and stops at its ends.
  StageHeader.Gravity = 0.3;
  OpenMenu(12);
  Tap(kDirUp);
  EXPECT_NEAR(StageHeader.Gravity, 0.4, 1e-9);
  Tap(0, kztest::kCancel);
  // Cancel restores the stored number and does not step back to it, so this check is tighter than
  // the one on the stepped value.
  EXPECT_DOUBLE_EQ(StageHeader.Gravity, 0.3);
  EXPECT_EQ(MainCursor.Row, 12);
}

// Unlike the integer menus, gravity does not wrap: 0.8 up stays 0.8 and 0.1 down stays 0.1. A big
// step from 0.3 ends at the upper limit.
TEST_F(EditMenusTest, GravityIsClampedIntoPointOneToPointEight) {
  struct GravityCase {
    double start;
    std::uint16_t key;
    double expected;
  } cases[] = {{0.8, kDirUp, 0.8}, {0.1, kDirLeft, 0.1}, {0.3, kDirRight, 0.8},
               {0.1, kDirDown, 0.1}, {0.5, kDirDown, 0.4}};
  OpenEditor();
  for (const GravityCase& c : cases) {
    SCOPED_TRACE(c.start);
    StageHeader.Gravity = c.start;
    OpenMenu(12);
    Tap(c.key);
    // Gravity is stepped in tenths, which a double cannot hold exactly, hence the tolerance.
    EXPECT_NEAR(StageHeader.Gravity, c.expected, 1e-9);
    LeaveWithDecide(12);
  }
}

TEST_F(EditMenusTest, TheValueTextsShowTheirSpecialForms) {
  // 601 is shown as a word, while 600, the highest real limit, is still shown as a number.
  EXPECT_EQ(TimeLimitMenuText(601), "^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ﾑｾｲｹﾞﾝ");
  EXPECT_EQ(TimeLimitMenuText(600), "^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   600");
  // In the same way 121 becomes a word, while the lowest speed, -120, is printed as it is.
  EXPECT_EQ(AutoScrollMenuText(121), "^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ｺﾃｲ");
  EXPECT_EQ(AutoScrollMenuText(-120), "^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   -120");
  EXPECT_EQ(HeightMenuText(512), "ﾀﾃﾉ^ｻｲｽﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   512");
  // The suffix belongs to this one value; 61 below is printed without it.
  EXPECT_EQ(FrameRateMenuText(60), "^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   60(ｽｲｼｮｳ)");
  EXPECT_EQ(FrameRateMenuText(61), "^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   61");
  EXPECT_EQ(GravityMenuText(0.4), "ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   0.4(ｽｲｼｮｳ)");
  // Stepped up from 0.3, gravity is 0.4 in all but the last bits.
  EXPECT_EQ(GravityMenuText(0.1 + 0.1 + 0.1 + 0.1), "ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   0.4(ｽｲｼｮｳ)");
  EXPECT_EQ(GravityMenuText(0.8), "ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   0.8");
}

TEST_F(EditMenusTest, TheHitCheckLevelDerivesItsValuesAtOnceAndCancelPutsThemBack) {
  OpenEditor();
  // Sets the level together with its derived values, so that the header copied next is consistent
  // and cancel has a full set to restore.
  SetHitCheckLevel(StageHeader, 14);
  // A copy of the whole header, because stepping the level changes several other fields and cancel
  // has to undo them all.
  const StageHeaderRec before = StageHeader;
  OpenMenu(13);
  Tap(kDirUp);
  EXPECT_EQ(StageHeader.HitCheckLevel, 15);
  // These follow in the same step as the level, before decide, so the menu text can already show
  // the new speed limit.
  EXPECT_EQ(StageHeader.Substeps, 5);
  EXPECT_DOUBLE_EQ(StageHeader.SpeedLimit, 60.0);
  EXPECT_EQ(StageHeader.FallCounterLimit, 30);
  EXPECT_EQ(StageHeader.ContactCooldown, 150);
  // Level 15 is printed as 5, just as level 5 is. The speed limit on the last line tells them
  // apart: 60 here, 30 for level 5.
  EXPECT_EQ(HitCheckLevelMenuText(15, StageHeader.SpeedLimit),
            "ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   5\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ 60");
  Tap(0, kztest::kCancel);
  EXPECT_TRUE(StageHeader == before);
  EXPECT_EQ(MainCursor.Row, 13);

  EXPECT_EQ(HitCheckLevelMenuText(5, 30.0), "ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   5\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ 30");
  EXPECT_EQ(HitCheckLevelMenuText(10, 60.0),
            "ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   10(ｽｲｼｮｳ)\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ 60");
  // A level 5 chosen is kept with its own derived values.
  OpenMenu(13);
  // Cancel left level 14, so a big step down gives 4 and one small step up gives 5.
  Tap(kDirLeft);
  EXPECT_EQ(StageHeader.HitCheckLevel, 4);
  Tap(kDirUp);
  LeaveWithDecide(13);
  EXPECT_EQ(StageHeader.HitCheckLevel, 5);
  // Derived again on the last step; the limit belonging to level 14 must not linger.
  EXPECT_DOUBLE_EQ(StageHeader.SpeedLimit, 30.0);
}

// Height differs from the other value menus: the keys change MenuBackups.Height and the header
// follows only on decide, because a new height also means rebuilding the grids.
TEST_F(EditMenusTest, TheHeightMenuStepsACopyAndDecideResizesTheStage) {
  OpenEditor();
  OpenMenu(9);
  // The working copy wraps; the stage does not change while it does.
  EXPECT_EQ(MenuBackups.Height, 15);
  Tap(kDirDown);
  EXPECT_EQ(MenuBackups.Height, 512);
  Tap(kDirUp);
  EXPECT_EQ(MenuBackups.Height, 15);
  // Placed two below the top, so that the big step has to be cut off at 512 and cannot wrap.
  MenuBackups.Height = 510;
  Tap(kDirRight);
  EXPECT_EQ(MenuBackups.Height, 512);
  EXPECT_EQ(StageHeader.Height, 15);
  Tap(0, kztest::kCancel);
  EXPECT_EQ(StageHeader.Height, 15);
  EXPECT_EQ(StageGrid.size(), 480u);
  EXPECT_EQ(MainCursor.Row, 9);

  // A tall stage with the player in row 28, and a scrolled view, so that shrinking it to 20 rows
  // leaves both outside.
  MakeStage(32, 30, 3, 28);
  Editor()->ViewY = 9;
  MainCursor.SavedColumn = 6;
  MainCursor.SavedRow = 4;
  OpenMenu(9);
  // Written after OpenMenu(), because opening the menu fills the working copy from the stage. One
  // step up then gives 20.
  MenuBackups.Height = 19;
  Tap(kDirUp);
  LeaveWithDecide(9);
  EXPECT_EQ(StageHeader.Height, 20);
  EXPECT_EQ(StageGrid.size(), 640u);
  // The undo grid is resized along with the stage: 32 times 20 is 640 cells in both.
  EXPECT_EQ(UndoGrid.size(), 640u);
  // The old scroll and cursor may point past the new bottom, so they go back to the origin.
  EXPECT_EQ(Editor()->ViewY, 0);
  EXPECT_EQ(MainCursor.SavedColumn, 0);
  EXPECT_EQ(MainCursor.SavedRow, 0);
  // The player stood below the new bottom: it moves to cell 0.
  EXPECT_EQ(StageGrid[0].Character.Kind, CharacterPlayer);
}

// When the resize is refused, the header and the grid must both keep the old size, since the grid
// is indexed by the header's measurements.
TEST_F(EditMenusTest, AGrowthTheMemoryRefusesChangesNothingButStillResetsViewAndCursor) {
  OpenEditor();
  // Makes the system report almost no free memory, so the growth from 15 to 40 rows is turned
  // down.
  plat::fake::System().memory.availPhys = 1000;
  Editor()->ViewY = 3;
  Editor()->ViewX = 5;
  MainCursor.SavedColumn = 6;
  MainCursor.SavedRow = 4;
  const CellVector before = StageGrid;
  OpenMenu(9);
  MenuBackups.Height = 40;
  LeaveWithDecide(9);
  EXPECT_EQ(StageHeader.Height, 15);
  EXPECT_TRUE(StageGrid == before);
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "メモリ不足により、サイズの変更に失敗しました！");
  EXPECT_EQ(Editor()->ViewY, 0);
  // The height menu resets only the vertical scroll; the width menu below resets the horizontal
  // one.
  EXPECT_EQ(Editor()->ViewX, 5);  // only the changed axis
  EXPECT_EQ(MainCursor.SavedColumn, 0);
  EXPECT_EQ(MainCursor.SavedRow, 0);

  // The width menu alike.
  Editor()->ViewX = 5;
  // Set again because the height menu has already cleared the cursor; otherwise the last check
  // would pass without the width menu doing anything.
  MainCursor.SavedRow = 3;
  OpenMenu(8);
  MainCursor.Row = 4;  // 512
  LeaveWithDecide(8);
  EXPECT_EQ(StageHeader.Width, 32);
  // The boxes are not cleared in between, so the second refusal makes two.
  EXPECT_EQ(plat::fake::Dialogs().boxes.size(), 2u);
  EXPECT_EQ(Editor()->ViewX, 0);
  EXPECT_EQ(MainCursor.SavedRow, 0);
}

TEST_F(EditMenusTest, TheWidthListStartsOnReturnAndItsSecondRowGives128) {
  OpenEditor();
  Editor()->ViewX = 7;
  Editor()->ViewY = 0;
  OpenMenu(8);
  // The list opens on its last row, "return", so a decide pressed by mistake changes nothing.
  // Three steps up from 5 give row 2.
  EXPECT_EQ(MainCursor.Row, 5);
  Tap(kDirUp);
  Tap(kDirUp);
  Tap(kDirUp);
  EXPECT_EQ(MainCursor.Row, 2);
  EXPECT_EQ(MainCursor.Y, 160 + 32 * 2);
  LeaveWithDecide(8);
  EXPECT_EQ(StageHeader.Width, 128);
  // A cell is 32 pixels wide, so 128 columns make 4096; this field has to change together with
  // Width.
  EXPECT_EQ(StageHeader.WidthPx, 4096);
  EXPECT_EQ(StageGrid.size(), 128u * 15u);
  EXPECT_EQ(Editor()->ViewX, 0);
  // Return and cancel leave the width.
  OpenMenu(8);
  LeaveWithDecide(8);
  OpenMenu(8);
  Tap(0, kztest::kCancel);
  EXPECT_EQ(StageHeader.Width, 128);
  EXPECT_EQ(MainCursor.Row, 8);
}

// Each list here opens on its last row, so a single step down wraps to row 0 and a step up from
// there comes back.
TEST_F(EditMenusTest, ListsWrapBetweenTheirFirstAndLastRows) {
  struct ListCase {
    int row;
    int startRow;
    int lastRow;
  } cases[] = {{7, 10, 10}, {8, 5, 5}, {10, 2, 2}, {17, 1, 1}, {16, 7, 7}};
  OpenEditor();
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.row);
    OpenMenu(c.row);
    EXPECT_EQ(MainCursor.Row, c.startRow);
    // Brings the cursor to the last row first, for a list that opens higher up; with the present
    // cases it takes no steps.
    for (int i = c.startRow; i < c.lastRow; ++i) Tap(kDirDown);
    Tap(kDirDown);
    EXPECT_EQ(MainCursor.Row, 0);
    Tap(kDirUp);
    EXPECT_EQ(MainCursor.Row, c.lastRow);
    Tap(0, kztest::kCancel);
    EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
    EXPECT_EQ(MainCursor.Row, c.row);
  }
}

TEST_F(EditMenusTest, ABackgroundRowSetsAndRebuildsTheBackground) {
  // 48 pixels wide, against the 64 of the background loaded at the start, so the width tells which
  // one is in the slot.
  kztest::SaveBitmap("bmp/Back_Ruin.bmp", kztest::IndexedBitmap(48, 40, [](int x, int) { return 100 + x % 8; }));
  OpenEditor();
  ASSERT_EQ(SurfaceSlots[kBackgroundSlot].width, 64);
  OpenMenu(7);
  MainCursor.Row = 3;
  LeaveWithDecide(7);
  EXPECT_EQ(StageHeader.Background, 3);
  EXPECT_EQ(SurfaceSlots[kBackgroundSlot].width, 48);
  // The return row and cancel change nothing.
  OpenMenu(7);
  LeaveWithDecide(7);
  OpenMenu(7);
  // The cursor is on a row that would change the background, so this shows that cancel ignores the
  // row it stands on.
  MainCursor.Row = 0;
  Tap(0, kztest::kCancel);
  EXPECT_EQ(StageHeader.Background, 3);
  EXPECT_EQ(MainCursor.Row, 7);
}

TEST_F(EditMenusTest, ClearLeavesThePlayerAloneOrTheDefaultLayoutOrNothingChanged) {
  OpenEditor();
  // A block, a character and an item, so that a clear which forgets one of the parts of a cell is
  // caught.
  Cell(5, 5).Block = PaletteCells[3].Block;
  Cell(6, 6).Character = PaletteCells[4].Character;
  SetItemText(Cell(7, 7).Item, "x");
  Cell(7, 7).Item.Graphic = 2;
  const CellVector dressed = StageGrid;

  OpenMenu(10);
  EXPECT_EQ(MainCursor.Row, 2);
  LeaveWithDecide(10);
  EXPECT_TRUE(StageGrid == dressed);

  OpenMenu(10);
  MainCursor.Row = 1;
  LeaveWithDecide(10);
  CellVector expected = dressed;
  // FillDefaultStage() gets copies of the header and the grid, so working out the expected result
  // does not touch the real stage.
  StageHeaderRec header = StageHeader;
  FillDefaultStage(header, expected);
  EXPECT_TRUE(StageGrid == expected);
  // The default layout puts the player in column 1, row 13 of the 15 rows.
  EXPECT_EQ(Cell(1, 13).Character.Kind, CharacterPlayer);

  OpenMenu(10);
  MainCursor.Row = 0;
  LeaveWithDecide(10);
  EXPECT_EQ(StageGrid[0].Character.Kind, CharacterPlayer);
  EXPECT_EQ(StageGrid[0].Character.Facing, 1);
  // The player in cell 0 is the only content left: a stage keeps exactly one player even when
  // cleared.
  EXPECT_TRUE(EveryCellEmptyBut(0));
  EXPECT_EQ(PlayerCount(), 1);
}

TEST_F(EditMenusTest, ReturnYesLeavesForTheSelectSceneAndNoStays) {
  OpenEditor();
  OpenMenu(17);
  LeaveWithDecide(17);  // starts on "no"
  OpenMenu(17);
  Tap(kDirUp);
  Frame(0, kztest::kDecide);
  // The next scene is already set when the fade-out begins, not when it ends.
  EXPECT_EQ(NextScene, kSceneSelect);
  EXPECT_EQ(Editor()->Mode, EditMode::FadeOut);
  EXPECT_EQ(Editor()->Step, 0);
}

TEST_F(EditMenusTest, TheScrollRangeChoosesALimitAndStepsItWithinItsRange) {
  OpenEditor();
  OpenMenu(4);
  EXPECT_EQ(MainCursor.Row, 4);
  // A limit runs from -1, shown as "all", up to its High. The first two limits are horizontal and
  // the other two vertical; a 15-row stage has no room to scroll vertically, so their High is 0.
  const ScrollLimitRange x{-1, 12};
  const ScrollLimitRange y{-1, 0};
  for (int i = 0; i < kScrollLimits; ++i) {
    const ScrollLimitRange expected = i < 2 ? x : y;
    EXPECT_EQ(MenuBackups.ScrollRanges[i].Low, expected.Low) << i;
    EXPECT_EQ(MenuBackups.ScrollRanges[i].High, expected.High) << i;
  }
  EXPECT_EQ(ScrollRangeMenuText(StageHeader),
            " ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ^ｵｰﾙ@\n ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ^ｵｰﾙ@\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ^ｵｰﾙ@\n"
            " ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ^ｵｰﾙ@\n ﾓﾄﾞﾙ");

  // The first row: -1 down wraps to 12; cancel puts -1 back.
  Tap(kDirDown);
  ASSERT_EQ(MainCursor.Row, 0);
  Tap(0, kztest::kDecide);
  ASSERT_EQ(Editor()->Step, 2);
  // The pointer leads into the stage header itself, so the steps below change the header directly
  // and cancel has to restore it.
  EXPECT_EQ(MenuBackups.ScrollLimit, &StageHeader.ScrollMinX);
  Tap(kDirDown);
  EXPECT_EQ(StageHeader.ScrollMinX, 12);
  const std::string text = ScrollRangeMenuText(StageHeader);
  EXPECT_EQ(text.substr(0, text.find('\n')), " ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ  12");
  // The first step up wraps from 12 to -1 and the second reaches 0.
  Tap(kDirUp);
  Tap(kDirUp);
  EXPECT_EQ(StageHeader.ScrollMinX, 0);
  Tap(0, kztest::kCancel);
  EXPECT_EQ(Editor()->Step, 1);
  EXPECT_EQ(StageHeader.ScrollMinX, -1);
  EXPECT_EQ(MainCursor.Row, 0);

  // The third row: -1 down is 0, the top of a 15-row stage; decide keeps it.
  Tap(kDirDown);
  Tap(kDirDown);
  Tap(0, kztest::kDecide);
  EXPECT_EQ(MenuBackups.ScrollLimit, &StageHeader.ScrollMinY);
  // With a range of only -1 and 0, every step flips between the two, whatever its size or
  // direction.
  Tap(kDirDown);
  EXPECT_EQ(StageHeader.ScrollMinY, 0);
  Tap(kDirRight);
  EXPECT_EQ(StageHeader.ScrollMinY, -1);  // at the top, an upward step wraps
  Tap(kDirLeft);
  Tap(0, kztest::kDecide);
  EXPECT_EQ(StageHeader.ScrollMinY, 0);
  EXPECT_EQ(MainCursor.Row, 2);
  // Cancel in the list returns on row 4.
  Tap(0, kztest::kCancel);
  EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
  EXPECT_EQ(MainCursor.Row, 4);
  EXPECT_EQ(StageHeader.ScrollMinY, 0);
}

}  // namespace
