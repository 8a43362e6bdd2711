#pragma once
// Drawing under every back end: test sheets whose pixels name their own
// place, and pixels read back as colours every format agrees on (five bits
// a channel), so one expectation holds for DirectDraw at 8, 16 and 32 bits
// and Direct3D at 16 and 32 bits.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/blit.hpp"
#include "gfx/display_fixture.hpp"
#include "gfx/font.hpp"
#include "gfx/sprite_batch.hpp"
#include "platform/fake/fake_fonts.hpp"

namespace kztest {

struct BackEnd {
  const char* name;
  int direct3D;
  int bits;
  int windowed;
};

inline const std::vector<BackEnd>& AllBackEnds() {
  static const std::vector<BackEnd> all = {
      {"Direct3D 32", 1, 32, 1}, {"Direct3D 16", 1, 16, 0}, {"DirectDraw 32", 0, 32, 1},
      {"DirectDraw 16", 0, 16, 0}, {"DirectDraw 8", 0, 8, 0}};
  return all;
}

// A colour cut to five bits a channel: what every format keeps of it.
inline int Key555(std::uint32_t rgb) {
  return static_cast<int>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}
constexpr int kClearTexel = -1;  // a keyed texel or keyed pixel: nothing there

class DrawingTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ResetBatches();
    ResetFontState();
    fonts_ = &plat::fake::InstallFakeFonts();
  }
  void TearDown() override {
    ResetFontState();
    ResetBatches();
    for (auto& sd : sheets_) DDReleaseSurface(sd.get());
    sheets_.clear();
    plat::SetFontBackend(nullptr);
    DisplayTest::TearDown();
  }

  // A fresh start under one back end (SetUp again first, so cases of a table
  // share nothing).
  void StartBackEnd(const BackEnd& b) {
    TearDownSheets();
    SetUp();
    ASSERT_TRUE(Start(b.direct3D, b.bits, b.windowed)) << b.name;
  }
  void TearDownSheets() {
    ResetFontState();
    for (auto& sd : sheets_) DDReleaseSurface(sd.get());
    sheets_.clear();
  }

  // The palette numbers whose colours stay apart at five bits a channel.
  static const std::vector<int>& Distinct() {
    static const std::vector<int> list = [] {
      std::vector<int> out;
      std::map<int, int> seen;
      const int transmit = Key555(0xFF00FF);
      for (int i = 1; i < 256; ++i) {
        plat::RgbQuad c = TestColor(i);
        int k = Key555(static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue);
        if (k == transmit || seen.count(k)) continue;
        seen[k] = i;
        out.push_back(i);
      }
      return out;
    }();
    return list;
  }
  static int U(int n) { return Distinct()[static_cast<std::size_t>(n) % Distinct().size()]; }

  // A keyed sheet from a picture of palette numbers, loaded as the program loads its sheets.
  SD* Sheet(int w, int h, const std::function<int(int, int)>& pixel, int mirrorCellWidth = 0,
            SD* aliasOf = nullptr) {
    std::string name = "Sheet" + std::to_string(sheets_.size());
    SaveBitmap("bmp/" + name + ".bmp", IndexedBitmap(w, h, pixel));
    auto sd = std::make_unique<SD>();
    sd->alias = aliasOf;
    std::string path = "bmp\\" + name + ".bmp";
    EXPECT_EQ(DDCreateSurfaceFromFile(sd.get(), path.c_str(), 1, DDBitsPerPixel, 0, 0,
                                      aliasOf ? 1 : 0, 0, mirrorCellWidth, 0, 0),
              0);
    sheets_.push_back(std::move(sd));
    return sheets_.back().get();
  }
  // A blank surface: a render target under Direct3D unless in system memory.
  SD* Blank(int w, int h, int colorKey, int d3dMemory = 0) {
    auto sd = std::make_unique<SD>();
    EXPECT_TRUE(DDCreateSurface(sd.get(), w, h, colorKey, 0, d3dMemory, 0, 0));
    sheets_.push_back(std::move(sd));
    return sheets_.back().get();
  }

  // A sheet whose pixel (x, y) shows column x and row y: U(x + 37 y).
  static int Ramp(int x, int y) { return U(x + 37 * y); }
  // A sheet of 16 x 16 cells: the top half of a cell has the colour of its
  // column, the bottom half that of its row, pixel (0, 0) of every cell is
  // the transmit colour.
  static int CellPixel(int cw, int ch, int x, int y) {
    if (x % cw == 0 && y % ch == 0) return 0;
    return (y % ch) < ch / 2 ? U(x / cw) : U(16 + y / ch);
  }

  // The colour at a pixel, as Key555, or kClearTexel.
  static int KeyAt(SD* sd, int x, int y) {
    if (lpDTCon) {
      ResolveSurfaceAlias(&sd);
      plat::Direct3DSurface* s = sd->lpDT ? sd->lpDT->lpSurface : nullptr;
      if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return -2;
      std::uint32_t argb = s->ReadArgb(x, y);
      if (sd != &BackBuffer && sd->lpDT->colorKey && (argb >> 24) == 0) return kClearTexel;
      return Key555(argb & 0xFFFFFF);
    }
    plat::DirectDrawSurface* s = sd->lpDDS ? sd->lpDDS->surface : nullptr;
    if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return -2;
    std::uint32_t raw = s->PixelAt(x, y);
    if (s->HasColorKey() && raw == TransmitPixel) return kClearTexel;
    return KeyOfRaw(s, raw);
  }
  static int KeyOfRaw(plat::DirectDrawSurface* s, std::uint32_t raw) {
    if (DDBitsPerPixel == 8) {
      const PaletteEntry& e = BasePalette[raw & 0xFF];
      return Key555(static_cast<std::uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue);
    }
    plat::DDPixelFormat f;
    s->GetPixelFormat(&f);
    auto expand = [&](std::uint32_t mask) -> std::uint32_t {
      if (!mask) return 0;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      std::uint32_t m = mask >> shift;
      return ((raw >> shift) & m) * 255 / m;
    };
    return Key555(expand(f.redMask) << 16 | expand(f.greenMask) << 8 | expand(f.blueMask));
  }
  // The colour a palette number shows on the back buffer.
  static int KeyOf(int pal) {
    if (!lpDTCon && DDBitsPerPixel != 8) {
      // DirectDraw keeps its entries at the display's precision.
      std::uint32_t raw = DDBitsPerPixel == 16 ? DDPalToRGB16(&BasePalette[pal])
                                               : (static_cast<std::uint32_t>(BasePalette[pal].peRed) << 16 |
                                                  BasePalette[pal].peGreen << 8 | BasePalette[pal].peBlue);
      return KeyOfRaw(BackBuffer.lpDDS->surface, raw);
    }
    const PaletteEntry& e = BasePalette[pal];
    return Key555(static_cast<std::uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue);
  }
  static int TransmitKey() { return Key555(0xFF00FF); }
  // What the back buffer shows where a keyed sheet is copied opaque. Direct3D
  // at 16 bits keeps the back buffer's transmit colour from the 5-bit
  // channels of the 16-bit key, so it is nearly black there.
  static int BackTransmitKey() {
    return lpDTCon ? Key555(lpDTCon->backBufferTransmit & 0xFFFFFF) : TransmitKey();
  }
  // A palette number filled on the CPU into a 16-bit texture: each channel
  // scaled to five bits, rounded down.
  static int CpuFillKey(int pal) {
    if (DDBitsPerPixel != 16) return KeyOf(pal);
    const PaletteEntry& e = BasePalette[pal];
    return (e.peRed * 31 / 255) << 10 | (e.peGreen * 31 / 255) << 5 | (e.peBlue * 31 / 255);
  }

  // The whole surface as colours.
  static std::vector<int> Picture(SD* sd, int w, int h) {
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out.push_back(KeyAt(sd, x, y));
    }
    return out;
  }
  // The first differing pixel, as text, or "" when the pictures agree.
  static std::string FirstDifference(const std::vector<int>& a, const std::vector<int>& b, int w) {
    if (a.size() != b.size()) return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) {
        return "at " + std::to_string(static_cast<int>(i) % w) + "," +
               std::to_string(static_cast<int>(i) / w) + ": " + std::to_string(a[i]) + " vs " +
               std::to_string(b[i]);
      }
    }
    return "";
  }

  plat::fake::FakeFonts* fonts_ = nullptr;
  std::vector<std::unique_ptr<SD>> sheets_;
};

}  // namespace kztest
