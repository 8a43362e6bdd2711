/*
 * Checks the blits and fills pixel by pixel, mostly by repeating the same calls under each back
 * end. A test starts a back end, makes its sheets, paints the background and then compares what it
 * reads back with the value computed for the source pixel. Where DirectDraw and Direct3D are meant
 * to differ, as in shrinking or in filling with number 0, the expected value depends on the back
 * end. Clipping is also tested as plain arithmetic, without a device. Other tests cover drawing on
 * the CPU, mirrored alias sheets and the scene and render target steps.
 */
#include "gfx/blit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "gfx/drawing_fixture.hpp"
#include "gfx/palette.hpp"
#include "gfx/sprite_batch.hpp"
#include "gfx/surface.hpp"

namespace {

using kztest::AllBackEnds;
using kztest::BackEnd;
using kztest::kClearTexel;

class BlitTest : public kztest::DrawingTest {
 protected:
  // The colour that shows where a blit leaves the screen alone.
  static constexpr int kBackground = 200;
  void FillBack() { DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<std::uint32_t>(U(kBackground))); }
  int Back() const { return KeyOf(U(kBackground)); }
};

TEST_F(BlitTest, AClippedBlitShowsTheMatchingPartOfTheSource) {
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    SD* sheet = Sheet(64, 32, Ramp);
    FillBack();
    // Ten of the 32 columns are cut off, so screen column j shows source column j + 10 and column
    // 22 is background again.
    DDBlt(&BackBuffer, -10, 5, 32, 32, sheet, 0, 0, 0);    // past the left edge
    DDBlt(&BackBuffer, 630, 100, 32, 32, sheet, 0, 0, 0);  // past the right edge
    // Seven rows are lost at the top, leaving 25; the source starts at column 32, so the two edge
    // columns checked are 32 and 63.
    DDBlt(&BackBuffer, 200, -7, 32, 32, sheet, 32, 0, 0);  // past the top
    DDBlt(&BackBuffer, 300, 470, 32, 32, sheet, 0, 0, 0);  // past the bottom
    for (int i = 0; i < 32; ++i) {
      for (int j = 0; j < 22; ++j) ASSERT_EQ(KeyAt(&BackBuffer, j, 5 + i), KeyOf(Ramp(j + 10, i))) << j << "," << i;
      ASSERT_EQ(KeyAt(&BackBuffer, 22, 5 + i), Back());
      for (int j = 0; j < 10; ++j) ASSERT_EQ(KeyAt(&BackBuffer, 630 + j, 100 + i), KeyOf(Ramp(j, i)));
    }
    for (int i = 0; i < 25; ++i) {
      ASSERT_EQ(KeyAt(&BackBuffer, 200, i), KeyOf(Ramp(32, i + 7))) << i;
      ASSERT_EQ(KeyAt(&BackBuffer, 231, i), KeyOf(Ramp(63, i + 7))) << i;
    }
    EXPECT_EQ(KeyAt(&BackBuffer, 200, 25), Back());
    // Screen column 305 is the sixth of a blit placed at 300, which is source column 5; ten rows
    // fit above the edge at 480.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(KeyAt(&BackBuffer, 305, 470 + i), KeyOf(Ramp(5, i)));

    // Sizes of zero or less draw nothing.
    std::vector<int> before = Picture(&BackBuffer, 640, 64);
    DDBlt(&BackBuffer, 0, 0, 0, 32, sheet, 0, 0, 0);
    DDBlt(&BackBuffer, 0, 0, 32, -1, sheet, 0, 0, 0);
    DDBltStretch(&BackBuffer, 0, 0, 32, 32, sheet, 0, 0, 0, 32, 0);
    DDBltStretch(&BackBuffer, 0, 0, 32, 32, sheet, 0, 0, 32, 0, 0);
    // The source starts at 64, exactly the width of the sheet, so not one column is left.
    DDBlt(&BackBuffer, 0, 0, 32, 32, sheet, 64, 0, 0);  // wholly right of the sheet
    DDBlt(&BackBuffer, -40, 0, 32, 32, sheet, 0, 0, 0);  // wholly left of the screen
    // The calls above aim at the top 64 rows, so comparing that strip is enough.
    EXPECT_EQ(FirstDifference(before, Picture(&BackBuffer, 640, 64), 640), "");
  }
}

