/*
 * Fills and copies rectangles between surfaces, through Direct3D when lpDTCon is set and through
 * DirectDraw otherwise. A Direct3D operation first swaps an alias for its real surface and the
 * back buffer for the virtual one, then takes the first route that fits: a loop over locked
 * memory, a clear, the open batch, a colour fill or a textured quad. The scene is begun on demand
 * and noted in lpDTCon->inScene, where it stays open across operations until EndSceneIfBegun.
 * Routes that bind another render target put the current one back afterwards, so callers can rely
 * on it between calls.
 */
#include "gfx/blit.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/logs.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/palette.hpp"
#include "gfx/sprite_batch.hpp"
#include "gfx/surface.hpp"

namespace {

// Assembles the pixel low byte first, so the bytes 34 12 (hex) give 0x1234; Write16 stores in the
// same order.
std::uint32_t Read16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
void Write16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t Read32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Write32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// The clear lands on whichever target the device has bound, so callers bind dst before calling.
void ClearRect(SD* dst, int x, int y, int w, int h, std::uint32_t color) {
  plat::Rect r{x, y, x + w, y + h};
  lpDevice->Clear(1, &r, plat::D3DCLEAR_TARGET, color, 1.0f, 0);
}

plat::DirectDrawSurface* DirectDrawOf(SD* sd) {
  return sd && sd->lpDDS ? sd->lpDDS->surface : nullptr;
}

// The 16-bit pixel of a colour on the full-screen R5G6B5 back buffer.
std::uint32_t ToScreen16(std::uint32_t texturePixel) {
  const ColorFormat& t = TextureColorFormat;
  const ColorFormat& s = ScreenColorFormat;
  std::uint32_t r = (texturePixel >> t.shiftR) & static_cast<std::uint32_t>(t.maskR);
  std::uint32_t g = (texturePixel >> t.shiftG) & static_cast<std::uint32_t>(t.maskG);
  std::uint32_t b = (texturePixel >> t.shiftB) & static_cast<std::uint32_t>(t.maskB);
  // Green is one bit wider on the screen than in the texture, so it is doubled: 31 becomes 62. Red
  // and blue keep their values and only move; alpha is dropped.
  return (r << s.shiftR | (g * 2) << s.shiftG | b << s.shiftB) & 0xFFFF;
}

// Writes the colour straight into locked memory, for targets the device cannot draw on. When the
// lock fails, nothing is written.
void CpuFill(SD* dst, int x, int y, int w, int h, std::uint32_t argb) {
  SurfaceLock lock;
  if (!lock.Lock(dst)) return;
  SD* sd = lock.m_lpSD;
  std::uint32_t value = argb;
  if (lock.bitsPerPixel == 16) {
    const ColorFormat& t = TextureColorFormat;
    // Each 8-bit channel is scaled to the range of its mask and rounded down. With a mask of 31,
    // 255 gives 31 and 128 gives 15; with a one-bit alpha mask, anything below 255 gives 0.
    std::uint32_t a = (argb >> 24) * static_cast<std::uint32_t>(t.maskA) / 255;
    std::uint32_t r = ((argb >> 16) & 0xFF) * static_cast<std::uint32_t>(t.maskR) / 255;
    std::uint32_t g = ((argb >> 8) & 0xFF) * static_cast<std::uint32_t>(t.maskG) / 255;
    std::uint32_t b = (argb & 0xFF) * static_cast<std::uint32_t>(t.maskB) / 255;
    if (IsFullScreenBackBuffer(sd)) {
      const ColorFormat& s = ScreenColorFormat;
      value = r << s.shiftR | (g * 2) << s.shiftG | b << s.shiftB;
    } else {
      value = a << t.shiftA | r << t.shiftR | g << t.shiftG | b << t.shiftB;
    }
  }
  // Cuts the rectangle to the surface. A width of 10 at x = -4 writes columns 0 to 5, and a
  // rectangle wholly outside leaves the loops with nothing to do.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, sd->width), y1 = std::min(y + h, sd->height);
  for (int yy = y0; yy < y1; ++yy) {
    std::uint8_t* row = lock.Row(yy);
    for (int xx = x0; xx < x1; ++xx) {
      if (lock.bitsPerPixel == 32) {
        Write32(row + 4 * xx, value);
      } else if (lock.bitsPerPixel == 16) {
        Write16(row + 2 * xx, value);
      }
    }
  }
}

// Copies by nearest pixel between two locked surfaces. A negative sw or sh reads the source
// backwards from its far edge, which mirrors the picture. Source pixels are read at the
// destination's depth, so both surfaces must have the same one.
void CpuBlit(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int sw, int sh,
             int transparent) {
  if (w <= 0 || h <= 0 || sw == 0 || sh == 0) return;
  SurfaceLock dlock;
  if (!dlock.Lock(dst)) return;
  SurfaceLock slock;
  if (!slock.Lock(src)) return;
  SD* d = dlock.m_lpSD;
  SD* s = slock.m_lpSD;
  const int bits = dlock.bitsPerPixel;
  const bool toScreen = bits == 16 && IsFullScreenBackBuffer(d);
  // A mirrored copy counts as scaled even at its natural size, because w is positive while sw is
  // negative.
  const bool scaled = w != sw || h != sh;
  const float fx = static_cast<float>(sw) / static_cast<float>(w);
  const float fy = static_cast<float>(sh) / static_cast<float>(h);
  for (int i = 0; i < h; ++i) {
    int row;
    if (!scaled) {
      row = sy + i;
    } else {
      // Doubling 3 rows to 6 gives the offsets 0, 0, 1, 1, 2, 2. Mirrored, with sh = -4 and h = 4,
      // the offsets run 0 to -3, and the extra -1 below makes the rows sy - 1 down to sy - 4: sy
      // is then the edge just past the last row.
      int o = static_cast<int>(static_cast<float>(i) * fy);
      // Float rounding may carry an offset past the source rectangle; such a row is skipped rather
      // than read from a neighbouring picture.
      if (sh >= 0 ? (o < 0 || o >= sh) : (o <= sh || o > 0)) continue;
      row = sh >= 0 ? sy + o : sy + o - 1;
    }
    int dy = y + i;
    // Rectangles reach this function unclipped, so these tests, and the matching ones for columns,
    // keep every access inside both surfaces.
    if (dy < 0 || dy >= d->height || row < 0 || row >= s->height) continue;
    std::uint8_t* out = dlock.Row(dy);
    const std::uint8_t* in = slock.Row(row);
    for (int j = 0; j < w; ++j) {
      int col;
      if (!scaled) {
        col = sx + j;
      } else {
        int o = static_cast<int>(static_cast<float>(j) * fx);
        if (sw >= 0 ? (o < 0 || o >= sw) : (o <= sw || o > 0)) continue;
        col = sw >= 0 ? sx + o : sx + o - 1;
      }
      int dx = x + j;
      if (dx < 0 || dx >= d->width || col < 0 || col >= s->width) continue;
      if (bits == 32) {
        std::uint32_t p = Read32(in + 4 * col);
        // At 32 bits a texel with zero alpha is the transparent one.
        if (transparent == 1 && (p >> 24) == 0) continue;
        Write32(out + 4 * dx, p);
      } else if (bits == 16) {
        std::uint32_t p = Read16(in + 2 * col);
        // Bits 15 and 13 both clear mark a keyed texel.
        if (transparent == 1 && (p & 0xA000) == 0) continue;
        Write16(out + 2 * dx, toScreen ? ToScreen16(p) : p);
      }
    }
  }
  slock.Unlock();
  dlock.Unlock();
}

// While set, FillIsAStore refuses every fill, so opaque fills are drawn as quads too.
bool g_generalDrawing = false;

// A fill quad of an opaque colour blends to the colour itself, so storing
// it in the rectangle draws the same pixels as rasterising the quad. The
// rectangle has a size (the caller's first test).
bool FillIsAStore(int x, int y, int w, int h, std::uint32_t color) {
  // A float holds whole numbers exactly up to 2^24, so this bound leaves room for the half pixel
  // WriteQuad subtracts. Comparing x with kExact - w also avoids overflowing x + w.
  constexpr int kExact = 1 << 22;  // every coordinate exact as a float
  if (g_generalDrawing || (color >> 24) != 255) return false;
  if (x < -kExact || y < -kExact || x > kExact - w || y > kExact - h) return false;
  const plat::Direct3DDevice* device = lpDevice;
  // Without blending the quad overwrites the target. With source alpha and its inverse, an alpha
  // of 255 weighs the new colour 1 and the old one 0. Other blend factors could mix in the old
  // pixels, so they need the quad.
  return device->RenderState(plat::D3DRS_ALPHABLENDENABLE) == 0 ||
         (device->RenderState(plat::D3DRS_SRCBLEND) == plat::D3DBLEND_SRCALPHA &&
          device->RenderState(plat::D3DRS_DESTBLEND) == plat::D3DBLEND_INVSRCALPHA);
}

// The scene begun and the fill's states bound on its target (a render
// target with its surface, known by the caller, so not asked again).
inline bool BindFill(plat::Direct3DDevice* device, DTCon* con, SD* dst, DT* dt, std::uint32_t color) {
  // The scene comes first, then the target; if either fails, no fill state has been touched.
  if (!con->inScene && !BeginSceneNow()) return false;
  if (const plat::HResult hr = device->SetRenderTarget(0, dt->lpSurface); hr != plat::D3D_OK) {
    ReportRenderTargetFailure(hr, dst);
    return false;
  }
  // Colour and alpha are both taken from the texture factor, so the quad's diffuse colour and any
  // bound texture have no effect. Stored fills set these states too, leaving the device as a drawn
  // quad would.
  device->SetRenderState(plat::D3DRS_TEXTUREFACTOR, color);
  device->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_TFACTOR);
  device->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_TFACTOR);
  device->SetStreamSource(0, dt->vertexBuffer, 0, sizeof(QuadVertex));
  device->SetFVF(kQuadFvf);
  return true;
}

// The usual fill (a dot, a line, a box of an opaque colour on a render
// target without a key, in the scene, no batch open), inline where the
// fills by palette number come in: true when it was that and is done,
// false, with nothing done, for FillRectDirect3D to take.
__attribute__((always_inline)) inline bool FillUsual(SD* dst, int x, int y, int w, int h,
                                                     std::uint32_t color) {
  DTCon* con = lpDTCon;
  plat::Direct3DDevice* device = lpDevice;
  // con is read without a null test because DDFillRect has checked it. An alias, a closed scene or
  // an open batch needs handling that FillRectDirect3D does.
  if (w <= 0 || h <= 0 || !dst || dst->alias || !device || !con->inScene || TheFillBatch.open) return false;
  if (con->virtualBackBuffer && dst == &BackBuffer) return false;
  DT* dt = dst->lpDT;
  // A keyed target is passed on because its transmit colour has to be written by a clear.
  if (!dt || !dt->lpSurface || !dt->renderTarget || dt->colorKey || !FillIsAStore(x, y, w, h, color)) {
    return false;
  }
  // A failed binding still counts as done: it has been reported, and the general route would try
  // the same binding again.
  if (BindFill(device, con, dst, dt, color)) {
    const plat::Rect r{x, y, x + w, y + h};
    device->ColorFill(dt->lpSurface, &r, color);
    RestoreCurrentRenderTargetAfter(dst);
  }
  return true;
}

}  // namespace

