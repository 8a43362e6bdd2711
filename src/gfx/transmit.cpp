/*
 * Works out the transmit colour and fills DirectDraw surfaces from bitmap files. The path version
 * of DDSetTransmit loads a picture into a temporary surface, reads its top-left pixel and leaves
 * the result in TransmitPixel and in whichever context exists, lpDTCon for Direct3D or lpDDCon for
 * DirectDraw. It has to run before a 16-bit CopyBitmap, which turns file colours equal to
 * lpDDCon->transmit into TransmitPixel. CopyBitmap also notes the file, size and cells in the
 * surface record, and RestoreSurfaceBitmap repeats the copy from that record alone. CreateMirror
 * works only under Direct3D, where CopyBitmap does nothing.
 */
#include "gfx/transmit.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/logs.hpp"
#include "gfx/blit.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "platform/bitmap.hpp"

namespace {

// The same position counted from the other edge of its cell.
int Mirror(int cell, int i) { return cell * (i / cell + 1) - (i % cell) - 1; }

std::uint32_t Load16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
// Goes through memcpy because p need not be aligned for a 32-bit read.
std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Entry 0 of the colour table of an 8-bit file, as blue, green, red.
bool FirstTableColor(const char* path, RgbTriple* out) {
  plat::Bitmap bmp;
  if (!plat::LoadBitmapFile(path, &bmp)) return false;
  // A file of another depth leaves *out as it was and still counts as success.
  if (bmp.bitsPerPixel == 8) *out = RgbTriple{bmp.colors[0].rgbBlue, bmp.colors[0].rgbGreen, bmp.colors[0].rgbRed};
  return true;
}

// Byte copies at 8 bits; positions mirrored per cell, a row ending at the
// first mirrored column beyond the width.
template <typename Store>
void CopyPixels(const plat::Bitmap& bmp, int width, int height, int cellW, int cellH, Store store) {
  for (int y = 0; y < bmp.height; ++y) {
    // A cell size of 0 leaves the axis as it is. With a cell of 8, positions 0 to 7 land on 7 to 0
    // and position 8 lands on 15, so each cell is flipped in place.
    int dy = cellH ? Mirror(cellH, y) : y;
    if (dy >= height) break;
    for (int x = 0; x < bmp.width; ++x) {
      int dx = cellW ? Mirror(cellW, x) : x;
      if (dx >= width) break;
      store(dx, dy, x, y);
    }
  }
}

}  // namespace

