// The item sheet (51 items of two 32 x 32 frames, thirteen per column pair,
// and their 16 x 16 markers from x 256 in two blink states) and the shot
// sheet (sword strikes of three 32 x 24 frames per facing, then 27 projectiles
// of two 16 x 16 frames per facing).
#include <cmath>
#include <functional>
#include <map>

#include "pixel_canvas.hpp"
#include "writers.hpp"

namespace assetgen {
namespace {

using Picture = std::function<void(Canvas&, int x, int y, int ramp)>;

// Like the other pictures, it draws into the 32 x 32 frame whose top left corner is x, y, and
// later shapes cover earlier ones: rim, face, then the bar.
void Coin(Canvas& c, int x, int y, int r) {
  c.Ellipse(x + 16, y + 16, 9, 11, Shade(r, 9));
  c.Ellipse(x + 16, y + 16, 6, 8, Shade(r, 11));
  c.Fill(x + 15, y + 10, 2, 12, Shade(r, 6));
}
void Gem(Canvas& c, int x, int y, int r) {
  for (int j = 0; j < 20; ++j) {
    // Half the width of row j: it grows from 4 to 9 over the first six rows, then falls from 9 to
    // 1 at row 19, where 13 * 9 / 14 is 8.
    int half = j < 6 ? 4 + j : 9 - (j - 6) * 9 / 14;
    c.Fill(x + 16 - half, y + 6 + j, 2 * half, 1, Shade(r, j < 6 ? 12 : 8));
  }
  c.Line(x + 13, y + 8, x + 11, y + 11, kWhite);
}
void Heart(Canvas& c, int x, int y, int r) {
  c.Disc(x + 11, y + 12, 6, Shade(r, 9));
  c.Disc(x + 21, y + 12, 6, Shade(r, 9));
  // The rows narrow by one pixel on each side, from 22 wide to 2 at j = 10; the last has width 0.
  for (int j = 0; j < 12; ++j) c.Fill(x + 5 + j, y + 14 + j, 22 - 2 * j, 1, Shade(r, 9));
  c.Fill(x + 9, y + 9, 3, 2, kWhite);
}
void Star(Canvas& c, int x, int y, int r) {
  for (int j = 0; j < 22; ++j) {
    // Three parts by row: the tip grows from 1 to 3, the arms jump to 11 and shrink to 8, and the
    // body widens from 4 to 7. The legs below overlap the body's last rows, so no gap shows.
    int half = j < 8 ? j / 3 + 1 : j < 12 ? 11 - (j - 8) : 4 + (j - 12) / 3;
    c.Fill(x + 16 - half, y + 5 + j, 2 * half, 1, Shade(r, 10));
  }
  for (int j = 0; j < 6; ++j) {
    c.Fill(x + 8 - j / 2, y + 22 + j, 4, 1, Shade(r, 10));
    c.Fill(x + 20 + j / 2, y + 22 + j, 4, 1, Shade(r, 10));
  }
  c.Set(x + 14, y + 14, kInk);
  c.Set(x + 18, y + 14, kInk);
}
void Potion(Canvas& c, int x, int y, int r) {
  c.Fill(x + 13, y + 5, 6, 3, kHair);
  c.Fill(x + 14, y + 8, 4, 5, kCloud);
  c.Disc(x + 16, y + 20, 8, kCloud);
  // One pixel lower and two smaller than the glass, so the glass stays visible as a rim, thickest
  // at the top.
  c.Disc(x + 16, y + 21, 6, Shade(r, 9));
  c.Fill(x + 12, y + 17, 2, 3, kWhite);
}
void Key(Canvas& c, int x, int y, int r) {
  c.Disc(x + 10, y + 16, 6, Shade(r, 9));
  // Painting in the clear colour cuts the hole into the bow, so it must come after the disc above.
  c.Disc(x + 10, y + 16, 3, kClear);
  c.Fill(x + 15, y + 15, 13, 3, Shade(r, 9));
  c.Fill(x + 23, y + 18, 2, 4, Shade(r, 9));
  c.Fill(x + 27, y + 18, 2, 5, Shade(r, 9));
}
void Apple(Canvas& c, int x, int y, int r) {
  c.Disc(x + 16, y + 18, 9, Shade(r, 9));
  c.Fill(x + 15, y + 6, 2, 5, kHair);
  c.Ellipse(x + 20, y + 8, 4, 2, kLeaf);
  c.Fill(x + 11, y + 13, 3, 3, kWhite);
}
void Shield(Canvas& c, int x, int y, int r) {
  for (int j = 0; j < 22; ++j) {
    // Twelve rows of full width, then one pixel less on each side per row, down to 2 pixels wide
    // at j = 21.
    int half = j < 12 ? 10 : 10 - (j - 12);
    c.Fill(x + 16 - half, y + 5 + j, 2 * half, 1, Shade(r, 8));
  }
  c.Fill(x + 15, y + 7, 2, 18, kGold);
  c.Fill(x + 9, y + 12, 14, 2, kGold);
}
void Sword(Canvas& c, int x, int y, int r) {
  // Each 3 x 2 patch sits one pixel right of and above the last, so they overlap into an unbroken
  // diagonal.
  for (int i = 0; i < 16; ++i) c.Fill(x + 8 + i, y + 22 - i, 3, 2, kGreyLight);
  c.Line(x + 9, y + 16, x + 15, y + 22, Shade(r, 9));
  c.Line(x + 9, y + 17, x + 14, y + 22, Shade(r, 9));
  c.Fill(x + 5, y + 23, 5, 5, kHair);
}
void Boots(Canvas& c, int x, int y, int r) {
  c.Fill(x + 12, y + 6, 9, 16, Shade(r, 8));
  c.Fill(x + 6, y + 20, 15, 7, Shade(r, 8));
  c.Fill(x + 6, y + 26, 16, 2, Shade(r, 4));
  c.Fill(x + 21, y + 8, 6, 2, kCloud);
  c.Fill(x + 23, y + 11, 5, 2, kCloud);
}
void Ring(Canvas& c, int x, int y, int r) {
  c.Disc(x + 16, y + 19, 8, kGold);
  c.Disc(x + 16, y + 19, 5, kClear);
  // Only the stone takes the ramp; the band is gold in all three variants.
  c.Disc(x + 16, y + 9, 4, Shade(r, 10));
  c.Set(x + 15, y + 8, kWhite);
}
void Scroll(Canvas& c, int x, int y, int r) {
  c.Fill(x + 7, y + 8, 18, 16, kSand);
  c.Fill(x + 5, y + 6, 22, 3, Shade(r, 7));
  c.Fill(x + 5, y + 23, 22, 3, Shade(r, 7));
  for (int i = 0; i < 3; ++i) c.Fill(x + 10, y + 12 + i * 3, 12, 1, kHair);
}
void Bomb(Canvas& c, int x, int y, int r) {
  c.Disc(x + 15, y + 19, 9, Shade(r, 3));
  c.Fill(x + 13, y + 8, 5, 3, kGreyMid);
  c.Line(x + 17, y + 8, x + 21, y + 4, kHair);
  // The spark does not use the ramp, so it is the same in each variant.
  c.Disc(x + 22, y + 3, 2, Cycle(1, 5));
  c.Fill(x + 10, y + 14, 3, 3, kGreyMid);
}
void Clock(Canvas& c, int x, int y, int r) {
  c.Disc(x + 16, y + 17, 10, Shade(r, 8));
  c.Disc(x + 16, y + 17, 8, kCloud);
  c.Line(x + 16, y + 17, x + 16, y + 11, kInk);
  c.Line(x + 16, y + 17, x + 20, y + 19, kInk);
  c.Fill(x + 14, y + 5, 5, 2, Shade(r, 8));
}
void Crown(Canvas& c, int x, int y, int r) {
  c.Fill(x + 6, y + 16, 20, 9, kGold);
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 8; ++j) c.Fill(x + 7 + k * 8 + j / 3, y + 8 + j, 6 - 2 * (j / 3), 1, kGold);
  }
  for (int k = 0; k < 3; ++k) c.Fill(x + 9 + k * 7, y + 19, 3, 3, Shade(r, 10));
}
void Orb(Canvas& c, int x, int y, int r) {
  c.Disc(x + 16, y + 15, 10, Shade(r, 8));
  // Each disc is smaller and sits two pixels further up and left, which makes the orb look round
  // and lit from there.
  c.Disc(x + 14, y + 13, 6, Shade(r, 11));
  c.Disc(x + 12, y + 11, 2, kWhite);
  c.Fill(x + 10, y + 25, 12, 3, kGoldDark);
}
void Extra(Canvas& c, int x, int y, int r) {
  c.Ellipse(x + 16, y + 13, 11, 8, Shade(r, 9));
  c.Disc(x + 10, y + 11, 2, kWhite);
  c.Disc(x + 20, y + 9, 3, kWhite);
  c.Fill(x + 11, y + 18, 10, 9, kSkin);
  c.Fill(x + 13, y + 21, 2, 2, kInk);
  c.Fill(x + 18, y + 21, 2, 2, kInk);
}

