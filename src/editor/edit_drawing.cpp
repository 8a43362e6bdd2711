// What the editor shows around its panels: the half-scale stage view, the
// top menu and the status line, the screen buttons, the three palettes and
// the pen preview, the grid and marks, the pen frame and the switch strip.
// The frames call these in their drawing order.
#include "editor/edit_drawing.hpp"

#include <algorithm>
#include <bitset>
#include <cstdio>

#include "core/menu_cursor.hpp"
#include "editor/edit_buttons.hpp"
#include "editor/edit_pictures.hpp"
#include "editor/edit_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/sprite_batch.hpp"
#include "gfx/widgets.hpp"
#include "platform/input.hpp"
#include "stage/stage_globals.hpp"

int MouseHintCounter = 0;

void ResetEditDrawing() { MouseHintCounter = 0; }

namespace {

// Palette numbers.
constexpr int kScreenFill = 16;
constexpr int kPanelFill = 114;
constexpr int kFrameColour = 31;
constexpr int kMarkColour = 39;
constexpr int kPreviewFrameColour = 76;

// The stage view: 20 x 15 cells of 16 pixels from (32, 112).
constexpr int kViewLeft = 32;
constexpr int kViewTop = 112;
constexpr int kViewRight = 352;
constexpr int kViewBottom = 352;
constexpr int kViewCols = 20;
constexpr int kViewRows = 15;
constexpr int kViewCell = 16;
// Stage cells are 32 pixels: the view shows them at half scale.
constexpr int kStageCell = 32;
// The palette panel: 65 entries of 32 pixels, 13 to a column.
constexpr int kPaletteLeft = 448;
constexpr int kPaletteTop = 64;
constexpr int kPaletteWidth = 160;
constexpr int kPaletteHeight = 416;
constexpr int kPaletteCell = 32;
constexpr int kPaletteColumnEntries = 13;
// The pen preview: block, character and item of pattern cell 0, one above the other.
constexpr int kPreviewX = 394;
constexpr int kPreviewY = 268;
// The switch strip and its markers on FontSP.bmp.
constexpr int kStripX = 8;
constexpr int kStripY = 8;
constexpr int kStripSourceY = 352;
constexpr int kStripWidth = 528;
constexpr int kStripHeight = 48;
constexpr int kBoxLeft = 24;
constexpr int kBoxRight = 536;
constexpr int kSwitchRowY = 24;
constexpr int kGroupRowY = 40;
constexpr int kBox = 16;
constexpr int kUsedMarkerX = 528;
constexpr int kUsedMarkerY = 352;
constexpr int kInitialMarkerY = 368;
// Accessory pictures.
constexpr int kHighlightX = 64;
constexpr int kHighlightY = 0;
// A background tiles at most this many times each way.
constexpr int kMaxTiles = 1000;
// The mouse hint is off for 60 frames, then on for about as long.
constexpr int kHintOff = 60;
constexpr int kHintCycle = 120;

SD* Sheet(int slot) { return &SurfaceSlots[slot]; }

bool HasSurface(const SD& sd) { return sd.lpDT || sd.lpDDS; }

// The stage cell a view cell shows, or null outside the stage or the grid.
const StageCell* ViewCell(int viewX, int viewY, int column, int row) {
  const int x = viewX + column;
  const int y = viewY + row;
  if (x < 0 || x >= StageHeader.Width || y < 0 || y >= StageHeader.Height) return nullptr;
  const auto n = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * StageHeader.Width;
  return n < StageGrid.size() ? &StageGrid[n] : nullptr;
}

int Wrap(long long value, int size) {
  const long long r = value % size;
  return static_cast<int>(r < 0 ? r + size : r);
}

const StageCell* PaletteCell(int entry) {
  if (entry < 0 || static_cast<std::size_t>(entry) >= PaletteCells.size()) return nullptr;
  return &PaletteCells[static_cast<std::size_t>(entry)];
}

int PaletteEntryX(int e) { return kPaletteLeft + kPaletteCell * (e / kPaletteColumnEntries); }
int PaletteEntryY(int e) { return kPaletteTop + kPaletteCell * (e % kPaletteColumnEntries); }

}  // namespace

std::string StatusLineText(const StageHeaderRec& header, const char* currentStagePath) {
  char text[128];
  const bool hasFile = currentStagePath && currentStagePath[0] != '\0';
  const char* fileMark = hasFile ? "" : "  ^ﾌｧｲﾙ@ ----";
  if (header.TimeLimit == 601) {
    std::snprintf(text, sizeof text, "^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ -%s", header.Width, header.Height,
                  fileMark);
  } else {
    std::snprintf(text, sizeof text, "^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ %d%s", header.Width, header.Height,
                  header.TimeLimit, fileMark);
  }
  return text;
}

// ---- the top menu

