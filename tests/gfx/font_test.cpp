/*
 * Checks text from measuring to pixels: character counts, proportional and fixed-cell layout,
 * glyph caches, icon letters, and recovery after surfaces are lost. The fake font back end
 * supplies known glyph shapes, so a test can work out where ink belongs and compare it with the
 * surface. A typical test starts a back end, paints a background, creates a font and then draws,
 * in that order, since a font makes its surfaces for the running display. Fonts that are created
 * successfully enter the global FontList, through which restores and lost-device notices reach
 * them.
 */
#include "gfx/font.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/bitmap_list.hpp"
#include "gfx/display_present.hpp"
#include "gfx/drawing_fixture.hpp"
#include "platform/window.hpp"

namespace {

using kztest::AllBackEnds;
using kztest::BackEnd;
using kztest::kClearTexel;
using plat::fake::FakeGlyph;

// Pins down two counts over double-byte text: characters in the whole text without its line
// breaks, and bytes in the first line.
TEST(FontTextTest, CountsDisplayCharactersAndLineLengths) {
  struct Case {
    const char* text;
    int chars, line;
  };
  // A double-byte character is one character but two bytes, so the first text gives 2 and 3. A
  // lead byte with nothing after it counts as one character, and one followed by a line break does
  // not swallow the break: \"\\x82\\n\" gives 1 and 1.
  for (const Case& c : {Case{"あA\n", 2, 3}, Case{"", 0, 0}, Case{"AB\nCDE", 5, 2},
                        Case{"\n\n", 0, 0}, Case{"A\x82", 2, 2}, Case{"\x82\n", 1, 1},
                        Case{"　x", 2, 3}}) {
    EXPECT_EQ(CountDisplayChars(c.text), c.chars) << c.text;
    EXPECT_EQ(LineLength(c.text), c.line) << c.text;
  }
  EXPECT_EQ(CountDisplayChars(nullptr), 0);
  EXPECT_EQ(std::strlen(FullWidthGlyphList), 512u) << "256 double-byte characters";
}

class FontTest : public kztest::DrawingTest {
 protected:
  // Both constants are positions in the list of distinct colours, passed through U, not palette
  // numbers. That keeps ink and background apart at five bits a channel.
  static constexpr int kBack = 200;
  static constexpr int kInk = 10;
  void StartWith(const BackEnd& b) {
    StartBackEnd(b);
    DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<std::uint32_t>(U(kBack)));
  }
  // A cell width of 0 asks for proportional text; `height` sets the glyph size and is separate
  // from the cell. With `fast` at 1 the font tries to keep glyph caches, which need a cell width.
  bool Make(Font& f, int cw, int ch, int fast, SD* icons = nullptr, int height = 16) {
    return f.Create("ＭＳ ゴシック", 0, height, cw, ch, U(kInk), nullptr, 1, 255, icons, fast);
  }
  // The glyph the fake draws, checked over its advance and the cell height:
  // the ink where it covers, `other` elsewhere.
  void ExpectGlyph(SD* sd, int x, int y, char32_t cp, int cell, int ink, int other) {
    // `cell` is the glyph size given to the fake, not the spacing between characters. It stays 16
    // even for the font with cells of 128.
    plat::Glyph g = FakeGlyph(cp, cell);
    for (int j = 0; j < cell; ++j) {
      for (int i = 0; i < g.advance; ++i) {
        bool on = i >= g.left && i < g.left + g.width && j >= g.top && j < g.top + g.height &&
                  g.Covers(i - g.left, j - g.top);
        // A fatal check leaves this helper alone, not the test that called it, so a mismatch
        // reports one pixel and the test goes on.
        ASSERT_EQ(KeyAt(sd, x + i, y + j), on ? ink : other)
            << "glyph " << static_cast<unsigned>(cp) << " at " << x + i << "," << y + j;
      }
    }
  }
  int Ink() const { return KeyOf(U(kInk)); }
  int Back() const { return KeyOf(U(kBack)); }
};

TEST_F(FontTest, ProportionalTextMeasuresAsItsWidestLineByItsLines) {
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    Font font;
    ASSERT_TRUE(Make(font, 0, 16, 0));
    TextExtent e = font.MeasureText(nullptr, "AB\nあいう\n");
    // Full-width glyphs advance 16 and half-width ones 8. The second line is the widest at 3 * 16
    // = 48, and three lines of 16 make the height 48.
    EXPECT_EQ(e.width, 48);
    EXPECT_EQ(e.height, 48) << "the empty last line counts";
    e = font.MeasureText(nullptr, "A\n\nBCD");
    EXPECT_EQ(e.width, 24);
    EXPECT_EQ(e.height, 48);
    Font cells;
    ASSERT_TRUE(Make(cells, 20, 24, 0));
    e = cells.MeasureTextFixed("あA\nBCD");
    // With fixed cells a half-width letter takes a whole cell, so \"BCD\" at 3 * 20 = 60 beats the
    // first line at 40. The height is 2 * 24.
    EXPECT_EQ(e.width, 60);
    EXPECT_EQ(e.height, 48);
  }
}

TEST_F(FontTest, BothBackEndsDrawTheSameProportionalText) {
  std::vector<int> reference;
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    Font font;
    // Direct3D draws glyph by glyph here and DirectDraw in its fast mode, so the comparison also
    // crosses the two modes.
    ASSERT_TRUE(Make(font, 0, 16, b.direct3D ? 0 : 1));
    font.DrawText(&BackBuffer, 10, 20, "Aあ\nBC", 0);
    ExpectGlyph(&BackBuffer, 10, 20, U'A', 16, Ink(), Back());
    // A half-width letter moves the pen by 8, from 10 to 18; a new line returns to column 10 and
    // goes down by 16.
    ExpectGlyph(&BackBuffer, 18, 20, U'あ', 16, Ink(), Back());
    ExpectGlyph(&BackBuffer, 18, 36, U'C', 16, Ink(), Back());
    EXPECT_EQ(KeyAt(&BackBuffer, 9, 20), Back());
    std::vector<int> p = Picture(&BackBuffer, 64, 64);
    // The first back end supplies the picture that the other four are held to.
    if (reference.empty()) {
      reference = p;
    } else {
      EXPECT_EQ(FirstDifference(reference, p, 64), "");
    }
  }
}

TEST_F(FontTest, FixedCellsGiveTheFullWidthSpaceAWholeCellAndNoInk) {
  for (const BackEnd& b : {BackEnd{"Direct3D 32", 1, 32, 1}, BackEnd{"DirectDraw 32", 0, 32, 1}}) {
    for (int fast : {0, 1}) {
      SCOPED_TRACE(std::string(b.name) + (fast ? " cached" : ""));
      StartWith(b);
      Font font;
      ASSERT_TRUE(Make(font, 16, 16, fast));
      // The cells start at 0, 16, 32, 48 and 64: the full-width space fills the second and the
      // plain space the fourth, which puts the letter A at 64.
      font.DrawText(&BackBuffer, 0, 0, "あ　い A\nう", 0);
      ExpectGlyph(&BackBuffer, 0, 0, U'あ', 16, Ink(), Back());
      for (int x = 16; x < 32; ++x) {
        for (int y = 0; y < 16; ++y) ASSERT_EQ(KeyAt(&BackBuffer, x, y), Back()) << x << "," << y;
      }
      ExpectGlyph(&BackBuffer, 32, 0, U'い', 16, Ink(), Back());
      // Half-width glyphs sit an eighth of the cell in.
      ExpectGlyph(&BackBuffer, 64 + 2, 0, U'A', 16, Ink(), Back());
      ExpectGlyph(&BackBuffer, 0, 16, U'う', 16, Ink(), Back());
    }
  }
}

