/*
 * Reads 256-colour palettes from pictures, blends and rotates ranges of them, and turns a
 * surface's pixels back into palette indices. A palette comes from the bitmap's colour table or
 * from a block of sample pixels, depending on the back end and the display depth. The channels of
 * an entry are 8 bits wide under Direct3D, while samples read at 16 bits under DirectDraw keep the
 * display's own field values; DDPalToRGB16 and the index search depend on that.
 * BuildPaletteIndexMap compares against BasePalette, so that must be filled first.
 */
#include "gfx/palette.hpp"

#include <algorithm>
#include <cstring>

#include "core/logs.hpp"
#include "core/message_box.hpp"
#include "gfx/surface.hpp"
#include "platform/bitmap.hpp"

PaletteEntry BasePalette[256];
PaletteEntry ScreenPalette[256];

namespace {

// The block of 16 x 16 colour samples in the palette picture.
constexpr int kBlockTop = 8;

// Puts the bytes together lowest first and reads no further than the pixel itself, so the last
// pixel of a 24-bit row is not overrun.
std::uint32_t ReadPixel(const SurfaceLock& lock, int x, int y) {
  const std::uint8_t* p = lock.Row(y) + x * lock.bytesPerPixel;
  if (lock.bytesPerPixel == 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  if (lock.bytesPerPixel == 2) return static_cast<std::uint32_t>(p[0] | p[1] << 8);
  if (lock.bytesPerPixel == 3) return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  return p[0];
}

// The mask applies after the shift, so it is right-aligned: 31 for a five-bit field.
std::uint32_t Field(std::uint32_t pixel, int shift, int mask) {
  return (pixel >> shift) & static_cast<std::uint32_t>(mask);
}

// Spreads a field over 0 to 255: 16 under a mask of 31 becomes 131. A mask of 0 means the format
// lacks the field, and the result is 0 instead of a division by zero.
std::uint8_t To8(std::uint32_t value, int mask) {
  return mask ? static_cast<std::uint8_t>(value * 255 / static_cast<std::uint32_t>(mask)) : 0;
}

}  // namespace

void ResetPalettes() {
  std::fill(std::begin(BasePalette), std::end(BasePalette), PaletteEntry{});
  std::fill(std::begin(ScreenPalette), std::end(ScreenPalette), PaletteEntry{});
}

// The result tells only whether the bitmap file could be read; it stays true when no picture
// surface can be made for the samples.
bool DDLoadPaletteFromFile(PaletteEntry out[256], const char* path, int) {
  plat::Bitmap bmp;
  if (!plat::LoadBitmapFile(path, &bmp)) return false;
  bool tableRead = false;
  if (lpDTCon) {
    // The table is only a first filling: at 16 to 32 bits the samples are still read over it, and
    // entries whose sample is absent or transparent keep the table's colour.
    if (bmp.bitsPerPixel == 8) {
      for (int i = 0; i < 256; ++i) {
        const plat::RgbQuad& c = bmp.colors[static_cast<std::size_t>(i)];
        out[i] = PaletteEntry{c.rgbRed, c.rgbGreen, c.rgbBlue, 255};
      }
    }
  } else if (bmp.bitsPerPixel == 8 && (bmp.height < 16 || DDBitsPerPixel == 8)) {
    for (int i = 0; i < 256; ++i) {
      const plat::RgbQuad& c = bmp.colors[static_cast<std::size_t>(i)];
      // Windows keeps the first and last ten entries of an 8-bit palette for its own colours, so
      // only 10 to 245 are marked as free to animate.
      std::uint8_t flags = i >= 10 && i <= 245 ? plat::PC_RESERVED : plat::PC_EXPLICIT;
      out[i] = PaletteEntry{c.rgbRed, c.rgbGreen, c.rgbBlue, flags};
    }
    tableRead = true;
  }
  if (DDBitsPerPixel == 8) {
    if (lpDDCon && DDPalette) DDPalette->SetEntries(0, 0, 256, out);
  } else if ((DDBitsPerPixel == 16 || DDBitsPerPixel == 24 || DDBitsPerPixel == 32) && !tableRead) {
    SD picture;
    if (DDCreateSurfaceFromFile(&picture, path, 0, DDBitsPerPixel, 1, 1, 0, 0, 0, 0, 0) == 0) {
      DDSetPalette_UnPal(out, &picture);
    }
    DDReleaseSurface(&picture);
  }
  return true;
}

int DDSetPalette_UnPal(PaletteEntry out[256], SD* sd) {
  SurfaceLock lock;
  if (!lock.Lock(sd)) {
    DebugLogF("DDSetPalette_UnPal Lock Err");
    return 0;
  }
  const ColorFormat& f = TextureColorFormat;
  // Only what lies inside the picture is read; the entries of a missing part stay.
  int columns = std::min(16, lock.m_lpSD->width);
  int rows = std::min(16, lock.m_lpSD->height - kBlockTop);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      std::uint32_t p = ReadPixel(lock, c, kBlockTop + r);
      // Samples run left to right, then down: the pixel at (3, 10) is row 2 of the block and sets
      // entry 35.
      PaletteEntry& e = out[16 * r + c];
      if (lpDTCon) {
        if (lock.bitsPerPixel == 32) {
          // A pixel with no alpha is transparent and carries no colour, so its entry is left as it
          // was.
          if ((p >> 24) != 0) {
            e = PaletteEntry{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
          }
        } else if (lock.bitsPerPixel == 16) {
          if (Field(p, f.shiftA, f.maskA) != 0) {
            e.peRed = To8(Field(p, f.shiftR, f.maskR), f.maskR);
            e.peGreen = To8(Field(p, f.shiftG, f.maskG), f.maskG);
            e.peBlue = To8(Field(p, f.shiftB, f.maskB), f.maskB);
          }
        }
      } else if (lock.bitsPerPixel == 32) {
        e = PaletteEntry{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                         static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
      } else if (lock.bitsPerPixel == 16) {
        // The fields are stored unscaled, because DDPalToRGB16 only masks and shifts them back
        // into a pixel. FontColor does its own scaling to 8 bits.
        e.peRed = static_cast<std::uint8_t>(Field(p, f.shiftR, f.maskR));
        e.peGreen = static_cast<std::uint8_t>(Field(p, f.shiftG, f.maskG));
        e.peBlue = static_cast<std::uint8_t>(Field(p, f.shiftB, f.maskB));
      }
    }
  }
  lock.Unlock();
  return 1;
}

// The channels must already have the display's precision: the mask cuts off higher bits and does
// not scale. With five bits of red at shift 11, a red of 31 alone gives 0xF800.
std::uint16_t DDPalToRGB16(const PaletteEntry* e) {
  if (lpDTCon) {
    DebugLogF("DDPalToRGB16はDirect3Dでは未対応");
    return 0;
  }
  if (!e) return 0;
  const ColorFormat& f = TextureColorFormat;
  std::uint32_t v = (e->peRed & static_cast<std::uint32_t>(f.maskR)) << f.shiftR |
                    (e->peGreen & static_cast<std::uint32_t>(f.maskG)) << f.shiftG |
                    (e->peBlue & static_cast<std::uint32_t>(f.maskB)) << f.shiftB;
  return static_cast<std::uint16_t>(v);
}

// The weight runs from 0, which gives the plain colour, to 256, which gives the source exactly:
// red 200 at weight 64 towards 0 becomes 50. Entries outside the range are not written.
void BlendPaletteRange(PaletteEntry out[256], int first, int last, int weight, int red, int green,
                       int blue, const PaletteEntry src[256]) {
  first = std::max(first, 0);
  last = std::min(last, 255);
  if (first > last) return;
  for (int i = first; i <= last; ++i) {
    // The source entry is copied before the write, so out and src may be the same palette.
    PaletteEntry s = src[i];
    out[i].peRed = static_cast<std::uint8_t>((s.peRed * weight + red * (256 - weight)) >> 8);
    out[i].peGreen = static_cast<std::uint8_t>((s.peGreen * weight + green * (256 - weight)) >> 8);
    out[i].peBlue = static_cast<std::uint8_t>((s.peBlue * weight + blue * (256 - weight)) >> 8);
    out[i].peFlags = 1;
  }
}

void RotatePaletteRange(PaletteEntry out[256], int first, int last, int count, int direction,
                        const PaletteEntry src[256]) {
  if (DDBitsPerPixel != 8 && DDBitsPerPixel != 16 && DDBitsPerPixel != 32) return;
  PaletteEntry old[256];
  // Works from a copy, so out may be src. The whole palette is passed on before the range is
  // checked, so a bad range gives an unrotated copy.
  std::copy(src, src + 256, old);
  std::copy(old, old + 256, out);
  if (first < 0 || last > 255 || first > last || count < 0) return;
  int n = last - first + 1;
  // Full turns are dropped. For entries 10 to 13 and a count of 1, direction 0 moves each colour
  // up one place and that of 13 round to 10; direction 1 moves them down. Other directions leave
  // the plain copy.
  int k = count % n;
  for (int i = 0; i < n; ++i) {
    if (direction == 0) {
      out[first + (i + k) % n] = old[first + i];
    } else if (direction == 1) {
      out[first + i] = old[first + (i + k) % n];
    }
  }
}

int BuildPaletteIndexMap(std::vector<std::uint8_t>* map, SD* sd) {
  if (!map) return 0;
  SurfaceLock lock;
  if (!lock.Lock(sd)) {
    FatalOutOfMemory();
    return 0;
  }
  SD* s = lock.m_lpSD;
  // The map holds one byte per pixel, but its rows lie a surface pitch apart: at 640 pixels and a
  // pitch of 1280, the second row starts at 1280. A pixel without a matching colour keeps 0, the
  // same as a match with entry 0.
  map->assign(static_cast<std::size_t>(s->height) * lock.pitch, 0);
  const ColorFormat& f = TextureColorFormat;
  bool keyed = (s->lpDT && s->lpDT->colorKey) || (s->lpDDS && s->lpDDS->surface &&
                                                  s->lpDDS->surface->HasColorKey());
  std::uint16_t packed[256] = {};
  // The entries are packed once here, since each pixel may be compared with all 256. Direct3D is
  // left out because DDPalToRGB16 does not serve it.
  if (!lpDTCon && lock.bitsPerPixel == 16) {
    for (int i = 0; i < 256; ++i) packed[i] = DDPalToRGB16(&BasePalette[i]);
  }
  for (int y = 0; y < s->height; ++y) {
    for (int x = 0; x < s->width; ++x) {
      std::uint32_t p = ReadPixel(lock, x, y);
      int found = -1;
      if (lock.bitsPerPixel == 16 && lpDTCon) {
        // On a keyed surface the zero pixel is the transparent one, so it maps to entry 0 even if
        // another entry is black.
        if (p == 0 && keyed) {
          found = 0;
        } else {
          // Scaled by the same To8 that DDSetPalette_UnPal uses, so a colour read from a sample in
          // this format comes out equal; the search needs an exact match.
          std::uint8_t r = To8(Field(p, f.shiftR, f.maskR), f.maskR);
          std::uint8_t g = To8(Field(p, f.shiftG, f.maskG), f.maskG);
          std::uint8_t b = To8(Field(p, f.shiftB, f.maskB), f.maskB);
          for (int i = 0; i < 256 && found < 0; ++i) {
            if (BasePalette[i].peRed == r && BasePalette[i].peGreen == g && BasePalette[i].peBlue == b) found = i;
          }
        }
      } else if (lock.bitsPerPixel == 16) {
        for (int i = 0; i < 256 && found < 0; ++i) {
          if (packed[i] == p) found = i;
        }
      } else if (lock.bitsPerPixel == 24 || lock.bitsPerPixel == 32) {
        auto r = static_cast<std::uint8_t>(p >> 16), g = static_cast<std::uint8_t>(p >> 8),
             b = static_cast<std::uint8_t>(p);
        // The first match ends the search, so of several equal colours the lowest index is taken.
        // Alpha plays no part.
        for (int i = 0; i < 256 && found < 0; ++i) {
          if (BasePalette[i].peRed == r && BasePalette[i].peGreen == g && BasePalette[i].peBlue == b) found = i;
        }
      }
      if (found >= 0) (*map)[static_cast<std::size_t>(y) * lock.pitch + x] = static_cast<std::uint8_t>(found);
    }
  }
  lock.Unlock();
  return 1;
}
