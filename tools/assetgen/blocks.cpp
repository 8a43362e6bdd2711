// The block sheet: 51 blocks of 32 x 32, thirteen per column from the top,
// columns left to right; graphic 0 (no block) stays empty. The editor's
// pictures of the same blocks follow from x 128, and from x 256 the editor
// view's half-size ones, 16 x 16 in the same order.
#include <functional>

#include "pixel_canvas.hpp"
#include "writers.hpp"

namespace assetgen {
namespace {

using Draw = std::function<void(Canvas&, int x, int y, int ramp)>;

// Edges of a full 32 x 32 cell. The dark sides are drawn last, so the top right and bottom left
// corners end up dark.
void Bevel(Canvas& c, int x, int y, std::uint8_t light, std::uint8_t dark) {
  c.Fill(x, y, 32, 1, light);
  c.Fill(x, y, 1, 32, light);
  c.Fill(x, y + 31, 32, 1, dark);
  c.Fill(x + 31, y, 1, 32, dark);
}

// Each course is 8 rows: seven of brick and one of the mortar laid down first. Odd courses shift
// by 8 pixels.
void Brick(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 3));
  for (int row = 0; row < 4; ++row) {
    int off = row % 2 ? 8 : 0;
    // Starting at -1 supplies the cut brick at the left of a shifted course. There bx is x - 8,
    // which clips to columns 0 to 6, while the brick at x + 24 clips to columns 24 to 31. Side by
    // side, two cells join these into one brick of 15 pixels.
    for (int b = -1; b < 3; ++b) {
      int bx = x + off + b * 16;
      int l = std::max(bx, x), r = std::min(bx + 15, x + 32);
      // Bricks wholly outside the cell clip to nothing, such as b = -1 and b = 2 in an even
      // course.
      if (r <= l) continue;
      c.Fill(l, y + row * 8, r - l, 7, Shade(ramp, 8));
      c.Fill(l, y + row * 8, r - l, 1, Shade(ramp, 11));
    }
  }
}

void Stone(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 7));
  c.Fill(x + 3, y + 3, 26, 26, Shade(ramp, 8));
  Bevel(c, x, y, Shade(ramp, 11), Shade(ramp, 3));
  for (int i = 0; i < 5; ++i) c.Set(x + 6 + i * 5, y + 8 + (i * 7) % 16, Shade(ramp, 5));
}

// The soil is brown whatever ramp is passed; the ramp colours only the turf.
void Grass(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(kBrownRamp, 5));
  for (int i = 0; i < 8; ++i) c.Set(x + 3 + i * 4, y + 14 + (i * 5) % 14, Shade(kBrownRamp, 3));
  c.Fill(x, y, 32, 8, Shade(ramp, 8));
  // Blades are two pixels wide with a gap of one, and their lengths run 2, 5, 4, 3 and repeat. The
  // longest ends at row 12, above the soil specks, which start at row 14.
  for (int i = 0; i < 32; i += 3) c.Fill(x + i, y + 8, 2, 2 + (i % 4), Shade(ramp, 6));
  c.Fill(x, y, 32, 2, Shade(ramp, 11));
}

void Dirt(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 5));
  // The strides share no factor with 31, so the specks scatter without repeating a column, and the
  // same picture comes out on every run.
  for (int i = 0; i < 14; ++i) c.Set(x + (i * 11) % 31, y + (i * 7) % 31, Shade(ramp, 3));
  for (int i = 0; i < 6; ++i) c.Fill(x + (i * 13) % 28, y + (i * 9) % 28, 2, 2, Shade(ramp, 8));
}

void Wood(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 8));
  for (int p = 0; p < 4; ++p) {
    c.Fill(x, y + p * 8 + 7, 32, 1, Shade(ramp, 4));
    // Grain marks start at columns 4, 13, 22 and 7, so all four stay inside the cell.
    c.Fill(x + (p * 9) % 24 + 4, y + p * 8 + 3, 6, 1, Shade(ramp, 6));
  }
  c.Set(x + 3, y + 3, Shade(ramp, 3));
  c.Set(x + 28, y + 19, Shade(ramp, 3));
}

