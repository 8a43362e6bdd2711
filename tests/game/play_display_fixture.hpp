#pragma once
// The play scene on a DirectDraw display at 32 bits whose sheets are coded:
// every pixel of every play sheet and of the background names its sheet and
// its own coordinates, so a pixel of the back buffer tells where it was
// blitted from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/play_fixture.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/surface.hpp"
#include "support/bitmap_files.hpp"

namespace kztest {

// Sheet numbers of the coded pictures.
enum CodedSheet {
  kNoSheet = 0,
  kCodedFont16 = 1,
  kCodedFont10 = 2,
  kCodedBlock = 3,
  kCodedItem = 4,
  kCodedAccessory = 5,
  kCodedWindow = 6,
  kCodedFontSP = 7,
  kCodedBackground = 8,
  kCodedOther = 9,
};

struct SourcePixel {
  int sheet = kNoSheet;
  int x = 0;
  int y = 0;
  bool operator==(const SourcePixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SourcePixel& p) {
  return os << "sheet " << p.sheet << " (" << p.x << ", " << p.y << ")";
}

// 0x00RRGGBB: red and green the low bytes of x and y, blue the sheet and the
// high bits; never the transmit colour (magenta), whose blue is 255.
inline std::uint32_t CodedColor(int sheet, int x, int y) {
  return static_cast<std::uint32_t>((x & 255) << 16 | (y & 255) << 8 | sheet << 3 |
                                    ((y >> 8) & 1) << 2 | ((x >> 8) & 3));
}

inline SourcePixel DecodeColor(std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 255), g = static_cast<int>(rgb >> 8 & 255);
  const int b = static_cast<int>(rgb & 255);
  const int sheet = b >> 3;
  if (sheet < kCodedFont16 || sheet > kCodedOther) return SourcePixel{};
  return SourcePixel{sheet, r | (b & 3) << 8, g | (b >> 2 & 1) << 8};
}

class PlayDisplayTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    WriteStartBitmaps();
    WriteCoded("Font16", kCodedFont16, 256, 256);
    WriteCoded("Font10", kCodedFont10, 160, 160);
    WriteCoded("Block", kCodedBlock, 128, 416);
    WriteCoded("Item", kCodedItem, 384, 416);
    WriteCoded("Accessory", kCodedAccessory, 512, 256);
    WriteCoded("Window", kCodedWindow, 640, 480);
    WriteCoded("FontSP", kCodedFontSP, 640, 352);
    WriteCoded("Back_Grass", kCodedBackground, 640, 480);
    ASSERT_TRUE(Start(0, 32, 1));
  }

  static void WriteCoded(const std::string& name, int sheet, int w, int h) {
    SaveBitmap("bmp/" + name + ".bmp",
               TrueColorBitmap(w, h, [sheet](int x, int y) { return CodedColor(sheet, x, y); }));
  }

  // The whole back buffer read at once, for tests of many pixels.
  struct Screen {
    std::vector<std::uint32_t> rgb;
    SourcePixel At(int x, int y) const {
      return DecodeColor(rgb[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]);
    }
  };
  static Screen Snapshot() {
    Screen s;
    s.rgb.assign(640 * 480, 0);
    SurfaceLock lock;
    if (!lock.Lock(&BackBuffer)) return s;
    for (int y = 0; y < 480; ++y) {
      const std::uint8_t* row = lock.Row(y);
      for (int x = 0; x < 640; ++x) {
        const std::uint8_t* p = row + x * 4;
        s.rgb[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] =
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
      }
    }
    return s;
  }
  // Where the back buffer's pixel came from.
  static SourcePixel At(int x, int y) { return DecodeColor(PixelOf(&BackBuffer, x, y) & 0xFFFFFF); }
  static SourcePixel From(int sheet, int x, int y) { return SourcePixel{sheet, x, y}; }
  // The back buffer in a colour no sheet has.
  static void ClearBackBuffer() { DDFillSurface(&BackBuffer, 5); }
};

}  // namespace kztest
