// The same calls draw the same picture under every back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gfx/bitmap_text.hpp"
#include "gfx/drawing_fixture.hpp"
#include "gfx/widgets.hpp"

namespace {

using kztest::AllBackEnds;
using kztest::BackEnd;

// Draws a fixed set of scenes under each back end and compares the pictures pixel by pixel with
// those of the first one.
class BackEndsTest : public kztest::DrawingTest {
 protected:
  // Source images shared by the scenes, built anew for each back end once it has started.
  struct Sheets {
    SD* ramp;
    SD* keyed;
    SD* font;
    SD* solid;
    SD* faces;
  };
  Sheets MakeSheets() {
    Sheets s;
    s.ramp = Sheet(64, 64, Ramp);
    // The 0 holes are blocks 3 wide and 5 high that shift diagonally. In the top five rows x 0 to
    // 2 is a hole, and the next one starts four blocks on, at x 12.
    s.keyed = Sheet(64, 64, [](int x, int y) { return (x / 3 + y / 5) % 4 == 0 ? 0 : U(x * 3 + y); });
    s.font = Sheet(256, 256, [](int x, int y) { return CellPixel(16, 16, x, y); });
    s.solid = Sheet(32, 32, [](int, int) { return U(40); });
    // The halves differ in colour, so a card that shows the wrong one of its two sources changes
    // the picture.
    s.faces = Sheet(64, 16, [](int x, int) { return x < 32 ? U(41) : U(42); });
    return s;
  }
};

TEST_F(BackEndsTest, EveryBackEndDrawsTheSamePicture) {
  struct Scene {
    const char* name;
    std::function<void(const Sheets&)> draw;
  };
  const auto pal = [](int n) { return static_cast<std::uint32_t>(U(n)); };
  const std::vector<Scene> scenes = {
      {"keyed blits, clipped at every edge",
       [](const Sheets& s) {
         DDBlt(&BackBuffer, -20, 10, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(&BackBuffer, 290, -30, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(&BackBuffer, 100, 100, 40, 30, s.keyed, 12, 20, 1);
         DDBlt(&BackBuffer, 150, 150, 64, 64, s.ramp, 0, 0, 0);
         DDBlt(&BackBuffer, 160, 160, 64, 64, s.keyed, 0, 0, 1);
       }},
      {"fills and frames",
       [&](const Sheets&) {
         DDFillRect(&BackBuffer, -5, -5, 50, 50, pal(3));
         DDFillRect(&BackBuffer, 300, 200, 50, 50, pal(4));
         DrawFrameRect(&BackBuffer, 60, 60, 100, 80, 3, pal(5));
         // The 15 is more than half of the 20-pixel side, so this covers a frame whose opposite
         // sides would overlap.
         DrawFrameRect(&BackBuffer, 180, 60, 20, 20, 15, pal(6));
       }},
      {"windows and bitmap text",
       [&](const Sheets& s) {
         DrawWindowText(&BackBuffer, 20, 20, 200, 100, s.ramp, 2, pal(7), s.font, 16, 16,
                        "^ﾛｰﾄﾞ@ﾁｭｳ:AB$C\nｱｲｳ", 4);
         DrawBitmapTextF(&BackBuffer, 10, 200, 16, 16, s.font, "FPS %2d", 60);
       }},
      {"numbers",
       [](const Sheets& s) {
         DrawNumber(&BackBuffer, 0, 0, 16, 16, s.ramp, 0, 16, 1, 1234, 6, 0);
         DrawNumber(&BackBuffer, 0, 40, 16, 16, s.ramp, 0, 16, 0, 7, 3, 1);
       }},
      {"spinning cards",
       [](const Sheets& s) {
         // Six steps of the turn: 0 to 25 in fives in the first call and 0 to 15 in threes in the
         // second, which also has 1 instead of 0 as its last argument.
         for (int i = 0; i < 6; ++i) {
           DrawSpinBlit(&BackBuffer, 10, 10 + 20 * i, 32, 16, s.faces, 0, 0, s.faces, 32, 0, 32, 16,
                        1, 5 * i, 0);
           DrawSpinBlit(&BackBuffer, 100 + 40 * i, 10, 32, 16, s.faces, 0, 0, s.faces, 32, 0, 32,
                        16, 1, 3 * i, 1);
         }
       }},
      {"bursts and discs",
       [](const Sheets& s) {
         DrawSplitBlit(&BackBuffer, 40, 40, 64, 64, s.ramp, 0, 0, 6, 1);
         DrawCircleBlit(&BackBuffer, 200, 120, 64, 64, 30, 1, s.ramp, 32, 32, 1);
         DrawCircleBlit(&BackBuffer, 260, 60, 20, 10, 25, 4, s.keyed, 32, 32, 1);
       }},
      {"stretched up",
       [](const Sheets& s) {
         DDBltStretch(&BackBuffer, 0, 0, 128, 128, s.ramp, 0, 0, 32, 32, 1);
         DDBltStretch(&BackBuffer, 200, 10, 96, 64, s.keyed, 16, 16, 32, 32, 1);
         DDBltStretch(&BackBuffer, 150, 150, 64, 64, s.solid, 0, 0, 32, 32, 1);
       }},
  };
  // One picture for each scene, empty until the first back end has drawn it.
  std::vector<std::vector<int>> reference(scenes.size());
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    Sheets sheets = MakeSheets();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      // Wipes what the previous scene left, so each picture depends on its own calls alone.
      DDFillRect(&BackBuffer, 0, 0, 640, 480, pal(200));
      scenes[i].draw(sheets);
      std::vector<int> picture = Picture(&BackBuffer, 320, 240);
      if (reference[i].empty()) {
        const int back = KeyOf(U(200));
        // A scene that drew nothing under any back end would match everywhere and pass. More than
        // 200 of the 320 x 240 pixels must therefore differ from the background.
        EXPECT_GT(std::count_if(picture.begin(), picture.end(), [&](int k) { return k != back; }), 200)
            << scenes[i].name << " draws something";
        reference[i] = picture;
        continue;
      }
      // FirstDifference gives an empty string for equal pictures; the scene name and the traced
      // back end tell which pair disagreed.
      EXPECT_EQ(FirstDifference(reference[i], picture, 320), "") << scenes[i].name;
    }
  }
}

}  // namespace
