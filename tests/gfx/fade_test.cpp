/*
 * Steps the screen fades one call at a time and compares what each back end shows with two tables
 * of 16 values. A fade keeps its angle in a global between calls, moves it by the step given (6
 * degrees here) and returns true on the call that draws the end. Under Direct3D the result is read
 * as the alpha of a quad. Under DirectDraw it is read from the palette at 8 bits and from
 * recoloured pixels at 16 and 32. Both tables come from the sine of the angle, which the last test
 * checks directly.
 */
#include "gfx/fade.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/blit.hpp"
#include "gfx/display_fixture.hpp"

namespace {

class FadeTest : public kztest::DisplayTest {
 protected:
  // The quad's alpha as the last call wrote it into the back buffer's own buffer.
  static int QuadAlpha() {
    // Works under Direct3D alone, where the back buffer has an lpDT with a vertex buffer. Diffuse
    // is ARGB, so the top byte is the alpha.
    const auto* v = reinterpret_cast<const QuadVertex*>(BackBuffer.lpDT->vertexBuffer->Data());
    return static_cast<int>(v[0].diffuse >> 24);
  }
  static bool Out(bool skip = false) {
    return DDFadeOut(ScreenPalette, 0, 255, 0, 0, 0, 6.0, BasePalette, skip);
  }
  static bool In(bool skip = false) {
    return DDFadeIn(ScreenPalette, 0, 255, 0, 0, 0, 6.0, BasePalette, skip);
  }
};

// Entry i belongs to angle 90 - 6i, so 15 steps and the starting one make 16. The two tables use
// different full scales, 255 for alpha and 256 for weights, and run in opposite directions.
const std::vector<int> kQuadAlpha = {0, 2, 6, 13, 23, 35, 49, 66, 85, 106, 128, 152, 177, 202, 229, 255};
// Entry 10 is 127, not 128: at 30 degrees the computed sine falls just short of one half, and the
// product is cut to a whole number.
const std::vector<int> kWeight = {256, 254, 250, 243, 233, 221, 207, 190, 171, 150, 127, 104, 79, 53, 26, 0};

TEST_F(FadeTest, Direct3DDrawsAQuadOfGrowingOpacityForSixteenCalls) {
  ASSERT_TRUE(Start(1, 32, 1));
  std::vector<int> alphas;
  for (int i = 0; i < 16; ++i) {
    bool done = Out();
    EXPECT_EQ(done, i == 15) << i;
    alphas.push_back(QuadAlpha());
  }
  EXPECT_EQ(alphas, kQuadAlpha);
  EXPECT_EQ(D3DFadeOutAngle, 90) << "ready for the next fade-out";
  EXPECT_EQ(PixelOf(&BackBuffer, 320, 240) & 0xFFFFFF, 0u) << "the last call draws full black";
  // Direct3D 9 puts pixel centres on whole coordinates, so a quad covering 640 x 480 pixels
  // exactly runs from -0.5 to 639.5 and 479.5.
  const auto* v = reinterpret_cast<const QuadVertex*>(BackBuffer.lpDT->vertexBuffer->Data());
  EXPECT_FLOAT_EQ(v[0].x, -0.5f);
  EXPECT_FLOAT_EQ(v[3].x, 639.5f);
  EXPECT_FLOAT_EQ(v[3].y, 479.5f);

  alphas.clear();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(In(), i == 15) << i;
    alphas.push_back(QuadAlpha());
  }
  // A fade-in walks the same angles upwards, from 0 to 90, hence the table read backwards, and
  // then puts its own angle back to 0.
  EXPECT_EQ(alphas, std::vector<int>(kQuadAlpha.rbegin(), kQuadAlpha.rend()));
  EXPECT_EQ(D3DFadeInAngle, 0);
}

// The skipping call draws full black and reports the end. The call after it shows alpha 0, which
// proves the angle went back to 90 instead of going on from the third step.
TEST_F(FadeTest, ASkippedFadeEndsAtOnceAndTheNextStartsAfresh) {
  ASSERT_TRUE(Start(1, 32, 1));
  EXPECT_FALSE(Out());
  EXPECT_FALSE(Out());
  EXPECT_TRUE(Out(true));
  EXPECT_EQ(QuadAlpha(), 255);
  EXPECT_FALSE(Out());
  EXPECT_EQ(QuadAlpha(), 0);
}

TEST_F(FadeTest, AFailedSceneLeavesTheAngleWhereItIs) {
  ASSERT_TRUE(Start(1, 32, 1));
  EXPECT_FALSE(Out());
  EXPECT_EQ(D3DFadeOutAngle, 84);
  // Closes the scene left open, so the next call has to begin one itself and meets the planted
  // failure. The angle stays at 84, the value after one step, so the step can be tried again.
  lpDTCon->inScene = 0;
  lpDevice->EndScene();
  plat::GetDisplayFaults().failBeginScene = 1;
  EXPECT_FALSE(Out());
  EXPECT_EQ(D3DFadeOutAngle, 84);
}

