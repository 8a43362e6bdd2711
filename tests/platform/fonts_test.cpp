/*
 * Checks text drawing at two levels: the GDI-style fonts that write into a plain pixel buffer, and
 * the D3DX-style font that draws on a Direct3D back buffer. Some tests use the default font back
 * end and test general properties, while others install fake fonts whose glyph masks are known, so
 * that single pixels can be predicted. Fonts are created through plat::CreateFontA or
 * D3DXCreateFontA and must be given back before TearDown, where the fixtures compare the live
 * object counts with those taken in SetUp.
 */
#include "platform/fonts.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx_font.hpp"
#include "platform/fake/fake_fonts.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"

namespace {

// A 32-bit target of its own memory, filled with one colour.
struct Canvas {
  // The target points into the pixels vector, so the vector must not be resized, and a copied
  // Canvas would still draw into the original's memory. Rows have no padding, which is why At()
  // can index by width instead of pitch.
  Canvas(int w, int h, std::uint32_t fill = 0x00102030) : pixels(static_cast<std::size_t>(w) * h, fill) {
    target.pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
    target.pitch = w * 4;
    target.width = w;
    target.height = h;
    target.bitsPerPixel = 32;
    target.redMask = 0xFF0000;
    target.greenMask = 0xFF00;
    target.blueMask = 0xFF;
  }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * target.width + x]; }
  int Count(std::uint32_t v) const {
    int n = 0;
    for (std::uint32_t p : pixels) n += p == v;
    return n;
  }
  std::vector<std::uint32_t> pixels;
  plat::PixelTarget target;
};

// The caller owns the font and must pass it to DeleteFont. A positive height gives the cell, a
// negative one the character; the result is null when no face can be found.
plat::GdiFont* Gothic(int height, const char* face = "ＭＳ ゴシック") {
  return plat::CreateFontA(height, 0, 0, 0, 400, 0, 0, 0, plat::SHIFTJIS_CHARSET, 0, 0, 0, 0, face);
}

class FontsTest : public ::testing::Test {
 protected:
  // The back end is cleared here and again in TearDown so that fake fonts from one test do not
  // reach the next. The count is kept as a baseline because the check is for no change, not for
  // zero.
  void SetUp() override {
    plat::fake::InstallFakes();
    plat::SetFontBackend(nullptr);
    live_ = plat::LiveFonts();
  }
  void TearDown() override {
    plat::SetFontBackend(nullptr);
    EXPECT_EQ(plat::LiveFonts(), live_) << "a font was not deleted";
  }
  int live_ = 0;
};

TEST_F(FontsTest, WindowsJapaneseFacesMapToTheIpaFonts) {
  struct Case {
    const char* face;
    const char* family;
  };
  // Both the Japanese and the English spelling of a Windows face are mapped. A name outside the
  // mapping passes through unchanged, and an empty one gives the fallback family.
  for (const Case& c : {Case{"ＭＳ ゴシック", "IPAGothic"}, Case{"ＭＳ Ｐゴシック", "IPAPGothic"},
                        Case{"MS Gothic", "IPAGothic"}, Case{"DejaVu Sans", "DejaVu Sans"},
                        Case{"", plat::kFallbackFamily}}) {
    EXPECT_EQ(plat::MapFaceName(c.face), c.family) << c.face;
  }
  // The face reaches the back end mapped, with GDI's height and width as given.
  plat::fake::FakeFonts& fake = plat::fake::InstallFakeFonts();
  plat::GdiFont* f = Gothic(-12, "ＭＳ Ｐゴシック");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_EQ(fake.requests[0].family, "IPAPGothic");
  EXPECT_EQ(fake.requests[0].height, -12);
  plat::DeleteFont(f);
  // With no face available creation returns null, so there is nothing to delete and the live count
  // still balances.
  fake.missing = true;
  EXPECT_EQ(Gothic(16), nullptr) << "no face at all gives no font";
}

