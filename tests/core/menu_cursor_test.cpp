/*
 * Moves menu cursors with made-up direction input and checks the index, the scroll and the pixel
 * position. A grid cursor wraps at its edges, while a list cursor stops at its ends and scrolls a
 * window of visible items. Pixel positions follow from an origin plus a step times the index, so
 * each move updates both. The last test covers the saved copy that a cursor carries within itself.
 */
#include "core/menu_cursor.hpp"

#include <gtest/gtest.h>

#include "core/input.hpp"
#include "support/core_fixture.hpp"

namespace {

class MenuCursorTest : public kztest::CoreTest {
 protected:
  // The bits go straight in with no repeat filter, so passing the same state twice counts as two
  // presses.
  static InputState Pressed(std::uint16_t dirs) {
    InputState s;
    s.Directions = dirs;
    return s;
  }
};

TEST_F(MenuCursorTest, AGridWrapsBothWaysOnBothAxes) {
  MenuCursor& c = MainCursor;
  InputState up = Pressed(kDirUp);
  InputState down = Pressed(kDirDown);
  // The last two arguments are the highest column and row, both included. Up from row 0 wraps to
  // row 2, and Y becomes 100 + 40 * 2 = 180.
  MoveGridCursor(&up, &c, 0, 40, 200, 100, 0, 2);
  EXPECT_EQ(c.Row, 2);
  EXPECT_EQ(c.Y, 180);
  EXPECT_EQ(c.X, 200);
  MoveGridCursor(&down, &c, 0, 40, 200, 100, 0, 2);
  EXPECT_EQ(c.Row, 0);
  EXPECT_EQ(c.Y, 100);

  // A diagonal moves both axes in one call: column 0 wraps left to 3 while row 0 steps down to 1.
  InputState left = Pressed(kDirLeft | kDirDown);
  MoveGridCursor(&left, &c, 64, 32, 10, 20, 3, 1);
  EXPECT_EQ(c.Column, 3);
  EXPECT_EQ(c.Row, 1);
  EXPECT_EQ(c.X, 10 + 64 * 3);
  EXPECT_EQ(c.Y, 20 + 32);
  InputState right = Pressed(kDirRight);
  MoveGridCursor(&right, &c, 64, 32, 10, 20, 3, 1);
  EXPECT_EQ(c.Column, 0);

  // No grid at all: nothing moves.
  MenuCursor before = c;
  // A highest column of -1 means there are no columns. The cursor then keeps its old index and
  // pixels instead of wrapping to -1.
  MoveGridCursor(&right, &c, 64, 32, 10, 20, -1, 1);
  EXPECT_EQ(c.Column, before.Column);
  EXPECT_EQ(c.X, before.X);
}

TEST_F(MenuCursorTest, AListScrollsByOneAndPagesByVisibleRowsLessOne) {
  struct Case {
    const char* name;
    int position, scroll;
    std::uint16_t dirs;
    int items, visible;
    int wantPosition, wantScroll;
  };
  // With 25 items and 10 visible, a page is 9 and the last scroll is 15. Paging moves position and
  // scroll together, so the cursor keeps its place in the view: 2 becomes 11 with scroll 9. From
  // 14 with scroll 12, the scroll would be 21 and is held at 15, while the position still moves to
  // 23.
  const Case cases[] = {
      {"down inside the view", 3, 0, kDirDown, 25, 10, 4, 0},
      {"down on the tenth visible row scrolls", 9, 0, kDirDown, 25, 10, 10, 1},
      {"up on the top visible row scrolls", 12, 12, kDirUp, 25, 10, 11, 11},
      {"up at the first item stays", 0, 0, kDirUp, 25, 10, 0, 0},
      {"down at the last item stays", 24, 15, kDirDown, 25, 10, 24, 15},
      {"right from scroll 0 moves a page", 2, 0, kDirRight, 25, 10, 11, 9},
      {"right near the end clamps the scroll", 14, 12, kDirRight, 25, 10, 23, 15},
      {"right at the last scroll jumps to the end", 16, 15, kDirRight, 25, 10, 24, 15},
      {"left at scroll 0 goes to the first item", 6, 0, kDirLeft, 25, 10, 0, 0},
      {"left moves a page back", 20, 15, kDirLeft, 25, 10, 11, 6},
      {"a short list never scrolls", 2, 0, kDirRight, 4, 10, 3, 0},
      {"a short list clamps to its last item", 3, 0, kDirDown, 4, 10, 3, 0},
      {"an empty list stays at 0", 0, 0, kDirDown, 0, 10, 0, 0},
  };
  for (const Case& c : cases) {
    MenuCursor cursor;
    cursor.Row = c.position;
    int scroll = c.scroll;
    InputState in = Pressed(c.dirs);
    MoveListCursor(&in, &cursor, &cursor.Row, &scroll, 24, 80, 300, c.visible, c.items, 1);
    EXPECT_EQ(cursor.Row, c.wantPosition) << c.name;
    EXPECT_EQ(scroll, c.wantScroll) << c.name;
    // The pixel row counts from the top of the view, not of the list: item 11 at scroll 9 is the
    // third line, 80 + 24 * 2 = 128.
    EXPECT_EQ(cursor.Y, 80 + 24 * (c.wantPosition - c.wantScroll)) << c.name;
    EXPECT_EQ(cursor.X, 300) << c.name;
  }
}

TEST_F(MenuCursorTest, PageKeysOnlyWhenAskedAndColumnsLaidOutAcross) {
  MenuCursor cursor;
  int scroll = 0;
  InputState right = Pressed(kDirRight);
  // The final 0 turns paging off, so right does nothing. Passing the address of Column makes the
  // list run across: 10 becomes the X origin and 400 the fixed Y.
  MoveListCursor(&right, &cursor, &cursor.Column, &scroll, 50, 10, 400, 5, 20, 0);
  EXPECT_EQ(cursor.Column, 0);
  EXPECT_EQ(cursor.X, 10);
  EXPECT_EQ(cursor.Y, 400);

  InputState down = Pressed(kDirDown);
  // Down still means the next item in a list laid out across, so X goes from 10 to 60.
  MoveListCursor(&down, &cursor, &cursor.Column, &scroll, 50, 10, 400, 5, 20, 0);
  EXPECT_EQ(cursor.Column, 1);
  EXPECT_EQ(cursor.X, 60);

  // A position of the caller's own leaves the pixel position alone.
  int own = 0;
  // The value -1 is none that the layout would produce here, so any write to the pixels would
  // show.
  cursor.X = cursor.Y = -1;
  MoveListCursor(&down, &cursor, &own, &scroll, 50, 10, 400, 5, 20, 0);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(cursor.X, -1);
}

TEST_F(MenuCursorTest, TheSavedCopyComesBack) {
  // The last four values are the saved copy, still empty. SaveCursor fills them from the live
  // ones, so a second save would replace the first.
  MenuCursor c{2, 3, 40, 60, 0, 0, 0, 0};
  SaveCursor(&c);
  c.Column = 7;
  c.Y = 1;
  RestoreCursor(&c);
  EXPECT_EQ(c.Column, 2);
  EXPECT_EQ(c.Y, 60);
  // Clearing wipes the saved copy along with the live position, so nothing is left to restore.
  ClearCursor(&c);
  EXPECT_EQ(c.SavedRow, 0);
  EXPECT_EQ(c.Row, 0);
}

}  // namespace
