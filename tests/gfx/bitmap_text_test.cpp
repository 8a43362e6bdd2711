/*
 * Checks how text bytes are mapped to cells of a 16 by 16 font sheet and where those cells land on
 * the screen. SetUpSheet starts a back end and makes a sheet whose cells carry their column and
 * row as colours, and CellAt reads these back from the screen. The tests can thus name the cell
 * drawn at a position without knowing any glyph. They cover the kana markup, line breaks and
 * wrapping, the length limit of formatted text and bytes above 127.
 */
#include "gfx/bitmap_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gfx/bitmap_list.hpp"
#include "gfx/drawing_fixture.hpp"

namespace {

using kztest::AllBackEnds;
using kztest::BackEnd;

class BitmapTextTest : public kztest::DrawingTest {
 protected:
  static constexpr int kCell = 16;
  // Call it before drawing or using CellAt: it sets sheet_ for the started back end and paints the
  // background in U(200), which stands for no column or row.
  void SetUpSheet(const BackEnd& b) {
    StartBackEnd(b);
    sheet_ = Sheet(16 * kCell, 16 * kCell, [](int x, int y) { return CellPixel(kCell, kCell, x, y); });
    DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<std::uint32_t>(U(200)));
  }
  // The sheet cell drawn with its top-left at (x, y): its column from the
  // top half's colour, its row from the bottom half's; (-1, -1) for none.
  std::pair<int, int> CellAt(int x, int y) {
    // With 16-pixel cells the samples lie at x + 8, y + 2 and y + 14, away from the keyed corner
    // pixel.
    int top = KeyAt(&BackBuffer, x + kCell / 2, y + 2);
    int bottom = KeyAt(&BackBuffer, x + kCell / 2, y + kCell - 2);
    std::pair<int, int> cell{-1, -1};
    // Columns use U(0) to U(15) and rows U(16) to U(31), so the two halves cannot be confused.
    for (int i = 0; i < 16; ++i) {
      if (KeyOf(U(i)) == top) cell.first = i;
      if (KeyOf(U(16 + i)) == bottom) cell.second = i;
    }
    return cell;
  }
  using Cell = std::pair<int, int>;
  SD* sheet_ = nullptr;
};

TEST_F(BitmapTextTest, MarkupSwitchesBetweenKatakanaAndHiragana) {
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    SetUpSheet(b);
    // Both letters are byte 0xB1. After the first markup byte it keeps row 11, its high half;
    // after the second it moves to row 1. The column stays at the low half, 1.
    DrawBitmapText(&BackBuffer, 0, 0, kCell, kCell, sheet_, "\x5E\xB1\x40\xB1");
    EXPECT_EQ(CellAt(0, 0), (Cell{1, 11})) << "katakana ア where its byte points";
    EXPECT_EQ(CellAt(16, 0), (Cell{1, 1})) << "hiragana あ, with no gap for the markup";
    EXPECT_EQ(CellAt(32, 0), (Cell{-1, -1}));
    // Every text starts in hiragana mode, whatever the last one ended in.
    DrawBitmapText(&BackBuffer, 0, 32, kCell, kCell, sheet_, "^");
    DrawBitmapText(&BackBuffer, 0, 32, kCell, kCell, sheet_, "\xC0\xDE^\xC0\xDE");
    EXPECT_EQ(CellAt(0, 32), (Cell{0, 8}));
    EXPECT_EQ(CellAt(16, 32), (Cell{14, 13})) << "the voiced mark keeps its own cell";
    EXPECT_EQ(CellAt(32, 32), (Cell{0, 12}));
    EXPECT_EQ(CellAt(48, 32), (Cell{14, 13}));
    // The keyed pixel of each cell shows what was there.
    EXPECT_EQ(KeyAt(&BackBuffer, 0, 0), KeyOf(U(200)));
  }
}