TEST_F(FadeTest, AtEightBitsOnlyThePaletteRangeChanges) {
  ASSERT_TRUE(Start(0, 8, 0));
  BasePalette[100] = PaletteEntry{255, 128, 64, 0};
  BasePalette[5] = PaletteEntry{255, 255, 255, 0};
  // Entry 5 lies below the faded range and starts out white, so a fade that strayed outside the
  // range would darken it.
  ScreenPalette[5] = BasePalette[5];
  std::vector<int> reds;
  for (int i = 0; i < 16; ++i) {
    bool done = DDFadeOut(ScreenPalette, 10, 200, 0, 0, 0, 6.0, BasePalette, false);
    EXPECT_EQ(done, i == 15) << i;
    reds.push_back(ScreenPalette[100].peRed);
    EXPECT_EQ(ScreenPalette[100].peFlags, 1);
    // The display palette is read back on each step too: changing the array alone would not change
    // the screen.
    PaletteEntry shown;
    DDPalette->GetEntries(0, 100, 1, &shown);
    EXPECT_EQ(shown.peRed, ScreenPalette[100].peRed);
  }
  std::vector<int> want;
  // The second step, for example, gives 255 * 254 >> 8 = 253.
  for (int w : kWeight) want.push_back((255 * w) >> 8);
  EXPECT_EQ(reds, want);
  EXPECT_EQ(ScreenPalette[5].peRed, 255) << "outside the range";
  // A fade-in towards white blends from the base palette again.
  for (int i = 0; i < 16; ++i) DDFadeIn(ScreenPalette, 10, 200, 255, 255, 255, 6.0, BasePalette, false);
  // The fade-out left this entry black, so getting 64 back shows that the base palette, not the
  // current screen palette, is the source.
  EXPECT_EQ(ScreenPalette[100].peBlue, 64);
}

TEST_F(FadeTest, TrueColourFadesRecolourASnapshotOfTheFirstStep) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    SetUp();
    ASSERT_TRUE(Start(0, bits, bits == 32 ? 1 : 0));
    BasePalette[7] = PaletteEntry{248, 252, 200, 0};
    // The same colour at the display's precision: 248 >> 3 = 31, 252 >> 2 = 63, 200 >> 3 = 25.
    if (bits == 16) BasePalette[7] = PaletteEntry{31, 63, 25, 0};
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 7);
    std::uint32_t original = BackBuffer.lpDDS->surface->PixelAt(3, 3);
    EXPECT_FALSE(DDFadeOut(ScreenPalette, 0, 255, 0, 0, 0, 6.0, BasePalette, false));
    EXPECT_EQ(ScreenCopy.lpDDS->surface->PixelAt(3, 3), original) << "the snapshot";
    // What the scene draws now does not show: the screen is the snapshot, recoloured.
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 0);
    for (int i = 1; i <= 10; ++i) DDFadeOut(ScreenPalette, 0, 255, 0, 0, 0, 6.0, BasePalette, false);
    std::uint32_t faded = BackBuffer.lpDDS->surface->PixelAt(3, 3);
    // The eleventh step (angle 30) has weight 127.
    if (bits == 32) {
      EXPECT_EQ(faded & 0xFFFFFF, ((248u * 127) >> 8) << 16 | ((252u * 127) >> 8) << 8 | ((200u * 127) >> 8));
    } else {
      // Widens the channel to eight bits, applies the weight and narrows it again, rounding down
      // each time. For 31 of 31: 255, then 255 * 127 >> 8 = 126, then 126 * 31 / 255 = 15.
      auto ch = [](std::uint32_t v, std::uint32_t mask) { return ((v * 255 / mask) * 127 >> 8) * mask / 255; };
      EXPECT_EQ(faded, ch(31, 31) << 11 | ch(63, 63) << 5 | ch(25, 31));
    }
    DDRelease();
  }
}

TEST_F(FadeTest, TheRefusalsOfTheOtherBackEnd) {
  ASSERT_TRUE(Start(1, 32, 1));
  // Under Direct3D the call is turned down with the result 1 and a line in the debug log.
  EXPECT_EQ(DDFade_UnPal(&BackBuffer, 128, 0, 0, 0, &WorkSD), 1);
  EXPECT_TRUE(Has(Debug(), "D3DではDDFade_UnPalは未対応\n"));
}

TEST_F(FadeTest, LevelsFollowTheSineOfTheAngle) {
  for (int i = 0; i < 16; ++i) {
    double angle = 90 - 6 * i;
    // At 84 degrees 255 gives 253.6, cut to 253, so the alpha is 2; 256 gives 254.6, cut to 254.
    EXPECT_EQ(255 - FadeLevel(angle, 255), kQuadAlpha[static_cast<std::size_t>(i)]) << angle;
    EXPECT_EQ(FadeLevel(angle, 256), kWeight[static_cast<std::size_t>(i)]) << angle;
  }
}

}  // namespace