void Metal(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 9));
  Bevel(c, x, y, Shade(ramp, 13), Shade(ramp, 4));
  c.Frame(x + 2, y + 2, 28, 28, Shade(ramp, 6));
  // The first element names the pair type, which lets the rest be bare braces. The offsets put the
  // rivets at equal distances from opposite edges.
  for (auto [dx, dy] : {std::pair{5, 5}, {25, 5}, {5, 25}, {25, 25}}) {
    c.Fill(x + dx, y + dy, 2, 2, Shade(ramp, 13));
    c.Set(x + dx + 1, y + dy + 1, Shade(ramp, 4));
  }
}

void Ice(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 12));
  Bevel(c, x, y, kWhite, Shade(ramp, 8));
  c.Line(x + 5, y + 24, x + 20, y + 6, kWhite);
  c.Line(x + 9, y + 27, x + 26, y + 9, Shade(ramp, 14));
}

// Nothing fills the cell, so the pane keeps the sheet's kClear between the frame and the glints.
void Glass(Canvas& c, int x, int y, int ramp) {
  c.Frame(x, y, 32, 32, Shade(ramp, 9));
  c.Frame(x + 1, y + 1, 30, 30, Shade(ramp, 12));
  c.Line(x + 6, y + 12, x + 12, y + 6, kWhite);
  c.Line(x + 6, y + 18, x + 18, y + 6, Shade(ramp, 13));
}

void Sand(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 11));
  for (int i = 0; i < 20; ++i) c.Set(x + (i * 7) % 31, y + (i * 13) % 31, Shade(ramp, 9));
  for (int i = 0; i < 3; ++i) c.Line(x + 2, y + 8 + i * 10, x + 29, y + 6 + i * 10, Shade(ramp, 10));
}

void Cloud(Canvas& c, int x, int y, int ramp) {
  c.Ellipse(x + 10, y + 18, 9, 8, Shade(ramp, 14));
  c.Ellipse(x + 21, y + 16, 10, 10, Shade(ramp, 14));
  // The slab joins the two puffs and gives them a flat base; its last two rows are then shaded
  // darker.
  c.Fill(x + 2, y + 18, 28, 10, Shade(ramp, 14));
  c.Fill(x + 2, y + 26, 28, 2, Shade(ramp, 11));
  c.Ellipse(x + 18, y + 12, 4, 3, kWhite);
}

void Spikes(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y + 26, 32, 6, Shade(kBlueRamp, 3));
  for (int s = 0; s < 4; ++s) {
    int bx = x + s * 8;
    for (int h = 0; h < 24; ++h) {
      int half = (24 - h) * 4 / 24;
      c.Fill(bx + 4 - half, y + 2 + h, 2 * half, 1, h < 6 ? Shade(ramp, 14) : Shade(ramp, 9));
    }
  }
}

// The last argument is a colour cycle here, not a ramp. The mask keeps the step within 0 to 7: at
// i = 31, j = 31 the sum is 7 + 7 + 1 = 15, which becomes 7.
void Lava(Canvas& c, int x, int y, int cycle) {
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 32; ++i) c.Set(x + i, y + j, Cycle(cycle, (i / 4 + j / 4 + (i * j) % 3) & 7));
  }
}

void Bonus(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 9));
  Bevel(c, x, y, Shade(ramp, 13), Shade(ramp, 4));
  // The dark mark goes down first, one pixel right and below, so that the white one leaves it
  // showing as a shadow.
  c.Text(x + 11, y + 9, "?", Shade(ramp, 3), 2);
  c.Text(x + 10, y + 8, "?", kWhite, 2);
}

void Pipe(Canvas& c, int x, int y, int ramp) {
  c.Fill(x + 3, y, 26, 32, Shade(ramp, 7));
  c.Fill(x + 6, y, 5, 32, Shade(ramp, 11));
  c.Fill(x + 24, y, 3, 32, Shade(ramp, 4));
  // The lip covers the top of the shaft and is three columns wider on either side; beside the
  // shaft below it the cell stays clear.
  c.Fill(x, y, 32, 8, Shade(ramp, 8));
  c.Fill(x + 3, y + 1, 6, 6, Shade(ramp, 12));
  c.Frame(x, y, 32, 8, Shade(ramp, 3));
}