void ForceGeneralDrawing(bool on) {
  g_generalDrawing = on;
  if (lpDevice) lpDevice->ForceGeneralRaster(on);
  if (lpDD) lpDD->ForceGeneralBlits(on);
}

bool GeneralDrawing() { return g_generalDrawing; }

// ---- fills

void DDFillRect(SD* dst, int x, int y, int w, int h, std::uint32_t pal) {
  if (lpDTCon) {
    std::uint32_t color = 0;
    // A number above 255 is logged and the fill goes ahead with colour 0.
    if (pal > 255) {
      DebugLogF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(pal));
    } else if (pal == 0) {
      // Entry 0 stands for transparency, so the texture transmit colour replaces whatever colour
      // the palette holds there.
      color = lpDTCon->textureTransmit;
    } else {
      const plat::PaletteEntry& e = BasePalette[pal];
      // Full alpha makes the colour opaque, which FillIsAStore requires.
      color = 0xFF000000u | static_cast<std::uint32_t>(e.peRed) << 16 |
              static_cast<std::uint32_t>(e.peGreen) << 8 | e.peBlue;
    }
    if (!FillUsual(dst, x, y, w, h, color)) FillRectDirect3D(dst, x, y, w, h, color);
    return;
  }
  plat::DirectDrawSurface* surface = DirectDrawOf(dst);
  if (!surface) return;
  if (pal > 255) pal = 0;
  // The rectangle is cut to the surface before the Blt, and one that ends up empty is dropped.
  plat::Rect r{std::max(x, 0), std::max(y, 0), std::min(x + w, dst->width),
               std::min(y + h, dst->height)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  const plat::PaletteEntry& e = BasePalette[pal];
  std::uint32_t color = 0;
  // A DirectDraw colour fill takes a raw pixel: the palette index at 8 bits, a packed colour at
  // 16, and red, green and blue bytes otherwise.
  switch (DDBitsPerPixel) {
    case 8: color = pal; break;
    case 16: color = DDPalToRGB16(&e); break;
    default:
      color = static_cast<std::uint32_t>(e.peRed) << 16 | static_cast<std::uint32_t>(e.peGreen) << 8 |
              e.peBlue;
      break;
  }
  plat::DDBltFx fx{100, color};
  surface->Blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, &fx);
}