TEST_F(FontsTest, TextIsReadCharacterByCharacterAndNeverPastItsEnd) {
  const char text[] = "Aあ\x82";  // A, a double-byte character, a lone lead byte
  const int n = static_cast<int>(std::strlen(text));
  ASSERT_EQ(n, 4);
  // The last argument is a byte offset, not a character index: 0 is the A, 1 the two-byte
  // character, and 3 the lone lead byte. A two-byte code has the lead byte on top, so 0x82 and
  // 0xA0 give 0x82A0.
  plat::Cp932Char a = plat::NextCp932Char(text, n, 0);
  plat::Cp932Char b = plat::NextCp932Char(text, n, 1);
  plat::Cp932Char c = plat::NextCp932Char(text, n, 3);
  EXPECT_EQ(a.code, 0x41u);
  EXPECT_EQ(a.bytes, 1);
  EXPECT_EQ(b.code, 0x82A0u);
  EXPECT_EQ(b.bytes, 2);
  EXPECT_EQ(c.code, 0x82u) << "a lead byte with nothing after it stands alone";
  EXPECT_EQ(c.bytes, 1);
  // Counted text ends where the count says, even inside a character.
  EXPECT_EQ(plat::NextCp932Char(text, 2, 1).bytes, 1);

  EXPECT_EQ(plat::Cp932CodeToUnicode(0x41), U'A');
  EXPECT_EQ(plat::Cp932CodeToUnicode(0x82A0), U'あ');
  EXPECT_EQ(plat::Cp932CodeToUnicode(0xB1), U'ｱ') << "half-width katakana are single bytes";
  EXPECT_EQ(plat::Cp932CodeToUnicode(0x8140), U'\u3000');
}

TEST_F(FontsTest, PositiveHeightIsTheCellAndNegativeTheCharacter) {
  plat::GdiFont* cell = Gothic(16);
  plat::GdiFont* character = Gothic(-16);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(cell->CellHeight(), 16);
  EXPECT_GT(character->CellHeight(), 16) << "the em is 16; the cell adds the leading";
  // The length counts bytes, so one full-width character is passed as 2.
  plat::TextSize one = plat::GetTextExtent(cell, "A", 1);
  plat::TextSize wide = plat::GetTextExtent(cell, "あ", 2);
  plat::TextSize three = plat::GetTextExtent(cell, "AAA", 3);
  EXPECT_EQ(one.cy, 16);
  EXPECT_GT(one.cx, 4);
  EXPECT_GT(wide.cx, one.cx) << "a full-width character is wider than a half-width one";
  EXPECT_EQ(three.cx, 3 * one.cx) << "the Gothic face is fixed pitch";
  EXPECT_LE(wide.cx, 16);
  plat::DeleteFont(cell);
  plat::DeleteFont(character);
}

TEST_F(FontsTest, GlyphsAreDrawnInTheTextColourOnlyWithNoFringe) {
  plat::GdiFont* font = Gothic(16);
  ASSERT_NE(font, nullptr);
  Canvas canvas(64, 24);
  plat::DeviceContext dc(canvas.target);
  const std::uint32_t background = 0x00102030;
  // The five bytes are two double-byte characters around a single-byte g. Antialiased edges would
  // leave mixed colours in the buffer and add further members to the set below.
  ASSERT_TRUE(plat::TextOut(&dc, font, 4, 4, "アg漢", 5, plat::Rgb(0xF0, 0xE0, 0xD0)));
  std::set<std::uint32_t> colours(canvas.pixels.begin(), canvas.pixels.end());
  EXPECT_EQ(colours, (std::set<std::uint32_t>{background, 0x00F0E0D0}))
      << "every pixel is either untouched or exactly the text colour";
  // Everything drawn lies inside the cells: x 4 .. 4 + extent, y 4 .. 4 + 16.
  int extent = plat::GetTextExtent(font, "アg漢", 5).cx;
  for (int y = 0; y < canvas.target.height; ++y) {
    for (int x = 0; x < canvas.target.width; ++x) {
      if (canvas.At(x, y) == background) continue;
      EXPECT_TRUE(x >= 4 && x < 4 + extent && y >= 4 && y < 20) << x << "," << y;
    }
  }
  EXPECT_GT(canvas.Count(0x00F0E0D0), 40);

  // The full-width space advances and draws nothing.
  Canvas blank(64, 24);
  plat::DeviceContext blankDc(blank.target);
  // White differs from the background, so a single drawn pixel would lower the count below 64 *
  // 24.
  ASSERT_TRUE(plat::TextOut(&blankDc, font, 0, 0, "　", 2, plat::Rgb(255, 255, 255)));
  EXPECT_EQ(blank.Count(background), 64 * 24);
  EXPECT_GT(plat::GetTextExtent(font, "　", 2).cx, 0);
  plat::DeleteFont(font);
}