// Calls ClipBlitRects alone on two surfaces that have a size and nothing else.
TEST(ClipBlitRectsTest, CutsBothRectanglesAsEachBackEndDoes) {
  // The rectangles only: a source of 64 x 32 onto a destination of 640 x 480.
  SD dst, src;
  dst.width = 640, dst.height = 480;
  src.width = 64, src.height = 32;
  struct Case {
    const char* what;
    bool direct3D;
    int in[8];   // x y w h sx sy sw sh
    bool draws;
    int out[8];
  };
  // At equal size both rectangles lose the same pixels: from x -10 a width of 32 becomes 22 and
  // the source starts at 10. Scaled ones lose in proportion: a 20-wide target with a 40-wide
  // source loses 10 and 20. Under Direct3D a 64-wide source from column 32 has 32 columns left, so
  // a target of 100 shrinks to 50. A source start of -3 takes 3 off both widths and leaves the
  // target at x 5.
  const Case cases[] = {
      {"same size, left", false, {-10, 0, 32, 32, 0, 0, 32, 32}, true, {0, 0, 22, 32, 10, 0, 22, 32}},
      {"same size, right", true, {630, 0, 32, 32, 0, 0, 32, 32}, true, {630, 0, 10, 32, 0, 0, 10, 32}},
      {"same size, source cut", false, {0, 0, 32, 32, 48, 16, 32, 32}, true, {0, 0, 16, 16, 48, 16, 16, 16}},
      {"negative source start", false, {5, 5, 8, 8, -3, 0, 8, 8}, true, {5, 5, 5, 8, 0, 0, 5, 8}},
      {"nothing left", false, {-40, 0, 32, 32, 0, 0, 32, 32}, false, {}},
      {"scaled, source cut", true, {0, 0, 100, 100, 32, 0, 64, 32}, true, {0, 0, 50, 100, 32, 0, 32, 32}},
      {"scaled mirror keeps its start", true, {0, 0, 64, 64, 64, 0, -64, 32}, true, {0, 0, 64, 64, 64, 0, -64, 32}},
      {"scaled, DirectDraw clips left", false, {-10, 0, 20, 10, 0, 0, 40, 20}, true, {0, 0, 10, 10, 20, 0, 20, 20}},
      {"scaled, DirectDraw clips right", false, {630, 0, 20, 10, 0, 0, 40, 20}, true, {630, 0, 10, 10, 0, 0, 20, 20}},
      {"scaled, wholly outside", false, {-30, 0, 20, 10, 0, 0, 40, 20}, false, {}},
      {"zero source width", true, {0, 0, 10, 10, 0, 0, 0, 10}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DTCon con;
    // Whether lpDTCon is set decides between the Direct3D and the DirectDraw rules, so a local
    // object stands in for a device.
    lpDTCon = c.direct3D ? &con : nullptr;
    int v[8];
    // The function changes the eight values in place, hence the copy.
    std::copy(std::begin(c.in), std::end(c.in), v);
    bool draws = ClipBlitRects(&dst, &v[0], &v[1], &v[2], &v[3], &src, &v[4], &v[5], &v[6], &v[7]);
    // The pointer must not outlive con, which ends with this pass of the loop.
    lpDTCon = nullptr;
    EXPECT_EQ(draws, c.draws);
    // When nothing is to be drawn the rectangles have no promised content and are not compared.
    if (!c.draws || !draws) continue;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], c.out[i]) << "value " << i;
  }
}

