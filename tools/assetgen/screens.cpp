// Whole-screen pictures: the window backgrounds, the title picture, the
// special sheet of big words and digits, and the stage backgrounds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pixel_canvas.hpp"
#include "platform/files.hpp"
#include "writers.hpp"

namespace assetgen {
namespace {

// Deterministic scatter for stars, bubbles and stones.
unsigned Hash(unsigned v) {
  v ^= v >> 16;
  v *= 0x7feb352du;
  v ^= v >> 15;
  v *= 0x846ca68bu;
  v ^= v >> 16;
  return v;
}

// Stage backgrounds repeat side by side as the stage scrolls, so whatever
// leaves one edge comes back in at the other: draw(dx) draws the shape moved
// by dx, once in place and once a picture's width to either side.
template <class Draw>
void Wrapped(const Canvas& c, Draw draw) {
  for (int dx : {-c.Width(), 0, c.Width()}) draw(dx);
}

void Hills(Canvas& c, int base, int height, double freq, double phase, std::uint8_t color) {
  for (int x = 0; x < c.Width(); ++x) {
    int top = base - static_cast<int>(height * (0.5 + 0.5 * std::sin(x * freq + phase)));
    c.Fill(x, top, 1, c.Height() - top, color);
  }
}

// Hills for a repeating background: the frequency rounded to a whole number
// of waves over the width, so one copy's last slope runs on into the next.
void TilingHills(Canvas& c, int base, int height, double freq, double phase, std::uint8_t color) {
  constexpr double kTwoPi = 6.283185307179586;
  const double waves = std::max(1.0, std::round(freq * c.Width() / kTwoPi));
  Hills(c, base, height, waves * kTwoPi / c.Width(), phase, color);
}

void Clouds(Canvas& c, int count, int seed) {
  for (int i = 0; i < count; ++i) {
    unsigned h = Hash(static_cast<unsigned>(seed * 97 + i));
    int x = static_cast<int>(h % 640), y = 30 + static_cast<int>((h >> 10) % 140);
    Wrapped(c, [&](int dx) {
      c.Ellipse(x + dx, y, 26, 9, kCloud);
      c.Ellipse(x + dx - 16, y + 3, 14, 7, kCloud);
      c.Ellipse(x + dx + 14, y - 4, 16, 9, kCloud);
    });
  }
}

void Stars(Canvas& c, int count, int seed, int maxY) {
  for (int i = 0; i < count; ++i) {
    unsigned h = Hash(static_cast<unsigned>(seed * 131 + i));
    int x = static_cast<int>(h % 640), y = static_cast<int>((h >> 12) % static_cast<unsigned>(maxY));
    Wrapped(c, [&](int dx) {
      c.Set(x + dx, y, i % 7 == 0 ? Cycle(4, i) : std::uint8_t{kGreyLight});
      if (i % 11 == 0) {
        c.Set(x + dx + 1, y, kGreyMid);
        c.Set(x + dx - 1, y, kGreyMid);
        c.Set(x + dx, y + 1, kGreyMid);
        c.Set(x + dx, y - 1, kGreyMid);
      }
    });
  }
}

void Tree(Canvas& c, int x, int ground, int size) {
  c.Fill(x - size / 6, ground - size, size / 3, size, kHairDark);
  c.Disc(x, ground - size, size / 2, kLeafDark);
  c.Disc(x - size / 4, ground - size - size / 5, size / 3, kLeaf);
}

void Column(Canvas& c, int x, int ground, int h, bool broken) {
  c.Fill(x, ground - h, 28, h, kStone);
  c.Fill(x + 4, ground - h, 4, h, kGreyLight);
  c.Fill(x + 22, ground - h, 3, h, kStoneDark);
  c.Fill(x - 4, ground - 8, 36, 8, kStoneDark);
  if (broken) {
    for (int i = 0; i < 6; ++i) c.Fill(x + i * 5, ground - h - (i % 3) * 4, 5, (i % 3) * 4, kStone);
  } else {
    c.Fill(x - 4, ground - h - 8, 36, 8, kStoneDark);
  }
}

Canvas Background(int kind) {
  Canvas c(640, 480, kClear);
  switch (kind) {
    case 0:  // grass
      c.Gradient(0, 0, 640, 480, {kSkyTop, kSkyLow, kCloud, kCloud});
      Clouds(c, 6, 1);
      TilingHills(c, 360, 80, 0.012, 0.5, Shade(kGreenRamp, 7));
      TilingHills(c, 420, 50, 0.02, 2.0, Shade(kGreenRamp, 5));
      break;
    case 1:  // forest
      c.Gradient(0, 0, 640, 480, {Shade(kGreenRamp, 11), Shade(kGreenRamp, 8), Shade(kGreenRamp, 4)});
      for (int i = 0; i < 14; ++i) {
        Wrapped(c, [&](int dx) { Tree(c, 20 + i * 46 + (i % 3) * 7 + dx, 470, 90 + (i % 4) * 25); });
      }
      break;
    case 2:  // under water
      c.Gradient(0, 0, 640, 480, {Cycle(0, 6), kWater, Shade(kBlueRamp, 3)});
      for (int i = 0; i < 40; ++i) {
        unsigned h = Hash(static_cast<unsigned>(i + 500));
        Wrapped(c, [&](int dx) {
          c.Disc(static_cast<int>(h % 640) + dx, static_cast<int>((h >> 9) % 480), 2 + static_cast<int>(h % 3),
                 Cycle(0, i));
        });
      }
      TilingHills(c, 470, 30, 0.03, 1.0, kSand);
      break;
    case 3:  // ruins
      c.Gradient(0, 0, 640, 480, {Shade(kOrangeRamp, 12), Shade(kOrangeRamp, 10), Shade(kBrownRamp, 7)});
      for (int i = 0; i < 7; ++i) Column(c, 30 + i * 92, 470, 150 + (i % 3) * 60, i % 2 == 1);
      break;
    case 4:  // space
      c.Gradient(0, 0, 640, 480, {Shade(kVioletRamp, 1), Shade(kBlueRamp, 1), Shade(kVioletRamp, 2)});
      Stars(c, 260, 4, 480);
      c.Disc(480, 120, 46, Shade(kOrangeRamp, 8));
      c.Disc(468, 108, 18, Shade(kOrangeRamp, 11));
      break;
    case 5:  // cave
      c.Fill(0, 0, 640, 480, Shade(kBrownRamp, 2));
      for (int i = 0; i < 60; ++i) {
        unsigned h = Hash(static_cast<unsigned>(i + 900));
        Wrapped(c, [&](int dx) {
          c.Ellipse(static_cast<int>(h % 640) + dx, static_cast<int>((h >> 9) % 480), 18, 10,
                    Shade(kBrownRamp, 3 + i % 3));
        });
      }
      for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 40; ++j) c.Fill(i * 40 + j / 2, j, 40 - j, 1, Shade(kBrownRamp, 1));
      }
      break;
    case 6:  // castle
      c.Fill(0, 0, 640, 480, Shade(kBlueRamp, 4));
      for (int row = 0; row < 15; ++row) {
        // From one brick left of the edge: the shifted rows' first brick
        // comes in from the left.
        for (int col = -1; col < 11; ++col) {
          int x = col * 64 + (row % 2 ? 32 : 0);
          c.Frame(x, row * 32, 64, 32, Shade(kBlueRamp, 2));
        }
      }
      for (int i = 0; i < 4; ++i) {
        c.Fill(60 + i * 160, 120, 40, 80, Shade(kBlueRamp, 1));
        c.Disc(80 + i * 160, 120, 20, Shade(kBlueRamp, 1));
        c.Fill(72 + i * 160, 150, 16, 30, Cycle(1, i * 2));
      }
      break;
    case 7:  // darkness
      c.Fill(0, 0, 640, 480, Grey(1));
      Stars(c, 40, 7, 480);
      break;
    case 8:  // light
      c.Gradient(0, 0, 640, 480, {kPureWhite, Shade(kYellowRamp, 14), Shade(kYellowRamp, 12)});
      for (int i = 0; i < 12; ++i) c.Line(320, -40, i * 58, 480, Shade(kYellowRamp, 15));
      break;
    case 9:  // puzzle
      for (int j = 0; j < 15; ++j) {
        for (int i = 0; i < 20; ++i) c.Fill(i * 32, j * 32, 32, 32, (i + j) % 2 ? Shade(kVioletRamp, 10) : Shade(kCyanRamp, 11));
      }
      break;
    default:  // the road the list names
      c.Gradient(0, 0, 640, 480, {kSkyTop, kSkyLow, kSkyLow});
      Clouds(c, 4, 10);
      TilingHills(c, 330, 60, 0.01, 0.2, Shade(kTealRamp, 7));
      c.Fill(0, 380, 640, 100, kSand);
      c.Fill(0, 420, 640, 8, Shade(kBrownRamp, 8));
      break;
  }
  return c;
}