TEST_F(FontsTest, EightBitTargetsTakeAPaletteIndex) {
  plat::fake::InstallFakeFonts();
  plat::GdiFont* font = Gothic(16);
  std::vector<std::uint8_t> pixels(32 * 16, 0);
  plat::PixelTarget t;
  t.pixels = pixels.data();
  t.pitch = 32;
  t.width = 32;
  t.height = 16;
  t.bitsPerPixel = 8;
  plat::DeviceContext dc(t);
  ASSERT_TRUE(plat::TextOut(&dc, font, 0, 0, "A", 1, plat::PaletteIndex(77)));
  // The fake's own glyph serves as the expected mask, placed at the origin where the text is
  // drawn.
  plat::Glyph g = plat::fake::FakeGlyph(U'A', 16);
  int drawn = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The box is tested first so that Covers() is asked only about points inside the glyph.
      bool covered = x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.height &&
                     g.Covers(x - g.left, y - g.top);
      EXPECT_EQ(pixels[static_cast<std::size_t>(y) * 32 + x], covered ? 77 : 0) << x << "," << y;
      drawn += covered;
    }
  }
  // Guards against an empty mask, with which the loop above would pass without any ink.
  EXPECT_GT(drawn, 0);
  plat::DeleteFont(font);
}

// The helper library's font draws onto the device's render target.
class D3DXFontTest : public FontsTest {
 protected:
  static plat::LResult Proc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }
  // The base SetUp must run first, since it clears the back end that InstallFakeFonts then fills.
  // The display count is taken before the device exists, so everything made here has to be gone
  // again at the end.
  void SetUp() override {
    FontsTest::SetUp();
    plat::fake::InstallFakeFonts();
    displayLive_ = plat::LiveDisplayObjects();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", Proc));
    plat::Handle window = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 526);
    d3d_ = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    plat::D3DPresentParameters pp;
    pp.BackBufferFormat = plat::D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    ASSERT_EQ(d3d_->CreateDevice(0, plat::D3DDEVTYPE_HAL, window,
                                 plat::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              plat::D3D_OK);
    ASSERT_EQ(device_->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &back_), plat::D3D_OK);
    device_->SetRenderTarget(0, back_);
    device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  // Runs even when an ASSERT stopped SetUp halfway, hence the null checks. The back buffer is
  // released before the device, whose count must then reach zero, and the base class checks the
  // fonts last.
  void TearDown() override {
    if (back_) back_->Release();
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) d3d_->Release();
    EXPECT_EQ(plat::LiveDisplayObjects(), displayLive_);
    FontsTest::TearDown();
  }
  plat::Direct3D* d3d_ = nullptr;
  plat::Direct3DDevice* device_ = nullptr;
  plat::Direct3DSurface* back_ = nullptr;
  int displayLive_ = 0;
};