TEST_F(BlitTest, TransparentBlitsSkipTheTransmitColourAndOpaqueOnesShowIt) {
  // Every third diagonal is a hole, for example (0, 0) and (1, 2).
  auto keyed = [](int x, int y) { return (x + y) % 3 == 0 ? 0 : Ramp(x, y); };
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    SD* sheet = Sheet(32, 32, keyed);
    FillBack();
    DDBlt(&BackBuffer, 0, 0, 32, 32, sheet, 0, 0, 1);
    DDBlt(&BackBuffer, 40, 0, 32, 32, sheet, 0, 0, 0);
    // Onto a keyed surface an opaque copy leaves its keyed texels transparent.
    SD* texture = Blank(32, 32, 1);
    // The surface starts filled with U(9), so a hole that was skipped instead of copied would show
    // that colour and not kClearTexel.
    DDFillSurface(texture, static_cast<std::uint32_t>(U(9)));
    DDBlt(texture, 0, 0, 32, 32, sheet, 0, 0, 0);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        bool hole = (x + y) % 3 == 0;
        ASSERT_EQ(KeyAt(&BackBuffer, x, y), hole ? Back() : KeyOf(Ramp(x, y))) << x << "," << y;
        // The opaque copy writes the transmit colour as it looks on the back buffer, where the
        // transparent one leaves the background.
        ASSERT_EQ(KeyAt(&BackBuffer, 40 + x, y), hole ? BackTransmitKey() : KeyOf(Ramp(x, y)));
        ASSERT_EQ(KeyAt(texture, x, y), hole ? kClearTexel : KeyOf(Ramp(x, y)));
      }
    }
  }
}

TEST_F(BlitTest, SixteenBitCpuBlitsKeyOnBitsFifteenAndThirteen) {
  ASSERT_TRUE(Start(1, 16, 1));
  SD* src = Blank(4, 1, 1, DTMEMORYTYPE_SYSTEM);
  SD* dst = Blank(4, 1, 1, DTMEMORYTYPE_SYSTEM);
  // A pixel is drawn if bit 13 or bit 15 is set. The last value, 0x1FFF, is not zero but has
  // neither bit and is skipped like 0x0000.
  const std::uint16_t in[4] = {0x2000, 0x0000, 0x8000, 0x1FFF};
  {
    // The inner block ends both locks before DDBlt uses the surfaces.
    SurfaceLock s, d;
    ASSERT_TRUE(s.Lock(src));
    ASSERT_TRUE(d.Lock(dst));
    for (int i = 0; i < 4; ++i) {
      std::memcpy(s.Row(0) + 2 * i, &in[i], 2);
      // The target starts with a value found nowhere in the source, so a skipped pixel can be told
      // from a copied one.
      std::uint16_t fill = 0x7C1F;
      std::memcpy(d.Row(0) + 2 * i, &fill, 2);
    }
  }
  DDBlt(dst, 0, 0, 4, 1, src, 0, 0, 1);
  const std::uint32_t want[4] = {0x2000, 0x7C1F, 0x8000, 0x7C1F};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelOf(dst, i, 0), want[i]) << i;
}

TEST_F(BlitTest, FillsByPaletteNumberAndTheTransmitColour) {
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    FillBack();
    // Ten pixels from -5 leave columns and rows 0 to 4, so 4 is the last one filled and 5 is still
    // background.
    DDFillRect(&BackBuffer, -5, -5, 10, 10, static_cast<std::uint32_t>(U(3)));
    EXPECT_EQ(KeyAt(&BackBuffer, 4, 4), KeyOf(U(3)));
    EXPECT_EQ(KeyAt(&BackBuffer, 5, 4), Back());
    EXPECT_EQ(KeyAt(&BackBuffer, 4, 5), Back());
    // Palette number 0 on a keyed surface makes it transparent.
    SD* texture = Blank(16, 16, 1);
    DDFillSurface(texture, static_cast<std::uint32_t>(U(4)));
    DDFillRect(texture, 2, 2, 4, 4, 0);
    EXPECT_EQ(KeyAt(texture, 3, 3), kClearTexel);
    EXPECT_EQ(KeyAt(texture, 6, 6), KeyOf(U(4)));
    // On the back buffer it is the transmit colour under DirectDraw and
    // changes nothing under Direct3D, where that colour has no alpha.
    DDFillRect(&BackBuffer, 100, 100, 4, 4, 0);
    EXPECT_EQ(KeyAt(&BackBuffer, 101, 101), b.direct3D ? Back() : TransmitKey());
    // Above 255: colour 0, and under Direct3D the line of the conversion.
    DDFillRect(texture, 8, 8, 4, 4, 300);
    EXPECT_EQ(KeyAt(texture, 9, 9), kClearTexel);
    // The flag of the back end is the expected result: the line must appear under Direct3D and
    // must be absent under DirectDraw.
    EXPECT_EQ(Has(Debug(), "PalNumToRGB(DWORD dwPalNum) Err dwPalNum = 300\n"), b.direct3D != 0);
  }
}