void EditScene::DrawTopMenuText(SD* target) {
  DrawWindowText(target, 400, 48, 208, 288, Sheet(kWindowSheet), 1, kFrameColour,
                 Sheet(kFont16Sheet), 16, 16, TopMenuText, 0);
}

void EditScene::DrawStatusLine(SD* target) {
  const std::string text = StatusLineText(StageHeader, CurrentStageFiles.CurrentStagePath);
  DrawWindowText(target, 1, 1, 638, 16, Sheet(kWindowSheet), 1, kFrameColour, Sheet(kFont16Sheet),
                 16, 16, text.c_str(), 0);
}

// ---- the stage view

void EditScene::DrawViewBackground(SD* target) {
  SD* back = Sheet(kBackgroundSlot);
  const int bw = back->width;
  const int bh = back->height;
  // Without a background (its files failed, or the program is closing) there
  // is nothing to tile, and its size must not be divided by.
  if (!HasSurface(*back) || bw <= 0 || bh <= 0) {
    DDFillRect(target, kViewLeft, kViewTop, kViewRight - kViewLeft, kViewBottom - kViewTop,
               kScreenFill);
    return;
  }
  int y = kViewTop;
  int sy = Wrap(static_cast<long long>(ViewY) * kStageCell, bh);
  int sh = bh - sy;
  for (int row = 0; row < kMaxTiles && y < kViewBottom; ++row) {
    int dh = sh / 2;
    if (y + dh >= kViewBottom) {
      dh = kViewBottom - y;
      sh = 2 * dh;
    }
    int x = kViewLeft;
    int sx = Wrap(static_cast<long long>(ViewX) * kStageCell, bw);
    int sw = bw - sx;
    for (int tile = 0; tile < kMaxTiles && x < kViewRight; ++tile) {
      int dw = sw / 2;
      if (x + dw >= kViewRight) {
        dw = kViewRight - x;
        sw = 2 * dw;
      }
      // A whole tile that covers nothing at half scale (a picture one pixel
      // wide) would never reach the view's edge.
      if (dw <= 0 && sw == bw) break;
      if (dw > 0 && dh > 0) DDBltStretch(target, x, y, dw, dh, back, sx, sy, sw, sh, 0);
      x += dw;
      sx = 0;
      sw = bw;
    }
    if (dh <= 0 && sh == bh) break;
    y += dh;
    sy = 0;
    sh = bh;
  }
}

void EditScene::DrawViewBlocks(SD* target) {
  BeginSpriteBatch(0);
  for (int r = 0; r < kViewRows; ++r) {
    for (int c = 0; c < kViewCols; ++c) {
      const StageCell* cell = ViewCell(ViewX, ViewY, c, r);
      if (!cell || cell->Block.Graphic == 0) continue;
      DrawPicture(target, kViewLeft + kViewCell * c, kViewTop + kViewCell * r,
                  BlockViewPicture(cell->Block));
    }
  }
  FlushSpriteBatch();
}

void EditScene::DrawViewCharacters(SD* target) {
  for (int r = 0; r < kViewRows; ++r) {
    for (int c = 0; c < kViewCols; ++c) {
      const StageCell* cell = ViewCell(ViewX, ViewY, c, r);
      if (!cell || cell->Character.Graphic == 0) continue;
      DrawPicture(target, kViewLeft + kViewCell * c, kViewTop + kViewCell * r,
                  CharacterViewPicture(cell->Character));
    }
  }
}

void EditScene::DrawViewItems(SD* target) {
  BeginSpriteBatch(0);
  for (int r = 0; r < kViewRows; ++r) {
    for (int c = 0; c < kViewCols; ++c) {
      const StageCell* cell = ViewCell(ViewX, ViewY, c, r);
      if (!cell || cell->Item.Graphic == 0) continue;
      // A small mark in the cell's top-right quarter, so the block and the
      // character under it stay visible.
      DrawPicture(target, kViewLeft + kViewCell * c + 8, kViewTop + kViewCell * r, 8, 8,
                  ItemFullPicture(cell->Item));
    }
  }
  FlushSpriteBatch();
}

// ---- buttons and palettes

void EditScene::DrawButtons(SD* target, const ScreenButton* table) {
  SD* accessory = Sheet(kAccessorySheet);
  BeginSpriteBatch(0);
  for (int i = 0; i < kScreenButtons; ++i) {
    const ScreenButton& b = table[i];
    if (b.w <= 0 || b.h <= 0 || !IsButtonShown(i)) continue;
    DDBlt(target, b.x, b.y, b.w, b.h, accessory, b.srcX, b.srcY, 1);
  }
  if (Tool >= EditTool::Pen && Tool <= EditTool::Pick) {
    const ScreenButton& b = table[15 + Tool];
    DDBlt(target, b.x, b.y, 32, 32, accessory, kHighlightX, kHighlightY, 1);
  }
  FlushSpriteBatch();
}