// Halves a 32 x 32 picture, each 2 x 2 block taking its most common colour.
void Half(const Canvas& from, int sx, int sy, Canvas& to, int dx, int dy) {
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) {
      std::map<std::uint8_t, int> count;
      for (int k = 0; k < 4; ++k) {
        // The bits of k pick the pixel: the low one the column, the high one the row.
        std::uint8_t v = from.Get(sx + 2 * i + (k & 1), sy + 2 * j + (k >> 1));
        // Clear pixels have no vote, so a block of two ink and two clear pixels comes out as ink
        // and thin outlines survive.
        if (v != kClear) ++count[v];
      }
      std::uint8_t best = kClear;
      int most = 1;
      for (auto [v, n] : count) {
        // The map is ordered by colour value, so when two colours have two pixels each the lower
        // value wins.
        if (n > most || (n == most && best == kClear && n >= 2)) best = v, most = n;
      }
      if (count.size() == 1 || most >= 2) to.Set(dx + i, dy + j, best);
    }
  }
}

// One drawing and its three colour ramps, which give three graphics in a row on the item sheet.
struct Kind {
  Picture draw;
  int ramps[3];
};

// Projectiles, drawn moving left.
void Projectile(Canvas& c, int x, int y, int kind, int ramp, int frame) {
  // The frame is 0 or 1, and each shape works it into its sizes or positions so that the two
  // pictures differ.
  switch (kind) {
    case 0:  // ball
      c.Disc(x + 8, y + 8, 5 - frame, Shade(ramp, 9));
      c.Set(x + 6, y + 6, kWhite);
      break;
    case 1:  // fireball with a tail
      c.Disc(x + 6, y + 8, 4, Cycle(1, 6 + frame));
      // The tail runs through three rows, and the frame shifts it by one step: 7, 8, 9 becomes 8,
      // 9, 7.
      for (int i = 0; i < 6; ++i) c.Set(x + 10 + i, y + 7 + (i + frame) % 3, Cycle(1, i));
      break;
    case 2:  // arrow
      c.Fill(x + 3, y + 7, 12, 2, kHair);
      c.Fill(x + 1, y + 6, 3, 4, kGreyLight);
      c.Fill(x + 13, y + 5 + frame, 3, 2, Shade(ramp, 11));
      c.Fill(x + 13, y + 9 - frame, 3, 2, Shade(ramp, 11));
      break;
    case 3:  // star
      // The second frame takes one pixel off both ends of each arm, so the star shrinks around its
      // centre.
      c.Fill(x + 7, y + 2 + frame, 2, 12 - 2 * frame, Shade(ramp, 11));
      c.Fill(x + 2 + frame, y + 7, 12 - 2 * frame, 2, Shade(ramp, 11));
      c.Fill(x + 6, y + 6, 4, 4, kWhite);
      break;
    case 4:  // bolt
      // The frame swaps the heights: ends at 4 and middle at 10, then ends at 10 and middle at 4.
      c.Line(x + 2, y + 4 + 6 * frame, x + 8, y + 10 - 6 * frame, Shade(ramp, 12));
      c.Line(x + 8, y + 10 - 6 * frame, x + 14, y + 4 + 6 * frame, Shade(ramp, 12));
      c.Line(x + 2, y + 5 + 6 * frame, x + 8, y + 11 - 6 * frame, kWhite);
      break;
    case 5:  // rock
      c.Ellipse(x + 8, y + 8, 5, 4 + frame, Shade(ramp, 6));
      c.Set(x + 6, y + 6, Shade(ramp, 10));
      break;
    case 6:  // bubble
      c.Disc(x + 8, y + 8, 5 + frame, Shade(ramp, 12));
      c.Disc(x + 8, y + 8, 3 + frame, kClear);
      c.Set(x + 6, y + 5, kWhite);
      break;
    case 7:  // ring
      // Only the horizontal radius changes, from 3 to 5, so the ring seems to turn.
      c.Ellipse(x + 8, y + 8, 3 + 2 * frame, 6, Shade(ramp, 10));
      c.Ellipse(x + 8, y + 8, 1 + 2 * frame, 4, kClear);
      break;
    default:  // leaf
      c.Ellipse(x + 8, y + 8, 6, 3 + frame, Shade(ramp, 9));
      c.Line(x + 3, y + 8, x + 13, y + 8, Shade(ramp, 5));
      break;
  }
}

}  // namespace

