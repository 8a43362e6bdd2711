/*
 * Draws numbers, spinning cards, split pictures, circles, frames and text windows into the back
 * buffer, then reads single pixels back to see where they landed. Each test repeats its checks on
 * both entries of kBackEnds. StartWith has to come first in a pass: it fills the screen with one
 * background colour, and whatever differs from that colour later counts as drawn. The source
 * sheets are coloured by position, so a key read back also tells which part of the source was
 * copied.
 */
#include "gfx/widgets.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "gfx/drawing_fixture.hpp"

namespace {

using kztest::BackEnd;

const BackEnd kBackEnds[] = {{"Direct3D 32", 1, 32, 1}, {"DirectDraw 32", 0, 32, 1}};

class WidgetsTest : public kztest::DrawingTest {
 protected:
  static constexpr int kBack = 200;
  // The fill needs a started back end, so the order is fixed. It also wipes what the previous pass
  // drew. A test picture must not use U(200), because Drawn would take such a pixel for
  // background.
  void StartWith(const BackEnd& b) {
    StartBackEnd(b);
    DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<std::uint32_t>(U(kBack)));
  }
  int Back() const { return KeyOf(U(kBack)); }
  bool Drawn(int x, int y) const { return KeyAt(&BackBuffer, x, y) != Back(); }
  // The drawn run of a row: first column and length.
  std::pair<int, int> RunOnRow(int y, int from, int to) const {
    // The count is of drawn pixels and not of a span, so a hole in the row makes n smaller than
    // the distance between its ends. The column `to` is excluded, and an empty row gives {-1, 0}.
    int first = -1, n = 0;
    for (int x = from; x < to; ++x) {
      if (!Drawn(x, y)) continue;
      if (first < 0) first = x;
      ++n;
    }
    return {first, n};
  }
  // A strip of ten digits, 16 x 16, the cell of digit d in colour U(60 + d), at (0, 16).
  SD* Digits() {
    // Rows outside 16..31 hold U(59), which DigitsAt does not recognise, so a number copied from
    // the wrong source row reads back as dashes.
    return Sheet(160, 48, [](int x, int y) { return y >= 16 && y < 32 ? U(60 + x / 16) : U(59); });
  }
  // The digits drawn from x on, one per 16 pixels, as text ("-" for nothing).
  std::string DigitsAt(int x, int y, int cells) const {
    std::string out;
    for (int i = 0; i < cells; ++i) {
      // Samples the middle of each 16 x 16 cell, so a digit must sit on the cell grid to be
      // recognised by its colour.
      int k = KeyAt(&BackBuffer, x + 16 * i + 8, y + 8);
      char c = '-';
      for (int d = 0; d < 10; ++d) {
        if (k == KeyOf(U(60 + d))) c = static_cast<char>('0' + d);
      }
      out += c;
    }
    return out;
  }
};

TEST_F(WidgetsTest, NumbersAreRightAlignedOrCentredWithoutLeadingZeros) {
  for (const BackEnd& b : kBackEnds) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    SD* digits = Digits();
    struct Case {
      int value, minDigits, centre;
      const char* shown;  // six cells from x
    };
    // minDigits reserves cells but prints no zeros: 7 in three cells leaves two empty cells on its
    // left, or one when centred, as half of the 32 spare pixels is 16. Longer values run on to the
    // right, as 12345 does from the same x. Zero still shows one digit, and -42 shows its digits
    // without a sign.
    const Case cases[] = {
        {7, 3, 0, "--7---"},     {7, 3, 1, "-7----"},     {12345, 3, 0, "12345-"},
        {0, 1, 0, "0-----"},     {40, 0, 0, "40----"},    {-42, 3, 0, "-42---"},
        {INT_MIN, 1, 0, "214748"},
    };
    int y = 0;
    for (const Case& c : cases) {
      DrawNumber(&BackBuffer, 100, y, 16, 16, digits, 0, 16, 1, c.value, c.minDigits, c.centre);
      EXPECT_EQ(DigitsAt(100, y, 6), c.shown) << c.value << " " << c.minDigits << " " << c.centre;
      y += 20;
    }
    // INT_MIN is the seventh case, so its row is 6 * 20 = 120. Its first six digits were checked
    // in the loop, and the remaining four of 2147483648 start six cells further on.
    EXPECT_EQ(DigitsAt(100 + 6 * 16, 120, 4), "3648") << "all ten digits of the most negative value";
  }
}

