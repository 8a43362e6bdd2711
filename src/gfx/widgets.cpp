/*
 * Draws composite pictures by working out rectangles and passing them to the fill, blit and text
 * calls; it keeps no state between calls. Frames, split pictures and discs put their pieces
 * between a batch's begin and flush, so each begin needs its flush on the same path, and the early
 * returns come before the begin. The card and the disc have small helpers for their geometry,
 * SpinInset and CircleStrip.
 */
#include "gfx/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/sprite_batch.hpp"

void DrawFrameRect(SD* dst, int x, int y, int w, int h, int thickness, std::uint32_t pal) {
  if (w <= 0 || h <= 0 || thickness <= 0) return;
  // A frame thicker than the rectangle stays inside it.
  const int tv = std::min(thickness, h);
  const int th = std::min(thickness, w);
  BeginFillBatch();
  // The top and bottom strips run the full width and the sides the full height, so the corners are
  // filled twice.
  DDFillRect(dst, x, y, w, tv, pal);
  DDFillRect(dst, x, y + h - tv, w, tv, pal);
  DDFillRect(dst, x, y, th, h, pal);
  DDFillRect(dst, x + w - th, y, th, h, pal);
  FlushFillBatch();
}

void DrawWindow(SD* dst, int x, int y, int w, int h, SD* background, int border,
                std::uint32_t pal) {
  DDBlt(dst, x, y, w, h, background, 0, 0, 0);
  // Grown by the border on each side so that the frame meets the background without covering it: x
  // 50, w 100, border 4 gives a frame from 46 to 154. A border of 0 draws none.
  DrawFrameRect(dst, x - border, y - border, w + 2 * border, h + 2 * border, border, pal);
}

void DrawWindowText(SD* dst, int x, int y, int w, int h, SD* background, int border,
                    std::uint32_t pal, SD* font, int cw, int ch, const char* text, int offset) {
  DrawWindow(dst, x, y, w, h, background, border, pal);
  DrawBitmapText(dst, x + offset, y, cw, ch, font, text);
}


void DrawNumber(SD* dst, int x, int y, int dw, int dh, SD* sheet, int sx, int sy, int transparent,
                int value, int minDigits, int centre) {
  // The magnitude, in 64 bits so that the most negative value has one too.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  // Ten digits are enough for the largest magnitude, 2147483648. They are stored lowest first, and
  // the do loop gives zero its one digit.
  int digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<int>(magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && n < 10);
  int offset = 0;
  if (n < minDigits) {
    // Two digits in a field of five, each 8 wide, start 24 pixels in, or 12 when centred.
    offset = (minDigits - n) * dw;
    if (centre) offset /= 2;
  }
  for (int i = 0; i < n; ++i) {
    int d = digits[n - 1 - i];
    DDBlt(dst, x + offset + i * dw, y, dw, dh, sheet, sx + d * dw, sy, transparent);
  }
}

namespace {

// The inset of the spinning card: 0, 1, ... half - 1, half - 1, ... 0.
int SpinInset(int half, int time) {
  // With half = 4, times 0 to 3 give 0 to 3 and times 4 to 7 give 3 to 0. The caller makes sure
  // that half is not zero.
  int q = time / half, r = time % half;
  return q % 2 == 0 ? r : half - r - 1;
}

}  // namespace

void DrawSpinBlit(SD* dst, int x, int y, int w, int h, SD* front, int fx, int fy, SD* back, int bx,
                  int by, int sw, int sh, int transparent, int time, int axis) {
  if (axis != 0 && axis != 1) return;
  const int size = axis == 0 ? w : h;
  const int half = size >> 1;
  // A card too narrow to turn shows its front; a time before the start, the start.
  if (half <= 0) {
    DDBltStretch(dst, x, y, w, h, front, fx, fy, sw, sh, transparent);
    return;
  }
  time = std::max(time, 0);
  const int v = SpinInset(half, time);
  // The face changes while the card is narrowest: with size 8, times 0 to 3 show the front, 4 to
  // 11 the back and 12 to 19 the front again.
  const bool showFront = ((half + time) / size) % 2 == 0;
  SD* face = showFront ? front : back;
  const int faceX = showFront ? fx : bx, faceY = showFront ? fy : by;
  if (axis == 0) {
    // The inset is at most half - 1, so the card stays at least 2 pixels wide.
    DDBltStretch(dst, x + v, y, w - 2 * v, h, face, faceX, faceY, sw, sh, transparent);
  } else {
    DDBltStretch(dst, x, y + v, w, h - 2 * v, face, faceX, faceY, sw, sh, transparent);
  }
}