TEST(BitmapTextCellTest, HiraganaRowsFollowTheSheetLayout) {
  struct Case {
    unsigned char byte;
    bool katakana;
    int column, row;
  };
  // The cases stand at the edges of the moved ranges. In hiragana mode 0xA6 goes from row 10 to 0,
  // 0xBF from 11 to 1, 0xC0 from 12 to 8 and 0xDD from 13 to 9. Their neighbours 0xA5 and 0xDE
  // keep the row of their high half, as letters do in both modes.
  for (const Case& c : {Case{'A', false, 1, 4}, Case{'A', true, 1, 4}, Case{0xA1, false, 1, 10},
                        Case{0xA5, false, 5, 10}, Case{0xA6, false, 6, 0}, Case{0xA6, true, 6, 10},
                        Case{0xBF, false, 15, 1}, Case{0xC0, false, 0, 8}, Case{0xC0, true, 0, 12},
                        Case{0xDD, false, 13, 9}, Case{0xDE, false, 14, 13}, Case{0xDF, true, 15, 13},
                        Case{0xFF, false, 15, 15}}) {
    BitmapTextCell cell = BitmapTextCellOf(c.byte, c.katakana);
    EXPECT_EQ(cell.column, c.column) << int{c.byte} << (c.katakana ? " katakana" : "");
    EXPECT_EQ(cell.row, c.row) << int{c.byte} << (c.katakana ? " katakana" : "");
  }
}

TEST_F(BitmapTextTest, LineBreaksSkipsAndWrapping) {
  SetUpSheet({"Direct3D 32", 1, 32, 1});
  DrawBitmapText(&BackBuffer, 100, 50, kCell, kCell, sheet_, "AB:C\nD$E");
  EXPECT_EQ(CellAt(100, 50), (Cell{1, 4}));
  EXPECT_EQ(CellAt(116, 50), (Cell{2, 4}));
  EXPECT_EQ(CellAt(100, 66), (Cell{3, 4})) << "\":\" starts a line at the start x";
  EXPECT_EQ(CellAt(100, 82), (Cell{4, 4})) << "so does \"\\n\"";
  EXPECT_EQ(CellAt(116, 82), (Cell{5, 4})) << "\"$\" leaves no gap";
  EXPECT_EQ(CellAt(132, 82), (Cell{-1, -1}));

  // The line wraps when the offset, not x + offset, reaches the display width.
  std::string line(41, 'A');
  DrawBitmapText(&BackBuffer, 100, 200, kCell, kCell, sheet_, line.c_str());
  // The 34th cell starts at 628 and is cut by the screen edge at 640, but the line goes on. The
  // break comes at the 41st cell, whose offset is 40 * 16 = 640.
  EXPECT_EQ(CellAt(100 + 33 * 16, 200), (Cell{1, 4}));
  EXPECT_EQ(CellAt(100, 216), (Cell{1, 4})) << "the 41st cell";
  EXPECT_EQ(CellAt(116, 216), (Cell{-1, -1}));
}

TEST_F(BitmapTextTest, FormattedTextIsCutAt255Bytes) {
  SetUpSheet({"DirectDraw 32", 0, 32, 1});
  // Cells of 2 x 2 fit a 16 x 16 grid into 32 pixels, and with one colour each byte leaves the
  // same mark. Byte n then covers the columns from 2 * (n - 1).
  SD* solid = Sheet(32, 32, [](int, int) { return U(50); });
  std::string many(300, 'A');
  DrawBitmapTextF(&BackBuffer, 0, 100, 2, 2, solid, "%s", many.c_str());
  EXPECT_EQ(KeyAt(&BackBuffer, 2 * 254, 100), KeyOf(U(50))) << "byte 255";
  EXPECT_EQ(KeyAt(&BackBuffer, 2 * 255, 100), KeyOf(U(200))) << "byte 256 is not drawn";
  DrawBitmapTextF(&BackBuffer, 0, 120, 2, 2, solid, "%d-%s", 42, "x");
  EXPECT_EQ(KeyAt(&BackBuffer, 6, 120), KeyOf(U(50)));
  EXPECT_EQ(KeyAt(&BackBuffer, 8, 120), KeyOf(U(200))) << "four bytes: 42-x";
}

TEST_F(BitmapTextTest, TextBytesAreUnsigned) {
  SetUpSheet({"DirectDraw 8", 0, 8, 0});
  // Read as signed characters these bytes would be -1 and -128 and point outside the sheet;
  // unsigned, 0xFF is column 15 of row 15 and 0x80 column 0 of row 8.
  DrawBitmapText(&BackBuffer, 0, 0, kCell, kCell, sheet_, "\xFF\x80");
  EXPECT_EQ(CellAt(0, 0), (Cell{15, 15}));
  EXPECT_EQ(CellAt(16, 0), (Cell{0, 8}));
}

}  // namespace