TEST_F(WidgetsTest, TheSpinningCardNarrowsAndTurnsOver) {
  for (const BackEnd& b : kBackEnds) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    SD* faces = Sheet(64, 16, [](int x, int) { return x < 32 ? U(70) : U(71); });
    const int front = KeyOf(U(70)), back = KeyOf(U(71));
    struct Case {
      int time;
      int first, width;
      bool showsFront;
    };
    // w 32: half 16, period 32.
    const Case cases[] = {{0, 0, 32, true},  {1, 1, 30, true},   {15, 15, 2, true},
                          {16, 15, 2, false}, {31, 0, 32, false}, {32, 0, 32, false},
                          {47, 15, 2, false}, {48, 15, 2, true},  {64, 0, 32, true},  {-5, 0, 32, true}};
    int y = 0;
    // The inset on each side climbs from 0 to 15 and falls back to 0 within 32 ticks, and the
    // width is 32 minus twice the inset: time 1 gives 30, time 15 gives 2. The face changes at the
    // narrowest point, at 16 and again at 48, so a full turn takes 64 ticks. A negative time shows
    // the unturned front.
    for (const Case& c : cases) {
      DrawSpinBlit(&BackBuffer, 100, y, 32, 16, faces, 0, 0, faces, 32, 0, 32, 16, 1, c.time, 0);
      auto run = RunOnRow(y + 8, 90, 150);
      EXPECT_EQ(run.first, 100 + c.first) << "time " << c.time;
      EXPECT_EQ(run.second, c.width) << "time " << c.time;
      EXPECT_EQ(KeyAt(&BackBuffer, 100 + c.first, y + 8), c.showsFront ? front : back) << "time " << c.time;
      y += 20;
    }
    // About the horizontal axis: h 16, half 8.
    DrawSpinBlit(&BackBuffer, 300, 0, 32, 16, faces, 0, 0, faces, 32, 0, 32, 16, 1, 7, 1);
    // Time 7 insets the card by 7 rows at top and bottom, leaving 16 - 14 = 2 rows, 7 and 8.
    // Column 316 is the middle of the card.
    int rows = 0, top = -1;
    for (int yy = 0; yy < 20; ++yy) {
      if (Drawn(316, yy)) {
        if (top < 0) top = yy;
        ++rows;
      }
    }
    EXPECT_EQ(top, 7);
    EXPECT_EQ(rows, 2);
    // Any other axis draws nothing; a card too small to turn shows its front.
    DrawSpinBlit(&BackBuffer, 400, 0, 32, 16, faces, 0, 0, faces, 32, 0, 32, 16, 1, 3, 2);
    EXPECT_EQ(RunOnRow(8, 390, 450).second, 0);
    DrawSpinBlit(&BackBuffer, 500, 0, 1, 16, faces, 0, 0, faces, 32, 0, 32, 16, 1, 3, 0);
    DrawSpinBlit(&BackBuffer, 520, 0, 16, 1, faces, 0, 0, faces, 32, 0, 32, 16, 1, 3, 1);
    // Half of a size of 1 is 0, which leaves no steps to turn through, so time 3 has no effect on
    // either card.
    EXPECT_EQ(KeyAt(&BackBuffer, 500, 8), front);
    EXPECT_EQ(KeyAt(&BackBuffer, 525, 0), front);
  }
}