// The cache is a 16 x 16 table indexed by the byte: the high four bits give the row and the low
// four the column. Glyphs are placed in their cells with the same 2-pixel inset used for drawing
// text.
TEST_F(FontTest, TheHalfWidthCacheHoldsEveryByteInItsOwnCell) {
  for (const BackEnd& b : {BackEnd{"Direct3D 32", 1, 32, 1}, BackEnd{"DirectDraw 16", 0, 16, 0},
                           BackEnd{"DirectDraw 8", 0, 8, 0}}) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    Font font;
    ASSERT_TRUE(Make(font, 16, 16, 1));
    ASSERT_NE(font.m_lpFastFont_Half, nullptr);
    SD* cache = &font.m_lpFastFont_Half->surface;
    EXPECT_EQ(cache->width, 256);
    // Byte 0xB1 from row 11, column 1; byte 0x41 from row 4, column 1.
    ExpectGlyph(cache, 16 + 2, 176, U'ｱ', 16, Ink(), kClearTexel);
    ExpectGlyph(cache, 16 + 2, 64, U'A', 16, Ink(), kClearTexel);
    // 0x80 is row 8, column 0, hence 128 down. It is looked up through the code page because it
    // has no character to write in the source.
    ExpectGlyph(cache, 0 + 2, 128, plat::Cp932CodeToUnicode(0x80), 16, Ink(), kClearTexel);
    EXPECT_EQ(KeyAt(cache, 1, 1), kClearTexel) << "row 0 is not drawn";
  }
}

TEST_F(FontTest, TheFullWidthCacheGrowsUntilFullAndThenCharactersAreDrawnDirectly) {
  for (const BackEnd& b : {BackEnd{"Direct3D 32", 1, 32, 1}, BackEnd{"DirectDraw 32", 0, 32, 1}}) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    Font font;
    ASSERT_TRUE(Make(font, 16, 16, 1));
    FastFont* full = font.m_lpFastFont_FullAdd.get();
    ASSERT_NE(full, nullptr);
    // The cache has 32 columns, and the number of rows depends on the back end.
    EXPECT_EQ(full->capacity, b.direct3D ? 32 * 32 : 32 * 30);
    EXPECT_EQ(full->count, 256) << "the list, ト twice";
    // With a doubled character, looking it up has to settle on one cell; the lower index wins.
    EXPECT_EQ(full->Find("ト")->index, 185) << "the first ト is found";
    font.DrawText(&BackBuffer, 0, 0, "漢あ", 0);
    // One of the two characters is new. It gets index 256, and at 32 to a row that is row 8,
    // column 0, so its cell starts at 0,128.
    ASSERT_EQ(full->count, 257);
    EXPECT_EQ(full->glyphs.back().x, 0);
    EXPECT_EQ(full->glyphs.back().y, 8 * 16);
    ExpectGlyph(&full->surface, 0, 128, U'漢', 16, Ink(), kClearTexel);
    ExpectGlyph(&BackBuffer, 0, 0, U'漢', 16, Ink(), Back());
    ExpectGlyph(&BackBuffer, 16, 0, U'あ', 16, Ink(), Back());
    font.DrawText(&BackBuffer, 0, 20, "漢", 0);
    EXPECT_EQ(full->count, 257) << "drawn from the cache";
    ExpectGlyph(&BackBuffer, 0, 20, U'漢', 16, Ink(), Back());

    // Large cells make a cache the list alone fills.
    Font big;
    // Cells of 128 leave room for fewer than 256 characters, so the cache is full as soon as it is
    // made.
    ASSERT_TRUE(Make(big, 128, 128, 1, nullptr, 16));
    FastFont* small = big.m_lpFastFont_FullAdd.get();
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->count, small->capacity);
    EXPECT_LT(small->capacity, 256);
    // The same character was drawn at 0,0 before; without this fill the check below could pass on
    // the old ink.
    DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<std::uint32_t>(U(kBack)));
    big.DrawText(&BackBuffer, 0, 0, "漢", 0);
    EXPECT_EQ(small->count, small->capacity) << "not added";
    EXPECT_EQ(small->Find("漢"), nullptr);
    ExpectGlyph(&BackBuffer, 0, 0, U'漢', 16, Ink(), Back());
  }
}