namespace {

// The panel's fill, the highlight with the entry's number, and the frame
// around it all, with the entries drawn between.
template <typename DrawEntry>
void DrawPalette(SD* target, bool batched, DrawEntry drawEntry) {
  DDFillRect(target, kPaletteLeft, kPaletteTop, kPaletteWidth, kPaletteHeight, kPanelFill);
  if (batched) BeginSpriteBatch(0);
  for (int e = 0; e < kPaletteEntries; ++e) {
    const StageCell* cell = PaletteCell(e);
    if (cell) drawEntry(PaletteEntryX(e), PaletteEntryY(e), *cell);
  }
  if (batched) FlushSpriteBatch();
  const int entry = EditWork.PatternEntry;
  if (entry >= 0 && entry < kPaletteEntries) {
    DDBlt(target, PaletteEntryX(entry), PaletteEntryY(entry), 32, 32, Sheet(kAccessorySheet),
          kHighlightX, kHighlightY, 1);
    DrawBitmapTextF(target, 454, 75, 10, 10, Sheet(kFont10Sheet), "%2d", entry);
  }
  DrawFrameRect(target, kPaletteLeft, kPaletteTop, kPaletteWidth, kPaletteHeight, 1, kFrameColour);
}

}  // namespace

void EditScene::DrawBlockPalette(SD* target) {
  DrawPalette(target, true, [target](int x, int y, const StageCell& cell) {
    DrawPicture(target, x, y, BlockEditorPicture(cell.Block));
  });
}

void EditScene::DrawCharacterPalette(SD* target) {
  DrawPalette(target, false, [target](int x, int y, const StageCell& cell) {
    DrawPicture(target, x, y, CharacterFullPicture(cell.Character, false));
  });
}

void EditScene::DrawItemPalette(SD* target) {
  DrawPalette(target, true, [target](int x, int y, const StageCell& cell) {
    DrawPicture(target, x, y, ItemFullPicture(cell.Item));
  });
}

void EditScene::DrawPenPreview(SD* target) {
  const PenPatternRec& p = EditWork.PenPattern;
  DrawWindow(target, kPreviewX, kPreviewY, 32, 96, Sheet(kWindowSheet), 1, kFrameColour);
  DrawPicture(target, kPreviewX, kPreviewY, BlockFieldPicture(p.Blocks[0][0]));
  DrawPicture(target, kPreviewX, kPreviewY + 32, CharacterFullPicture(p.Characters[0][0], false));
  DrawPicture(target, kPreviewX, kPreviewY + 64, ItemFullPicture(p.Items[0][0]));
  // Round what a stroke would write now.
  int top = kPreviewY;
  int height = 32;
  if (plat::IsKeyDown(plat::VK_SHIFT)) {
    top = kPreviewY + 32;
    height = 64;
  } else if (plat::IsKeyDown(plat::VK_CONTROL)) {
    height = 96;
  } else {
    top = kPreviewY + 32 * Layer();
  }
  DrawFrameRect(target, kPreviewX, top, 32, height, 1, kPreviewFrameColour);
}

// ---- grid, marks, cursor and hints

void EditScene::DrawGrid(SD* target) {
  for (int x = kViewLeft + kViewCell; x < kViewRight; x += kViewCell) {
    DDFillRect(target, x, kViewTop, 1, kViewBottom - kViewTop, kFrameColour);
  }
  for (int y = kViewTop + kViewCell; y < kViewBottom; y += kViewCell) {
    DDFillRect(target, kViewLeft, y, kViewRight - kViewLeft, 1, kFrameColour);
  }
}

void EditScene::DrawCenterMarks(SD* target) {
  // The column across the view's middle and the row the player starts on.
  DrawFrameRect(target, 184, kViewTop, 16, 240, 1, kMarkColour);
  DrawFrameRect(target, kViewLeft, 224, 320, 16, 1, kMarkColour);
}

void EditScene::DrawCursorCell(SD* target, const MenuCursor* cursor) {
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", ViewX + cursor->Column, ViewY + cursor->Row);
  DrawWindowText(target, 565, 4, 70, 10, Sheet(kWindowSheet), 1, kFrameColour, Sheet(kFont10Sheet),
                 10, 10, text, 0);
}

void EditScene::DrawMouseHint(SD* target) {
  if (MouseHintCounter < kHintOff) {
    ++MouseHintCounter;
    return;
  }
  DrawBitmapText(target, 544, 35, 10, 10, Sheet(kFont10Sheet), "^ﾏｳｽ@ﾃﾞｿｳｻ!");
  MouseHintCounter = MouseHintCounter >= kHintCycle ? 1 : MouseHintCounter + 1;
}