// Returns 1, or 0 when the picture can't be created or locked, or its file can't be read again for
// the table colour. The temporary surface is released on every way out.
int DDSetTransmit(const char* path) {
  SD picture;
  int r = DDCreateSurfaceFromFile(&picture, path, 0, DDBitsPerPixel, 1, 1, 0, 0, 0, 0, 0);
  if (!ReportSurfaceError(r)) {
    DebugLogF("%s 作成失敗！", path ? path : "");
    DDReleaseSurface(&picture);
    return 0;
  }
  SurfaceLock lock;
  if (!lock.Lock(&picture)) {
    DebugLogF("Lock 失敗！");
    DDReleaseSurface(&picture);
    return 0;
  }
  const std::uint8_t* first = lock.Row(0);
  int result = 1;
  if (lpDTCon) {
    if (DDBitsPerPixel == 32) {
      // A pixel of 0xFF00FF80 gives red 0, green 255 and blue 128; the top byte is dropped.
      std::uint32_t p = Load32(first);
      DDSetTransmit(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                    static_cast<std::uint8_t>(p));
    } else if (DDBitsPerPixel == 16) {
      std::uint32_t p = Load16(first);
      // Set here because the other DDSetTransmit leaves TransmitPixel alone at 16 bits.
      TransmitPixel = p;
      if (!FirstTableColor(path, &lpDTCon->keyColor16)) {
        result = 0;
      } else {
        // The components are passed on in each channel's own range, not 0 to 255: with a mask of
        // 31, full red arrives as 31. The other DDSetTransmit shifts them back into place without
        // scaling.
        const ColorFormat& f = TextureColorFormat;
        DDSetTransmit(static_cast<std::uint8_t>((p >> f.shiftR) & static_cast<std::uint32_t>(f.maskR)),
                      static_cast<std::uint8_t>((p >> f.shiftG) & static_cast<std::uint32_t>(f.maskG)),
                      static_cast<std::uint8_t>((p >> f.shiftB) & static_cast<std::uint32_t>(f.maskB)));
        DebugLogF("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
      }
    }
  } else {
    switch (DDBitsPerPixel) {
      case 8: TransmitPixel = first[0]; break;
      case 16:
        TransmitPixel = Load16(first);
        // The key comes from the file's colour table, as a 16-bit pixel has lost low bits and
        // CopyBitmap compares the key with full 8-bit components.
        if (lpDDCon && !FirstTableColor(path, &lpDDCon->transmit)) result = 0;
        break;
      case 32:
        TransmitPixel = Load32(first);
        if (lpDDCon) lpDDCon->transmit = RgbTriple{first[0], first[1], first[2]};
        break;
      default: break;
    }
  }
  // Unlocked by hand, because the lock's destructor would run only after the surface had been
  // released.
  lock.Unlock();
  DDReleaseSurface(&picture);
  return result;
}

// Sets the Direct3D forms of the key and does nothing without lpDTCon. At 16 bits the components
// must already fit the channel masks.
void DDSetTransmit(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (!lpDTCon) return;
  DTCon& con = *lpDTCon;
  con.rgbTransmit = RgbTriple{blue, green, red};
  DebugLogF("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
            red, green, blue);
  con.textureTransmit = 0;
  // The key colour at full alpha, while textureTransmit is zero in every channel: red 255, green
  // 0, blue 255 gives 0xFFFF00FF here.
  con.backBufferTransmit = 0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
                           static_cast<std::uint32_t>(green) << 8 | blue;
  if (DDBitsPerPixel == 32) {
    con.wTransmit_16 = 0;
    con.opaqueTransmit16 = 0;
    TransmitPixel = con.textureTransmit;
  } else if (DDBitsPerPixel == 16) {
    const ColorFormat& f = TextureColorFormat;
    con.wTransmit_16 = 0;
    // The masks are applied before shifting, so a component above its channel's range loses its
    // high bits instead of spilling into a neighbour. The last term sets the lowest alpha bit if
    // the format has one.
    std::uint32_t v = (blue & static_cast<std::uint32_t>(f.maskB)) << f.shiftB |
                      (green & static_cast<std::uint32_t>(f.maskG)) << f.shiftG |
                      (red & static_cast<std::uint32_t>(f.maskR)) << f.shiftR |
                      (static_cast<std::uint32_t>(f.maskA) & 1) << f.shiftA;
    con.opaqueTransmit16 = static_cast<std::uint16_t>(v);
  }
}

// Picks one of three copies: raw palette numbers at 8 bits, its own conversion from 24 or 32 bits
// to 16, and a device context for the rest. Under Direct3D, or without a path, it returns true and
// leaves the record untouched.
bool CopyBitmap(SD* sd, const char* path, int bits, int mapFlag, int cellW, int cellH) {
  if (lpDTCon || !path || !*path) return true;
  if (!sd || !sd->lpDDS || !sd->lpDDS->surface) return false;
  std::string file = path;  // the path may be the record's own name
  plat::Bitmap bmp;
  if (!plat::LoadBitmapFile(file.c_str(), &bmp)) return false;
  plat::DirectDrawSurface* surface = sd->lpDDS->surface;
  if (bits == 8) {
    // Byte copies need palette numbers, which only an 8-bit file holds.
    if (bmp.bitsPerPixel != 8) {
      DebugLogF("CopyBitmap Err %s Bpp(%d)", file.c_str(), bmp.bitsPerPixel);
      return false;
    }
    plat::DDSurfaceDesc desc;
    void* pixels = nullptr;
    if (!DDLock(sd, &desc, &pixels, bits)) return false;
    if (sd->width != bmp.width || sd->height != bmp.height) {
      DebugLogF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", file.c_str(), sd->width, sd->height,
                bmp.width, bmp.height);
    } else {
      auto* base = static_cast<std::uint8_t*>(pixels);
      CopyPixels(bmp, sd->width, sd->height, cellW, cellH, [&](int dx, int dy, int x, int y) {
        base[static_cast<std::ptrdiff_t>(dy) * desc.pitch + dx] = bmp.PictureRow(y)[x];
      });
    }
    surface->Unlock(nullptr);
  } else if (bits == 16 && (bmp.bitsPerPixel == 24 || bmp.bitsPerPixel == 32)) {
    plat::DDSurfaceDesc desc;
    void* pixels = nullptr;
    if (!DDLock(sd, &desc, &pixels, bits)) return false;
    const ColorFormat& f = TextureColorFormat;
    const RgbTriple key = lpDDCon ? lpDDCon->transmit : RgbTriple{};
    auto* base = static_cast<std::uint8_t*>(pixels);
    int bytes = bmp.bitsPerPixel / 8;
    // Clipped to the smaller of surface and file, so neither the locked pixels nor the file's rows
    // are overrun.
    CopyPixels(bmp, std::min(sd->width, bmp.width), std::min(sd->height, bmp.height), cellW, cellH,
               [&](int dx, int dy, int x, int y) {
                 const std::uint8_t* p = bmp.PictureRow(y) + bytes * x;
                 std::uint32_t b = p[0], g = p[1], r = p[2];
                 std::uint32_t v;
                 // The key is matched on the file's full components, so a colour that is merely
                 // close to it stays opaque.
                 if (b == key.rgbtBlue && g == key.rgbtGreen && r == key.rgbtRed) {
                   v = TransmitPixel;
                 } else {
                   // Scales 0 to 255 onto the channel: with a mask of 31, 255 gives 31 and 128
                   // gives 15.
                   v = (r * static_cast<std::uint32_t>(f.maskR) / 255) << f.shiftR |
                       (g * static_cast<std::uint32_t>(f.maskG) / 255) << f.shiftG |
                       (b * static_cast<std::uint32_t>(f.maskB) / 255) << f.shiftB;
                   // No picture pixel may turn transparent by rounding.
                   if (v == TransmitPixel) {
                     // Moves the value one step away from the key. With a 5-bit blue in the lowest
                     // bits, 0x001F becomes 0x001E, since adding one would carry into the next
                     // channel; any value with less blue goes up by one.
                     bool blueFull = ((v >> f.shiftB) & static_cast<std::uint32_t>(f.maskB)) ==
                                     static_cast<std::uint32_t>(f.maskB);
                     v = blueFull ? v - 1 : v + 1;
                   }
                 }
                 std::uint8_t* out = base + static_cast<std::ptrdiff_t>(dy) * desc.pitch + 2 * dx;
                 out[0] = static_cast<std::uint8_t>(v);
                 out[1] = static_cast<std::uint8_t>(v >> 8);
               });
    surface->Unlock(nullptr);
  } else {
    plat::DeviceContext* dc = nullptr;
    if (surface->GetDC(&dc) != plat::DD_OK) return false;
    if (!cellW && !cellH) {
      dc->BitBlt(0, 0, bmp.width, bmp.height, bmp, 0, 0);
    } else if (cellW && !cellH) {
      // A negative width draws leftwards from the cell's right edge: with cells of 32, k = 1
      // starts at 64 and fills columns 63 down to 32 from source columns 32 to 63. Columns left
      // over after the last whole cell are not drawn.
      for (int k = 0; k < bmp.width / cellW; ++k) {
        dc->StretchBlt(k * cellW + cellW, 0, -cellW, bmp.height, bmp, k * cellW, 0, cellW, bmp.height);
      }
    } else if (!cellW && cellH) {
      for (int k = 0; k < bmp.height / cellH; ++k) {
        dc->StretchBlt(0, k * cellH + cellH, bmp.width, -cellH, bmp, 0, k * cellH, bmp.width, cellH);
      }
    } else {
      for (int j = 0; j < bmp.height / cellH; ++j) {
        for (int k = 0; k < bmp.width / cellW; ++k) {
          dc->StretchBlt(k * cellW + cellW, j * cellH + cellH, -cellW, -cellH, bmp, k * cellW,
                         j * cellH, cellW, cellH);
        }
      }
    }
    surface->ReleaseDC(dc);
  }
  // These fields and the file name are what RestoreSurfaceBitmap passes back in.
  sd->width = bmp.width;
  sd->height = bmp.height;
  sd->mirrorCellWidth = cellW;
  sd->mirrorCellHeight = cellH;
  std::snprintf(sd->szFileName, sizeof sd->szFileName, "%s", file.c_str());
  if (mapFlag && bits != 8) {
    // Built after the record's fields are set, as it is given the record. If it fails, the picture
    // has already been copied.
    if (!BuildPaletteIndexMap(&sd->lpDDS->paletteMap, sd)) return false;
  } else {
    // Cleared so that no map of an earlier picture stays; RestoreSurfaceBitmap takes a non-empty
    // map as the wish for one.
    sd->lpDDS->paletteMap.clear();
  }
  return true;
}