// Direct3D can't render into a system-memory texture, so the text is made elsewhere and copied
// with the transmit colour left out. The coloured ground between the strokes shows that the copy
// was keyed.
TEST_F(FontTest, TextForASystemMemoryTextureIsComposedAndCopiedKeyed) {
  StartWith({"Direct3D 32", 1, 32, 1});
  Font font;
  ASSERT_TRUE(Make(font, 0, 16, 0));
  SD* system = Blank(64, 32, 1, DTMEMORYTYPE_SYSTEM);
  DDFillSurface(system, static_cast<std::uint32_t>(U(9)));
  font.DrawText(system, 4, 4, "AB", 0);
  ExpectGlyph(system, 4, 4, U'A', 16, Ink(), KeyOf(U(9)));
  ExpectGlyph(system, 12, 4, U'B', 16, Ink(), KeyOf(U(9)));
  // On a render-target texture it is drawn in place.
  SD* target = Blank(64, 32, 1);
  DDFillSurface(target, static_cast<std::uint32_t>(U(9)));
  font.DrawText(target, 4, 4, "A", 0);
  ExpectGlyph(target, 4, 4, U'A', 16, Ink(), KeyOf(U(9)));
  // Drawing on a texture changes the device's render target; unless it is put back, later drawing
  // would land on the texture.
  EXPECT_EQ(lpDevice->RenderTarget(), BackBuffer.lpDT->lpSurface) << "back to the current target";
}

TEST_F(FontTest, IconLettersAreDrawnFromTheIconSheet) {
  for (const BackEnd& b : {BackEnd{"Direct3D 32", 1, 32, 1}, BackEnd{"DirectDraw 32", 0, 32, 1}}) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    // 26 cells side by side, one for each small letter, in a colour that tells the letter: cell n
    // shows U(120 + n).
    SD* icons = Sheet(16 * 26, 16, [](int x, int) { return U(120 + x / 16); });
    Font font;
    ASSERT_TRUE(Make(font, 16, 16, 0, icons));
    font.DrawText(&BackBuffer, 0, 0, "Ab\nあc", 0);
    ExpectGlyph(&BackBuffer, 2, 0, U'A', 16, Ink(), Back());
    EXPECT_EQ(KeyAt(&BackBuffer, 20, 4), KeyOf(U(121))) << "\"b\" is icon 1";
    // The capital stays a normal glyph, while the small letter is replaced by a cell of the sheet.
    // The test point lies inside the second text cell, which covers columns 16 to 31.
    EXPECT_EQ(KeyAt(&BackBuffer, 20, 20), KeyOf(U(122))) << "\"c\" after a double-byte character";
    // Clears the icons just drawn, whose colours would otherwise still be there at the point
    // tested.
    DDFillRect(&BackBuffer, 0, 0, 64, 64, static_cast<std::uint32_t>(U(kBack)));
    font.DrawText(&BackBuffer, 0, 0, "Ab", 1);
    EXPECT_EQ(KeyAt(&BackBuffer, 20, 4), Back()) << "no icons asked for";
  }
}