void EditScene::DrawPenFrame(SD* target, int paletteNumber) {
  const EditWorkRec& w = EditWork;
  const int cx = kViewCell * (MainCursor.Column + 2);
  const int cy = kViewCell * (MainCursor.Row + 7);
  switch (w.PenShape) {
    case PenShape::PatternArea:
      // A big pattern near the view's edge reaches past it.
      DrawFrameRect(target, cx, cy, kViewCell * w.PatternCols, kViewCell * w.PatternRows, 1,
                    paletteNumber);
      break;
    case PenShape::SingleCell:
      DrawFrameRect(target, cx, cy, kViewCell, kViewCell, 1, paletteNumber);
      break;
    case PenShape::PenTarget:
      if (w.PenTarget.x == -1) break;
      DrawFrameRect(target, kViewCell * (w.PenTarget.x - ViewX + 2),
                    kViewCell * (w.PenTarget.y - ViewY + 7), kViewCell, kViewCell, 1,
                    paletteNumber);
      break;
    case PenShape::RectangleDrag: {
      int left = 0, cols = 0, top = 0, rows = 0;
      RectangleSpan(w.PenTarget.x - ViewX, MainCursor.Column, kPatternCols, &left, &cols);
      RectangleSpan(w.PenTarget.y - ViewY, MainCursor.Row, kPatternRows, &top, &rows);
      DrawFrameRect(target, kViewCell * (left + 2), kViewCell * (top + 7), kViewCell * cols,
                    kViewCell * rows, 1, paletteNumber);
      // The pen no longer holds the palette entry the highlight shows.
      EditWork.PatternEntry = -1;
      break;
    }
    default:
      break;
  }
}

// ---- the switch strip

void EditScene::DrawSwitchUsage(SD* target) {
  // Which switches the items operate and which groups the characters are
  // in. A marker drawn once per box looks as it does drawn once per part.
  std::bitset<256> switches;  // by the switch number's byte
  std::uint32_t groups = 0;
  const std::size_t cells =
      std::min(StageGrid.size(),
               static_cast<std::size_t>(StageHeader.Width > 0 ? StageHeader.Width : 0) *
                   static_cast<std::size_t>(StageHeader.Height > 0 ? StageHeader.Height : 0));
  // The two fields sit far apart in a big record: ask for cells ahead early,
  // or the scan waits on memory for each one.
  constexpr std::size_t kAhead = 16;
  for (std::size_t n = 0; n < cells; ++n) {
    if (n + kAhead < cells) {
      const StageCell& ahead = StageGrid[n + kAhead];
      __builtin_prefetch(&ahead.Character.Group);
      __builtin_prefetch(&ahead.Item.SwitchOperation);
    }
    const StageCell& cell = StageGrid[n];
    const ItemData& item = cell.Item;
    if ((item.SwitchOperation == 1 || item.SwitchOperation == 2) && item.SwitchNumber != 0) {
      switches.set(static_cast<std::uint8_t>(item.SwitchNumber));
    }
    // Groups 1..20 in their two kinds, three conditions each.
    const int group = cell.Character.Group;
    if (group >= 6 && group <= 65) groups |= 1u << ((group - 6) / 3);
    if (group >= 66 && group <= 125) groups |= 1u << ((group - 66) / 3);
  }
  SD* sheet = Sheet(kSpecialSheet);
  BeginSpriteBatch(0);
  DDBlt(target, kStripX, kStripY, kStripWidth, kStripHeight, sheet, 0, kStripSourceY, 0);
  for (int s = -128; s < 128; ++s) {
    if (!switches.test(static_cast<std::uint8_t>(s))) continue;
    DDBlt(target, kBoxLeft + kBox * (s - 1), kSwitchRowY, kBox, kBox, sheet, kUsedMarkerX,
          kUsedMarkerY, 1);
  }
  for (int k = 0; k < 20; ++k) {
    if ((groups >> k & 1u) == 0) continue;
    DDBlt(target, kBoxLeft + kBox * k, kGroupRowY, kBox, kBox, sheet, kUsedMarkerX, kUsedMarkerY,
          1);
  }
  for (int b = 0; b < 32; ++b) {
    if ((StageHeader.InitialSwitches >> b & 1u) == 0) continue;
    DDBlt(target, kBoxLeft + kBox * b, kSwitchRowY, kBox, kBox, sheet, kUsedMarkerX,
          kInitialMarkerY, 1);
  }
  FlushSpriteBatch();
}

void EditScene::DrawSwitchHover(SD* target, int paletteNumber) {
  const MouseState& m = EditWork.MouseState;
  if (m.X < kBoxLeft || m.X >= kBoxRight || m.Y < kSwitchRowY || m.Y >= kSwitchRowY + kBox) return;
  DrawFrameRect(target, kBoxLeft + kBox * ((m.X - kBoxLeft) / kBox), kSwitchRowY, kBox, kBox, 1,
                paletteNumber);
}