TEST_F(WidgetsTest, TheSplitBurstsIntoFourQuarters) {
  for (const BackEnd& b : kBackEnds) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    SD* sheet = Sheet(64, 64, Ramp);
    // A size of 33 halves to 16, and each quarter moves 5 pixels outwards: the left ones start at
    // 100 - 5 = 95, the right ones at 100 + 16 + 5 = 121.
    DrawSplitBlit(&BackBuffer, 100, 100, 33, 33, sheet, 0, 0, 5, 1);
    struct Quarter {
      int dx, dy, sx, sy;
    };
    for (const Quarter& q : {Quarter{95, 95, 0, 0}, Quarter{121, 95, 16, 0}, Quarter{95, 121, 0, 16},
                             Quarter{121, 121, 16, 16}}) {
      // Steps of 5 visit 0, 5, 10 and 15, so both edges of each quarter are included.
      for (int i = 0; i < 16; i += 5) {
        for (int j = 0; j < 16; j += 5) {
          EXPECT_EQ(KeyAt(&BackBuffer, q.dx + j, q.dy + i), KeyOf(Ramp(q.sx + j, q.sy + i)))
              << q.dx << "," << q.dy << " +" << j << "," << i;
        }
      }
    }
    // The right quarters end at 121 + 15 = 136, and the gap runs from 111 to 120.
    EXPECT_FALSE(Drawn(137, 121)) << "the odd last column is not drawn";
    EXPECT_FALSE(Drawn(111, 100)) << "the gap between the quarters";
  }
}

TEST_F(WidgetsTest, TheCircleIsCopiedStripByStrip) {
  for (const BackEnd& b : kBackEnds) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    SD* sheet = Sheet(64, 64, Ramp);
    // Radius 1: both strips have width 0.
    DrawCircleBlit(&BackBuffer, 50, 50, 64, 64, 1, 1, sheet, 32, 32, 1);
    for (int y = 45; y < 55; ++y) EXPECT_EQ(RunOnRow(y, 40, 60).second, 0) << y;
    // Radius 2: the row offsets 1, 0 and -1, two pixels each.
    DrawCircleBlit(&BackBuffer, 100, 100, 64, 64, 2, 1, sheet, 32, 32, 1);
    // The loop goes beyond the circle to show that offsets of 2 and 3 stay empty on both sides.
    // Column 99 is one left of the centre, hence source column 32 - 1 = 31.
    for (int i = -3; i <= 3; ++i) {
      auto run = RunOnRow(100 + i, 90, 110);
      if (i >= -1 && i <= 1) {
        EXPECT_EQ(run, (std::pair<int, int>{99, 2})) << i;
        EXPECT_EQ(KeyAt(&BackBuffer, 99, 100 + i), KeyOf(Ramp(31, 32 + i)));
      } else {
        EXPECT_EQ(run.second, 0) << i;
      }
    }
    // Radius 8, the source columns limited to 3 either side of its centre
    // and the rows to 2 above and below.
    DrawCircleBlit(&BackBuffer, 200, 200, 3, 2, 8, 1, sheet, 32, 32, 1);
    // The limits are half open: a limit of 2 admits rows -2..1, and a limit of 3 admits columns
    // 197..202.
    for (int i = -8; i < 8; ++i) {
      auto run = RunOnRow(200 + i, 180, 220);
      if (i >= -2 && i < 2) {
        EXPECT_EQ(run, (std::pair<int, int>{197, 6})) << i;
      } else {
        EXPECT_EQ(run.second, 0) << i;
      }
    }
    EXPECT_EQ(KeyAt(&BackBuffer, 197, 199), KeyOf(Ramp(29, 31)));
    // Bands of four rows, each as wide as the chord at its middle row.
    DrawCircleBlit(&BackBuffer, 300, 300, 64, 64, 8, 4, sheet, 32, 32, 1);
    // The half width is the root of 64 - m * m, rounded down, with m two rows into the band: m = 6
    // gives 5, so the run starts at 295 and is 10 wide; m = 2 gives 7, so 293 and 14.
    auto bandRun = [&](int i) { return RunOnRow(300 + i, 280, 320); };
    EXPECT_EQ(bandRun(4), (std::pair<int, int>{295, 10})) << "rows 4..7, chord at 6";
    EXPECT_EQ(bandRun(7), bandRun(4));
    EXPECT_EQ(bandRun(-8), (std::pair<int, int>{295, 10})) << "rows -8..-5, chord at -6";
    EXPECT_EQ(bandRun(0), (std::pair<int, int>{293, 14})) << "rows 0..3, chord at 2";
    EXPECT_EQ(bandRun(8).second, 0);
    // Offset (-5, -8) from the centre on screen is the same offset from (32, 32) in the sheet.
    EXPECT_EQ(KeyAt(&BackBuffer, 295, 292), KeyOf(Ramp(27, 24)));
  }
}

