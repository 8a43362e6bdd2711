#pragma once
// Drawing 8-bit pictures in palette numbers: the shared 256-colour table,
// a canvas with the few shapes the sheets are made of, and a small pixel font.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmap.hpp"

namespace assetgen {

// Palette numbers. 0 is the transmit colour; 1..15 greys from near black to
// white; 16..31 the screens' own colours; 32..191 ten ramps of sixteen from
// dark to light; 192..239 six ramps of eight that palette cycling turns;
// 240..254 single colours; 255 white.
enum Pal : std::uint8_t {
  kClear = 0,
  kInk = 1,  // outlines
  kWhite = 15,
  kEditorBack = 16,
  kWindowDark = 17,
  kWindowMid = 18,
  kWindowLight = 19,
  kGold = 20,
  kGoldDark = 21,
  kRed = 22,
  kGreen = 23,
  kHpFill = 24,
  kHpLow = 25,
  kHpLost = 26,
  kHpGained = 27,
  kGreyDark = 28,
  kGreyMid = 29,
  kGreyLight = 30,
  kFrame = 31,
  kSkin = 240,
  kSkinShadow = 241,
  kHair = 242,
  kHairDark = 243,
  kLeaf = 244,
  kLeafDark = 245,
  kSkyTop = 246,
  kSkyLow = 247,
  kCloud = 248,
  kWater = 249,
  kSand = 250,
  kStone = 251,
  kStoneDark = 252,
  kLava = 253,
  kEye = 254,
  kPureWhite = 255,
};

// The ten ramps of sixteen, dark (0) to light (15).
enum Ramp { kRedRamp, kOrangeRamp, kYellowRamp, kGreenRamp, kTealRamp, kCyanRamp, kBlueRamp,
            kVioletRamp, kPinkRamp, kBrownRamp };
constexpr std::uint8_t Shade(int ramp, int level) {
  return static_cast<std::uint8_t>(32 + 16 * ramp + (level < 0 ? 0 : level > 15 ? 15 : level));
}
// The six cycling ramps of eight.
constexpr std::uint8_t Cycle(int ramp, int step) {
  return static_cast<std::uint8_t>(192 + 8 * ramp + (step & 7));
}
constexpr std::uint8_t Grey(int level) {  // 1 (near black) .. 15 (white)
  return static_cast<std::uint8_t>(level < 1 ? 1 : level > 15 ? 15 : level);
}

const std::vector<plat::RgbQuad>& PaletteColors();

class Canvas {
 public:
  Canvas(int width, int height, std::uint8_t fill = kClear);
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Set(int x, int y, std::uint8_t c);
  std::uint8_t Get(int x, int y) const;
  void Fill(int x, int y, int w, int h, std::uint8_t c);
  void Frame(int x, int y, int w, int h, std::uint8_t c);
  void Line(int x0, int y0, int x1, int y1, std::uint8_t c);
  void Disc(int cx, int cy, int r, std::uint8_t c);
  void Ellipse(int cx, int cy, int rx, int ry, std::uint8_t c);
  // A vertical blend through the given palette numbers.
  void Gradient(int x, int y, int w, int h, const std::vector<std::uint8_t>& bands);
  // Rows of characters; each character is looked up in the key ("." = leave).
  void Art(int x, int y, const std::vector<std::string>& rows, const std::string& keys,
           const std::vector<std::uint8_t>& colors, bool mirror = false);
  // Clear pixels beside drawn ones take the ink colour: an outline round every shape.
  void Outline(int x, int y, int w, int h, std::uint8_t ink);
  // Copies a block from another canvas, optionally mirrored left to right.
  void Copy(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy, bool mirror = false);
  // Copies a block from another canvas at half size: each 2 x 2 square takes
  // its most common colour, preferring drawn pixels over clear ones; with
  // `inkless`, outline pixels count as clear (outline the result afresh).
  void Halve(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy,
             bool inkless = false);
  // Replaces one colour by another inside a rectangle.
  void Recolor(int x, int y, int w, int h, std::uint8_t from, std::uint8_t to);

  // Text in the pixel font: upper-case letters, digits and punctuation, 5 x 7
  // cells drawn `scale` times, one column of space between letters.
  void Text(int x, int y, const std::string& text, std::uint8_t c, int scale = 1, int scaleY = 0);
  static int TextWidth(const std::string& text, int scale = 1);
  // The glyph of a character in the pixel font, or nullptr.
  static const char* const* Glyph(char ch);

  plat::Bitmap ToBitmap() const;
  bool Save(const std::filesystem::path& path) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace assetgen