void DDFillSurface(SD* dst, std::uint32_t pal) {
  if (dst) DDFillRect(dst, 0, 0, dst->width, dst->height, pal);
}

void FillRectDirect3D(SD* dst, int x, int y, int w, int h, std::uint32_t color) {
  // A rectangle of no size draws nothing, as under DirectDraw; the quad and
  // the clear would draw it flipped.
  if (w <= 0 || h <= 0) return;
  DTCon* con = lpDTCon;
  plat::Direct3DDevice* device = lpDevice;
  if (!con || !device || !dst || !dst->lpDT) return;
  // The alias resolution and the virtual-back-buffer redirection.
  if (dst->alias) dst = dst->alias;
  // This follows the alias step so that an alias of the back buffer is redirected as well. The DT
  // record is then fetched again, since dst may have changed.
  if (con->virtualBackBuffer && dst == &BackBuffer) dst = &VirBackBuffer;
  DT* dt = dst->lpDT;
  if (!dt || !dt->lpSurface) return;
  if (!dt->renderTarget) {
    CpuFill(dst, x, y, w, h, color);
    return;
  }
  if (dt->colorKey && (DDBitsPerPixel == 16 || DDBitsPerPixel == 32) && color == TransmitColorFor(dst)) {
    // Transparent texels are written by clearing; a blended quad would leave them.
    if (!BeginSceneOnce() || !SetRenderTargetSurface(dst)) return;
    ClearRect(dst, x, y, w, h, color);
    RestoreCurrentRenderTargetAfter(dst);
    return;
  }
  // A fill the batch accepts is finished here; one it refuses is drawn at once.
  if (TheFillBatch.open && QueueFill(dst, x, y, w, h, color)) return;
  // A store needs no vertices: the quad would be drawn from them at once,
  // and every draw writes its own.
  const bool store = FillIsAStore(x, y, w, h, color);
  // The vertices are written before anything is bound, so a buffer that cannot be locked leaves
  // the device untouched.
  if (!store && !WriteQuad(dt->vertexBuffer, static_cast<float>(x), static_cast<float>(y),
                           static_cast<float>(w), static_cast<float>(h), color, 0, 0, 0, 0)) {
    return;
  }
  if (!BindFill(device, con, dst, dt, color)) return;
  if (store) {
    plat::Rect r{x, y, x + w, y + h};
    device->ColorFill(dt->lpSurface, &r, color);
  } else {
    device->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2);
  }
  RestoreCurrentRenderTargetAfter(dst);
}