TEST_F(WidgetsTest, FramesLieInsideTheirRectangle) {
  for (const BackEnd& b : kBackEnds) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    const auto pal = static_cast<std::uint32_t>(U(5));
    // The rectangle covers columns 10..39 and rows 10..29, so a border of 2 leaves 12..37 by
    // 12..27 open. The points below lie on either side of those edges.
    DrawFrameRect(&BackBuffer, 10, 10, 30, 20, 2, pal);
    EXPECT_TRUE(Drawn(10, 10));
    EXPECT_TRUE(Drawn(11, 25));
    EXPECT_TRUE(Drawn(39, 29));
    EXPECT_TRUE(Drawn(38, 15));
    EXPECT_FALSE(Drawn(12, 12)) << "inside";
    EXPECT_FALSE(Drawn(37, 27));
    EXPECT_FALSE(Drawn(40, 15)) << "outside";
    EXPECT_FALSE(Drawn(9, 10));
    // Half the width or more fills it; thicker than the rectangle still stays in it.
    DrawFrameRect(&BackBuffer, 100, 10, 20, 10, 10, pal);
    DrawFrameRect(&BackBuffer, 200, 10, 10, 6, 40, pal);
    for (int y = 0; y < 60; ++y) {
      for (int x = 90; x < 260; ++x) {
        bool inA = x >= 100 && x < 120 && y >= 10 && y < 20;
        bool inB = x >= 200 && x < 210 && y >= 10 && y < 16;
        // ASSERT stops at the first wrong pixel, where EXPECT could report thousands.
        ASSERT_EQ(Drawn(x, y), inA || inB) << x << "," << y;
      }
    }
    // A zero width and a zero border both draw nothing; row 12 would cross either frame.
    DrawFrameRect(&BackBuffer, 300, 10, 0, 10, 2, pal);
    DrawFrameRect(&BackBuffer, 300, 10, 10, 10, 0, pal);
    EXPECT_EQ(RunOnRow(12, 290, 320).second, 0);
  }
}

TEST_F(WidgetsTest, WindowsHaveTheirBackgroundInsideAndTheFrameOutside) {
  for (const BackEnd& b : kBackEnds) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    SD* background = Sheet(64, 64, Ramp);
    SD* font = Sheet(256, 256, [](int x, int y) { return CellPixel(16, 16, x, y); });
    // The window's 40 x 30 area is columns 100..139 and rows 100..129. The border of 2 is added
    // around it, reaching 98..141 and 98..131.
    DrawWindowText(&BackBuffer, 100, 100, 40, 30, background, 2, static_cast<std::uint32_t>(U(5)),
                   font, 16, 16, "A", 8);
    EXPECT_EQ(KeyAt(&BackBuffer, 100, 130 - 1), KeyOf(Ramp(0, 29)));
    EXPECT_EQ(KeyAt(&BackBuffer, 139, 129), KeyOf(Ramp(39, 29)));
    EXPECT_EQ(KeyAt(&BackBuffer, 98, 98), KeyOf(U(5))) << "the frame is outside";
    EXPECT_EQ(KeyAt(&BackBuffer, 141, 131), KeyOf(U(5)));
    EXPECT_FALSE(Drawn(97, 97));
    EXPECT_FALSE(Drawn(142, 120));
    // The text starts at the window's top edge, offset to the right.
    EXPECT_EQ(KeyAt(&BackBuffer, 108 + 8, 100 + 2), KeyOf(U(1))) << "the column of \"A\"";
    // "A" is code 65 = 4 * 16 + 1, so its glyph is in column 1, row 4 of the 16 x 16 grid. The
    // upper part of a cell carries the column colour and the lower part the row colour, 16 + 4.
    EXPECT_EQ(KeyAt(&BackBuffer, 108 + 8, 100 + 14), KeyOf(U(16 + 4))) << "its row";
  }
}

}  // namespace