bool CreateMirror(SD* dst, SD* src, int cellW, int cellH) {
  // Only a purely horizontal mirror under Direct3D is made here; other requests count as done.
  if (!lpDTCon || cellW == 0 || cellH != 0) return true;
  if (!dst || !src) return false;
  if (dst->lpDT && dst->lpDT->renderTarget && dst->lpDT->lpSurface && lpDevice) {
    lpDevice->SetRenderTarget(0, dst->lpDT->lpSurface);
    // Wipes the target to the transparent value first, so parts that no cell covers stay
    // transparent. The target in use before is then set again.
    lpDevice->Clear(0, nullptr, plat::D3DCLEAR_TARGET, lpDTCon->textureTransmit, 1.0f, 0);
    if (lpDTCon->currentTarget) SetRenderTargetSurface(lpDTCon->currentTarget);
  }
  for (int k = 0; k < src->width / cellW; ++k) {
    // The source starts at the cell's right edge with a negative width, so each cell is mirrored
    // within its own place.
    DDBltStretch(dst, k * cellW, 0, cellW, src->height, src, (k + 1) * cellW, 0, -cellW,
                 src->height, 0);
  }
  return true;
}

bool RestoreSurfaceBitmap(SD* sd, int bits) {
  if (lpDTCon) return true;
  if (!sd) return false;
  // Read before CopyBitmap, which rebuilds or clears the map. A record with an empty file name
  // counts as restored.
  bool map = sd->lpDDS && !sd->lpDDS->paletteMap.empty();
  return CopyBitmap(sd, sd->szFileName, bits, map ? 1 : 0, sd->mirrorCellWidth, sd->mirrorCellHeight);
}