// ---- blits

bool ClipBlitRects(SD* dst, int* x, int* y, int* w, int* h, SD* src, int* sx, int* sy, int* sw,
                   int* sh) {
  // Negative source sizes pass, as they ask for mirroring. The rectangles are changed in place
  // even when the result is false, so a caller must not use them after a refusal.
  if (!dst || !src || *w <= 0 || *h <= 0 || *sw == 0 || *sh == 0) return false;
  const int swIn = *sw, shIn = *sh;
  if (*sw == *w && *sh == *h) {
    // At equal sizes one source pixel is one destination pixel, so cuts move the source edges
    // directly. With x = -3, sx = 0 and w = 10 on a large enough source, the copy becomes x = 0,
    // sx = 3, w = 7.
    int sl = std::max(*sx, 0), st = std::max(*sy, 0);
    int sr = std::min(*sx + *w, src->width), sb = std::min(*sy + *h, src->height);
    if (*x < 0) {
      sl -= *x;
      *x = 0;
    }
    if (*x + (sr - sl) > dst->width) sr -= *x + (sr - sl) - dst->width;
    if (*y < 0) {
      st -= *y;
      *y = 0;
    }
    if (*y + (sb - st) > dst->height) sb -= *y + (sb - st) - dst->height;
    *sx = sl;
    *sy = st;
    *w = *sw = sr - sl;
    *h = *sh = sb - st;
  } else {
    const bool d3d = lpDTCon != nullptr;
    int c0 = *sx, c1 = *sx + *sw, r0 = *sy, r1 = *sy + *sh;
    // Mirrored edges are put in ascending order so that the clamps below work, then turned back
    // afterwards.
    if (d3d && *sw < 0) std::swap(c0, c1);
    if (d3d && *sh < 0) std::swap(r0, r1);
    c0 = std::max(c0, 0);
    c1 = std::min(c1, src->width);
    r0 = std::max(r0, 0);
    r1 = std::min(r1, src->height);
    // The share of the source that survives the clamps shrinks the destination equally. A 20-wide
    // source at sx = -5 keeps 15 columns, a share of 0.75, so a width of 40 becomes 30.
    double fx = static_cast<double>(c1 - c0) / *sw;
    double fy = static_cast<double>(r1 - r0) / *sh;
    if (d3d && *sw < 0) {
      *sx = c1;
      *sw = c0 - c1;
    } else {
      *sx = c0;
      *sw = c1 - c0;
    }
    if (d3d && *sh < 0) {
      *sy = r1;
      *sh = r0 - r1;
    } else {
      *sy = r0;
      *sh = r1 - r0;
    }
    *w = static_cast<int>(*w * std::fabs(fx));
    *h = static_cast<int>(*h * std::fabs(fy));
    // Under Direct3D a scaled destination may still overhang here; the rasteriser drops what lies
    // outside the target.
    if (!d3d) {
      // DirectDraw does not clip an unclipped surface: the rectangles are cut here.
      if (*x < 0) {
        if (*x + *w >= 0 && *w != 0) {
          // The source loses the same fraction as the destination. With x = -10, w = 40, sx = 0
          // and sw = 20, a quarter goes: sx = 5, sw = 15, w = 30.
          int nsx = static_cast<int>(-static_cast<double>(*x) / *w * *sw + *sx);
          *sw -= nsx - *sx;
          *sx = nsx;
          *w += *x;
          *x = 0;
        } else {
          *w = 0;
        }
      }
      // On the right the source is scaled before *w changes, since the ratio needs the old width.
      // With a 100-wide target, x = 80, w = 40 and sw = 20 become w = 20 and sw = 10.
      if (*x >= dst->width) {
        *w = 0;
      } else if (*x + *w > dst->width && *w != 0) {
        *sw = static_cast<int>(static_cast<double>(dst->width - *x) / *w * *sw);
        *w = dst->width - *x;
      }
      if (*y < 0) {
        if (*y + *h >= 0 && *h != 0) {
          int nsy = static_cast<int>(-static_cast<double>(*y) / *h * *sh + *sy);
          *sh -= nsy - *sy;
          *sy = nsy;
          *h += *y;
          *y = 0;
        } else {
          *h = 0;
        }
      }
      if (*y >= dst->height) {
        *h = 0;
      } else if (*y + *h > dst->height && *h != 0) {
        *sh = static_cast<int>(static_cast<double>(dst->height - *y) / *h * *sh);
        *h = dst->height - *y;
      }
    }
  }
  // A source rectangle wholly outside its surface comes out of the clamps with its sign reversed
  // or at zero, which is how it is recognised and refused.
  bool sameSigns = (*sw > 0) == (swIn > 0) && (*sh > 0) == (shIn > 0) && *sw != 0 && *sh != 0;
  return sameSigns && *w > 0 && *h > 0;
}

