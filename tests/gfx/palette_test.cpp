/*
 * Loads palettes and transmit colours from small bitmaps under each back end and compares what
 * lands in BasePalette, TransmitPixel and the display contexts with values worked out by hand. The
 * back end is global state, so the table-driven tests call SetUp again for every case and
 * DDRelease at its end. Within a case the usual order is bitmap file, Init, palette, then transmit
 * colour, and the surface copies tested later depend on that transmit colour. The blend and rotate
 * tests work on plain arrays instead.
 */
#include "gfx/palette.hpp"

#include <gtest/gtest.h>

#include "gfx/display_fixture.hpp"

namespace {

using kztest::SaveBitmap;
using kztest::TestColor;

class PaletteTest : public kztest::DisplayTest {};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// Drops peFlags, so a test that cares about the flags has to compare them separately.
Rgb Of(const PaletteEntry& e) { return Rgb{e.peRed, e.peGreen, e.peBlue}; }
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

TEST_F(PaletteTest, EachBackEndReadsThePaletteAsItsPrecisionGives) {
  const plat::RgbQuad c35 = TestColor(35);
  const Rgb table{c35.rgbRed, c35.rgbGreen, c35.rgbBlue};
  struct Case {
    const char* name;
    int d3d, bits, windowed;
    Rgb entry35;
    int flags35;
  };
  // A channel of 200 shows the spread: through the A1R5G5B5 texture it becomes 200 >> 3 = 25 and
  // then 25 * 255 / 31 = 205, while a 16-bit DirectDraw display leaves it at 25.
  const Case cases[] = {
      {"d3d 32", 1, 32, 1, table, 255},
      // Through an A1R5G5B5 texture: 5 bits brought back to 8 (x 255 / 31).
      {"d3d 16", 1, 16, 1, Rgb{(table.r >> 3) * 255 / 31, (table.g >> 3) * 255 / 31, (table.b >> 3) * 255 / 31}, 255},
      {"dd 8", 0, 8, 0, table, plat::PC_RESERVED},
      // At the display's own precision.
      {"dd 16", 0, 16, 0, Rgb{table.r >> 3, table.g >> 2, table.b >> 3}, 0},
      {"dd 32", 0, 32, 1, table, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(Init(c.d3d, c.bits, c.windowed));
    ASSERT_TRUE(DDLoadPaletteFromFile(BasePalette, "bmp\\Palette.bmp", c.windowed));
    // Block pixel (column 3, row 10) is entry 35.
    EXPECT_EQ(Of(BasePalette[35]), c.entry35);
    EXPECT_EQ(BasePalette[35].peFlags, c.flags35);
    if (c.bits == 8) {
      // PC_EXPLICIT marks an entry that names a hardware palette slot rather than a colour, so
      // only the flag is checked here.
      EXPECT_EQ(BasePalette[5].peFlags, plat::PC_EXPLICIT);
      PaletteEntry shown[256];
      DDPalette->GetEntries(0, 0, 256, shown);
      EXPECT_EQ(Of(shown[35]), c.entry35) << "the hardware palette has it";
    }
    DDRelease();
  }
}

TEST_F(PaletteTest, AShortEightBitPaletteIsReadFromItsTableAtSixteenBits) {
  // Only 8 rows high, so the row 10 that is sampled for entry 35 does not exist. The values
  // expected below are therefore the table's full 8-bit channels, not the 5-6-5 ones a 16-bit
  // display gave in the test above.
  SaveBitmap("bmp/Short.bmp", kztest::IndexedBitmap(16, 8, [](int x, int) { return x; }));
  ASSERT_TRUE(Init(0, 16, 0));
  ASSERT_TRUE(DDLoadPaletteFromFile(BasePalette, "bmp\\Short.bmp", 0));
  const plat::RgbQuad c = TestColor(200);
  EXPECT_EQ(Of(BasePalette[200]), (Rgb{c.rgbRed, c.rgbGreen, c.rgbBlue}));
  EXPECT_FALSE(DDLoadPaletteFromFile(BasePalette, "bmp\\Missing.bmp", 0));
}

TEST_F(PaletteTest, TheTransmitColourAsTheExamplesGiveIt) {
  const plat::RgbQuad white{255, 255, 255, 0};
  struct Case {
    const char* name;
    int d3d, bits, windowed;
    std::uint32_t pixel;
    Rgb rgbTransmit;
    std::uint32_t backBuffer;
    std::uint16_t opaque16;
  };
  // White at five bits is 31 per channel, and backBuffer holds those reduced values as bytes under
  // full alpha: 31 is 0x1F, hence 0xFF1F1F1F. At 32 bits the channels stay 255.
  const Case cases[] = {
      {"d3d 16", 1, 16, 1, 0xFFFF, Rgb{31, 31, 31}, 0xFF1F1F1F, 0xFFFF},
      {"d3d 32", 1, 32, 1, 0, Rgb{255, 255, 255}, 0xFFFFFFFF, 0},
      {"dd 8", 0, 8, 0, 0, Rgb{}, 0, 0},
      {"dd 16", 0, 16, 0, 0xFFFF, Rgb{}, 0, 0},
      {"dd 32", 0, 32, 1, 0xFFFFFF, Rgb{}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SaveBitmap("bmp/White.bmp", kztest::PaletteBitmap(white));
    ASSERT_TRUE(Init(c.d3d, c.bits, c.windowed));
    ASSERT_TRUE(DDLoadPaletteFromFile(BasePalette, "bmp\\White.bmp", c.windowed));
    ASSERT_EQ(DDSetTransmit("bmp\\White.bmp"), 1);
    // Only the colour bits count: the top byte is ignored at 32 bits, and everything above the low
    // word at the other depths.
    EXPECT_EQ(TransmitPixel & (c.bits == 32 ? 0xFFFFFFu : 0xFFFFu), c.pixel);
    if (c.d3d) {
      const RgbTriple& t = lpDTCon->rgbTransmit;
      EXPECT_EQ((Rgb{t.rgbtRed, t.rgbtGreen, t.rgbtBlue}), c.rgbTransmit);
      EXPECT_EQ(lpDTCon->backBufferTransmit, c.backBuffer);
      EXPECT_EQ(lpDTCon->opaqueTransmit16, c.opaque16);
      EXPECT_EQ(lpDTCon->textureTransmit, 0u);
      EXPECT_EQ(lpDTCon->wTransmit_16, 0);
      EXPECT_TRUE(Has(Debug(), "SetTrans lpDTCon->rgbTransmit.rgbtRed = " + std::to_string(c.rgbTransmit.r)));
    } else if (c.bits != 8) {
      // The DirectDraw context keeps the unreduced 8-bit colour even at 16 bits, where the pixel
      // itself is packed.
      const RgbTriple& t = lpDDCon->transmit;
      EXPECT_EQ((Rgb{t.rgbtRed, t.rgbtGreen, t.rgbtBlue}), (Rgb{255, 255, 255}));
    }
    DDRelease();
  }
  SetUp();
  SaveBitmap("bmp/White.bmp", kztest::PaletteBitmap(white));
  ASSERT_TRUE(Init(1, 16, 1));
  // No palette has been loaded in this part, so the key has to come from the named file. It stays
  // at 255, although rgbTransmit for the same white is 31 on this display.
  ASSERT_EQ(DDSetTransmit("bmp\\White.bmp"), 1);
  EXPECT_EQ(lpDTCon->keyColor16.rgbtRed, 255) << "16-bit textures are keyed with the table's entry 0";
  EXPECT_TRUE(Has(Debug(), "SetTrans(filename) lpDTCon->wTransmit_16 = (0)\n"));
  EXPECT_EQ(DDSetTransmit("bmp\\None.bmp"), 0);
  EXPECT_TRUE(Has(Debug(), "bmp\\None.bmp 作成失敗！\n"));
}

TEST_F(PaletteTest, SixteenBitCopiesKeepPictureColoursOffTheTransmitPixel) {
  // The transmit colour is black: TransmitPixel 0.
  SaveBitmap("bmp/Black.bmp", kztest::PaletteBitmap(plat::RgbQuad{0, 0, 0, 0}));
  // With blue in the low byte, 0x010203 reduces to 1 >> 3, 2 >> 2 and 3 >> 3, all 0, which is the
  // transmit pixel. It would turn into a hole, so it must come out as 1; 0x050305 takes the same
  // path. Only an exact 0x000000 may stay 0.
  SaveBitmap("bmp/True.bmp", kztest::TrueColorBitmap(4, 1, [](int x, int) {
               const std::uint32_t px[4] = {0x000000, 0x010203, 0x0000FF, 0x050305};
               return px[x];
             }));
  ASSERT_TRUE(Init(0, 16, 0));
  ASSERT_TRUE(DDLoadPaletteFromFile(BasePalette, "bmp\\Black.bmp", 0));
  ASSERT_EQ(DDSetTransmit("bmp\\Black.bmp"), 1);
  ASSERT_EQ(TransmitPixel, 0u);
  SD sd;
  // Success is 0 here, the reverse of the palette loader above, which returns true.
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\True.bmp", 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  plat::DirectDrawSurface* s = sd.lpDDS->surface;
  EXPECT_EQ(s->PixelAt(0, 0), 0u) << "the transmit colour itself";
  EXPECT_EQ(s->PixelAt(1, 0), 1u) << "rounds to the transmit pixel, moved one step";
  EXPECT_EQ(s->PixelAt(2, 0), 31u);
  EXPECT_EQ(s->PixelAt(3, 0), 1u);
  DDReleaseSurface(&sd);
  // With a pure blue transmit colour the step goes down, blue being full.
  SaveBitmap("bmp/Blue.bmp", kztest::PaletteBitmap(plat::RgbQuad{255, 0, 0, 0}));
  SaveBitmap("bmp/Near.bmp", kztest::TrueColorBitmap(1, 1, [](int, int) { return 0x0302FFu; }));
  // RgbQuad starts with blue, so the first 255 above makes pure blue, 0x1F when packed. 0x0302FF
  // reduces to the same pixel, and as a step up would leave the five blue bits, the result is
  // 0x1E.
  ASSERT_TRUE(DDLoadPaletteFromFile(BasePalette, "bmp\\Blue.bmp", 0));
  ASSERT_EQ(DDSetTransmit("bmp\\Blue.bmp"), 1);
  ASSERT_EQ(TransmitPixel, 0x1Fu);
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Near.bmp", 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(sd.lpDDS->surface->PixelAt(0, 0), 0x1Eu);
  DDReleaseSurface(&sd);
}

TEST_F(PaletteTest, BlendAndRotateRanges) {
  PaletteEntry src[256], out[256];
  for (int i = 0; i < 256; ++i) {
    src[i] = PaletteEntry{static_cast<std::uint8_t>(i), 200, 100, 0};
    out[i] = PaletteEntry{1, 2, 3, 4};
  }
  // A range whose first index is above its last changes nothing.
  BlendPaletteRange(out, 20, 10, 128, 0, 0, 0, src);
  for (const PaletteEntry& e : out) EXPECT_EQ(Of(e), (Rgb{1, 2, 3}));
  // The weight runs from 0 to 256: 256 gives the source unchanged, 0 the plain target colour. Both
  // ends of the range are written, which is why entry 12 changes below and 13 does not.
  BlendPaletteRange(out, 10, 12, 256, 0, 0, 0, src);
  EXPECT_EQ(Of(out[10]), (Rgb{10, 200, 100}));
  EXPECT_EQ(out[10].peFlags, 1);
  BlendPaletteRange(out, 10, 12, 0, 9, 8, 7, src);
  EXPECT_EQ(Of(out[12]), (Rgb{9, 8, 7}));
  // Halfway to red: (1280 + 32640) >> 8 = 132, with the fraction cut off. The blend starts from
  // src, so what the earlier calls left in out[10] has no effect.
  BlendPaletteRange(out, 10, 10, 128, 255, 0, 0, src);
  EXPECT_EQ(Of(out[10]), (Rgb{(10 * 128 + 255 * 128) >> 8, 100, 50}));
  EXPECT_EQ(Of(out[13]), (Rgb{1, 2, 3}));

  ASSERT_TRUE(Init(0, 8, 0));
  // Direction 0 moves colours up one slot and the last wraps to the first. Entry 200 lies outside
  // the range but is still copied from src; before this call it held 1.
  RotatePaletteRange(out, 192, 199, 1, 0, src);
  EXPECT_EQ(out[192].peRed, 199);
  EXPECT_EQ(out[193].peRed, 192);
  EXPECT_EQ(out[199].peRed, 198);
  EXPECT_EQ(out[200].peRed, 200);
  // Direction 1 moves colours down: slot 198 takes from 198 + 2 = 200, which wraps to 192.
  RotatePaletteRange(out, 192, 199, 2, 1, src);
  EXPECT_EQ(out[192].peRed, 194);
  EXPECT_EQ(out[198].peRed, 192);
  RotatePaletteRange(out, 192, 199, 0, 0, src);
  EXPECT_EQ(out[195].peRed, 195);
  // Rotating in place, as palette cycling does.
  RotatePaletteRange(src, 192, 199, 1, 0, src);
  // With source and destination the same array, old values must be read before they are
  // overwritten, or the 199 stored in slot 192 would spread along the range.
  EXPECT_EQ(src[192].peRed, 199);
  EXPECT_EQ(src[199].peRed, 198);
}

TEST_F(PaletteTest, PaletteNumbersPackAtTheDisplaysPrecision) {
  ASSERT_TRUE(Init(0, 16, 0));
  // Channels are given at display precision, as a 16-bit DirectDraw palette holds them: 31 << 11 |
  // 63 << 5 | 31 = 0xFFFF.
  PaletteEntry e{31, 63, 31, 0};
  EXPECT_EQ(DDPalToRGB16(&e), 0xFFFF);
  PaletteEntry wide{0xFF, 0xFF, 0xFF, 0};
  EXPECT_EQ(DDPalToRGB16(&wide), 0xFFFF) << "channels are masked";
  DDRelease();
  ASSERT_TRUE(Init(1, 16, 1));
  EXPECT_EQ(DDPalToRGB16(&e), 0);
  EXPECT_TRUE(Has(Debug(), "DDPalToRGB16はDirect3Dでは未対応\n"));
}

}  // namespace