bool WriteItemSheet(const std::filesystem::path& root) {
  const Kind kinds[17] = {
      {Coin, {kYellowRamp, kOrangeRamp, kCyanRamp}},  {Gem, {kRedRamp, kBlueRamp, kGreenRamp}},
      {Heart, {kRedRamp, kPinkRamp, kVioletRamp}},    {Star, {kYellowRamp, kCyanRamp, kPinkRamp}},
      {Potion, {kRedRamp, kBlueRamp, kGreenRamp}},    {Key, {kYellowRamp, kBlueRamp, kRedRamp}},
      {Apple, {kRedRamp, kGreenRamp, kYellowRamp}},   {Shield, {kBlueRamp, kRedRamp, kGreenRamp}},
      {Sword, {kBlueRamp, kRedRamp, kVioletRamp}},    {Boots, {kBrownRamp, kRedRamp, kBlueRamp}},
      {Ring, {kRedRamp, kCyanRamp, kGreenRamp}},      {Scroll, {kRedRamp, kBlueRamp, kVioletRamp}},
      {Bomb, {kBlueRamp, kRedRamp, kGreenRamp}},      {Clock, {kOrangeRamp, kBlueRamp, kGreenRamp}},
      {Crown, {kRedRamp, kBlueRamp, kGreenRamp}},     {Orb, {kVioletRamp, kCyanRamp, kOrangeRamp}},
      {Extra, {kRedRamp, kGreenRamp, kBlueRamp}},
  };
  Canvas sheet(384, 416, kClear);
  for (int g = 1; g <= 51; ++g) {
    // Graphics count from 1, three to a kind: 34 gives kind 11, the scroll, with its first ramp.
    // The order of the table therefore fixes the graphic numbers that the stage maps use.
    const Kind& k = kinds[(g - 1) / 3];
    int ramp = k.ramps[(g - 1) % 3];
    // Thirteen rows to a column pair, counted from graphic 0: 14 lands in row 1 at x 64, and 51 in
    // row 12 at x 192.
    int y = (g % 13) * 32, x = 2 * (g / 13) * 32;
    k.draw(sheet, x, y, ramp);
    // Has to come before the copies below, since the second frame and both markers are taken from
    // the outlined picture.
    sheet.Outline(x, y, 32, 32, kInk);
    // The second frame bobs up and catches the light.
    Canvas one(32, 32);
    one.Copy(sheet, x, y, 32, 32, 0, 0);
    // Leaving out the top row moves the picture up by one pixel.
    sheet.Copy(one, 0, 1, 32, 31, x + 32, y);
    sheet.Set(x + 32 + 24, y + 5, kWhite);
    sheet.Set(x + 32 + 23, y + 6, kWhite);
    sheet.Set(x + 32 + 25, y + 6, kWhite);
    sheet.Set(x + 32 + 24, y + 7, kWhite);
    // Markers: the picture at half size, the second blink state framed.
    int mx = ((g / 13) + 8) * 32, my = (g % 13) * 16;
    // Pictures end at x 256, where the markers begin, so reading from and writing to the same
    // sheet does not collide.
    Half(sheet, x, y, sheet, mx, my);
    Half(sheet, x, y, sheet, mx + 16, my);
    sheet.Recolor(mx + 16, my, 16, 16, kInk, kWhite);
  }
  // Graphic 0: a character that carries nothing shows a question mark.
  for (int f = 0; f < 2; ++f) {
    // The loop above starts at 1, so the marker place of graphic 0 at the top is still free.
    sheet.Disc(256 + 16 * f + 8, 8, 7, f ? kGold : kGreyLight);
    sheet.Text(256 + 16 * f + 6, 5, "?", kInk);
  }
  return sheet.Save(root / "bmp" / "Item.bmp");
}