TEST_F(D3DXFontTest, DrawsLinesAtTheRectangleAndMeasuresThem) {
  plat::D3DXFont* font = nullptr;
  plat::D3DXSprite* sprite = nullptr;
  ASSERT_EQ(plat::D3DXCreateFontA(device_, 16, 0, 400, 0, 0, 128, 0, 0, 0, "ＭＳ ゴシック", &font),
            plat::D3D_OK);
  ASSERT_EQ(plat::D3DXCreateSprite(device_, &sprite), plat::D3D_OK);
  ASSERT_EQ(sprite->Begin(plat::D3DXSPRITE_ALPHABLEND), plat::D3D_OK);
  // The rectangle gives only the starting corner. Its right and bottom are 0, so DT_NOCLIP is
  // needed to keep the text from being cut away.
  plat::Rect r{10, 20, 0, 0};
  // The length of -1 means the text runs to its NUL. The return value is the height drawn: two
  // lines of 16 make 32.
  EXPECT_EQ(font->DrawTextA(sprite, "A\nBB", -1, &r, plat::DT_NOCLIP, 0xFFFF8000), 32);
  sprite->End();
  plat::Glyph a = plat::fake::FakeGlyph(U'A', 16);
  // The first line's glyph box starts at its left and top inset; the second line is 16 lower.
  EXPECT_EQ(back_->ReadArgb(10 + a.left, 20 + a.top) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(back_->ReadArgb(10 + a.left, 36 + a.top) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(back_->ReadArgb(9, 20) & 0xFFFFFF, 0u);
  // The fake's half-width letters advance by 8, so the second B starts at 10 + 8 = 18; the A's
  // inset serves for the B as well.
  EXPECT_EQ(back_->ReadArgb(18 + a.left, 36 + a.top) & 0xFFFFFF, 0xFF8000u) << "the second B";
  EXPECT_EQ(back_->ReadArgb(18 + a.left, 20 + a.top) & 0xFFFFFF, 0u) << "the first line has one letter";

  plat::Rect m{5, 5, 0, 0};
  // DT_CALCRECT measures into the rectangle's right and bottom without needing a sprite. The three
  // full-width characters take 16 each, so the widest line is 48; the final newline opens a third
  // line, so the height is 3 * 16 = 48.
  EXPECT_EQ(font->DrawTextA(nullptr, "AB\nあいう\n", -1, &m, plat::DT_CALCRECT, 0xFFFFFFFF), 48);
  EXPECT_EQ(m.right, 5 + 48) << "the widest line";
  EXPECT_EQ(m.bottom, 5 + 48) << "three lines, the empty last one too";

  // Told of a lost device, both still work after the reset.
  EXPECT_EQ(font->OnLostDevice(), plat::D3D_OK);
  EXPECT_EQ(sprite->OnLostDevice(), plat::D3D_OK);
  EXPECT_EQ(font->LostNotices(), 1);
  font->Release();
  sprite->Release();
}


// Text is drawn a run of covered pixels at a time: every pixel the masks
// cover, and no other, takes the colour, wherever the text is cut by the
// target's edges, at every depth; under the helper library a colour that is
// not opaque still blends pixel by pixel.
TEST_F(D3DXFontTest, TextRunsCoverTheGlyphMasksCutAtEveryEdge) {
  plat::GdiFont* font = Gothic(16);
  ASSERT_NE(font, nullptr);
  const char* text = "AgW";
  // The covered pixels of the text at (x, y) on a w x h target, by the masks.
  auto coverage = [&](int x, int y, int w, int h) {
    std::vector<bool> on(static_cast<std::size_t>(w) * h, false);
    int pen = x;
    for (const char* p = text; *p; ++p) {
      const plat::Glyph& g = font->GlyphOf(static_cast<unsigned char>(*p));
      for (int j = 0; j < g.height; ++j) {
        for (int i = 0; i < g.width; ++i) {
          const int px = pen + g.left + i, py = y + g.top + j;
          // The bounds are checked before the index is formed; a glyph outside the target is
          // dropped but still moves the pen.
          if (g.Covers(i, j) && px >= 0 && py >= 0 && px < w && py < h) on[static_cast<std::size_t>(py) * w + px] = true;
        }
      }
      pen += g.advance;
    }
    return on;
  };
  struct Place {
    int x, y;
  };
  // The text's cells span 24 by 16 on a 40 by 16 target, so these places push it over the left,
  // top, right and bottom edges, alone and at corners. At (20, -6), for example, it reaches x 44
  // and starts above row 0.
  const Place places[] = {{4, 4}, {-7, 3}, {20, -6}, {30, 9}, {-3, -2}};
  for (int bits : {8, 16, 32}) {
    for (const Place& at : places) {
      SCOPED_TRACE(std::to_string(bits) + " bits at " + std::to_string(at.x) + "," + std::to_string(at.y));
      const int w = 40, h = 16, bytes = bits / 8;
      // Filling by bytes gives a background of 0x11, 0x1111 or 0x11111111 depending on the depth,
      // so a write that spills into a neighbouring pixel shows up.
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * bytes, 0x11);
      plat::PixelTarget t;
      t.pixels = pixels.data();
      t.pitch = w * bytes;
      t.width = w;
      t.height = h;
      t.bitsPerPixel = bits;
      // 16-bit pixels use five red, six green and five blue bits, so full red becomes 0xF800.
      t.redMask = bits == 16 ? 0xF800 : 0xFF0000;
      t.greenMask = bits == 16 ? 0x07E0 : 0xFF00;
      t.blueMask = bits == 16 ? 0x1F : 0xFF;
      plat::DeviceContext dc(t);
      ASSERT_TRUE(plat::TextOut(&dc, font, at.x, at.y, text, 3, bits == 8 ? plat::PaletteIndex(77) : plat::Rgb(255, 0, 0)));
      const std::vector<bool> on = coverage(at.x, at.y, w, h);
      const std::uint32_t ink = bits == 8 ? 77u : bits == 16 ? 0xF800u : 0xFF0000u;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Starts at zero because only one, two or four bytes are copied in; on a little-endian
          // machine they land at the low end and the rest must be clear.
          std::uint32_t v = 0;
          std::memcpy(&v, pixels.data() + (static_cast<std::size_t>(y) * w + x) * bytes, static_cast<std::size_t>(bytes));
          const std::uint32_t fill = bits == 8 ? 0x11u : bits == 16 ? 0x1111u : 0x11111111u;
          ASSERT_EQ(v, on[static_cast<std::size_t>(y) * w + x] ? ink : fill) << x << "," << y;
        }
      }
    }
  }
  // The helper library's font, cut by its rectangle and by the target.
  plat::D3DXFont* d3dFont = nullptr;
  ASSERT_EQ(plat::D3DXCreateFontA(device_, 16, 0, 400, 0, 0, 128, 0, 0, 0, "ＭＳ ゴシック", &d3dFont), plat::D3D_OK);
  // One opaque colour and one with alpha 0x80, to take both the plain and the blended path.
  for (std::uint32_t color : {0xFF20A0E0u, 0x80FF0000u}) {
    for (const Place& at : places) {
      // At the top-left corner of the 640 x 480 back buffer, and shifted to its bottom-right one.
      for (const Place& corner : {Place{0, 0}, Place{600, 464}}) {
        // Cleared on every pass, or earlier text would remain and a translucent colour would blend
        // onto it twice.
        device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
        plat::Rect r{at.x + corner.x, at.y + corner.y, 0, 0};
        d3dFont->DrawTextA(nullptr, text, -1, &r, plat::DT_NOCLIP, color);
        // The masks come from the GDI font, which holds because both fonts ask for the same face
        // and height from the same fake back end.
        const std::vector<bool> on = coverage(at.x, at.y, 40, 16);
        const std::uint32_t a = color >> 24;
        // Blends one channel over the grey 0x40, with 127 added to round to nearest. For
        // 0x80FF0000 red is (255 * 128 + 64 * 127 + 127) / 255 = 160 and the others are 32, giving
        // 0xA02020; at alpha 255 the colour comes out unchanged.
        auto mix = [&](int shift) { return (((color >> shift) & 0xFF) * a + 0x40 * (255 - a) + 127) / 255; };
        const std::uint32_t ink = mix(16) << 16 | mix(8) << 8 | mix(0);
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(back_->ReadArgb(corner.x + x, corner.y + y) & 0xFFFFFF,
                      on[static_cast<std::size_t>(y) * 40 + x] ? ink : 0x404040u)
                << x << "," << y << " colour " << color;
          }
        }
      }
    }
  }
  d3dFont->Release();
  plat::DeleteFont(font);
}

}  // namespace