void Word(Canvas& c, int x, int y, int w, int h, const std::string& text, std::uint8_t color,
          int scale) {
  int tx = x + (w - Canvas::TextWidth(text, scale)) / 2, ty = y + (h - 7 * scale) / 2;
  c.Text(tx + scale / 2 + 1, ty + scale / 2 + 1, text, kInk, scale);
  c.Text(tx, ty, text, color, scale);
}

void Digits(Canvas& c, int x, int y, std::uint8_t color) {
  for (int d = 0; d < 10; ++d) Word(c, x + d * 32, y, 32, 32, std::string(1, static_cast<char>('0' + d)), color, 4);
}

}  // namespace

bool WriteScreenPictures(const std::filesystem::path& root) {
  const std::filesystem::path bmp = root / "bmp";
  // Window backgrounds: blitted from the top left at the window's size.
  Canvas window(640, 480);
  window.Gradient(0, 0, 640, 480, {kWindowMid, kWindowDark, Shade(kBlueRamp, 2)});
  for (int y = 0; y < 480; y += 4) {
    for (int x = (y / 4) % 8; x < 640; x += 8) window.Set(x, y, kWindowMid);
  }
  if (!window.Save(bmp / "Window.bmp")) return false;

  // The title: the hero on the left before a far castle on the right, the
  // name for the logo band left free, and open ground between them where the
  // menu stands (its pointer from x 208, its labels from x 240, from y 320).
  Canvas title = Background(0);
  title.Fill(430, 170, 120, 150, Shade(kBlueRamp, 6));
  for (int i = 0; i < 4; ++i) {
    title.Fill(422 + i * 36, 140, 28, 50, Shade(kBlueRamp, 7));
    for (int k = 0; k < 3; ++k) title.Fill(422 + i * 36 + k * 10, 132, 6, 8, Shade(kBlueRamp, 7));
  }
  title.Fill(480, 270, 20, 50, Shade(kBlueRamp, 2));
  Hills(title, 440, 30, 0.015, 1.0, Shade(kGreenRamp, 6));
  title.Fill(0, 440, 640, 40, Shade(kBrownRamp, 6));
  title.Fill(0, 440, 640, 6, Shade(kGreenRamp, 8));
  // The hero, large: its outline spans columns 2..21 of the mirrored figure,
  // x 52..172, clear of the menu's pointer.
  {
    constexpr int kHeroX = 40;
    constexpr int kHeroY = 260;  // the outline's last row on the ground at y 440
    Canvas hero(32, 32);
    hero.Disc(16, 9, 5, kSkin);
    hero.Fill(11, 3, 11, 4, kHair);
    hero.Fill(19, 5, 3, 6, kHair);
    hero.Fill(11, 14, 10, 9, Shade(kBlueRamp, 8));
    hero.Fill(12, 22, 3, 7, Shade(kBrownRamp, 4));
    hero.Fill(17, 22, 3, 7, Shade(kBrownRamp, 4));
    hero.Line(21, 16, 28, 4, kGreyLight);
    hero.Set(12, 8, kInk);
    hero.Outline(0, 0, 32, 32, kInk);
    for (int j = 0; j < 32; ++j) {
      for (int i = 0; i < 32; ++i) {
        std::uint8_t v = hero.Get(31 - i, j);
        if (v != kClear) title.Fill(kHeroX + i * 6, kHeroY + j * 6, 6, 6, v);
      }
    }
  }
  if (!title.Save(bmp / "Title.bmp")) return false;

  // The special sheet.
  Canvas sp(640, 400);
  sp.Gradient(0, 0, 640, 64, {Shade(kBlueRamp, 3), Shade(kBlueRamp, 6), Shade(kBlueRamp, 3)});
  Word(sp, 0, 0, 640, 64, "MORVALA", kGold, 7);
  Word(sp, 0, 128, 160, 32, "WORLD", kPureWhite, 3);
  Word(sp, 0, 160, 160, 32, "HELL", Shade(kRedRamp, 12), 3);
  Word(sp, 0, 192, 160, 32, "USER", Shade(kGreenRamp, 12), 3);
  Word(sp, 0, 224, 160, 32, "REPLAY", Shade(kCyanRamp, 12), 3);
  Word(sp, 0, 256, 160, 32, "QUIT", kGreyLight, 3);
  // In the user stage's title "NO." covers the cell's last 16 pixels.
  Word(sp, 192 + 18, 128, 88, 32, "STAGE", kPureWhite, 3);
  Word(sp, 320, 128, 64, 32, "NO.", kPureWhite, 3);
  Word(sp, 192, 160, 64, 32, "START", kGold, 2);
  sp.Fill(192, 192, 128, 32, Shade(kYellowRamp, 9));
  sp.Frame(192, 192, 128, 32, kGoldDark);
  Word(sp, 192, 192, 128, 32, "CLEAR!", kPureWhite, 3);
  sp.Fill(320, 192, 128, 32, Shade(kBlueRamp, 7));
  sp.Frame(320, 192, 128, 32, kGold);
  Word(sp, 320, 192, 128, 32, "*", kGold, 3);
  Word(sp, 192, 224, 96, 32, "RATE", kPureWhite, 3);
  Word(sp, 192, 256, 144, 32, "GAME OVER", Shade(kRedRamp, 11), 2);
  Digits(sp, 192, 288, kPureWhite);
  sp.Fill(192, 320, 320, 1, kClear);  // the digits' shadow stays in its row
  Digits(sp, 192, 320, kGold);
  DrawSwitchStrip(sp, 0, 352);
  if (!sp.Save(bmp / "FontSP.bmp")) return false;

  // Stage backgrounds by the stage's background number, under both names
  // the program tries, and the one the list starts with.
  const char* japanese[10] = {"背景＿草原", "背景＿森", "背景＿水中", "背景＿廃墟", "背景＿宇宙",
                              "背景＿洞窟", "背景＿城", "背景＿闇", "背景＿光", "背景＿パズル"};
  const char* english[10] = {"Back_Grass", "Back_Forest", "Back_Underwater", "Back_Ruin",
                             "Back_Space", "Back_Cave",  "Back_Castle",     "Back_Dark",
                             "Back_Light", "Back_Puzzle"};
  for (int i = 0; i < 10; ++i) {
    Canvas b = Background(i);
    // The program's names are CP932; on disk they are the host's.
    std::string name = plat::ToHostPath((std::string(japanese[i]) + ".bmp").c_str());
    if (!b.Save(bmp / name)) return false;
    if (!b.Save(bmp / (std::string(english[i]) + ".bmp"))) return false;
  }
  return Background(10).Save(bmp / "Back_Way.bmp");
}

}  // namespace assetgen