bool WriteShotSheet(const std::filesystem::path& root) {
  Canvas sheet(96, 480, kClear);
  // Sword strikes: an arc sweeping downwards in front of the figure.
  for (int facing = 0; facing < 2; ++facing) {
    for (int v = 0; v < 3; ++v) {
      Canvas cell(32, 24);
      // Each phase begins three steps later but covers six, so it overlaps half of the one before.
      int start = v * 3;
      for (int a = start; a < start + 6; ++a) {
        // The angle runs from -1.2 at step 0 to 2.1 at step 11. With y growing downwards, the arc
        // starts above the pivot at 20, 12 and ends below it.
        double t = -1.2 + a * 0.3;
        for (int rr = 9; rr < 12; ++rr) {
          int px = 20 - static_cast<int>(rr * std::cos(t)), py = 12 + static_cast<int>(rr * std::sin(t));
          // The last step, the front of the stroke, is white, and the five behind it take shades
          // 10 to 14.
          cell.Set(px, py, a == start + 5 ? std::uint8_t{kWhite} : Shade(kCyanRamp, 10 + (a - start)));
        }
      }
      sheet.Copy(cell, 0, 0, 32, 24, v * 32, facing * 24, facing == 1);
    }
  }
  const int ramps[3] = {kRedRamp, kCyanRamp, kGreenRamp};
  for (int k = 0; k < 27; ++k) {
    for (int frame = 0; frame < 2; ++frame) {
      Canvas cell(16, 16);
      // Nine shapes in each of three ramps: k = 10 is the fireball, shape 1, in the second group.
      Projectile(cell, 0, 0, k % 9, ramps[k / 9], frame);
      cell.Outline(0, 0, 16, 16, kInk);
      // The two strike rows of 24 pixels fill the first 48, which is three projectile rows.
      int y = (k + 3) * 16;
      sheet.Copy(cell, 0, 0, 16, 16, frame * 16, y);
      // The same picture mirrored for the other facing, in columns 2 and 3.
      sheet.Copy(cell, 0, 0, 16, 16, (frame + 2) * 16, y, true);
    }
  }
  return sheet.Save(root / "bmp" / "Shot.bmp");
}

}  // namespace assetgen