void DrawSplitBlit(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int s,
                   int transparent) {
  const int hw = w >> 1, hh = h >> 1;
  BeginSpriteBatch(0);
  // Each quarter moves s pixels outwards on both axes; with s = 0 they meet again as one picture.
  DDBlt(dst, x - s, y - s, hw, hh, src, sx, sy, transparent);
  DDBlt(dst, x + hw + s, y - s, hw, hh, src, sx + hw, sy, transparent);
  DDBlt(dst, x - s, y + hh + s, hw, hh, src, sx, sy + hh, transparent);
  DDBlt(dst, x + hw + s, y + hh + s, hw, hh, src, sx + hw, sy + hh, transparent);
  FlushSpriteBatch();
}

namespace {

// One disc and the source columns it may use, columnMax being exclusive. Draw copies one band of
// it, centred on the same point in source and destination.
struct CircleStrip {
  SD* dst;
  SD* src;
  int centreX, centreY, srcCentreX, srcCentreY;
  int columnMin, columnMax;
  int radius;
  int transparent;

  // The half chord at a row offset, one short of the radius at the middle row.
  int HalfChord(int i) const {
    // Squared in 64 bits so that a large radius can't overflow. A row outside the circle gives 0,
    // which Draw skips.
    std::int64_t left = static_cast<std::int64_t>(radius) * radius - static_cast<std::int64_t>(i) * i;
    if (left <= 0) return 0;
    int s = static_cast<int>(std::sqrt(static_cast<double>(left)));
    return s == radius ? s - 1 : s;
  }

  void Draw(int rowOffset, int rows, int s) const {
    int start = srcCentreX - s, width = 2 * s, dstStart = centreX - s;
    if (start < columnMin) {
      // The destination moves with the cut, so the picture stays in line: centre 10, s 15 and
      // columnMin 0 drop 5 columns from both left edges.
      int cut = columnMin - start;
      start += cut;
      width -= cut;
      dstStart += cut;
    }
    if (start + width > columnMax) width = columnMax - start;
    if (width <= 0) return;
    const int dy = centreY + rowOffset, sy = srcCentreY + rowOffset;
    if (lpDTCon) {
      DDBltStretch(dst, dstStart, dy, width, rows, src, start, sy, width, rows, transparent);
    } else {
      DDBlt(dst, dstStart, dy, width, rows, src, start, sy, transparent);
    }
  }
};

}  // namespace

void DrawCircleBlit(SD* dst, int cx, int cy, int limitW, int limitH, int radius, int band, SD* src,
                    int scx, int scy, int transparent) {
  if (radius <= 0 || band <= 0 || !dst || !src) return;
  // Resolved before the strip is built, because src->width bounds its columns.
  ResolveSurfaceAlias(&dst);
  ResolveSurfaceAlias(&src);
  CircleStrip strip{dst, src, cx, cy, scx, scy,
                    std::max(scx - limitW, 0), std::min(scx + limitW, src->width), radius,
                    transparent};
  BeginSpriteBatch(0);
  if (band == 1) {
    // Goes from the bottom row up, keeping to offsets from -limitH to limitH - 1.
    for (int i = radius - 1; i >= -radius; --i) {
      if (i >= limitH) continue;
      if (i < -limitH) break;
      strip.Draw(i, 1, strip.HalfChord(i));
    }
  } else {
    for (int top = radius - band; top >= -radius; top -= band) {
      if (top >= limitH) continue;
      if (top + band <= -limitH) break;
      int t = top;
      // A band crossing the limit slides inwards at full height: limit 10, band 4 and top 8 draw
      // rows 6 to 9. Its width is then taken at the middle of the moved band.
      if (t + band > limitH) t = limitH - band;
      if (t < -limitH) t = -limitH;
      strip.Draw(t, band, strip.HalfChord(t + band / 2));
    }
  }
  FlushSpriteBatch();
}