// Places the fills at (40, 40) on surfaces of 64 x 64 and more. If a size of -10 were turned into
// the span from 30 to 40, it would land on visible pixels and show up in the comparison.
TEST_F(BlitTest, FillsOfNoSizeOrANegativeSizeDrawNothing) {
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    FillBack();
    SD* texture = Blank(64, 64, 1);
    DDFillSurface(texture, static_cast<std::uint32_t>(U(4)));
    // Drawn on the CPU under Direct3D, so the size check of that path is covered as well.
    SD* system = Blank(64, 64, 1, DTMEMORYTYPE_SYSTEM);
    DDFillSurface(system, static_cast<std::uint32_t>(U(4)));
    const std::vector<int> back = Picture(&BackBuffer, 128, 128);
    const std::vector<int> tex = Picture(texture, 64, 64);
    const std::vector<int> sys = Picture(system, 64, 64);
    const int sizes[][2] = {{-10, 10}, {10, -10}, {-10, -10}, {0, 10}, {10, 0}};
    // Runs the sizes once with direct fills and once between BeginFillBatch and FlushFillBatch,
    // since queued fills take another way to the surface.
    for (bool batched : {false, true}) {
      if (batched) BeginFillBatch();
      for (const auto& wh : sizes) {
        for (SD* sd : {&BackBuffer, texture, system}) {
          DDFillRect(sd, 40, 40, wh[0], wh[1], static_cast<std::uint32_t>(U(9)));
          DDFillRect(sd, 40, 40, wh[0], wh[1], 0);  // the transmit colour clears keyed surfaces
        }
      }
      // The queue has to be flushed before the pictures are read, or a wrongly queued fill would
      // go unnoticed.
      if (batched) FlushFillBatch();
    }
    EXPECT_EQ(FirstDifference(back, Picture(&BackBuffer, 128, 128), 128), "");
    EXPECT_EQ(FirstDifference(tex, Picture(texture, 64, 64), 64), "");
    EXPECT_EQ(FirstDifference(sys, Picture(system, 64, 64), 64), "");
  }
}

