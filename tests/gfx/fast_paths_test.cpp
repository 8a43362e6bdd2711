// Everything the drawing interface draws the fast way (the devices' row
// loops, whole-quad copies and fills, fills stored without a quad, batches)
// against the same calls drawn the general way, pixel by pixel, under every
// back end: the stored values must be the same.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/bitmap_text.hpp"
#include "gfx/drawing_fixture.hpp"
#include "gfx/font.hpp"
#include "gfx/surface.hpp"
#include "gfx/widgets.hpp"

namespace {

using kztest::AllBackEnds;
using kztest::BackEnd;

// Reads surfaces back as stored bits, not as five-bit colours, so a difference in the lowest bit
// of a channel still counts.
class FastPathsTest : public kztest::DrawingTest {
 protected:
  // The fixture owns these surfaces. The pointers go stale at the next StartBackEnd, so a set has
  // to be made again after each start.
  struct Sheets {
    SD* ramp;
    SD* keyed;
    SD* font;
    SD* mirror;
    SD* texture;  // a keyed render target (a texture under Direct3D)
    SD* system;   // a surface in system memory, drawn on the CPU under Direct3D
  };
  // Call it with a back end running, since the sheets are loaded at the display's depth and
  // lpDTCon decides how the mirrored one is made. The keyed sheet has to come before the mirrored
  // one, which may be an alias of it.
  Sheets MakeSheets() {
    Sheets s;
    s.ramp = Sheet(64, 64, Ramp);
    // One pixel in five is clear, at columns 0, 5, 10 in row 0 and 1, 6, 11 in row 1. The opaque
    // runs are thus short and start at a different column from row to row, which exercises the
    // start and end of runs in a row loop.
    s.keyed = Sheet(64, 64, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 0 : U(x * 3 + y); });
    s.font = Sheet(256, 256, [](int x, int y) { return CellPixel(16, 16, x, y); });
    // A mirrored copy: an alias with mirror cells under Direct3D, a sheet of its own otherwise.
    s.mirror = Sheet(64, 64, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 0 : U(x * 3 + y); }, 32,
                     lpDTCon ? s.keyed : nullptr);
    s.texture = Blank(128, 64, 1);
    s.system = Blank(64, 48, 1, DTMEMORYTYPE_SYSTEM);
    return s;
  }
  // Every stored value of the surface's top-left w x h pixels.
  static std::vector<std::uint32_t> Raw(SD* sd, int w, int h) {
    // Stays empty when the surface can't be locked; the size check in the test turns that into a
    // failure.
    std::vector<std::uint32_t> out;
    SurfaceLock lock;
    if (!lock.Lock(sd)) return out;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* row = lock.Row(y);
      for (int x = 0; x < w; ++x) {
        std::uint32_t v = 0;
        // Puts the bytes together lowest first, so 0x34 0x12 at 16 bits becomes 0x1234. One loop
        // serves 1, 2 and 4 bytes a pixel.
        for (int i = 0; i < lock.bytesPerPixel; ++i) v |= static_cast<std::uint32_t>(row[x * lock.bytesPerPixel + i]) << (8 * i);
        out.push_back(v);
      }
    }
    return out;
  }
};