// Turns a source rectangle of an alias into a mirrored one on the real surface. It must run before
// the alias is resolved, because the cell sizes are read from the alias record.
void ApplyAliasMirror(SD* src, int* sx, int* sy, int* sw, int* sh) {
  if (!lpDTCon || !src || !src->alias) return;
  int cw = src->mirrorCellWidth, ch = src->mirrorCellHeight;
  if (cw > 0 && *sx >= 0) {
    // A whole cell is read from its right edge backwards. A narrower part is reflected inside its
    // cell: with cells of 32, sx = 40 and sw = 8 become sx = 56 and sw = -8, covering columns 48
    // to 55. A rectangle wider than a cell is left alone.
    if (*sw == cw) {
      *sx += cw;
      *sw = -cw;
    } else if (*sw < cw) {
      *sx = *sx + cw - 2 * (*sx % cw);
      *sw = -*sw;
    }
  }
  if (ch > 0 && *sy >= 0) {
    if (*sh == ch) {
      *sy += ch;
      *sh = -ch;
    } else if (*sh < ch) {
      *sy = *sy + ch - 2 * (*sy % ch);
      *sh = -*sh;
    }
  }
}

void DDBlt(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int transparent) {
  if (lpDTCon) {
    DDBltStretch(dst, x, y, w, h, src, sx, sy, w, h, transparent);
    return;
  }
  plat::DirectDrawSurface* d = DirectDrawOf(dst);
  plat::DirectDrawSurface* s = DirectDrawOf(src);
  if (!d || !s) return;
  int sw = w, sh = h;
  // BltFast takes a position and no destination rectangle, so clipping has to settle both
  // beforehand.
  if (!ClipBlitRects(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return;
  plat::Rect r{sx, sy, sx + sw, sy + sh};
  d->BltFast(x, y, s, &r,
             plat::DDBLTFAST_WAIT | (transparent == 1 ? plat::DDBLTFAST_SRCCOLORKEY : 0));
}

void DDBltStretch(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int sw, int sh,
                  int transparent) {
  if (!lpDTCon) {
    plat::DirectDrawSurface* d = DirectDrawOf(dst);
    plat::DirectDrawSurface* s = DirectDrawOf(src);
    if (!d || !s) return;
    if (!ClipBlitRects(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return;
    plat::Rect dr{x, y, x + w, y + h};
    plat::Rect sr{sx, sy, sx + sw, sy + sh};
    d->Blt(&dr, s, &sr, plat::DDBLT_WAIT | (transparent == 1 ? plat::DDBLT_KEYSRC : 0), nullptr);
    return;
  }
  ApplyAliasMirror(src, &sx, &sy, &sw, &sh);
  if (!dst || !src || !dst->lpDT || !src->lpDT || !lpDevice) return;
  ResolveSurfaceAlias(&dst);
  ResolveSurfaceAlias(&src);
  // During presentation the copy is fixed as virtual to real back buffer; the usual redirection
  // would turn the real one into the virtual one.
  if (lpDTCon->presentingVirtual) {
    dst = &BackBuffer;
    src = &VirBackBuffer;
  } else {
    RedirectToVirtualBackBuffer(&dst);
    RedirectToVirtualBackBuffer(&src);
  }
  DT* ddt = dst->lpDT;
  DT* sdt = src->lpDT;
  if (!ddt || !sdt || !ddt->lpSurface || !sdt->lpSurface) return;
  // The device can neither draw on such a destination nor sample a system-memory source, so the
  // CPU copies. It takes the unclipped rectangles and tests each pixel itself.
  if (!ddt->renderTarget || sdt->memoryType == DTMEMORYTYPE_SYSTEM) {
    CpuBlit(dst, x, y, w, h, src, sx, sy, sw, sh, transparent);
    return;
  }
  if (!sdt->texture) return;
  if (!ClipBlitRects(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return;
  if (QueueSprite(dst, src, x, y, w, h, sx, sy, sw, sh, transparent)) return;
  // Coordinates are fractions of the texture's size, which is kept apart from the surface's. In a
  // 256-wide texture, sx = 64 and sw = 32 give 0.25 to 0.375; a negative sw gives a descending
  // pair, which mirrors.
  float tw = static_cast<float>(src->textureWidth), th = static_cast<float>(src->textureHeight);
  if (!WriteQuad(sdt->vertexBuffer, static_cast<float>(x), static_cast<float>(y),
                 static_cast<float>(w), static_cast<float>(h), lpDTCon->vertexColor, sx / tw,
                 sy / th, (sx + sw) / tw, (sy + sh) / th)) {
    return;
  }
  if (!BeginSceneOnce() || !SetRenderTargetSurface(dst)) return;
  // Blending skips the transparent texels of a keyed source, so an opaque copy first clears the
  // area to the transmit colour.
  if (transparent == 0 && sdt->colorKey) ClearRect(dst, x, y, w, h, TransmitColorFor(dst));
  // Fills leave the stage reading the texture factor, so each blit selects texture and diffuse
  // again.
  lpDevice->SetTextureStageState(0, plat::D3DTSS_COLOROP, lpDTCon->colorOp);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG1, plat::D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, lpDTCon->alphaOp);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG1, plat::D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_DIFFUSE);
  lpDevice->SetTexture(0, sdt->texture);
  lpDevice->SetStreamSource(0, sdt->vertexBuffer, 0, sizeof(QuadVertex));
  lpDevice->SetFVF(kQuadFvf);
  lpDevice->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2);
  RestoreCurrentRenderTargetAfter(dst);
}

// ---- scene and render target

bool BeginSceneNow() {
  if (!lpDevice || !lpDTCon) return false;
  if (lpDTCon->inScene) return true;
  plat::HResult hr = lpDevice->BeginScene();
  if (hr != plat::D3D_OK) {
    ReportAndDebugF("BeginScene Err %x", static_cast<unsigned>(hr));
    return false;
  }
  // Set only after success, so a failed begin is tried again by the next operation.
  lpDTCon->inScene = 1;
  return true;
}

void EndSceneIfBegun() {
  if (lpDevice && lpDTCon && lpDTCon->inScene) {
    lpDevice->EndScene();
    lpDTCon->inScene = 0;
  }
}

// Returns false so that a caller can hand the failure straight on. sd must not be null, since its
// file name is logged.
bool ReportRenderTargetFailure(plat::HResult hr, SD* sd) {
  ReportAndDebugF("SetRenderTarget Err %x (%s)", static_cast<unsigned>(hr), sd->szFileName);
  return false;
}

// This is the one case in which 16-bit pixels use ScreenColorFormat; windowed, the back buffer is
// written in the texture format.
bool IsFullScreenBackBuffer(SD* sd) { return sd == &BackBuffer && DDWindowed == 0; }
