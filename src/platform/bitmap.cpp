/*
 * Reads and writes BMP files and draws bitmaps onto pixel memory of several depths. LoadBitmapFile
 * reads a whole file and hands it to DecodeBitmap, which has ReadHeader check every size before
 * SDL sees the data and then copies SDL's pixels into a Bitmap with the bottom row first.
 * EncodeBitmap writes that layout back unchanged. DeviceContext draws through StretchBlt, which
 * clips and passes single pixels to Store; colours travel between formats as 0xRRGGBB, widened by
 * Expand and narrowed by Pack.
 */
#include "platform/bitmap.hpp"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/files.hpp"

namespace plat {
namespace {

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// Bytes in a row, rounded up to a multiple of four: 5 pixels of 24 bits are 120 bits and take 16
// bytes. The product is formed in 64 bits so that it can't overflow.
int StrideOf(int width, int bits) {
  return static_cast<int>(((static_cast<std::int64_t>(width) * bits + 31) / 32) * 4);
}

// Channel value (0..255) of a masked pixel value.
std::uint32_t Expand(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  // The lowest set bit and the number of set bits describe the channel, so the mask's bits must be
  // contiguous.
  int shift = std::countr_zero(mask);
  int width = std::popcount(mask);
  std::uint32_t v = (pixel & mask) >> shift;
  if (width >= 8) return v >> (width - 8);
  // Repeat the high bits into the low ones, as 5-bit 31 must become 255.
  std::uint32_t out = v << (8 - width);
  // For 5 bits, 31 starts as 248 and gains 7 to make 255; 16 starts as 128 and gains 4 to make
  // 132. Narrower channels need more rounds, a 1-bit channel ending at 0 or 255.
  for (int filled = width; filled < 8; filled += width) out |= out >> width;
  return out & 0xFF;
}

// The reverse of Expand: a channel narrower than 8 bits keeps only the high bits, so 200 becomes
// 25 in 5 bits. A value that Expand widened comes back unchanged.
std::uint32_t Pack(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int width = std::popcount(mask);
  std::uint32_t v = width >= 8 ? value << (width - 8) : value >> (8 - width);
  return (v << shift) & mask;
}

// What the header says, checked against the file's size.
struct Header {
  int width = 0;
  int height = 0;  // always positive here
  int bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

// Accepts the 12-byte header and those of 40 to 124 bytes, and checks that the table and all pixel
// rows lie inside the data. On false, *h may be partly filled.
bool ReadHeader(const std::uint8_t* data, std::size_t size, Header* h) {
  // 26 bytes cover all the fields read for the shortest header, the last of them at offset 24.
  if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  std::uint32_t offBits = Read32(data + 10);
  std::uint32_t infoSize = Read32(data + 14);
  std::int64_t width = 0, height = 0;
  std::uint32_t planes = 0;
  std::size_t tableEntry = 4;
  if (infoSize == 12) {
    width = Read16(data + 18);
    height = static_cast<std::int16_t>(Read16(data + 20));
    planes = Read16(data + 22);
    h->bits = Read16(data + 24);
    // The short header's colour table has three bytes an entry, without the fourth that the longer
    // ones use.
    tableEntry = 3;
  } else if (infoSize >= 40 && infoSize <= 124) {
    if (size < 14 + static_cast<std::size_t>(infoSize)) return false;
    width = static_cast<std::int32_t>(Read32(data + 18));
    height = static_cast<std::int32_t>(Read32(data + 22));
    planes = Read16(data + 26);
    h->bits = Read16(data + 28);
    h->compression = Read32(data + 30);
    h->colorsUsed = Read32(data + 46);
  } else {
    return false;
  }
  // A negative height marks rows stored from the top down. Only the size matters here, since SDL
  // puts the rows in order. In 64 bits even the lowest 32-bit value can be negated.
  if (height < 0) height = -height;
  if (planes != 1 || width <= 0 || height <= 0 || width > kMaxBitmapSide ||
      height > kMaxBitmapSide || width * height > kMaxBitmapPixels) {
    return false;
  }
  h->width = static_cast<int>(width);
  h->height = static_cast<int>(height);
  switch (h->bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  // Uncompressed, or bit fields for 16 and 32 bits; run-length files are refused.
  bool bitFields = h->compression == 3;
  if (h->compression != 0 && !(bitFields && (h->bits == 16 || h->bits == 32))) return false;
  std::size_t tableEnd = 14 + infoSize;
  if (bitFields) {
    // After a 40-byte header the masks are extra data and push the table's end on by 12 bytes.
    // Longer headers have them at the same offset, 54, within themselves.
    if (infoSize == 40) tableEnd += 12;
    if (size < 14 + 40 + 12) return false;
    h->redMask = Read32(data + 54);
    h->greenMask = Read32(data + 58);
    h->blueMask = Read32(data + 62);
    if (h->redMask == 0 && h->greenMask == 0 && h->blueMask == 0) return false;
  } else if (h->bits == 16) {
    // Without masks of its own, a 16-bit file has five bits for each channel and the top bit
    // unused.
    h->redMask = 0x7C00, h->greenMask = 0x03E0, h->blueMask = 0x001F;
  } else if (h->bits == 24 || h->bits == 32) {
    h->redMask = 0xFF0000, h->greenMask = 0xFF00, h->blueMask = 0xFF;
  }
  if (h->bits <= 8) {
    std::uint32_t maxColors = 1u << h->bits;
    if (h->colorsUsed > maxColors) return false;
    // A count of 0 means a full table: at 8 bits with a 40-byte header, tableEnd becomes 14 + 40 +
    // 1024 = 1078.
    std::uint32_t colors = h->colorsUsed ? h->colorsUsed : maxColors;
    tableEnd += colors * tableEntry;
  }
  // The pixels may start later than the table's end but not inside it.
  if (tableEnd > size || offBits < tableEnd || offBits > size) return false;
  std::uint64_t pixelBytes = static_cast<std::uint64_t>(StrideOf(h->width, h->bits)) * h->height;
  // Added in 64 bits, so a large offset can't wrap round and pass.
  return offBits + pixelBytes <= size;
}

}  // namespace

// ---- Bitmap

const std::uint8_t* Bitmap::DibRow(int row) const {
  return bits.data() + static_cast<std::ptrdiff_t>(row) * stride;
}
std::uint8_t* Bitmap::DibRow(int row) { return bits.data() + static_cast<std::ptrdiff_t>(row) * stride; }

// Gives the palette number at a position in the picture, or 0 at depths without a palette. The
// coordinates aren't checked, so the caller must keep them inside.
int Bitmap::IndexAt(int x, int y) const {
  const std::uint8_t* row = PictureRow(y);
  switch (bitsPerPixel) {
    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // An even x is in the high half of the byte.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    default: return 0;
  }
}

std::uint32_t Bitmap::ColorAt(int x, int y) const {
  const std::uint8_t* row = PictureRow(y);
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      int i = IndexAt(x, y);
      // A number beyond the colour table reads as black.
      if (i >= static_cast<int>(colors.size())) return 0;
      const RgbQuad& c = colors[static_cast<std::size_t>(i)];
      return static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
    }
    case 16: {
      std::uint32_t p = Read16(row + 2 * x);
      return Expand(p, redMask) << 16 | Expand(p, greenMask) << 8 | Expand(p, blueMask);
    }
    case 24:
      return static_cast<std::uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
    case 32: {
      std::uint32_t p = Read32(row + 4 * x);
      return Expand(p, redMask) << 16 | Expand(p, greenMask) << 8 | Expand(p, blueMask);
    }
    default:
      return 0;
  }
}

Bitmap Bitmap::Make(int width, int height, int bitsPerPixel) {
  Bitmap b;
  b.width = width;
  b.height = height;
  b.bitsPerPixel = bitsPerPixel;
  b.stride = StrideOf(width, bitsPerPixel);
  b.bits.assign(static_cast<std::size_t>(b.stride) * height, 0);
  // Makes an entry for every possible number, 256 at 8 bits, so the table can be indexed by any
  // pixel.
  if (bitsPerPixel <= 8) b.colors.assign(std::size_t{1} << bitsPerPixel, RgbQuad{});
  if (bitsPerPixel == 16) b.redMask = 0x7C00, b.greenMask = 0x03E0, b.blueMask = 0x001F;
  if (bitsPerPixel >= 24) b.redMask = 0xFF0000, b.greenMask = 0xFF00, b.blueMask = 0xFF;
  return b;
}

// ---- reading

bool DecodeBitmap(const std::uint8_t* data, std::size_t size, Bitmap* out) {
  Header h;
  if (!out || !ReadHeader(data, size, &h)) return false;
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return false;
  // The 1 makes SDL close the stream, also when loading fails.
  SDL_Surface* s = SDL_LoadBMP_RW(rw, 1);
  if (!s) return false;
  // The loops below run over the header's size, so SDL's surface must have the same one.
  bool ok = s->w == h.width && s->h == h.height;
  Bitmap b = Bitmap::Make(h.width, h.height, h.bits);
  if (ok && h.bits <= 8) {
    ok = s->format->BytesPerPixel == 1 && s->format->palette;
    if (ok) {
      const SDL_Palette* pal = s->format->palette;
      int n = std::min<int>(pal->ncolors, static_cast<int>(b.colors.size()));
      for (int i = 0; i < n; ++i) {
        b.colors[static_cast<std::size_t>(i)] =
            RgbQuad{pal->colors[i].b, pal->colors[i].g, pal->colors[i].r, 0};
      }
      int maxIndex = (1 << h.bits) - 1;
      for (int y = 0; y < h.height; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        // SDL has the top row first and Bitmap the bottom row, hence the turned row number here
        // and in the other two copies.
        std::uint8_t* dst = b.DibRow(h.height - 1 - y);
        for (int x = 0; x < h.width; ++x) {
          // SDL gives one byte a pixel. Limiting it to the depth's highest number keeps the shifts
          // below from touching neighbouring pixels, and the |= relies on Make having zeroed the
          // bits.
          int v = std::min<int>(src[x], maxIndex);
          switch (h.bits) {
            case 1: dst[x >> 3] |= static_cast<std::uint8_t>(v << (7 - (x & 7))); break;
            case 4: dst[x >> 1] |= static_cast<std::uint8_t>(v << ((x & 1) ? 0 : 4)); break;
            default: dst[x] = static_cast<std::uint8_t>(v); break;
          }
        }
      }
    }
  } else if (ok && h.bits == 16) {
    // The loader keeps 16-bit values as the file has them.
    ok = s->format->BytesPerPixel == 2;
    // The values are copied as they are, so the file's masks must replace the ones set by Make.
    b.redMask = h.redMask, b.greenMask = h.greenMask, b.blueMask = h.blueMask;
    for (int y = 0; ok && y < h.height; ++y) {
      std::memcpy(b.DibRow(h.height - 1 - y),
                  static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
                  static_cast<std::size_t>(h.width) * 2);
    }
  } else if (ok) {
    // One fixed layout for 24 and 32 bits, whatever masks the file had, so that Make's masks fit
    // the result. Only blue, green and red are stored; the fourth byte of a 32-bit pixel stays 0.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    ok = argb != nullptr;
    for (int y = 0; ok && y < h.height; ++y) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
      std::uint8_t* dst = b.DibRow(h.height - 1 - y);
      for (int x = 0; x < h.width; ++x) {
        std::uint32_t p = src[x];
        int n = h.bits / 8;
        dst[n * x] = static_cast<std::uint8_t>(p);
        dst[n * x + 1] = static_cast<std::uint8_t>(p >> 8);
        dst[n * x + 2] = static_cast<std::uint8_t>(p >> 16);
      }
    }
    if (argb) SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(s);
  if (!ok) return false;
  *out = std::move(b);
  return true;
}

// Returns false for an empty path, a file that can't be opened, is empty, too large or read short,
// or data that DecodeBitmap refuses. The file is closed before decoding.
bool LoadBitmapFile(const char* path, Bitmap* out) {
  if (!path || !*path || !out) return false;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  // The size is known before anything is read, so a huge file costs nothing.
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 0 && static_cast<std::size_t>(size) <= kMaxBitmapFileBytes &&
       std::fseek(f, 0, SEEK_SET) == 0;
  std::vector<std::uint8_t> data;
  if (ok) {
    data.resize(static_cast<std::size_t>(size));
    ok = std::fread(data.data(), 1, data.size(), f) == data.size();
  }
  std::fclose(f);
  return ok && DecodeBitmap(data.data(), data.size(), out);
}

std::vector<std::uint8_t> EncodeBitmap(const Bitmap& b) {
  // 16-bit pixels with the usual five-bit masks need no mask table, as ReadHeader assumes those
  // masks when none are given.
  bool bitFields = b.bitsPerPixel == 16 &&
                   !(b.redMask == 0x7C00 && b.greenMask == 0x03E0 && b.blueMask == 0x001F);
  std::size_t table = b.bitsPerPixel <= 8 ? b.colors.size() * 4 : bitFields ? 12 : 0;
  std::size_t offBits = 14 + 40 + table;
  std::vector<std::uint8_t> v;
  v.reserve(offBits + b.bits.size());
  v.push_back('B');
  v.push_back('M');
  Put32(v, static_cast<std::uint32_t>(offBits + b.bits.size()));
  Put32(v, 0);
  Put32(v, static_cast<std::uint32_t>(offBits));
  Put32(v, 40);
  Put32(v, static_cast<std::uint32_t>(b.width));
  // A positive height says that the bottom row comes first, which is how the bits are stored.
  Put32(v, static_cast<std::uint32_t>(b.height));
  Put16(v, 1);
  Put16(v, static_cast<std::uint32_t>(b.bitsPerPixel));
  Put32(v, bitFields ? 3 : 0);
  Put32(v, static_cast<std::uint32_t>(b.bits.size()));
  Put32(v, 2835);
  Put32(v, 2835);
  Put32(v, b.bitsPerPixel <= 8 ? static_cast<std::uint32_t>(b.colors.size()) : 0);
  Put32(v, 0);
  if (b.bitsPerPixel <= 8) {
    for (const RgbQuad& c : b.colors) {
      v.push_back(c.rgbBlue);
      v.push_back(c.rgbGreen);
      v.push_back(c.rgbRed);
      v.push_back(0);
    }
  } else if (bitFields) {
    // Directly after the 40-byte header, at offset 54, where ReadHeader looks for them.
    Put32(v, b.redMask);
    Put32(v, b.greenMask);
    Put32(v, b.blueMask);
  }
  // The rows already have their padding, so they go out in one piece.
  v.insert(v.end(), b.bits.begin(), b.bits.end());
  return v;
}

// ---- device contexts

std::uint32_t PackColor(const PixelTarget& t, std::uint32_t rgb) {
  std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if (t.bitsPerPixel == 8) {
    if (!t.palette) return 0;
    // The nearest colour of the palette, as GDI matches colours.
    std::uint32_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
      int dr = static_cast<int>(r) - t.palette[i].rgbRed;
      int dg = static_cast<int>(g) - t.palette[i].rgbGreen;
      int db = static_cast<int>(b) - t.palette[i].rgbBlue;
      int d = dr * dr + dg * dg + db * db;
      // Only a smaller distance replaces the best, so of equal colours the lowest index wins.
      if (d < bestDistance) bestDistance = d, best = static_cast<std::uint32_t>(i);
    }
    return best;
  }
  return Pack(r, t.redMask) | Pack(g, t.greenMask) | Pack(b, t.blueMask);
}