TEST_F(FontTest, CachesComeBackAfterTheirSurfacesAreLost) {
  for (const BackEnd& b : {BackEnd{"Direct3D 32", 1, 32, 1}, BackEnd{"DirectDraw 16", 0, 16, 0}}) {
    SCOPED_TRACE(b.name);
    StartWith(b);
    Font font;
    ASSERT_TRUE(Make(font, 16, 16, 1));
    // Adds a character that is not in the starting list, so the restore has to redraw from the
    // cache's own record and not from the list alone.
    font.DrawText(&BackBuffer, 0, 0, "漢", 0);
    ASSERT_EQ(FontList.size(), 1u);
    if (b.direct3D) {
      // A lost device has to reach the state where it can be reset before the restore can succeed.
      lpDevice->LoseDevice();
      lpDevice->MakeResettable();
      ASSERT_EQ(DDRestoreSurface(), 1);
      EXPECT_TRUE(Has(Debug(), "Font i = 0\n"));
      EXPECT_EQ(font.d3dFont->LostNotices(), 1);
    } else {
      lpDD->LoseSurfaces();
      ASSERT_TRUE(DDRestore());
    }
    // The flag alone would not prove much, so the pixels are checked too: the added glyph in its
    // old cell and one from the half-width cache.
    EXPECT_EQ(font.m_lpFastFont_FullAdd->surface.contentLost, 0);
    EXPECT_EQ(font.m_lpFastFont_FullAdd->count, 257) << "what was added during play survives";
    ExpectGlyph(&font.m_lpFastFont_FullAdd->surface, 0, 128, U'漢', 16, Ink(), kClearTexel);
    ExpectGlyph(&font.m_lpFastFont_Half->surface, 16 + 2, 176, U'ｱ', 16, Ink(), kClearTexel);
  }
}

TEST_F(FontTest, LostDeviceNoticesReachEveryFont) {
  StartWith({"Direct3D 32", 1, 32, 1});
  Font a, b;
  ASSERT_TRUE(Make(a, 0, 16, 0));
  ASSERT_TRUE(Make(b, 0, 16, 0));
  // Ids follow the order of creation and match the numbers in the log lines.
  EXPECT_EQ(a.id, 0);
  EXPECT_EQ(b.id, 1);
  NotifyFontsLostDevice();
  // A font holds two device objects, the Direct3D font and the sprite; one of them is checked on
  // either font.
  EXPECT_EQ(a.d3dFont->LostNotices(), 1);
  EXPECT_EQ(b.sprite->LostNotices(), 1);
  EXPECT_TRUE(Has(Debug(), "Font i = 0\nFont i = 1\n"));
  // Released twice, harmlessly; the font stays listed.
  a.Release();
  a.Release();
  EXPECT_EQ(a.gdiFont, nullptr);
  // Releasing frees the font's resources but keeps its place in the list.
  EXPECT_EQ(FontList.size(), 2u);
}

TEST_F(FontTest, AWorkSurfaceThatCannotBeMadeClosesTheProgram) {
  StartWith({"DirectDraw 32", 0, 32, 1});
  // Makes surface creation fail, so Create stops at the work surface: it returns false, logs the
  // surface's name and asks the window to close.
  plat::GetDisplayFaults().failOffscreenSurfaces = 2;
  Font font;
  EXPECT_FALSE(Make(font, 0, 16, 1));
  EXPECT_TRUE(Has(Debug(), "DDCreateSurface Font::Work\n"));
  EXPECT_TRUE(FontList.empty()) << "not registered";
  plat::Message m;
  // Other messages may be queued as well, so the whole queue is read and one WM_CLOSE among them
  // is enough.
  bool closed = false;
  while (plat::PeekMessage(&m)) closed = closed || m.message == plat::WM_CLOSE;
  EXPECT_TRUE(closed);
}

// A cache needs cells of a fixed width, and this font has none. Create still succeeds: it logs the
// missing spacing, makes no half-width cache and leaves fastMode at 1, so code that draws has to
// test the cache pointer and not the mode.
TEST_F(FontTest, AFastFontWithoutCellsSaysSoAndKeepsNoCache) {
  StartWith({"DirectDraw 32", 0, 32, 1});
  Font font;
  ASSERT_TRUE(Make(font, 0, 16, 1));
  EXPECT_TRUE(Has(Debug(), "※フォントクラスで文字間が未設定！\n"));
  EXPECT_EQ(font.m_lpFastFont_Half, nullptr);
  EXPECT_EQ(font.fastMode, 1);
  // Text still comes out, at its proportional position, without the 2-pixel inset of fixed cells.
  font.DrawText(&BackBuffer, 0, 0, "A", 0);
  ExpectGlyph(&BackBuffer, 0, 0, U'A', 16, Ink(), Back());
}

}  // namespace
