#pragma once
// Single-byte text drawn cell by cell from a bitmap-font sheet of 16 x 16
// cells, with the program's markup: "^" katakana, "@" hiragana (the start),
// "\n" and ":" a new line at the start x, "$" skipped. In hiragana mode the
// half-width katakana bytes 0xA6-0xBF are drawn from rows 0 and 1 and
// 0xC0-0xDD from rows 8 and 9, where the sheet keeps the hiragana.
#include "core/logs.hpp"
#include "gfx/display_context.hpp"

void DrawBitmapText(SD* dst, int x, int y, int cellWidth, int cellHeight, SD* sheet,
                    const char* text);
// printf rules into 256 bytes: the text is cut at 255.
void DrawBitmapTextF(SD* dst, int x, int y, int cellWidth, int cellHeight, SD* sheet,
                     const char* format, ...) KZ_PRINTF(7, 8);

// The sheet cell (column, row) a byte is drawn from in either mode.
struct BitmapTextCell {
  int column = 0;
  int row = 0;
};
BitmapTextCell BitmapTextCellOf(unsigned char byte, bool katakana);