TEST_F(BlitTest, SystemMemoryTexturesAreDrawnOnTheCpu) {
  // Direct3D at both depths; full screen is listed apart because its 16-bit back buffer has the
  // 565 layout.
  for (const BackEnd& b : {BackEnd{"32 bits", 1, 32, 1}, BackEnd{"16 bits", 1, 16, 1},
                           BackEnd{"16 bits, full screen", 1, 16, 0}}) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    SD* sheet = Sheet(64, 32, Ramp);
    SD* system = Blank(48, 40, 1, DTMEMORYTYPE_SYSTEM);
    DDFillSurface(system, static_cast<std::uint32_t>(U(7)));
    DDFillRect(system, 40, 0, 8, 8, 0);
    // Four columns fall off the left edge, so columns 0 to 27 show source columns 4 to 31, and
    // rows 8 to 39 show the whole height. Column 28 is the first that keeps the fill.
    DDBlt(system, -4, 8, 32, 32, sheet, 0, 0, 1);
    DDBltStretch(system, 30, 30, 16, 8, sheet, 0, 0, 8, 4, 0);
    EXPECT_EQ(KeyAt(system, 0, 8), KeyOf(Ramp(4, 0)));
    EXPECT_EQ(KeyAt(system, 27, 39), KeyOf(Ramp(31, 31)));
    // Colours filled on the CPU are compared through CpuFillKey, while copied pixels use KeyOf.
    EXPECT_EQ(KeyAt(system, 28, 8), CpuFillKey(U(7)));
    EXPECT_EQ(KeyAt(system, 47, 39), CpuFillKey(U(7))) << "the fill reaches the last column and row";
    EXPECT_EQ(KeyAt(system, 41, 1), kClearTexel);
    EXPECT_EQ(KeyAt(system, 47, 7), kClearTexel) << "so does the transparent one";
    EXPECT_EQ(KeyAt(system, 47, 8), CpuFillKey(U(7)));
    // The 8 source columns are doubled to 16, so j 5 shows column 2; row 31 is the second screen
    // row of source row 0.
    for (int j = 0; j < 16; ++j) EXPECT_EQ(KeyAt(system, 30 + j, 31), KeyOf(Ramp(j / 2, 0))) << j;
    // Back onto the screen, keyed.
    DDFillRect(&BackBuffer, 0, 0, 64, 64, static_cast<std::uint32_t>(U(kBackground)));
    DDBlt(&BackBuffer, 0, 0, 48, 40, system, 0, 0, 1);
    EXPECT_EQ(KeyAt(&BackBuffer, 0, 8), KeyOf(Ramp(4, 0)));
    EXPECT_EQ(KeyAt(&BackBuffer, 41, 1), Back());
    // Every pixel in its own colour, on the full-screen 565 back buffer too.
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 48; ++x) {
        // The expected value is read from the texture itself, so this pass checks the way to the
        // screen and not the drawing before it.
        const int texel = KeyAt(system, x, y);
        ASSERT_EQ(KeyAt(&BackBuffer, x, y), texel == kClearTexel ? Back() : texel) << x << "," << y;
      }
    }
  }
}

// First checks the rectangles that ApplyAliasMirror returns, then the pixels that DDBlt draws from
// them.
TEST_F(BlitTest, AliasSurfacesDrawTheirCellsMirrored) {
  ASSERT_TRUE(Start(1, 32, 1));
  SD* base = Sheet(64, 32, Ramp);
  // Linked to base with cells 32 pixels wide.
  SD* mirror = Sheet(64, 32, Ramp, 32, base);
  struct Case {
    int sx, sw;
    int outX, outW;
  };
  // The start moves to the mirrored end of the range and the width turns negative. A 16-wide part
  // at 40 begins 8 into the cell at 32, so it is read backwards from 32 + 32 - 8 = 56. The 64-wide
  // one spans two cells and is left alone.
  for (const Case& c : {Case{0, 32, 32, -32}, Case{32, 32, 64, -32}, Case{40, 16, 56, -16},
                        Case{0, 64, 0, 64}}) {
    int sx = c.sx, sy = 0, sw = c.sw, sh = 32;
    ApplyAliasMirror(mirror, &sx, &sy, &sw, &sh);
    EXPECT_EQ(sx, c.outX) << c.sx << "," << c.sw;
    EXPECT_EQ(sw, c.outW) << c.sx << "," << c.sw;
    EXPECT_EQ(sh, 32) << "no mirror cell height";
    sx = c.sx, sw = c.sw;
    ApplyAliasMirror(base, &sx, &sy, &sw, &sh);
    EXPECT_EQ(sw, c.sw) << "a sheet that is no alias";
  }
  FillBack();
  DDBlt(&BackBuffer, 0, 0, 32, 32, mirror, 0, 0, 1);
  DDBlt(&BackBuffer, 100, 0, 16, 32, mirror, 40, 0, 1);
  DDBlt(&BackBuffer, 200, 0, 64, 32, mirror, 0, 0, 1);
  for (int y = 0; y < 32; ++y) {
    for (int j = 0; j < 32; ++j) ASSERT_EQ(KeyAt(&BackBuffer, j, y), KeyOf(Ramp(31 - j, y))) << j;
    // Reading back from 56 makes 55 the first column drawn and 40 the last.
    for (int j = 0; j < 16; ++j) ASSERT_EQ(KeyAt(&BackBuffer, 100 + j, y), KeyOf(Ramp(55 - j, y))) << j;
    // Wider than a cell, so the columns keep their order.
    for (int j = 0; j < 64; ++j) ASSERT_EQ(KeyAt(&BackBuffer, 200 + j, y), KeyOf(Ramp(j, y))) << j;
  }
}

