#pragma once
// BMP files for tests: the palette picture, sheets of palette numbers and
// true-colour pictures, written through the program's own encoder.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/bitmap.hpp"
#include "support/temp_dir.hpp"

namespace kztest {

// The test palette: entry 0 is the transmit colour, every other entry a colour
// of its own that no 5-bit rounding confuses with entry 0.
inline plat::RgbQuad TestColor(int i, plat::RgbQuad transmit = {255, 0, 255, 0}) {
  if (i == 0) return transmit;
  return plat::RgbQuad{static_cast<std::uint8_t>((i * 37) & 0xF8),
                       static_cast<std::uint8_t>(i & 0xFC),
                       static_cast<std::uint8_t>(((255 - i) & 0xF8) | 0x40), 0};
}

inline void SaveBitmap(const std::string& path, const plat::Bitmap& bmp) {
  std::vector<std::uint8_t> bytes = plat::EncodeBitmap(bmp);
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// An 8-bit picture with the test palette; pixel(x, y) gives the index (y from the top).
inline plat::Bitmap IndexedBitmap(int w, int h, const std::function<int(int, int)>& pixel,
                                  plat::RgbQuad transmit = {255, 0, 255, 0}) {
  plat::Bitmap bmp = plat::Bitmap::Make(w, h, 8);
  for (int i = 0; i < 256; ++i) bmp.colors[static_cast<std::size_t>(i)] = TestColor(i, transmit);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bmp.DibRow(h - 1 - y)[x] = static_cast<std::uint8_t>(pixel(x, y));
  }
  return bmp;
}

// The palette picture: 16 x 24, pixel (0, 0) index 0, rows 8..23 the block of
// entries 16r + c, the rest index 0.
inline plat::Bitmap PaletteBitmap(plat::RgbQuad transmit = {255, 0, 255, 0}) {
  return IndexedBitmap(
      16, 24, [](int x, int y) { return y >= 8 ? 16 * (y - 8) + x : 0; }, transmit);
}

// A 24-bit picture; pixel(x, y) gives 0x00RRGGBB.
inline plat::Bitmap TrueColorBitmap(int w, int h, const std::function<std::uint32_t(int, int)>& pixel,
                                    int bits = 24) {
  plat::Bitmap bmp = plat::Bitmap::Make(w, h, bits);
  int n = bits / 8;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bmp.DibRow(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = pixel(x, y);
      row[n * x] = static_cast<std::uint8_t>(c);
      row[n * x + 1] = static_cast<std::uint8_t>(c >> 8);
      row[n * x + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  }
  return bmp;
}

// What a start and its scenes need of the program folder's pictures: the
// palette, the frame-rate sheet and small stand-ins for the other sheets.
inline void WriteStartBitmaps() {
  SaveBitmap("bmp/Palette.bmp", PaletteBitmap());
  SaveBitmap("bmp/Debug.bmp", IndexedBitmap(128, 256, [](int x, int y) { return (x / 8 + y / 16) % 2 ? 200 : 0; }));
  for (const char* name : {"Font32", "Font16", "Font10", "FontSP", "Block", "Character1", "Character2",
                           "Character3", "Character4", "Shot", "Item", "Accessory", "Window",
                           "Title", "Back_Way"}) {
    SaveBitmap(std::string("bmp/") + name + ".bmp",
               IndexedBitmap(64, 64, [](int x, int y) { return (x / 8 + y / 8) % 2 ? 100 : 0; }));
  }
}

}  // namespace kztest
