// The field under the figures: the stage background tiled under the camera,
// the two block layers, the blinking markers of the items characters carry,
// and the palette cycling of the 8-bit display.
#include "game/game_globals.hpp"
#include "game/objects/object_core.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/palette.hpp"
#include "gfx/sprite_batch.hpp"
#include "platform/ddraw_device.hpp"

namespace {

constexpr int kBlockSheet = 5;
constexpr int kItemSheet = 24;
constexpr int kBackgroundSlot = 30;
constexpr int kMostTiles = 1000;  // rows, and tiles in a row
constexpr int kBlocksPerColumn = 13;
constexpr int kBlockRows = 16;
constexpr int kBlockColumns = 21;

// Markers show for calls 64-95 of the blink counter, in two pictures.
constexpr int kMarkerFirstCall = 64;
constexpr int kMarkerLastCall = 95;

// Six ramps of eight entries from 192 cycle every 6 frames.
constexpr int kCycleFirst = 192;
constexpr int kCycleGroups = 6;
constexpr int kCycleLength = 8;
constexpr int kCycleFrames = 6;

// v mod m in 0..m - 1 for m > 0, whatever the sign of v.
int PositiveMod(int v, int m) {
  const int r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

void PlayScene::DrawBackground(SD* target) {
  SD* background = &SurfaceSlots[kBackgroundSlot];
  const int w = background->width;
  const int h = background->height;
  // No background loaded: nothing to tile (the program is closing).
  if (w <= 0 || h <= 0) return;
  const int ox = TruncInt(AxisX.Position) - AxisX.Margin * kCellPixels;
  const int oy = TruncInt(AxisY.Position) - AxisY.Margin * kCellPixels;
  // Taken non-negative, so a view beside the stage tiles without gaps.
  const int firstX = PositiveMod(ox, w);
  const int firstY = PositiveMod(oy, h);
  BeginSpriteBatch(0);
  int sy = firstY;
  int rowHeight = h - firstY;
  for (int y = 0, rows = 0; y < kViewHeight && rows < kMostTiles; ++rows) {
    int sx = firstX;
    int tileWidth = w - firstX;
    for (int x = 0, tiles = 0; x < kViewWidth && tiles < kMostTiles; ++tiles) {
      DDBlt(target, x, y, tileWidth, rowHeight, background, sx, sy, 0);
      x += tileWidth;
      sx = 0;
      tileWidth = w;
    }
    y += rowHeight;
    sy = 0;
    rowHeight = h;
  }
  FlushSpriteBatch();
}

void PlayScene::DrawBlocks(SD* target, int layer) {
  if (PlayField.empty()) return;
  SD* sheet = &SurfaceSlots[kBlockSheet];
  const int px = TruncInt(AxisX.Position);
  const int py = TruncInt(AxisY.Position);
  const int firstColumn = px >> 5;
  const int firstRow = py >> 5;
  const int offsetX = px & 31;
  const int offsetY = py & 31;
  BeginSpriteBatch(0);
  for (int i = 0; i < kBlockRows; ++i) {
    const int row = firstRow + i;
    if (row < 0 || row >= AxisY.GridCells) continue;
    for (int j = 0; j < kBlockColumns; ++j) {
      const int column = firstColumn + j;
      if (column < 0 || column >= AxisX.GridCells) continue;
      const FieldCell& cell =
          FieldCellAt(PlayField, (static_cast<long long>(row) << AxisX.GridShift) + column);
      if (cell.Graphic == 0 || cell.Layer != layer || !IsFlagActive(cell.SwitchMask) ||
          cell.Transparent != 0) {
        continue;
      }
      // Thirteen blocks a column, top to bottom, columns left to right.
      const int g = cell.Graphic;
      DDBlt(target, j * kCellPixels - offsetX, i * kCellPixels - offsetY, kCellPixels, kCellPixels,
            sheet, (g / kBlocksPerColumn) * kCellPixels, (g % kBlocksPerColumn) * kCellPixels, 1);
    }
  }
  FlushSpriteBatch();
}

void PlayScene::DrawMarkers(SD* target, CharacterListRec& list, int layer) {
  int& counter = PlayDisplayCounters.MarkerBlink;
  ++counter;
  if (counter < kMarkerFirstCall) return;
  SD* sheet = &SurfaceSlots[kItemSheet];
  const int blink = (counter - kMarkerFirstCall) & ~15;
  BeginSpriteBatch(0);
  for (Character& c : list) {
    if (c.Active == 0 || (c.Definition.Layer != 0) != (layer != 0) || c.Transparent != 0) continue;
    // A character that carries nothing shows the marker of graphic 0.
    const Item& item = c.CarriedItem;
    if (item.Data.Transparent != 0 || !IsFlagActive(item.AppearanceMask)) continue;
    const int g = item.Data.Graphic;
    const DrawBox& box = c.Anim.Box;
    const DrawBox& itemBox = item.Anim.Box;
    DDBlt(target, box.Left + (box.SpriteWidth >> 1) - (itemBox.SpriteWidth >> 2),
          box.Top - (itemBox.SpriteHeight >> 1), 16, 16, sheet,
          ((g / kBlocksPerColumn) + 8) * kCellPixels + blink, (g % kBlocksPerColumn) * 16, 1);
  }
  FlushSpriteBatch();
  if (counter >= kMarkerLastCall) counter = 0;
}

void PlayScene::CyclePalette() {
  // The counters run under every display, so that a frame ends in the same
  // state everywhere; only the 8-bit DirectDraw palette shows them.
  PlayDisplayCountersRec& k = PlayDisplayCounters;
  if (++k.PaletteFrames < kCycleFrames) return;
  k.PaletteFrames = 0;
  k.PaletteStep = (k.PaletteStep + 1) % kCycleLength;
  if (lpDTCon || !lpDDCon || DDBitsPerPixel != 8) return;
  // The rotation adds up from step to step.
  for (int group = 0; group < kCycleGroups; ++group) {
    const int first = kCycleFirst + group * kCycleLength;
    RotatePaletteRange(ScreenPalette, first, first + kCycleLength - 1, k.PaletteStep, 0,
                       ScreenPalette);
  }
  if (DDPalette) {
    DDPalette->SetEntries(0, kCycleFirst, kCycleGroups * kCycleLength, &ScreenPalette[kCycleFirst]);
  }
}