// Positions outside the target are ignored.
void DeviceContext::SetPixel(int x, int y, std::uint32_t rgb) {
  const PixelTarget& t = target_;
  if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  std::uint8_t* p = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
  std::uint32_t v = PackColor(t, rgb);
  switch (t.bitsPerPixel) {
    case 8: p[x] = static_cast<std::uint8_t>(v); break;
    case 16: std::memcpy(p + 2 * x, &v, 2); break;
    case 24:
      p[3 * x] = static_cast<std::uint8_t>(v);
      p[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      p[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
      break;
    case 32: std::memcpy(p + 4 * x, &v, 4); break;
    default: break;
  }
}

std::uint32_t DeviceContext::GetPixel(int x, int y) const {
  const PixelTarget& t = target_;
  // A position outside gives 0, the same as a black pixel.
  if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return 0;
  const std::uint8_t* p = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
  switch (t.bitsPerPixel) {
    case 8: {
      if (!t.palette) return 0;
      const RgbQuad& c = t.palette[p[x]];
      return static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
    }
    case 16: {
      std::uint32_t v = Read16(p + 2 * x);
      return Expand(v, t.redMask) << 16 | Expand(v, t.greenMask) << 8 | Expand(v, t.blueMask);
    }
    case 24:
      return static_cast<std::uint32_t>(p[3 * x + 2]) << 16 | p[3 * x + 1] << 8 | p[3 * x];
    case 32: {
      std::uint32_t v = Read32(p + 4 * x);
      return Expand(v, t.redMask) << 16 | Expand(v, t.greenMask) << 8 | Expand(v, t.blueMask);
    }
    default:
      return 0;
  }
}

// Checks no bounds when it keeps indices; StretchBlt has clipped both positions before calling it.
void DeviceContext::Store(int x, int y, const Bitmap& src, int sx, int sy) {
  const PixelTarget& t = target_;
  if (t.bitsPerPixel == 8 && src.bitsPerPixel <= 8) {
    // Indexed onto indexed: the indices are kept, the sheets sharing one palette.
    t.pixels[static_cast<std::ptrdiff_t>(y) * t.pitch + x] =
        static_cast<std::uint8_t>(src.IndexAt(sx, sy));
    return;
  }
  SetPixel(x, y, src.ColorAt(sx, sy));
}

bool DeviceContext::BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy) {
  // The size serves as the source size too, so a negative one is refused here and mirroring needs
  // StretchBlt itself.
  return StretchBlt(x, y, w, h, src, sx, sy, w, h);
}

// A negative w or h mirrors by drawing back from x or y, which is itself left out: x = 8 and w =
// -4 fill columns 7, 6, 5, 4 from the first source column on. Returns true even when everything
// was clipped away.
bool DeviceContext::StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy,
                               int sw, int sh) {
  if (!target_.pixels || w == 0 || h == 0 || sw <= 0 || sh <= 0) return false;
  int aw = w < 0 ? -w : w;
  int ah = h < 0 ? -h : h;
  for (int i = 0; i < ah; ++i) {
    int dy = h > 0 ? y + i : y - 1 - i;
    // Takes the nearest earlier source row: 2 rows stretched to 4 are read as 0, 0, 1, 1.
    int syi = sy + static_cast<int>(static_cast<std::int64_t>(i) * sh / ah);
    if (dy < 0 || dy >= target_.height || syi < 0 || syi >= src.height) continue;
    for (int j = 0; j < aw; ++j) {
      int dx = w > 0 ? x + j : x - 1 - j;
      int sxj = sx + static_cast<int>(static_cast<std::int64_t>(j) * sw / aw);
      // Skipping single pixels instead of shrinking the rectangle keeps the scale the same for a
      // clipped picture.
      if (dx < 0 || dx >= target_.width || sxj < 0 || sxj >= src.width) continue;
      Store(dx, dy, src, sxj, syi);
    }
  }
  return true;
}

}  // namespace plat
