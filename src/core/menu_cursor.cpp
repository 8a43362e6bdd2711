/*
 * Moves a menu cursor from the direction bits of an input record and works out its pixel position.
 * The grid mover wraps at the edges, while the list mover stops at the ends and shifts a visible
 * window over the items. Both recompute pixels even when no direction is set, so a call without
 * input places the pointer.
 */
#include "core/menu_cursor.hpp"

#include <algorithm>

#include "core/input.hpp"

MenuCursor MainCursor{};

namespace {

// With last = 3, -1 becomes 3 and 4 becomes 0.
int Wrap(int value, int last) {
  if (value < 0) return last;
  if (value > last) return 0;
  return value;
}

}  // namespace

void MoveGridCursor(const InputState* input, MenuCursor* cursor, int cellWidth, int cellHeight,
                    int originX, int originY, int lastColumn, int lastRow) {
  if (lastColumn < 0 || lastRow < 0) return;
  std::uint16_t d = input->Directions;
  // Left wins over right and up over down when both bits are set; a diagonal moves both ways.
  if (d & kDirLeft) {
    --cursor->Column;
  } else if (d & kDirRight) {
    ++cursor->Column;
  }
  if (d & kDirUp) {
    --cursor->Row;
  } else if (d & kDirDown) {
    ++cursor->Row;
  }
  cursor->Row = Wrap(cursor->Row, lastRow);
  cursor->Column = Wrap(cursor->Column, lastColumn);
  cursor->X = originX + cellWidth * cursor->Column;
  cursor->Y = originY + cellHeight * cursor->Row;
}

void MoveListCursor(const InputState* input, MenuCursor* cursor, int* position, int* scroll,
                    int step, int origin, int fixed, int visibleRows, int itemCount, int pageKeys) {
  const int v = visibleRows;
  const int n = itemCount;
  const int page = v - 1;
  std::uint16_t d = input->Directions;
  if (d & kDirUp) {
    // The window scrolls only when the cursor is already on its first visible row. Going below 0
    // here is put right by the clamps further down.
    if (*position - *scroll <= 0) --*scroll;
    --*position;
  } else if (d & kDirDown) {
    if (*position - *scroll >= v - 1) ++*scroll;
    ++*position;
  }
  // With 5 visible rows and 12 items, paging right from 0 gives position 4, scroll 4, then
  // position 8 with scroll clamped from 8 to 7. Scroll now equals 12 - 5, so the next press jumps
  // to item 11.
  if (pageKeys) {
    if (d & kDirRight) {
      if (*scroll == n - v) {
        *position = n - 1;
      } else {
        *scroll += page;
        *position += page;
      }
    } else if (d & kDirLeft) {
      if (*scroll == 0) {
        *position = 0;
      } else {
        *scroll -= page;
        *position -= page;
      }
    }
  }
  // The upper bound first, so that an empty list leaves the position at 0.
  *position = std::max(std::min(*position, n - 1), 0);
  *scroll = std::min(std::max(*scroll, 0), std::max(n - v, 0));
  // The address decides, not the value: a position kept outside the cursor leaves X and Y alone.
  if (position == &cursor->Row) {
    cursor->Y = origin + step * (*position - *scroll);
    cursor->X = fixed;
  } else if (position == &cursor->Column) {
    cursor->X = origin + step * (*position - *scroll);
    cursor->Y = fixed;
  }
}

void ClearCursor(MenuCursor* cursor) { *cursor = MenuCursor{}; }

// There is one saved set, so a second save replaces the first.
void SaveCursor(MenuCursor* cursor) {
  cursor->SavedColumn = cursor->Column;
  cursor->SavedRow = cursor->Row;
  cursor->SavedX = cursor->X;
  cursor->SavedY = cursor->Y;
}

// The saved set survives, so it can be restored repeatedly.
void RestoreCursor(MenuCursor* cursor) {
  cursor->Column = cursor->SavedColumn;
  cursor->Row = cursor->SavedRow;
  cursor->X = cursor->SavedX;
  cursor->Y = cursor->SavedY;
}

void ResetMenuCursor() { MainCursor = MenuCursor{}; }