TEST_F(BlitTest, StretchedAndMirroredBlits) {
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    SD* sheet = Sheet(64, 32, Ramp);
    FillBack();
    // Doubled in both directions: screen column 5 shows source column 2.
    DDBltStretch(&BackBuffer, 0, 0, 64, 32, sheet, 0, 0, 32, 16, 1);
    DDBltStretch(&BackBuffer, 100, 0, 16, 16, sheet, 0, 0, 32, 32, 1);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) ASSERT_EQ(KeyAt(&BackBuffer, x, y), KeyOf(Ramp(x / 2, y / 2))) << x << "," << y;
    }
    // Shrunk, DirectDraw takes every other pixel from the first; Direct3D
    // samples at pixel centres, which fall on the second.
    const int first = b.direct3D ? 1 : 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        ASSERT_EQ(KeyAt(&BackBuffer, 100 + x, y), KeyOf(Ramp(2 * x + first, 2 * y + first)));
      }
    }
    // The negative width below is tested for Direct3D alone.
    if (!b.direct3D) continue;
    // A negative source width mirrors under Direct3D.
    DDBltStretch(&BackBuffer, 200, 0, 32, 32, sheet, 32, 0, -32, 32, 1);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(KeyAt(&BackBuffer, 200 + x, 3), KeyOf(Ramp(31 - x, 3))) << x;
  }
}

TEST_F(BlitTest, SceneAndRenderTargetSteps) {
  EXPECT_FALSE(BeginSceneOnce()) << "no device";
  ASSERT_TRUE(Start(1, 32, 1));
  EXPECT_TRUE(BeginSceneOnce());
  EXPECT_TRUE(lpDevice->InScene());
  // A second call in the same frame reports success and leaves the open scene as it is.
  EXPECT_TRUE(BeginSceneOnce()) << "once per frame";
  EndSceneIfBegun();
  EXPECT_FALSE(lpDevice->InScene());
  // The flag must be cleared along with the device's scene, or the next frame would not begin one.
  EXPECT_FALSE(lpDTCon->inScene);
  // Set after the scene was ended, so that the next call really reaches the device and fails
  // there.
  plat::GetDisplayFaults().failBeginScene = 1;
  EXPECT_FALSE(BeginSceneOnce());
  EXPECT_TRUE(Has(Report(), "BeginScene Err "));

  SD* sheet = Sheet(32, 32, Ramp);
  EXPECT_FALSE(SetRenderTargetSurface(sheet)) << "a file texture is no render target";
  SD* target = Blank(32, 32, 1);
  // The target itself is valid here, so the refusal comes from the device and is written to the
  // report.
  plat::GetDisplayFaults().failSetRenderTarget = 1;
  EXPECT_FALSE(SetRenderTargetSurface(target));
  EXPECT_TRUE(Has(Report(), "SetRenderTarget Err 88760101 (E)\n"));
  // Every operation leaves the device drawing to the current target.
  DDBlt(target, 0, 0, 32, 32, sheet, 0, 0, 0);
  DDFillRect(target, 0, 0, 4, 4, 5);
  // Drawing into the texture switches the render target for a moment; if it were not switched
  // back, later drawing would end up in the texture.
  EXPECT_EQ(lpDevice->RenderTarget(), BackBuffer.lpDT->lpSurface);
  // Even the real back buffer does not count while the program runs in a window, and another
  // surface does not count either.
  EXPECT_FALSE(IsFullScreenBackBuffer(&BackBuffer)) << "windowed";
  EXPECT_FALSE(IsFullScreenBackBuffer(target));
}

}  // namespace
