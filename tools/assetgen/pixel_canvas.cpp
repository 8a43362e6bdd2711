/*
 * Draws pictures in memory as palette indices and saves them as 8-bit bitmaps. A Canvas holds one
 * byte a pixel; its drawing methods all write through Set, which drops what falls outside, and
 * those that look at pixels read through Get, which reports the outside as clear. Colours come in
 * only at the end, when ToBitmap attaches the one shared palette and Save encodes the result. The
 * palette and the font are each built on first use and then stay unchanged. Save does not create
 * folders, so the target folder must exist before it is called.
 */
#include "pixel_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace assetgen {
namespace {

// Plain ints, so that sums and blends can leave 0 to 255 for a moment; Quad brings them back into
// range.
struct Rgb {
  int r, g, b;
};

// RgbQuad is filled in the order blue, green, red, with the fourth byte left at 0.
plat::RgbQuad Quad(Rgb c) {
  auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  return plat::RgbQuad{clamp(c.b), clamp(c.g), clamp(c.r), 0};
}

// A t of 0 gives a and 1 gives b. Rounding to nearest keeps the blends even, where a plain cast
// would pull them down.
Rgb Mix(Rgb a, Rgb b, double t) {
  return Rgb{static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
             static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
             static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

// Fills the table in fixed blocks: 0 transmit colour, 1 to 15 greys, 16 to 31 screen colours, 32
// to 191 ten hues of 16 shades, 192 to 239 six cycling ramps of 8, 240 to 254 single colours, 255
// white. Pictures store only the index, so moving a block recolours whatever was drawn with its
// numbers.
std::vector<plat::RgbQuad> BuildPalette() {
  std::vector<plat::RgbQuad> p(256);
  p[0] = Quad({0, 0, 0});
  // Greys: no colour but the transmit colour may round to black in 5 bits.
  for (int i = 1; i <= 15; ++i) {
    // Runs from 10 at entry 1 to 255 at entry 15. Multiplying before dividing keeps the step of
    // 17.5: entry 8 is 10 + 122 = 132.
    int v = 10 + (i - 1) * 245 / 14;
    p[static_cast<std::size_t>(i)] = Quad({v, v, v + (i == 1 ? 4 : 0)});
  }
  const Rgb screen[16] = {{24, 32, 56},    {32, 48, 104},  {64, 96, 168},   {136, 176, 232},
                          {240, 200, 64},  {160, 120, 32}, {224, 48, 48},   {64, 192, 64},
                          {248, 72, 56},   {248, 216, 72}, {128, 32, 40},   {96, 232, 128},
                          {48, 48, 60},    {112, 112, 132}, {192, 192, 212}, {232, 236, 255}};
  for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(16 + i)] = Quad(screen[i]);
  const Rgb hues[10] = {{220, 40, 40},  {240, 128, 32}, {240, 220, 48}, {64, 184, 56},
                        {40, 168, 152}, {56, 184, 232}, {56, 88, 216},  {144, 72, 208},
                        {232, 88, 176}, {152, 96, 48}};
  for (int h = 0; h < 10; ++h) {
    // The darkest shade keeps a little of its hue: the first, {220, 40, 40}, starts from {49, 17,
    // 24}.
    Rgb dark = Mix({12, 12, 20}, hues[h], 0.18);
    for (int j = 0; j < 16; ++j) {
      // Shade 9 is the hue itself, with darker ones below and lighter ones above. Shade 15 goes
      // 6/7 of the way to white, so it still shows its hue.
      Rgb c = j <= 9 ? Mix(dark, hues[h], j / 9.0) : Mix(hues[h], {255, 255, 255}, (j - 9) / 7.0);
      p[static_cast<std::size_t>(32 + 16 * h + j)] = Quad(c);
    }
  }
  // Cycling ramps rise and fall, so turning them looks like flowing.
  const Rgb cycleLow[6] = {{24, 64, 160}, {200, 40, 16}, {24, 120, 40},
                           {88, 32, 152}, {200, 168, 40}, {96, 176, 216}};
  const Rgb cycleHigh[6] = {{120, 200, 255}, {255, 232, 96}, {160, 255, 128},
                            {232, 160, 255}, {255, 255, 224}, {240, 252, 255}};
  for (int r = 0; r < 6; ++r) {
    for (int s = 0; s < 8; ++s) {
      // One full cosine wave over 8 steps: t is 0 at step 0, 0.5 at step 2, 1 at step 4, and falls
      // again. Step 8 would equal step 0, so the last entry joins the first without a jump.
      double t = 0.5 - 0.5 * std::cos(s * 3.14159265358979 / 4);
      p[static_cast<std::size_t>(192 + 8 * r + s)] = Quad(Mix(cycleLow[r], cycleHigh[r], t));
    }
  }
  const Rgb single[15] = {{248, 200, 160}, {208, 148, 112}, {120, 72, 32},  {72, 40, 16},
                          {48, 152, 48},   {24, 92, 36},    {96, 160, 240}, {180, 216, 255},
                          {248, 248, 255}, {40, 96, 200},   {232, 208, 144}, {140, 140, 150},
                          {88, 88, 104},   {255, 104, 16},  {250, 250, 250}};
  // Fifteen entries end at 254 and leave 255 for white.
  for (int i = 0; i < 15; ++i) p[static_cast<std::size_t>(240 + i)] = Quad(single[i]);
  p[255] = Quad({255, 255, 255});
  return p;
}

// The pixel font, our own: 5 x 7 cells.
const std::map<char, std::vector<const char*>>& Font() {
  // Each glyph must have seven rows of five characters, because Text reads them by position
  // without checking lengths. The map is static and never changed, so the pointers that Glyph
  // hands out stay valid.
  static const std::map<char, std::vector<const char*>> font = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
      {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
      {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
      {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
      {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
      {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
      {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
      {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
      {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
      {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
      {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
      {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
      {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
      {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
      {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
      {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
      {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
      {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
      {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
      {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
      {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
      {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
      {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
      {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
      {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
      {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
      {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
      {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
      {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
      {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
      {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
      {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
      {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
      {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
      {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
      {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
      {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
      {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
      {'%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}},
      {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
      {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
      {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
      {'"', {".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."}},
      {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
      {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}},
      {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
      {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
      {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
      {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
      {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
      {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
      {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}},
      {'^', {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", "....."}},
      {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
      {';', {".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."}},
      {'|', {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
      {'~', {".....", ".....", ".#...", "#.#.#", "...#.", ".....", "....."}},
  };
  return font;
}

}  // namespace

// Built at the first call and shared by all canvases, which is why equal indices mean equal
// colours in every picture.
const std::vector<plat::RgbQuad>& PaletteColors() {
  static const std::vector<plat::RgbQuad> palette = BuildPalette();
  return palette;
}

// Pixels lie row by row from the top left, and each starts as the fill index.
Canvas::Canvas(int width, int height, std::uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Clipping happens here, so callers may draw shapes that hang over an edge.
void Canvas::Set(int x, int y, std::uint8_t c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

// Outside counts as clear, so copying or halving past the edge of a source yields clear pixels.
std::uint8_t Canvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kClear;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

// A width or height of zero or less draws nothing.
void Canvas::Fill(int x, int y, int w, int h, std::uint8_t c) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
}

// The border lies inside the rectangle. Width and height must be at least 1, since the far sides
// are placed at x + w - 1 and y + h - 1.
void Canvas::Frame(int x, int y, int w, int h, std::uint8_t c) {
  Fill(x, y, w, 1, c);
  Fill(x, y + h - 1, w, 1, c);
  Fill(x, y, 1, h, c);
  Fill(x + w - 1, y, 1, h, c);
}

// Bresenham's line with dy held negative, so one loop serves all directions. Both ends are drawn,
// and equal ends give one pixel. From (0, 0) to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
void Canvas::Line(int x0, int y0, int x1, int y1, std::uint8_t c) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use the error from before the step, so x and y can move together on a diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Canvas::Disc(int cx, int cy, int r, std::uint8_t c) { Ellipse(cx, cy, r, r, c); }

// Covers 2 * rx + 1 by 2 * ry + 1 pixels around the centre; a radius of zero or less leaves a
// single pixel.
void Canvas::Ellipse(int cx, int cy, int rx, int ry, std::uint8_t c) {
  if (rx <= 0 || ry <= 0) {
    Set(cx, cy, c);
    return;
  }
  for (int y = -ry; y <= ry; ++y) {
    for (int x = -rx; x <= rx; ++x) {
      double d = static_cast<double>(x * x) / (rx * rx) + static_cast<double>(y * y) / (ry * ry);
      // The slack keeps round shapes from ending in one-pixel tips. With radius 3 the limit is
      // about 1.17: the pixel at (3, 1) has d = 10/9 and is drawn, while (3, 2) with 13/9 is not.
      if (d <= 1.0 + 0.5 / std::max(rx, ry)) Set(cx + x, cy + y, c);
    }
  }
}

void Canvas::Gradient(int x, int y, int w, int h, const std::vector<std::uint8_t>& bands) {
  // An empty list has to leave here, because bands.size() - 1 below is unsigned and would wrap.
  if (bands.empty() || h <= 0) return;
  for (int j = 0; j < h; ++j) {
    // A little ordered dither between neighbouring bands.
    double t = static_cast<double>(j) * (bands.size() - 1) / std::max(h - 1, 1);
    // The first row is purely the first band and the last row purely the last. With 3 bands and 5
    // rows, row 1 has t = 0.5: band 0, halfway to band 1.
    int band = static_cast<int>(t);
    double frac = t - band;
    for (int i = 0; i < w; ++i) {
      // Thresholds for a 2 x 2 tile counted from the gradient's own corner. At frac 0.5 an odd row
      // compares with 0.625 and 0.375 by turns, so every second pixel takes the next band.
      static const double kBayer[4] = {0.125, 0.625, 0.875, 0.375};
      // On the last row band is already the last index, and band + 1 would lie past the end.
      int next = std::min<int>(band + 1, static_cast<int>(bands.size()) - 1);
      bool up = frac > kBayer[((i & 1) << 1) | (j & 1)];
      Set(x + i, y + j, bands[static_cast<std::size_t>(up ? next : band)]);
    }
  }
}

// Each character of rows is looked up in keys, and its position there picks the entry of colors. A
// character without a key or a colour leaves the pixel under it as it was.
void Canvas::Art(int x, int y, const std::vector<std::string>& rows, const std::string& keys,
                 const std::vector<std::uint8_t>& colors, bool mirror) {
  for (std::size_t j = 0; j < rows.size(); ++j) {
    const std::string& row = rows[j];
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::size_t k = keys.find(row[i]);
      if (k == std::string::npos || k >= colors.size()) continue;
      // Mirrors within the length of this row, so the rows of a mirrored picture need equal
      // lengths to stay aligned.
      int px = mirror ? static_cast<int>(row.size() - 1 - i) : static_cast<int>(i);
      Set(x + px, y + static_cast<int>(j), colors[k]);
    }
  }
}

// Inks the clear pixels that touch a drawn one above, below or beside it; diagonal contact does
// not count. Ink itself is no reason for more ink, so a second call adds no second ring.
void Canvas::Outline(int x, int y, int w, int h, std::uint8_t ink) {
  std::vector<std::pair<int, int>> edge;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (Get(i, j) != kClear) continue;
      bool near = false;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = i + dx, ny = j + dy;
        // Neighbours outside the rectangle are ignored, so a drawing in the next cell of a sheet
        // cannot cause an outline in this one.
        if (nx < x || ny < y || nx >= x + w || ny >= y + h) continue;
        std::uint8_t n = Get(nx, ny);
        if (n != kClear && n != ink) near = true;
      }
      if (near) edge.emplace_back(i, j);
    }
  }
  for (auto [i, j] : edge) Set(i, j, ink);
}

// Clear pixels are copied too and erase what was there. Pixels are read and written one at a time,
// so overlapping areas of the same canvas can read what was just written.
void Canvas::Copy(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy, bool mirror) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int src = mirror ? sx + w - 1 - i : sx + i;
      Set(dx + i, dy + j, from.Get(src, sy + j));
    }
  }
}

// Turns each 2 x 2 square into the index found most often in it, because averaging indices would
// give unrelated colours. An odd last column or row is dropped. With inkless set, ink counts as
// clear, so outlines neither win nor help to fill a square.
void Canvas::Halve(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy, bool inkless) {
  for (int j = 0; j < h / 2; ++j) {
    for (int i = 0; i < w / 2; ++i) {
      std::uint8_t seen[4];
      int count[4] = {};
      int kinds = 0;
      int drawn = 0;
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k is the column and bit 1 the row, so the square is read left to right, top to
        // bottom.
        std::uint8_t v = from.Get(sx + 2 * i + (k & 1), sy + 2 * j + (k >> 1));
        if (v == kClear || (inkless && v == kInk)) continue;
        ++drawn;
        int n = 0;
        while (n < kinds && seen[n] != v) ++n;
        if (n == kinds) seen[kinds++] = v;
        ++count[n];
      }
      std::uint8_t best = kClear;
      int most = 0;
      for (int n = 0; n < kinds; ++n) {
        // Only a higher count replaces the leader, so in a tie the colour met first wins. A, B, B
        // and a clear pixel give B.
        if (count[n] > most) best = seen[n], most = count[n];
      }
      // A square mostly clear stays clear, so thin shapes keep their gaps.
      Set(dx + i, dy + j, drawn >= 2 ? best : std::uint8_t{kClear});
    }
  }
}

void Canvas::Recolor(int x, int y, int w, int h, std::uint8_t from, std::uint8_t to) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (Get(i, j) == from) Set(i, j, to);
    }
  }
}

// Small letters use the capital shapes. Returns the seven row strings, or null for a character
// that the font lacks.
const char* const* Canvas::Glyph(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  auto it = Font().find(ch);
  return it == Font().end() ? nullptr : it->second.data();
}

void Canvas::Text(int x, int y, const std::string& text, std::uint8_t c, int scale, int scaleY) {
  // A vertical scale of zero or less means the same scale as across.
  if (scaleY <= 0) scaleY = scale;
  int cx = x;
  for (char ch : text) {
    if (const char* const* g = Glyph(ch)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g[row][col] == '#') Fill(cx + col * scale, y + row * scaleY, scale, scaleY, c);
        }
      }
    }
    // Five columns and one of space. This also runs for characters without a glyph, so a space
    // simply leaves a gap.
    cx += 6 * scale;
  }
}

// The gap after the last character is not counted: two characters at scale 2 take 2 * 12 - 2 = 22
// pixels.
int Canvas::TextWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

plat::Bitmap Canvas::ToBitmap() const {
  plat::Bitmap b = plat::Bitmap::Make(width_, height_, 8);
  b.colors = PaletteColors();
  for (int y = 0; y < height_; ++y) {
    // The canvas counts rows from the top and DibRow is asked for them in reverse, so canvas row 0
    // goes to row height_ - 1.
    std::uint8_t* row = b.DibRow(height_ - 1 - y);
    for (int x = 0; x < width_; ++x) row[x] = pixels_[static_cast<std::size_t>(y) * width_ + x];
  }
  return b;
}

bool Canvas::Save(const std::filesystem::path& path) const {
  std::vector<std::uint8_t> bytes = plat::EncodeBitmap(ToBitmap());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that failed to open makes the write fail as well, so this one test covers both.
  if (!out) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen
