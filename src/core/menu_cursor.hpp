#pragma once
// The one cursor every menu moves: a wrap-around grid for short menus and a
// scrolling list for long ones. Each mover sets the pixel position the scene
// draws the pointer at.
struct InputState;

struct MenuCursor {
  int Column = 0;
  int Row = 0;
  int X = 0;
  int Y = 0;
  int SavedColumn = 0;
  int SavedRow = 0;
  int SavedX = 0;
  int SavedY = 0;
};

extern MenuCursor MainCursor;

// A menu with a single column passes a cell width of 0 and a last column of 0.
void MoveGridCursor(const InputState* input, MenuCursor* cursor, int cellWidth, int cellHeight,
                    int originX, int originY, int lastColumn, int lastRow);
// position and scroll are the caller's; when position is the cursor's Row (or
// Column) the cursor's Y (or X) follows the visible row and the other
// coordinate is `fixed`. Left and right move by a page of visibleRows - 1.
void MoveListCursor(const InputState* input, MenuCursor* cursor, int* position, int* scroll,
                    int step, int origin, int fixed, int visibleRows, int itemCount, int pageKeys);
void ClearCursor(MenuCursor* cursor);
void SaveCursor(MenuCursor* cursor);
void RestoreCursor(MenuCursor* cursor);

void ResetMenuCursor();