void Crystal(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 3));
  for (int k = 0; k < 3; ++k) {
    int cx = x + 6 + k * 10, h = 14 + (k % 2) * 10;
    for (int j = 0; j < h; ++j) {
      // The tip widens over rows of 1, 3, 5 and 7 pixels, then the crystal stays 9 wide. Heights
      // are 14, 24 and 14, each ending at row 30.
      int half = j < 4 ? j : 4;
      c.Fill(cx - half, y + 31 - h + j, 2 * half + 1, 1, Shade(ramp, j < 4 ? 13 : 9));
    }
  }
}

void Checker(Canvas& c, int x, int y, int ramp) {
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) c.Fill(x + i * 8, y + j * 8, 8, 8, Shade(ramp, (i + j) % 2 ? 5 : 11));
  }
  Bevel(c, x, y, Shade(ramp, 14), Shade(ramp, 2));
}

void Leaves(Canvas& c, int x, int y, int ramp) {
  c.Fill(x, y, 32, 32, Shade(ramp, 5));
  // k % 3 is the column as well as the shade step, so the clumps lighten from left to right.
  for (int k = 0; k < 9; ++k) c.Ellipse(x + 4 + (k % 3) * 12, y + 5 + (k / 3) * 11, 5, 4, Shade(ramp, 8 + k % 3));
}

// One way of drawing with its three colourings. The numbers go to draw as its last argument, so
// the row for Lava holds cycle numbers instead of ramps.
struct Kind {
  Draw draw;
  int ramps[3];
};

}  // namespace

bool WriteBlockSheet(const std::filesystem::path& root) {
  // Seventeen kinds of three colourings make the 51 graphics. The order fixes each block's graphic
  // number, so a row inserted in the middle would renumber those after it.
  const Kind kinds[17] = {
      {Brick, {kRedRamp, kBrownRamp, kBlueRamp}},     {Stone, {kBlueRamp, kBrownRamp, kGreenRamp}},
      {Grass, {kGreenRamp, kTealRamp, kYellowRamp}},  {Dirt, {kBrownRamp, kOrangeRamp, kVioletRamp}},
      {Wood, {kBrownRamp, kOrangeRamp, kRedRamp}},    {Metal, {kBlueRamp, kCyanRamp, kYellowRamp}},
      {Ice, {kCyanRamp, kBlueRamp, kTealRamp}},       {Glass, {kCyanRamp, kGreenRamp, kPinkRamp}},
      {Sand, {kYellowRamp, kOrangeRamp, kBrownRamp}}, {Cloud, {kBlueRamp, kPinkRamp, kYellowRamp}},
      {Spikes, {kBlueRamp, kRedRamp, kYellowRamp}},   {Lava, {1, 0, 2}},
      {Bonus, {kYellowRamp, kOrangeRamp, kGreenRamp}}, {Pipe, {kGreenRamp, kBlueRamp, kRedRamp}},
      {Crystal, {kVioletRamp, kCyanRamp, kPinkRamp}}, {Checker, {kVioletRamp, kBlueRamp, kRedRamp}},
      {Leaves, {kGreenRamp, kTealRamp, kOrangeRamp}},
  };
  Canvas sheet(320, 416, kClear);
  for (int g = 1; g <= 51; ++g) {
    const Kind& k = kinds[(g - 1) / 3];
    const int q = g / 13, m = g % 13;
    k.draw(sheet, q * 32, m * 32, k.ramps[(g - 1) % 3]);
    // Both copies read the cell just drawn, so drawing must come first. Graphic 40 is the first
    // Pipe, in green: drawn at (96, 32), copied to (224, 32) and halved to (304, 16).
    sheet.Copy(sheet, q * 32, m * 32, 32, 32, 128 + q * 32, m * 32);
    sheet.Halve(sheet, q * 32, m * 32, 32, 32, 256 + q * 16, m * 16);
  }
  return sheet.Save(root / "bmp" / "Block.bmp");
}

}  // namespace assetgen
