// The four character sheets: thirteen graphics per sheet (graphic g in sheet
// g / 13, row g mod 13), every figure facing left in 32 x 32 cells. Columns
// 0-3 stand, walk, wind-up and attack; 4-7 the same for an invincible
// figure; 8-11 a solid figure (the player's flying frames for graphic 1);
// 12-15 a solid invincible one. The editor's view shows each at half size
// from x 512, standing: the plain figure at 512, the invincible one at 528,
// rows 2m plain and 2m + 1 solid.
#include <functional>
#include <string>

#include "pixel_canvas.hpp"
#include "writers.hpp"

namespace assetgen {
namespace {

struct Look {
  int main;    // the figure's own ramp
  int second;  // its second colour
};

using Figure = std::function<void(Canvas&, int x, int y, int frame, const Look&)>;

// Body colours go through M, because Golden and Stony find the pixels to change by the shades of
// l.main.
std::uint8_t M(const Look& l, int level) { return Shade(l.main, level); }
std::uint8_t S(const Look& l, int level) { return Shade(l.second, level); }

// The pupil sits at the lower left of the white, which turns the gaze to the left as the figures
// face.
void Eye(Canvas& c, int x, int y, bool big = false) {
  if (big) {
    c.Fill(x, y, 3, 3, kEye);
    c.Fill(x, y + 1, 2, 2, kInk);
  } else {
    c.Fill(x, y, 2, 2, kEye);
    c.Set(x, y + 1, kInk);
  }
}

// top is the row where the legs begin; they reach down to the feet whatever its value, so a lower
// body just gets shorter legs. gap counts only in the walking frame, where the right leg ends two
// rows higher as if lifted.
void Legs(Canvas& c, int x, int y, int frame, std::uint8_t color, int top, int gap = 5) {
  if (frame == 1) {
    c.Fill(x + 16 - gap - 3, y + top, 3, 29 - top, color);
    c.Fill(x + 16 + gap - 1, y + top, 3, 27 - top, color);
    c.Fill(x + 16 - gap - 4, y + 29, 4, 2, kInk);
    c.Fill(x + 16 + gap - 1, y + 27, 4, 2, kInk);
  } else {
    c.Fill(x + 12, y + top, 3, 29 - top, color);
    c.Fill(x + 17, y + top, 3, 29 - top, color);
    c.Fill(x + 11, y + 29, 4, 2, kInk);
    c.Fill(x + 17, y + 29, 4, 2, kInk);
  }
}

// Draws nothing when standing or walking. The wind-up raises the blade behind the figure and the
// attack thrusts it out to the left; two neighbouring lines give it thickness. With hand at 16 the
// raised tip is at row 6 and the thrust one at row 14.
void Weapon(Canvas& c, int x, int y, int frame, std::uint8_t blade, int hand) {
  if (frame == 2) {
    c.Line(x + 21, y + hand, x + 27, y + hand - 10, blade);
    c.Line(x + 22, y + hand, x + 28, y + hand - 10, blade);
  } else if (frame == 3) {
    c.Line(x + 10, y + hand, x + 1, y + hand - 2, blade);
    c.Line(x + 10, y + hand + 1, x + 1, y + hand - 1, blade);
  }
}

void Hero(Canvas& c, int x, int y, int f, const Look& l) {
  // Walking lowers the body and head by one pixel while the legs stay on the ground. The weapon
  // needs no bob, since it shows only in frames where bob is 0.
  int bob = f == 1 ? 1 : 0;
  Legs(c, x, y, f, S(l, 4), 22);
  c.Fill(x + 11, y + 14 + bob, 10, 9, M(l, 8));
  c.Fill(x + 11, y + 20 + bob, 10, 2, kGoldDark);
  c.Disc(x + 16, y + 9 + bob, 5, kSkin);
  c.Fill(x + 11, y + 3 + bob, 11, 4, kHair);
  c.Fill(x + 19, y + 5 + bob, 3, 6, kHair);
  Eye(c, x + 12, y + 8 + bob);
  c.Fill(x + (f == 3 ? 8 : 12), y + 16 + bob, 3, 3, kSkin);
  Weapon(c, x, y, f, kGreyLight, 16);
}

void HeroFlying(Canvas& c, int x, int y, int f, const Look& l) {
  // Wings behind the back, beating between frames.
  int up = f % 2 == 0 ? -4 : 2;
  for (int i = 0; i < 9; ++i) c.Line(x + 20, y + 14, x + 30 - i / 2, y + 6 + up + i, kCloud);
  // Drawn after the wings so that the body covers their roots. Frame 1 becomes 0, which keeps the
  // legs from striding in the air, while the wings still use the real frame.
  Hero(c, x, y, f == 1 ? 0 : f, l);
}

void Knight(Canvas& c, int x, int y, int f, const Look& l) {
  Legs(c, x, y, f, S(l, 6), 22);
  c.Fill(x + 10, y + 12, 12, 11, M(l, 9));
  c.Fill(x + 10, y + 3, 12, 10, M(l, 11));
  c.Fill(x + 10, y + 7, 6, 2, kInk);
  c.Fill(x + 15, y + 1, 3, 3, kRed);
  c.Fill(x + 5, y + 13, 6, 9, S(l, 9));
  c.Set(x + 7, y + 17, kGold);
  Weapon(c, x, y, f, kGreyLight, 15);
}

void Slime(Canvas& c, int x, int y, int f, const Look& l) {
  // The body spreads when walking and stretches for the wind-up. Its centre is placed at 30 - ry,
  // so the underside rests on row 30 in each shape: ry 6 centres it on row 24, ry 10 on row 20.
  // Eyes and highlight follow ry too.
  int rx = f == 1 ? 12 : f == 2 ? 9 : 11, ry = f == 1 ? 6 : f == 2 ? 10 : 8;
  int cx = x + 16 - (f == 3 ? 3 : 0);
  c.Ellipse(cx, y + 30 - ry, rx, ry, M(l, 8));
  c.Ellipse(cx + 3, y + 27 - ry, rx / 3, ry / 3, M(l, 12));
  Eye(c, cx - 6, y + 28 - ry, true);
  Eye(c, cx - 1, y + 28 - ry, true);
  if (f == 3) c.Fill(cx - 8, y + 30 - ry / 2, 5, 2, kInk);
}

void Bat(Canvas& c, int x, int y, int f, const Look& l) {
  int up = f % 2 == 0;
  for (int i = 0; i < 10; ++i) {
    // i runs from both wing tips towards the body, which is drawn afterwards over the inner ends.
    // Each wing narrows from 6 rows at the tip to 3.
    int wy = up ? y + 12 - i / 2 : y + 14 + i / 3;
    c.Fill(x + 3 + i, wy, 1, 6 - i / 3, M(l, 6));
    c.Fill(x + 28 - i, wy, 1, 6 - i / 3, M(l, 6));
  }
  c.Ellipse(x + 16, y + 16, 5, 6, M(l, 8));
  c.Fill(x + 12, y + 9, 2, 3, M(l, 8));
  c.Fill(x + 18, y + 9, 2, 3, M(l, 8));
  c.Set(x + 13, y + 15, kRed);
  c.Set(x + 17, y + 15, kRed);
  if (f >= 2) c.Fill(x + 14, y + 20, 4, 1, kEye);
}

void Ghost(Canvas& c, int x, int y, int f, const Look& l) {
  int dy = f == 1 ? 1 : 0;
  c.Disc(x + 16, y + 12 + dy, 10, M(l, 13));
  c.Fill(x + 6, y + 12 + dy, 21, 12, M(l, 13));
  // The hem's four bumps shift one pixel in odd frames, so it ripples.
  for (int i = 0; i < 4; ++i) c.Disc(x + 8 + i * 5 + (f % 2), y + 24 + dy, 3, M(l, 13));
  c.Fill(x + 10, y + 10 + dy, 3, 4, kInk);
  c.Fill(x + 16, y + 10 + dy, 3, 4, kInk);
  if (f >= 2) c.Ellipse(x + 14, y + 18 + dy, 3, 2, kInk);
  if (f == 3) c.Fill(x + 1, y + 15, 6, 3, M(l, 13));
}

void Skeleton(Canvas& c, int x, int y, int f, const Look& l) {
  // The bones are kEye in every colouring; the figure's ramp shows only in the eye sockets and the
  // weapon.
  Legs(c, x, y, f, kEye, 22, 4);
  c.Fill(x + 15, y + 13, 2, 10, kEye);
  for (int r = 0; r < 3; ++r) c.Fill(x + 11, y + 14 + r * 3, 10, 1, kEye);
  c.Disc(x + 16, y + 8, 6, kEye);
  c.Fill(x + 11, y + 7, 3, 3, M(l, 4));
  c.Fill(x + 16, y + 7, 3, 3, M(l, 4));
  c.Fill(x + 12, y + 12, 6, 1, kGreyMid);
  Weapon(c, x, y, f, M(l, 10), 15);
}

void Frog(Canvas& c, int x, int y, int f, const Look& l) {
  // The walking frame is a hop: the whole body rises three pixels, feet included. The tongue
  // ignores lift, which is 0 in the attack frame.
  int lift = f == 1 ? 3 : 0;
  c.Ellipse(x + 17, y + 24 - lift, 11, 6, M(l, 8));
  c.Ellipse(x + 15, y + 26 - lift, 7, 3, S(l, 12));
  c.Disc(x + 10, y + 17 - lift, 3, M(l, 9));
  c.Disc(x + 18, y + 17 - lift, 3, M(l, 9));
  Eye(c, x + 9, y + 16 - lift);
  Eye(c, x + 17, y + 16 - lift);
  c.Fill(x + 4, y + 29 - lift, 6, 2, M(l, 6));
  c.Fill(x + 24, y + 29 - lift, 6, 2, M(l, 6));
  if (f == 3) c.Fill(x, y + 22, 9, 2, Shade(kPinkRamp, 10));
}

void Bird(Canvas& c, int x, int y, int f, const Look& l) {
  c.Ellipse(x + 17, y + 17, 9, 6, M(l, 8));
  c.Disc(x + 9, y + 12, 5, M(l, 9));
  Eye(c, x + 7, y + 10);
  c.Fill(x + 1, y + 12, 4, 2, kGold);
  if (f == 3) c.Fill(x + 1, y + 14, 4, 1, kGoldDark);
  int up = f % 2 == 0;
  // The wing is painted after the body, above it in even frames and across its lower half in odd
  // ones.
  for (int i = 0; i < 8; ++i) c.Fill(x + 15 + i, up ? y + 8 - i / 2 : y + 18 + i / 2, 2, 4, S(l, 10));
  c.Fill(x + 25, y + 15, 5, 3, M(l, 6));
  c.Fill(x + 15, y + 23, 2, 4, kGold);
}

void Fish(Canvas& c, int x, int y, int f, const Look& l) {
  c.Ellipse(x + 14, y + 16, 11, 7, M(l, 8));
  c.Ellipse(x + 14, y + 19, 8, 3, M(l, 12));
  int swish = f % 2 ? 2 : -2;
  // The tail fans out from 1 to 13 rows over seven columns. swish / 2 moves it by a single pixel,
  // down in odd frames and up in even ones.
  for (int i = 0; i < 7; ++i) c.Fill(x + 24 + i, y + 16 - i + swish / 2, 1, 2 * i + 1, S(l, 9));
  c.Fill(x + 12, y + 8, 6, 2, S(l, 9));
  Eye(c, x + 7, y + 13, true);
  if (f >= 2) c.Fill(x + 3, y + 18, 3, 2, kInk);
}

void Spider(Canvas& c, int x, int y, int f, const Look& l) {
  for (int k = 0; k < 4; ++k) {
    // Neighbouring pairs of legs have their knees two pixels apart in height, and adding f swaps
    // them from frame to frame. The feet stay at row 29.
    int lx = x + 9 + k * 4, off = (k + f) % 2 ? 2 : 0;
    c.Line(lx, y + 18, lx - 4, y + 12 + off, M(l, 5));
    c.Line(lx - 4, y + 12 + off, lx - 6, y + 29, M(l, 5));
    c.Line(lx + 2, y + 18, lx + 6, y + 12 + off, M(l, 5));
    c.Line(lx + 6, y + 12 + off, lx + 8, y + 29, M(l, 5));
  }
  c.Disc(x + 19, y + 18, 7, M(l, 7));
  c.Disc(x + 10, y + 19, 4, M(l, 8));
  c.Set(x + 8, y + 18, kRed);
  c.Set(x + 10, y + 17, kRed);
  c.Fill(x + 17, y + 14, 4, 4, S(l, 10));
  if (f == 3) c.Line(x + 7, y + 23, x + 2, y + 27, kEye);
}

void Robot(Canvas& c, int x, int y, int f, const Look& l) {
  Legs(c, x, y, f, kGreyMid, 24);
  c.Fill(x + 9, y + 11, 14, 14, M(l, 9));
  c.Fill(x + 12, y + 14, 8, 5, M(l, 5));
  c.Set(x + 14, y + 16, kGreen);
  c.Fill(x + 11, y + 3, 10, 8, kGreyLight);
  c.Fill(x + 11, y + 5, 5, 3, kRed);
  c.Line(x + 16, y + 3, x + 18, y, kGreyMid);
  c.Set(x + 18, y, kRed);
  // Both arms end at column 9, on the body's edge, so the attack lengthens the arm by three pixels
  // to the left without leaving a gap at the shoulder.
  if (f >= 2) c.Fill(x + (f == 3 ? 2 : 5), y + 15, f == 3 ? 8 : 5, 4, kGreyMid);
  if (f == 3) c.Set(x + 1, y + 16, kGold);
}

void Mushroom(Canvas& c, int x, int y, int f, const Look& l) {
  Legs(c, x, y, f, kSkinShadow, 26, 4);
  c.Fill(x + 11, y + 13, 10, 14, kSkin);
  Eye(c, x + 12, y + 17);
  Eye(c, x + 16, y + 17);
  // The wind-up presses the cap down: the centre drops by one and the height radius shrinks by
  // one, so the rim stays at row 17 while the top moves from row 3 to row 5.
  int squash = f == 2 ? 1 : 0;
  c.Ellipse(x + 16, y + 10 + squash, 13, 7 - squash, M(l, 8));
  c.Disc(x + 10, y + 8, 2, kEye);
  c.Disc(x + 19, y + 6, 2, kEye);
  c.Disc(x + 23, y + 11, 1, kEye);
  if (f == 3) c.Fill(x + 11, y + 22, 4, 2, kInk);
}

// Colours come from cycle 1 alone, so the Look goes unnamed.
void Flame(Canvas& c, int x, int y, int f, const Look&) {
  int sway = f % 2 ? 1 : -1;
  for (int j = 0; j < 26; ++j) {
    // The half-width grows from the tip to 9 at row 10 and then shrinks to 6 at row 25. The next
    // line raises the tip's 0 to 1, so it is three pixels wide.
    int half = j < 10 ? j * 9 / 10 : 9 - (j - 10) / 4;
    if (half < 1) half = 1;
    // Only the upper rows lean, by three columns at the tip and by none from row 9 down.
    int cx = x + 16 + (j < 12 ? sway * (12 - j) / 4 : 0);
    for (int i = -half; i <= half; ++i) {
      // Steps rise from the middle outwards and down the flame, and the mask wraps them. In row
      // 25, with half = 6, the edge gives 42 / 7 + 4 = 10, which becomes 2.
      int heat = (std::abs(i) * 7 / (half + 1) + j / 6) & 7;
      c.Set(cx + i, y + 4 + j, Cycle(1, heat));
    }
  }
  Eye(c, x + 12, y + 18);
  Eye(c, x + 17, y + 18);
  if (f == 3) c.Fill(x + 2, y + 18, 6, 3, Cycle(1, 6));
}

void Beetle(Canvas& c, int x, int y, int f, const Look& l) {
  for (int k = 0; k < 3; ++k) c.Fill(x + 11 + k * 6 + (f % 2), y + 25, 2, 5, kInk);
  c.Ellipse(x + 18, y + 20, 11, 8, M(l, 7));
  c.Line(x + 18, y + 12, x + 18, y + 27, M(l, 4));
  c.Ellipse(x + 15, y + 16, 3, 2, M(l, 12));
  c.Disc(x + 7, y + 21, 4, S(l, 5));
  Eye(c, x + 5, y + 20);
  // How far the horn's tip lies to the left of its root: drawn back for the wind-up, thrust
  // forward in the attack.
  int horn = f == 3 ? 4 : f == 2 ? 1 : 2;
  c.Line(x + 5, y + 18, x + 5 - horn, y + 12, kGreyLight);
}

void Golem(Canvas& c, int x, int y, int f, const Look& l) {
  Legs(c, x, y, f, M(l, 5), 24, 6);
  c.Fill(x + 6, y + 8, 20, 17, M(l, 7));
  c.Fill(x + 8, y + 10, 6, 4, M(l, 9));
  c.Fill(x + 18, y + 16, 5, 5, M(l, 5));
  c.Fill(x + 9, y + 3, 12, 7, M(l, 8));
  c.Fill(x + 10, y + 5, 3, 2, Cycle(4, 3));
  // The arm's column, smaller being further left: 6 draws it back against the torso and 0 reaches
  // the cell's edge.
  int arm = f == 3 ? 0 : f == 2 ? 6 : 3;
  c.Fill(x + arm, y + 12, 6, 8, M(l, 6));
}

void EyeBall(Canvas& c, int x, int y, int f, const Look& l) {
  int up = f % 2 == 0;
  for (int i = 0; i < 7; ++i) {
    c.Fill(x + 2 + i, up ? y + 10 - i / 2 : y + 16 + i / 3, 1, 5, M(l, 6));
    c.Fill(x + 29 - i, up ? y + 10 - i / 2 : y + 16 + i / 3, 1, 5, M(l, 6));
  }
  c.Disc(x + 16, y + 16, 8, kEye);
  // The iris widens for wind-up and attack. Iris and pupil lie left of the ball's centre, so it
  // looks the way it faces.
  c.Disc(x + 12, y + 16, f >= 2 ? 5 : 4, M(l, 8));
  c.Disc(x + 11, y + 16, 2, kInk);
  c.Set(x + 13, y + 14, kWhite);
}

void Wizard(Canvas& c, int x, int y, int f, const Look& l) {
  // The robe widens by one pixel a row, from 4 at the shoulders to 19 at the hem.
  for (int j = 0; j < 16; ++j) c.Fill(x + 16 - j / 2 - 2, y + 14 + j, j + 4, 1, M(l, 7));
  c.Disc(x + 15, y + 11, 4, kSkin);
  Eye(c, x + 12, y + 10);
  c.Fill(x + 13, y + 14, 5, 3, kCloud);
  // A pointed hat leaning back.
  for (int j = 0; j < 7; ++j) {
    int half = j * 5 / 6 + 1;
    c.Fill(x + 15 + (6 - j) / 2 - half, y + j, 2 * half + 1, 1, M(l, 9));
  }
  c.Fill(x + 8, y + 7, 15, 2, M(l, 9));
  // The staff stands in front, swings behind the back for the wind-up, where its foot also slants
  // by two pixels, and moves furthest left in the attack. Its orb takes a cycle colour in those
  // last two frames.
  int sx = f == 3 ? 4 : f == 2 ? 22 : 8;
  c.Line(x + sx, y + 8, x + sx + (f == 2 ? 2 : 0), y + 30, kHair);
  c.Disc(x + sx, y + 7, 2, f >= 2 ? Cycle(3, 5) : S(l, 12));
}

// The invincible look: the figure's own ramp in gold.
void Golden(Canvas& c, int x, int y, const Look& l) {
  for (int level = 0; level < 16; ++level) {
    // Shades move up two levels to look brighter. The call for level 5 writes level 7, and those
    // for 13, 14 and 15 all write 15, the end of the ramp.
    c.Recolor(x, y, 32, 32, Shade(l.main, level), Shade(kYellowRamp, std::min(15, level + 2)));
  }
}

// A solid figure (others stand on it): stony, with a ledge on top.
void Stony(Canvas& c, int x, int y, const Look& l) {
  for (int level = 0; level < 16; ++level) {
    // Levels carry over unchanged, so the figure keeps its light and dark parts.
    c.Recolor(x, y, 32, 32, Shade(l.main, level), Shade(kBrownRamp, std::min(15, level)));
  }
  // The ledge is painted after the recolouring and covers whatever the figure has in its top three
  // rows.
  c.Fill(x + 2, y, 28, 2, kStone);
  c.Fill(x + 2, y + 2, 28, 1, kStoneDark);
}

// Comes after every other step on a cell, so that the outline also goes round additions such as
// the ledge.
void Finish(Canvas& c, int x, int y) { c.Outline(x, y, 32, 32, kInk); }

}  // namespace

bool WriteCharacterSheets(const std::filesystem::path& root) {
  // The order fixes which graphic gets which figure, as the index is (g - 2) % 16.
  const Figure figures[16] = {Knight, Slime, Bat,   Ghost,  Skeleton, Frog,  Bird,    Fish,
                              Spider, Robot, Mushroom, Flame, Beetle, Golem, EyeBall, Wizard};
  const int ramps[10] = {kRedRamp, kGreenRamp, kBlueRamp, kVioletRamp, kOrangeRamp,
                         kTealRamp, kPinkRamp, kCyanRamp, kBrownRamp, kYellowRamp};
  // 544 is sixteen cells of 32 plus two of 16 for the editor's view; 416 is thirteen rows. Row 0
  // of the first sheet, graphic 0, gets no figure.
  Canvas sheets[4] = {Canvas(544, 416), Canvas(544, 416), Canvas(544, 416), Canvas(544, 416)};
  for (int g = 1; g <= 51; ++g) {
    Canvas& c = sheets[g / 13];
    int y = (g % 13) * 32;
    Look look;
    Figure figure;
    if (g == 1) {
      look = Look{kBlueRamp, kBrownRamp};
      figure = Hero;
    } else {
      int kind = (g - 2) % 16, variant = (g - 2) / 16;
      // Each further round of the 16 figures moves three ramps on, so a figure's repeats differ in
      // colour; the second colour lies five places away and never equals the first. Graphic 20 has
      // kind 2 and variant 1: a Bat in teal with red as its second colour.
      look = Look{ramps[(kind + 3 * variant) % 10], ramps[(kind + 3 * variant + 5) % 10]};
      figure = figures[kind];
    }
    for (int frame = 0; frame < 4; ++frame) {
      for (int block = 0; block < 4; ++block) {
        // Block 2, frame 1 is column 9, at x 288. Odd blocks are the invincible ones, and blocks 2
        // and 3 the solid or flying ones.
        int x = (block * 4 + frame) * 32;
        bool invincible = block % 2 == 1, second = block >= 2;
        if (g == 1 && second) {
          HeroFlying(c, x, y, frame, look);
        } else {
          figure(c, x, y, frame, look);
          // Must run before Golden, which looks for the brown shades that this leaves behind.
          if (second) Stony(c, x, y, look);
        }
        // A stony figure's colours are the brown ramp by now.
        if (invincible) Golden(c, x, y, second && g != 1 ? Look{kBrownRamp, look.second} : look);
        Finish(c, x, y);
      }
    }
    // The standing frames of the four looks, halved and outlined again.
    const int m = g % 13;
    for (int look = 0; look < 4; ++look) {
      // look counts the four blocks here and hides the Look of the same name. For m = 7 and look =
      // 3 the source is at x 384 and the small picture goes to (528, 240).
      const int vx = 512 + 16 * (look % 2), vy = 16 * (2 * m + look / 2);
      c.Halve(c, look * 128, y, 32, 32, vx, vy, true);
      c.Outline(vx, vy, 16, 16, kInk);
    }
  }
  for (int i = 0; i < 4; ++i) {
    // The first failed save ends the run with false; sheets saved before it stay on disk. File
    // numbers start at 1, so Character1.bmp holds graphics 0 to 12.
    if (!sheets[i].Save(root / "bmp" / ("Character" + std::to_string(i + 1) + ".bmp"))) return false;
  }
  return true;
}

}  // namespace assetgen
