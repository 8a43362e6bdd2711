// The accessory sheet of pointers, icons, gauges and the editor's buttons,
// and the editor's switch strip on the special sheet.
#include <string>

#include "pixel_canvas.hpp"
#include "writers.hpp"

namespace assetgen {
namespace {

void Button(Canvas& c, int x, int y, int w, int h, const std::string& label) {
  c.Fill(x, y, w, h, kWindowMid);
  c.Fill(x, y, w, 1, kWindowLight);
  c.Fill(x, y, 1, h, kWindowLight);
  c.Fill(x, y + h - 1, w, 1, kWindowDark);
  c.Fill(x + w - 1, y, 1, h, kWindowDark);
  int scale = h >= 32 && Canvas::TextWidth(label, 2) <= w - 4 ? 2 : 1;
  int tx = x + (w - Canvas::TextWidth(label, scale)) / 2, ty = y + (h - 7 * scale) / 2;
  c.Text(tx + 1, ty + 1, label, kInk, scale);
  c.Text(tx, ty, label, kPureWhite, scale);
}

void Arrow(Canvas& c, int x, int y, int size, std::uint8_t fill) {
  // Pointing right, as a menu pointer does.
  for (int j = 0; j < size; ++j) {
    int len = j < size / 2 ? j + 1 : size - j;
    c.Fill(x + size / 4, y + j, len, 1, fill);
  }
}

}  // namespace

void DrawSwitchStrip(Canvas& c, int x, int y) {
  // Switches 1..32 numbered along the top, their boxes below, then the
  // boxes of groups 1..20; the labels sit in the first column.
  c.Fill(x, y, 528, 48, kWindowDark);
  c.Frame(x, y, 528, 48, kFrame);
  c.Text(x + 5, y + 20, "S", kGold);
  c.Text(x + 5, y + 36, "G", Shade(kCyanRamp, 12));
  for (int n = 0; n < 32; ++n) {
    const int bx = x + 16 + 16 * n;
    const std::string number = std::to_string(n + 1);
    c.Text(bx + (16 - Canvas::TextWidth(number)) / 2, y + 5, number, kGreyLight);
    c.Fill(bx, y + 16, 16, 16, kGreyDark);
    c.Frame(bx, y + 16, 16, 16, kGreyMid);
    if (n < 20) {
      c.Fill(bx, y + 32, 16, 16, Shade(kCyanRamp, 2));
      c.Frame(bx, y + 32, 16, 16, Shade(kCyanRamp, 6));
    }
  }
  // Used by an item or a group: an amber stud.
  const int mx = x + 528;
  c.Disc(mx + 8, y + 8, 4, Shade(kOrangeRamp, 11));
  c.Disc(mx + 7, y + 7, 1, Shade(kYellowRamp, 14));
  c.Outline(mx, y, 16, 16, kInk);
  // On at the start: a green ring inside the box's border.
  c.Frame(mx + 1, y + 17, 14, 14, Shade(kGreenRamp, 12));
  c.Frame(mx + 2, y + 18, 12, 12, Shade(kGreenRamp, 8));
}

bool WriteAccessorySheet(const std::filesystem::path& root) {
  Canvas c(512, 256, kClear);
  // The 32 x 32 menu pointer and the editor's highlight.
  Arrow(c, 2, 4, 24, kGold);
  c.Outline(0, 0, 32, 32, kInk);
  c.Frame(64, 0, 32, 32, kGold);
  c.Frame(65, 1, 30, 30, kPureWhite);
  // Lives: the hero's head; the small cursor.
  c.Disc(104, 8, 5, kSkin);
  c.Fill(99, 2, 11, 4, kHair);
  c.Set(101, 8, kInk);
  c.Outline(96, 0, 16, 16, kInk);
  Arrow(c, 113, 2, 12, kGold);
  c.Outline(112, 0, 16, 16, kInk);
  // Flight icons by flight value: feet, wings, a ghost that passes blocks.
  c.Fill(3, 40, 4, 6, kHair);
  c.Fill(9, 40, 4, 6, kHair);
  for (int i = 0; i < 6; ++i) c.Line(16 + 8, 36 + 8, 16 + 14 - i, 34 + i, kCloud);
  for (int i = 0; i < 6; ++i) c.Line(16 + 8, 36 + 8, 16 + 2 + i, 34 + i, kCloud);
  c.Disc(40, 40, 6, kCloud);
  c.Fill(34, 40, 13, 6, kCloud);
  c.Set(38, 39, kInk);
  c.Set(42, 39, kInk);
  c.Outline(0, 32, 48, 16, kInk);
  // Flight 3 flies and dies at blocks: red wings; flight 4 stops at them:
  // wings over a block.
  for (int i = 0; i < 6; ++i) c.Line(48 + 8, 36 + 8, 48 + 14 - i, 34 + i, kRed);
  for (int i = 0; i < 6; ++i) c.Line(48 + 8, 36 + 8, 48 + 2 + i, 34 + i, kRed);
  for (int i = 0; i < 6; ++i) c.Line(64 + 8, 34 + 6, 64 + 14 - i, 33 + i, kCloud);
  for (int i = 0; i < 6; ++i) c.Line(64 + 8, 34 + 6, 64 + 2 + i, 33 + i, kCloud);
  c.Fill(64 + 4, 42, 8, 5, kStone);
  c.Outline(48, 32, 32, 16, kInk);
  // The editor's mouse pointer (8 x 8) and the points icon.
  for (int j = 0; j < 8; ++j) c.Fill(96, 32 + j, 8 - j, 1, j == 0 || j == 7 ? kInk : kPureWhite);
  c.Disc(120, 40, 6, kGold);
  c.Fill(119, 36, 2, 8, kGoldDark);
  c.Outline(112, 32, 16, 16, kInk);
  // The gauge: frame, fill, low fill, and the lost and gained parts of a bar.
  c.Fill(0, 64, 50, 16, kGreyDark);
  c.Frame(0, 64, 50, 16, kFrame);
  c.Gradient(0, 80, 50, 16, {kHpGained, kGreen, Shade(kGreenRamp, 5)});
  c.Gradient(0, 96, 50, 16, {kHpFill, kRed, Shade(kRedRamp, 4)});
  c.Fill(0, 112, 50, 16, kHpLost);
  c.Fill(0, 128, 50, 16, kHpGained);
  // The editor's buttons at the places its table names.
  Button(c, 128, 0, 32, 120, "<<");
  Button(c, 160, 0, 32, 120, "<");
  Button(c, 192, 0, 32, 120, ">");
  Button(c, 224, 0, 32, 120, ">>");
  Button(c, 96, 128, 160, 32, "PAGE UP");
  Button(c, 96, 160, 160, 32, "UP");
  Button(c, 96, 192, 160, 32, "DOWN");
  Button(c, 96, 224, 160, 32, "PAGE DOWN");
  const char* tools[6] = {"MENU", "TEST", "SAVE", "UNDO", "GRID", ""};
  for (int i = 0; i < 5; ++i) Button(c, 256, 32 * i, 64, 32, tools[i]);
  Button(c, 256, 160, 64, 64, "LAYER");
  Button(c, 320, 0, 32, 32, "PEN");
  Button(c, 352, 0, 32, 32, "FILL");
  Button(c, 320, 32, 32, 32, "TURN");
  Button(c, 352, 32, 32, 32, "PICK");
  Button(c, 320, 64, 48, 32, "SAVE");
  Button(c, 320, 96, 64, 16, "NAME");
  Button(c, 384, 0, 16, 16, "-");
  Button(c, 384, 16, 16, 16, "+");
  Button(c, 384, 32, 32, 16, "COPY");
  Button(c, 384, 48, 32, 16, "PSTE");
  Button(c, 384, 64, 32, 16, "COPY");
  Button(c, 384, 80, 32, 16, "PSTE");
  return c.Save(root / "bmp" / "Accessory.bmp");
}

}  // namespace assetgen
