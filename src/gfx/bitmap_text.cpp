/*
 * Walks a string byte by byte, picks each glyph's sheet cell from the current kana mode and blits
 * it within one sprite batch.
 */
#include "gfx/bitmap_text.hpp"

#include <cstdarg>
#include <cstdio>

#include "gfx/blit.hpp"
#include "gfx/sprite_batch.hpp"

// Byte 0xB1 is column 1, row 11; in hiragana mode row 11 becomes 1, and row 12 of 0xC0 becomes 8.
BitmapTextCell BitmapTextCellOf(unsigned char b, bool katakana) {
  BitmapTextCell cell{b % 16, b / 16};
  if (!katakana) {
    if (b >= 0xA6 && b <= 0xBF) cell.row -= 10;
    if (b >= 0xC0 && b <= 0xDD) cell.row -= 4;
  }
  return cell;
}

void DrawBitmapText(SD* dst, int x, int y, int cw, int ch, SD* sheet, const char* text) {
  if (!text) return;
  BeginSpriteBatch(0);
  int offset = 0;
  int lineY = y;
  bool katakana = false;
  for (const char* p = text; *p; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    switch (b) {
      case '\n':
      case ':':
        lineY += ch;
        offset = 0;
        // Markup leaves by continue, which skips the drawing below and takes up no cell.
        continue;
      case '@':
        katakana = false;
        continue;
      case '^':
        katakana = true;
        continue;
      case '$':
        continue;
      default:
        break;
    }
    BitmapTextCell cell = BitmapTextCellOf(b, katakana);
    DDBlt(dst, x + offset, lineY, cw, ch, sheet, cell.column * cw, cell.row * ch, 1);
    offset += cw;
    // The line wraps at the display's width, counted from the text's start.
    if (DDWidth > 0 && offset >= DDWidth) {
      // On a 640-pixel display with 32-pixel cells, the wrap comes after 20 characters.
      lineY += ch;
      offset = 0;
    }
  }
  FlushSpriteBatch();
}

void DrawBitmapTextF(SD* dst, int x, int y, int cw, int ch, SD* sheet, const char* format, ...) {
  char text[256];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  DrawBitmapText(dst, x, y, cw, ch, sheet, text);
}