// Draws the same list of scenes twice under each back end, first with the fast paths and then with
// general drawing forced, and compares the back buffers. Nothing is compared with fixed values, so
// a mistake made by both ways would go unnoticed here.
TEST_F(FastPathsTest, TheFastWayStoresWhatTheGeneralWayStores) {
  struct Scene {
    const char* name;
    std::function<void(const Sheets&)> draw;
  };
  const auto pal = [](int n) { return static_cast<std::uint32_t>(U(n)); };
  const std::vector<Scene> scenes = {
      {"fills",
       [&](const Sheets& s) {
         // Rectangles hanging over the top left and bottom right corners, a single pixel and a
         // thin strip: sizes where clipping and short rows matter. The last one, at 630,470, keeps
         // 10 x 10 of its 30 x 30 pixels.
         DDFillRect(&BackBuffer, -5, -5, 50, 50, pal(3));
         DDFillRect(&BackBuffer, 300, 200, 1, 1, pal(4));
         DDFillRect(&BackBuffer, 10, 100, 300, 2, pal(5));
         DDFillRect(&BackBuffer, 630, 470, 30, 30, pal(6));
         DDFillRect(&BackBuffer, 20, 20, 10, 10, 0);
         DDFillRect(s.texture, 0, 0, 128, 64, pal(7));
         // Palette number 0 is the transmit colour, so this makes a hole that the keyed copy below
         // has to leave open.
         DDFillRect(s.texture, 10, 10, 20, 20, 0);
         DDFillRect(s.system, -3, 5, 30, 30, pal(8));
         DrawFrameRect(&BackBuffer, 60, 60, 100, 80, 3, pal(9));
         // The back buffer is what gets compared, so the results on the other two surfaces are
         // copied onto it to be seen.
         DDBlt(&BackBuffer, 200, 300, 128, 64, s.texture, 0, 0, 1);
         DDBlt(&BackBuffer, 400, 300, 64, 48, s.system, 0, 0, 0);
       }},
      {"blended fills",
       [&](const Sheets&) {
         // Blended fills exist under Direct3D alone; under DirectDraw both passes of this scene
         // leave the plain background.
         if (!lpDTCon) return;
         // Opacities of 128, 64 and 0 out of 255, the last to cover a fill that is entirely
         // transparent.
         FillRectDirect3D(&BackBuffer, 0, 0, 640, 480, 0x80000000);
         FillRectDirect3D(&BackBuffer, 10, 10, 8, 8, 0x40FF0000);
         FillRectDirect3D(&BackBuffer, 100, 100, 200, 100, 0x00FFFFFF);
       }},
      {"keyed blits, clipped at every edge",
       [](const Sheets& s) {
         // One copy over each edge: left, right, top and bottom. The second, for instance, ends at
         // column 664 and loses 24 columns.
         DDBlt(&BackBuffer, -20, 10, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(&BackBuffer, 600, 200, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(&BackBuffer, 290, -30, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(&BackBuffer, 100, 450, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(&BackBuffer, 100, 100, 40, 30, s.keyed, 12, 20, 1);
         DDBlt(&BackBuffer, 150, 150, 64, 64, s.ramp, 0, 0, 0);
         DDBlt(&BackBuffer, 160, 160, 64, 64, s.keyed, 0, 0, 0);
         DDBlt(&BackBuffer, 300, 300, 32, 32, s.mirror, 0, 0, 1);
         DDBlt(&BackBuffer, 340, 300, 32, 32, s.mirror, 32, 16, 1);
         // The same copies onto the two other kinds of target. The one at column 70 ends at 134 on
         // a surface 128 wide, so it is cut there as well.
         DDBlt(s.texture, -10, 8, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(s.texture, 70, 8, 64, 64, s.keyed, 0, 0, 0);
         DDBlt(&BackBuffer, 400, 50, 128, 64, s.texture, 0, 0, 1);
         DDBlt(s.system, 5, 5, 64, 64, s.keyed, 0, 0, 1);
         DDBlt(&BackBuffer, 500, 100, 64, 48, s.system, 0, 0, 1);
       }},
      {"stretched and mirrored",
       [](const Sheets& s) {
         // Whole and uneven ratios: 4 times, 3 by 2 times, a reduction from 64 to 20, and a
         // doubling cut at the left and bottom edges.
         DDBltStretch(&BackBuffer, 0, 0, 128, 128, s.ramp, 0, 0, 32, 32, 1);
         DDBltStretch(&BackBuffer, 200, 10, 96, 64, s.keyed, 16, 16, 32, 32, 1);
         DDBltStretch(&BackBuffer, 150, 150, 20, 20, s.keyed, 0, 0, 64, 64, 1);
         DDBltStretch(&BackBuffer, -30, 400, 128, 128, s.keyed, 0, 0, 64, 64, 0);
         // A negative source width starting from column 64 reads the sheet from right to left.
         if (lpDTCon) DDBltStretch(&BackBuffer, 300, 200, 64, 64, s.keyed, 64, 0, -64, 64, 1);
       }},
      {"batched sprites and text",
       [&](const Sheets& s) {
         BeginSpriteBatch(0);
         // Some sprites overlap: number 1 lies at 27,13 and number 34 at 48,2, both 32 wide. A
         // batch that changed the drawing order would therefore show in the picture. The source
         // alternates between the two halves of the sheet.
         for (int i = 0; i < 40; ++i) DDBlt(&BackBuffer, (i * 37) % 600 - 10, (i * 13) % 440, 32, 32, s.keyed, (i % 2) * 32, 0, 1);
         FlushSpriteBatch();
         DrawBitmapText(&BackBuffer, 0, 200, 16, 16, s.font, "ABCDEFGHIJ^ｱｲｳ@ｱｲｳ:0123456789");
         DrawBitmapText(&BackBuffer, 620, 460, 16, 16, s.font, "XYZ");
         DrawWindowText(&BackBuffer, 20, 20, 200, 100, s.ramp, 2, pal(7), s.font, 16, 16, "^ﾛｰﾄﾞ@ﾁｭｳ", 4);
       }},
      {"the main font",
       [](const Sheets& s) {
         MainFont.DrawText(&BackBuffer, 10, 300, "アイテムを手に入れた！ Item 123", 0);
         MainFont.DrawText(&BackBuffer, -8, 470, "Cut at two edges", 0);
         MainFont.DrawText(s.texture, 0, 0, "Onto a texture", 0);
         MainFont.DrawText(s.system, 0, 0, "System", 0);
         DDBlt(&BackBuffer, 300, 400, 128, 64, s.texture, 0, 0, 1);
         DDBlt(&BackBuffer, 450, 400, 64, 48, s.system, 0, 0, 1);
       }},
  };
  for (const BackEnd& b : AllBackEnds()) {
    SCOPED_TRACE(b.name);
    // Each scene's picture, the fast way and the general way.
    std::vector<std::vector<std::uint32_t>> pictures[2];
    for (int general = 0; general < 2; ++general) {
      StartBackEnd(b);
      // Replaces mode 2 with a definite one, so that glyph caches are used under DirectDraw and
      // not under Direct3D.
      if (DefaultFontDesc.fastMode == 2) DefaultFontDesc.fastMode = b.direct3D ? 0 : 1;
      CreateFonts(&MainFont, &DefaultFontDesc, 1);
      Sheets sheets = MakeSheets();
      // Switched on after the fonts and sheets are made, so both passes prepare them in the same
      // way and differ in the drawing alone.
      ForceGeneralDrawing(general != 0);
      for (const Scene& scene : scenes) {
        // Wipes what the scene before left on all three surfaces, so a difference is reported for
        // the scene that caused it.
        DDFillRect(&BackBuffer, 0, 0, 640, 480, pal(200));
        DDFillSurface(sheets.texture, pal(201));
        DDFillSurface(sheets.system, pal(202));
        scene.draw(sheets);
        pictures[general].push_back(Raw(&BackBuffer, 640, 480));
      }
      // The switch is global; left on, it would slow the next back end's first pass into the
      // general way too.
      ForceGeneralDrawing(false);
    }
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      const std::vector<std::uint32_t>& fast = pictures[0][i];
      const std::vector<std::uint32_t>& general = pictures[1][i];
      // Two empty pictures would agree with each other, so the full size is demanded first.
      ASSERT_EQ(fast.size(), 640u * 480u);
      ASSERT_EQ(fast.size(), general.size());
      std::size_t diff = 0;
      while (diff < fast.size() && fast[diff] == general[diff]) ++diff;
      // The index is turned back into a place: 1290 is column 10 of row 2. Equal pictures run the
      // index to the end.
      EXPECT_EQ(diff, fast.size()) << scenes[i].name << ": first difference at " << diff % 640 << ","
                                   << diff / 640;
    }
  }
}

}  // namespace
