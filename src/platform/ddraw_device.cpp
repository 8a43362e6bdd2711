/*
 * Implements DirectDraw surfaces, palettes, clippers and the device in plain memory, with injected
 * faults that can make calls fail. The device hands out the other objects, and each of them holds
 * a reference on it, while the device keeps only uncounted pointers back to its surfaces and its
 * primary. Drawing goes through Lock, GetDC or a blit into a surface's pixel store, and a change
 * to the primary is converted to a 32-bit frame by Present and passed to the presenter. Exclusive
 * cooperative level comes first, then a display mode, then a flipping primary.
 */
#include "platform/ddraw_device.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/pixel_rows.hpp"
#include "platform/presenter.hpp"
#include "platform/window.hpp"

namespace plat {
namespace {

// Largest side accepted for a display mode or an offscreen surface, which also bounds the int
// arithmetic on pitches and row offsets.
constexpr int kMaxSurfaceSide = 16384;
constexpr std::uint8_t kLostPattern = 0xA5;

// Widens one colour channel to eight bits by repeating its top bits, so full intensity reaches
// 0xFF. For a five-bit channel holding 0x10, the shift gives 0x80 and the loop adds 0x80 >> 5,
// giving 0x84; 0x1F becomes 0xFF. An absent channel (mask 0) gives 0 and must return early,
// because counting the trailing zeros of 0 is undefined.
std::uint32_t Expand8(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  int width = __builtin_popcount(mask);
  std::uint32_t v = (pixel & mask) >> shift;
  if (width >= 8) return (v >> (width - 8)) & 0xFF;
  std::uint32_t out = v << (8 - width);
  for (int filled = width; filled < 8; filled += width) out |= out >> width;
  return out & 0xFF;
}

// Right and bottom are exclusive, so 0,0,640,480 fits a 640 x 480 surface. Empty and reversed
// rectangles are refused too, which lets callers rely on a positive width and height.
bool Inside(const Rect& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
         r.top < r.bottom;
}

}  // namespace

// The masks set here decide how Present reads 16-bit and 24-bit pixels. A depth outside the switch
// keeps its bit count but gets no flags from it.
DDPixelFormat DisplayPixelFormat(int bits) {
  DDPixelFormat f;
  f.bitCount = static_cast<std::uint32_t>(bits);
  switch (bits) {
    case 8:
      f.flags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
      break;
    case 16:
      f.flags = DDPF_RGB;
      // The two 16-bit layouts differ in the width of green: white is 0x7FFF in the first and
      // 0xFFFF in the second, so callers have to read the masks and not assume one layout.
      if (GetDisplayFaults().format555) {
        f.redMask = 0x7C00, f.greenMask = 0x03E0, f.blueMask = 0x001F;
      } else {
        f.redMask = 0xF800, f.greenMask = 0x07E0, f.blueMask = 0x001F;
      }
      break;
    case 24:
    case 32:
      f.flags = DDPF_RGB;
      f.redMask = 0xFF0000, f.greenMask = 0xFF00, f.blueMask = 0xFF;
      break;
    default:
      break;
  }
  return f;
}

// ---- palette and clipper

DirectDrawPalette::DirectDrawPalette(DirectDraw* owner) : owner_(owner) { owner_->AddRef(); }
// The reference taken in the constructor keeps the device alive for as long as the palette exists,
// so owner_ needs no null check.
DirectDrawPalette::~DirectDrawPalette() { owner_->Release(); }

DDResult DirectDrawPalette::SetEntries(std::uint32_t, std::uint32_t start, std::uint32_t count,
                                       const PaletteEntry* entries) {
  // start is tested first because 256 - start would wrap around for a larger value. Comparing
  // count with the remainder also avoids overflow in start + count. A start of 256 with a count of
  // 0 passes and copies nothing.
  if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  std::copy(entries, entries + count, entries_ + start);
  // A palette shown on the primary changes the picture at once.
  if (owner_->primary_ && owner_->primary_->Palette() == this) owner_->Present(*owner_->primary_);
  return DD_OK;
}

DDResult DirectDrawPalette::GetEntries(std::uint32_t, std::uint32_t start, std::uint32_t count,
                                       PaletteEntry* entries) const {
  if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  std::copy(entries_ + start, entries_ + start + count, entries);
  return DD_OK;
}

DirectDrawClipper::DirectDrawClipper(DirectDraw* owner) : owner_(owner) { owner_->AddRef(); }
DirectDrawClipper::~DirectDrawClipper() { owner_->Release(); }

// The new window is stored only after both checks, so a failed call keeps the previous one.
// ScreenOrigin prefers this window to the device's own.
DDResult DirectDrawClipper::SetHWnd(std::uint32_t, Handle window) {
  if (TakeFault(GetDisplayFaults().failSetHWnd)) return DDERR_GENERIC;
  if (!IsWindow(window)) return DDERR_INVALIDPARAMS;
  window_ = window;
  return DD_OK;
}

// ---- surfaces

DirectDrawSurface::DirectDrawSurface(DirectDraw* owner, int width, int height,
                                     const DDPixelFormat& format, std::uint32_t caps)
    : owner_(owner), width_(width), height_(height), format_(format), caps_(caps) {
  // Rows are padded as hardware pads them, so code that assumes width x bytes breaks in tests.
  const int bytes = static_cast<int>(format.bitCount / 8);
  pitch_ = SurfacePitch(width * bytes, bytes, GetDisplayFaults().pitchPaddingBytes);
  // The store covers the padding as well, pitch_ bytes for each row, and starts zeroed. Row
  // addresses must be computed from pitch_, not from the width.
  pixels_.assign(static_cast<std::size_t>(pitch_) * height, 0);
  owner_->AddRef();
  // An uncounted pointer, which lets LoseSurfaces reach the surface. The destructor has to take it
  // out again.
  owner_->surfaces_.push_back(this);
}

// Releasing the device comes last, since that may destroy it and the lines before still use its
// memory count and surface list. Back buffers are released here because the chain owns a reference
// to each; each one refunds its own video memory.
DirectDrawSurface::~DirectDrawSurface() {
  for (DirectDrawSurface* back : chain_) back->Release();
  if (palette_) palette_->Release();
  if (clipper_) clipper_->Release();
  owner_->Refund(videoBytes_);
  auto& list = owner_->surfaces_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // With primary_ cleared, CreateSurface can make a new primary.
  if (owner_->primary_ == this) owner_->primary_ = nullptr;
  owner_->Release();
}

namespace {

// A pixel of B little-endian bytes.
template <int B>
__attribute__((no_sanitize("address", "undefined"))) std::uint32_t PixelBytes(const std::uint8_t* p) {
  std::uint32_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, B);
  } else {
    for (int i = 0; i < B; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  }
  return v;
}

// The caller has checked both rows against their surfaces, so the per-byte
// checks of the sanitizers, which would make every frame of a test build
// slow, are left out of this loop.
template <int B>
__attribute__((no_sanitize("address", "undefined"))) void CopyPastKey(std::uint8_t* dst, const std::uint8_t* src, int count, const DDColorKey& key) {
  for (int i = 0; i < count; ++i, dst += B, src += B) {
    const std::uint32_t v = PixelBytes<B>(src);
    // Both ends of the key range are included, and raw pixel values are compared, not colours. If
    // low is above high nothing matches and every pixel is copied.
    if (v >= key.low && v <= key.high) continue;
    std::memcpy(dst, src, B);
  }
}

// One row of a plain blit; the rows may overlap on one surface. Copied by
// hand: the sanitizers' memmove goes a byte at a time.
__attribute__((no_sanitize("address", "undefined"), optimize("no-tree-loop-distribute-patterns"))) void
MoveRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
  if (dst == src || bytes == 0) return;
  // Going forward is right when the target starts before the source or past its end. Each
  // eight-byte word is fully read before it is written, so even a target one byte to the left
  // overwrites only bytes already read.
  if (dst < src || dst >= src + bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      std::uint64_t w;
      __builtin_memcpy(&w, src + i, 8);
      __builtin_memcpy(dst + i, &w, 8);
    }
    for (; i < bytes; ++i) dst[i] = src[i];
    return;
  }
  // Here the target starts inside the source, so the copy runs from the end; going forward would
  // overwrite source bytes before they were read.
  for (std::size_t i = bytes; i-- > 0;) dst[i] = src[i];
}

// One row of a keyed blit: every pixel outside the key's range is copied.
// The blits of every frame pass here, so it works on the rows directly.
void CopyRowPastKey(std::uint8_t* dst, const std::uint8_t* src, int count, int bytes,
                    const DDColorKey& key) {
  switch (bytes) {
    case 1: CopyPastKey<1>(dst, src, count, key); break;
    case 2: CopyPastKey<2>(dst, src, count, key); break;
    case 3: CopyPastKey<3>(dst, src, count, key); break;
    case 4: CopyPastKey<4>(dst, src, count, key); break;
    default: break;
  }
}

}  // namespace

// Does no bounds check, so x and y must lie on the surface; PixelAt is the checked way in. The
// result is the raw value, a palette index at 8 bits.
std::uint32_t DirectDrawSurface::Read(int x, int y) const {
  const std::uint8_t* p = pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
  switch (format_.bitCount) {
    case 8: return p[x];
    case 16: return static_cast<std::uint32_t>(p[2 * x] | p[2 * x + 1] << 8);
    case 24: return static_cast<std::uint32_t>(p[3 * x] | p[3 * x + 1] << 8 | p[3 * x + 2] << 16);
    case 32: {
      std::uint32_t v;
      std::memcpy(&v, p + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}

// Like Read, it trusts its coordinates. It does not present, so callers run Changed once after
// their loop and not for every pixel.
void DirectDrawSurface::Write(int x, int y, std::uint32_t v) {
  std::uint8_t* p = At(x, y);
  switch (format_.bitCount) {
    case 8: p[0] = static_cast<std::uint8_t>(v); break;
    case 16: p[0] = static_cast<std::uint8_t>(v), p[1] = static_cast<std::uint8_t>(v >> 8); break;
    case 24:
      p[0] = static_cast<std::uint8_t>(v), p[1] = static_cast<std::uint8_t>(v >> 8),
      p[2] = static_cast<std::uint8_t>(v >> 16);
      break;
    case 32: std::memcpy(p, &v, 4); break;
    default: break;
  }
}

// Returns false when there is no fast loop for the pixel size, as with three bytes, and has then
// written nothing. BltAny falls back to Write.
bool DirectDrawSurface::FillRow(std::uint8_t* row, int n, std::uint32_t value) {
  switch (BytesPerPixel()) {
    case 1: FillRun<1>(row, n, value); return true;
    case 2: FillRun<2>(row, n, value); return true;
    case 4: FillRun<4>(row, n, value); return true;
    default: return false;
  }
}

namespace {

// The same loops in a second copy for processors with AVX2, which the
// compiler vectorises twice as wide.
template <int kBytes>
__attribute__((target("avx2"))) void CopyBlockPastKeyWide(std::uint8_t* dst, std::ptrdiff_t dstPitch,
                                                          const std::uint8_t* src, std::ptrdiff_t srcPitch,
                                                          int n, int rows, std::uint32_t low,
                                                          std::uint32_t high) {
  CopyBlockPastKey<kBytes>(dst, dstPitch, src, srcPitch, n, rows, low, high);
}

}  // namespace

bool DirectDrawSurface::CopyRectPastKey(std::uint8_t* dst, const std::uint8_t* src,
                                        int srcPitch, int n, int rows, std::uint32_t low,
                                        std::uint32_t high) {
  // wideRows_ may be true only on a processor with AVX2; elsewhere the wide copy would stop on an
  // illegal instruction.
  const bool wide = owner_->wideRows_;
  switch (BytesPerPixel()) {
    case 1:
      (wide ? CopyBlockPastKeyWide<1> : CopyBlockPastKey<1>)(dst, pitch_, src, srcPitch, n, rows, low, high);
      return true;
    case 2:
      (wide ? CopyBlockPastKeyWide<2> : CopyBlockPastKey<2>)(dst, pitch_, src, srcPitch, n, rows, low, high);
      return true;
    case 4:
      (wide ? CopyBlockPastKeyWide<4> : CopyBlockPastKey<4>)(dst, pitch_, src, srcPitch, n, rows, low, high);
      return true;
    default: return false;
  }
}

// A scaled blit from another surface: the source column of every destination
// column once, then row by row.
bool DirectDrawSurface::StretchRows(const Rect& d, const DirectDrawSurface* src, const Rect& s,
                                    bool keyed) {
  const int bpp = BytesPerPixel();
  // False sends BltAny to its general loop, which handles any depth through Read and Write.
  if (bpp != 1 && bpp != 2 && bpp != 4) return false;
  const int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
  // Only the visible columns are worked out. With d.left = -3, a width of 10 and a surface 5 wide,
  // j runs from 3 to 7 and lands on columns 0 to 4. An empty span counts as done, not as a
  // failure.
  const int j0 = std::max(0, -d.left), j1 = std::min(dw, width_ - d.left);
  if (j0 >= j1) return true;
  // Scratch space kept on the device so its memory is reused between blits. All its surfaces share
  // it, so two stretched blits on one device must not run at once.
  std::vector<int>& columns = owner_->columns_;
  columns.resize(static_cast<std::size_t>(j1 - j0));
  for (int j = j0; j < j1; ++j) {
    // The division rounds down, so from 4 source columns to 8 the picks are 0,0,1,1,2,2,3,3, and
    // the result stays below sw because j is below dw. The product is taken in 64 bits to avoid
    // overflow.
    columns[static_cast<std::size_t>(j - j0)] = s.left + static_cast<int>(static_cast<std::int64_t>(j) * sw / dw);
  }
  const std::uint32_t low = src->key_.low, high = src->key_.high;
  for (int i = 0; i < dh; ++i) {
    const int y = d.top + i;
    if (y < 0 || y >= height_) continue;
    const int sy = s.top + static_cast<int>(static_cast<std::int64_t>(i) * sh / dh);
    const std::uint8_t* in = src->pixels_.data() + static_cast<std::ptrdiff_t>(sy) * src->pitch_;
    std::uint8_t* out = At(d.left + j0, y);
    switch (bpp) {
      case 1: GatherRun<1>(out, in, columns.data(), j1 - j0, keyed, low, high); break;
      case 2: GatherRun<2>(out, in, columns.data(), j1 - j0, keyed, low, high); break;
      default: GatherRun<4>(out, in, columns.data(), j1 - j0, keyed, low, high); break;
    }
  }
  return true;
}

std::uint32_t DirectDrawSurface::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Read(x, y);
}

// Blits to a windowed primary use screen coordinates, while its pixels cover only the client area.
// BltAny subtracts this origin: with the client area at 100,50, a target of 110,60 becomes 10,10.
// Other surfaces, and a primary under a set display mode, use their coordinates unchanged.
Point DirectDrawSurface::ScreenOrigin() const {
  if (!IsPrimary() || owner_->modeSet_) return Point{};
  Handle window = clipper_ && clipper_->Window() ? clipper_->Window() : owner_->window_;
  return ClientToScreen(window, Point{0, 0});
}

// Drawing on a back buffer or offscreen surface shows nothing by itself. For the primary, each
// call converts a whole frame, so many small changes cost as much as many large ones.
void DirectDrawSurface::Changed() {
  if (IsPrimary()) owner_->Present(*this);
}

// Nothing is presented here, so the picture already shown stays. Until Restore clears lost_, Lock,
// GetDC, Flip and blits refuse the surface; afterwards the pattern remains until the pixels are
// redrawn.
void DirectDrawSurface::Scramble() {
  lost_ = true;
  std::fill(pixels_.begin(), pixels_.end(), kLostPattern);
}

DDResult DirectDrawSurface::Lock(const Rect* rect, DDSurfaceDesc* desc, std::uint32_t) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (lost_) return DDERR_SURFACELOST;
  if (TakeFault(GetDisplayFaults().failSurfaceLocks)) return DDERR_GENERIC;
  Rect r = rect ? *rect : Rect{0, 0, width_, height_};
  if (!Inside(r, width_, height_)) return DDERR_INVALIDRECT;
  // GetSurfaceDesc overwrites the flags, so the pointer flag has to be added after it. The pointer
  // is to the rectangle's first pixel, but the pitch is still that of the whole surface.
  GetSurfaceDesc(desc);
  desc->flags |= DDSD_LPSURFACE;
  desc->surface = At(r.left, r.top);
  // Locks are counted, not tied to a rectangle. GetDC uses the same count, so each Lock needs one
  // Unlock and each GetDC one ReleaseDC.
  ++locks_;
  return DD_OK;
}

DDResult DirectDrawSurface::Unlock(const Rect*) {
  if (locks_ == 0) return DDERR_NOTLOCKED;
  --locks_;
  Changed();
  return DD_OK;
}

DDResult DirectDrawSurface::IsLost() const { return lost_ ? DDERR_SURFACELOST : DD_OK; }

DDResult DirectDrawSurface::Restore() {
  // Restoring the primary brings its back buffers with it; the contents stay lost.
  lost_ = false;
  // GetAttachedSurface hands out these surfaces, and their own chain_ is not filled by
  // CreateSurface, so clearing the primary's flag alone would leave them refusing locks.
  for (DirectDrawSurface* back : chain_) back->lost_ = false;
  return DD_OK;
}

DDResult DirectDrawSurface::SetColorKey(std::uint32_t flags, const DDColorKey* key) {
  if (TakeFault(GetDisplayFaults().failSetColorKey)) return DDERR_GENERIC;
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  // A null key switches keying off. key_ then keeps its old range, so hasKey_ must be consulted
  // before key_ is used.
  hasKey_ = key != nullptr;
  if (key) key_ = *key;
  return DD_OK;
}

// Tries the cheapest path that gives the right pixels: a fill, a same-size copy by blocks or rows,
// a direct stretch, and last a stretch through a copy of the source. generalBlits_ turns off the
// specialised loops, leaving the slower ones to produce the result. Each path that succeeds ends
// in Changed.
DDResult DirectDrawSurface::BltAny(const Rect* dstRect, DirectDrawSurface* src, const Rect* srcRect,
                                   std::uint32_t flags, const DDBltFx* fx) {
  if (lost_ || (src && src->lost_)) return DDERR_SURFACELOST;
  Rect d = dstRect ? *dstRect : Rect{0, 0, width_, height_};
  Point origin = ScreenOrigin();
  d = Rect{d.left - origin.x, d.top - origin.y, d.right - origin.x, d.bottom - origin.y};
  // A clipper cuts the rectangle to the window; without one it must fit.
  bool clipped = clipper_ != nullptr;
  if (d.left >= d.right || d.top >= d.bottom) return DDERR_INVALIDRECT;
  if (!clipped && !Inside(d, width_, height_)) return DDERR_INVALIDRECT;
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    const int x0 = std::max(d.left, 0), x1 = std::min(d.right, width_);
    const int y0 = std::max(d.top, 0), y1 = std::min(d.bottom, height_);
    // A clipped rectangle may lie wholly outside the surface, which would make the length x1 - x0
    // zero or negative.
    if (x0 < x1) {
      for (int y = y0; y < y1; ++y) {
        if (owner_->generalBlits_ || !FillRow(At(x0, y), x1 - x0, fx->fillColor)) {
          for (int x = x0; x < x1; ++x) Write(x, y, fx->fillColor);
        }
      }
    }
    Changed();
    return DD_OK;
  }
  if (!src) return DDERR_INVALIDPARAMS;
  // Raw values are copied with no colour conversion, so both surfaces must at least have the same
  // depth.
  if (src->format_.bitCount != format_.bitCount) return DDERR_INVALIDPIXELFORMAT;
  Rect s = srcRect ? *srcRect : Rect{0, 0, src->width_, src->height_};
  if (!Inside(s, src->width_, src->height_)) return DDERR_INVALIDRECT;
  // The flag without a key set on the source gives a plain copy, not an error.
  bool keyed = (flags & DDBLT_KEYSRC) && src->hasKey_;
  int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
  const int bpp = BytesPerPixel();
  // A keyed blit of a surface onto itself is left to the last path, because the keyed row loops
  // only go forward and could read pixels they had already written.
  if (dw == sw && dh == sh && !(keyed && src == this)) {
    // Same size: whole rows move at once, or pixel by pixel past the key.
    int x0 = std::max(d.left, 0), x1 = std::min(d.right, width_);
    int y0 = std::max(d.top, 0), y1 = std::min(d.bottom, height_);
    if (x0 >= x1 || y0 >= y1) {
      Changed();
      return DD_OK;
    }
    // What was cut from the target's left is skipped in the source too: with d.left = -4 and
    // s.left = 10, copying starts at target column 0 and source column 14.
    int sx0 = s.left + (x0 - d.left);
    if (keyed && !owner_->generalBlits_ &&
        CopyRectPastKey(At(x0, y0), src->At(sx0, s.top + (y0 - d.top)), src->pitch_, x1 - x0, y1 - y0,
                        src->key_.low, src->key_.high)) {
      Changed();
      return DD_OK;
    }
    // Moving a block of one surface down copies its rows from the bottom up.
    bool bottomUp = src == this && s.top < d.top;
    for (int n = 0; n < y1 - y0; ++n) {
      int y = bottomUp ? y1 - 1 - n : y0 + n;
      int sy = s.top + (y - d.top);
      if (!keyed) {
        MoveRow(At(x0, y), src->At(sx0, sy), static_cast<std::size_t>(x1 - x0) * bpp);
        continue;
      }
      CopyRowPastKey(At(x0, y), src->At(sx0, sy), x1 - x0, bpp, src->key_);
    }
    Changed();
    return DD_OK;
  }
  // StretchRows reads the source while it writes, so a surface scaled onto itself must not go that
  // way.
  if (!owner_->generalBlits_ && src != this && StretchRows(d, src, s, keyed)) {
    Changed();
    return DD_OK;
  }
  // Scaled: a copy of the source rows keeps an overlapping blit on one surface right.
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(sw) * sh);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) rows[static_cast<std::size_t>(y) * sw + x] = src->Read(s.left + x, s.top + y);
  }
  for (int i = 0; i < dh; ++i) {
    int y = d.top + i;
    if (y < 0 || y >= height_) continue;
    // Uses the same rounding down as StretchRows, so both paths pick the same source pixels.
    int sy = static_cast<int>(static_cast<std::int64_t>(i) * sh / dh);
    for (int j = 0; j < dw; ++j) {
      int x = d.left + j;
      if (x < 0 || x >= width_) continue;
      int sx = static_cast<int>(static_cast<std::int64_t>(j) * sw / dw);
      std::uint32_t v = rows[static_cast<std::size_t>(sy) * sw + sx];
      if (keyed && v >= src->key_.low && v <= src->key_.high) continue;
      Write(x, y, v);
    }
  }
  Changed();
  return DD_OK;
}

DDResult DirectDrawSurface::BltFast(int x, int y, DirectDrawSurface* src, const Rect* srcRect,
                                    std::uint32_t flags) {
  if (!src) return DDERR_INVALIDPARAMS;
  if (lost_ || src->lost_) return DDERR_SURFACELOST;
  if (clipper_) return DDERR_UNSUPPORTED;  // the fast blit does not clip
  Rect s = srcRect ? *srcRect : Rect{0, 0, src->width_, src->height_};
  if (!Inside(s, src->width_, src->height_)) return DDERR_INVALIDRECT;
  // The target takes the source's size, so a fast blit never scales.
  Rect d{x, y, x + s.Width(), y + s.Height()};
  if (!Inside(d, width_, height_)) return DDERR_INVALIDRECT;
  std::uint32_t blt = DDBLT_WAIT | ((flags & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0);
  return Blt(&d, src, &s, blt, nullptr);
}

DDResult DirectDrawSurface::Flip(DirectDrawSurface*, std::uint32_t flags) {
  if (!IsPrimary() || chain_.empty()) return DDERR_NOTFLIPPABLE;
  if (lost_) return DDERR_SURFACELOST;
  // A flip happens at the monitor's vertical blank.
  if (flags & DDFLIP_WAIT) WaitForNextVerticalBlank();
  // The buffers move round the chain: the first back buffer is shown.
  PixelStore front = std::move(pixels_);
  pixels_ = std::move(chain_[0]->pixels_);
  for (std::size_t i = 0; i + 1 < chain_.size(); ++i) chain_[i]->pixels_ = std::move(chain_[i + 1]->pixels_);
  chain_.back()->pixels_ = std::move(front);
  Changed();
  return DD_OK;
}

DDResult DirectDrawSurface::GetAttachedSurface(std::uint32_t caps, DirectDrawSurface** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failAttachedSurface)) return DDERR_GENERIC;
  if (!(caps & DDSCAPS_BACKBUFFER) || chain_.empty()) return DDERR_NOTFOUND;
  // The caller gets its own reference and must release it; the chain keeps the one it had.
  chain_[0]->AddRef();
  *out = chain_[0];
  return DD_OK;
}

DDResult DirectDrawSurface::GetDC(DeviceContext** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (lost_) return DDERR_SURFACELOST;
  PixelTarget t;
  // The context draws straight into the surface's pixels, without a copy, so it must not outlive
  // them.
  t.pixels = pixels_.data();
  t.pitch = pitch_;
  t.width = width_;
  t.height = height_;
  t.bitsPerPixel = static_cast<int>(format_.bitCount);
  t.redMask = format_.redMask;
  t.greenMask = format_.greenMask;
  t.blueMask = format_.blueMask;
  ++locks_;
  *out = new DeviceContext(t);
  return DD_OK;
}

DDResult DirectDrawSurface::ReleaseDC(DeviceContext* dc) {
  if (!dc || locks_ == 0) return DDERR_NOTLOCKED;
  // The context made by GetDC is destroyed here, so the caller must not use or delete it
  // afterwards. On the primary, what was drawn through it is shown by Changed below.
  delete dc;
  --locks_;
  Changed();
  return DD_OK;
}

DDResult DirectDrawSurface::GetPixelFormat(DDPixelFormat* out) const {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = format_;
  return DD_OK;
}

DDResult DirectDrawSurface::GetSurfaceDesc(DDSurfaceDesc* out) const {
  if (!out) return DDERR_INVALIDPARAMS;
  out->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  out->width = static_cast<std::uint32_t>(width_);
  out->height = static_cast<std::uint32_t>(height_);
  out->pitch = pitch_;
  out->pixelFormat = format_;
  out->caps = caps_;
  out->backBufferCount = static_cast<std::uint32_t>(chain_.size());
  return DD_OK;
}

DDResult DirectDrawSurface::SetPalette(DirectDrawPalette* palette) {
  if (TakeFault(GetDisplayFaults().failSetPalette)) return DDERR_GENERIC;
  if (format_.bitCount != 8) return DDERR_INVALIDPIXELFORMAT;
  // The new palette is referenced before the old one is released. If both are the same object and
  // this is its last reference, the other order would destroy it. Null detaches the palette, and
  // Present then shows a grey ramp.
  if (palette) palette->AddRef();
  if (palette_) palette_->Release();
  palette_ = palette;
  Changed();
  return DD_OK;
}

DDResult DirectDrawSurface::SetClipper(DirectDrawClipper* clipper) {
  if (TakeFault(GetDisplayFaults().failSetClipper)) return DDERR_GENERIC;
  // The same order as in SetPalette, for the same reason. No pixels change, so nothing is
  // presented.
  if (clipper) clipper->AddRef();
  if (clipper_) clipper_->Release();
  clipper_ = clipper;
  return DD_OK;
}

// ---- the device

DirectDraw::DirectDraw() { display_ = DisplayPixelFormat(GetDesktopBitsPerPixel()); }

// Surfaces, palettes and clippers each hold a reference, so under normal counting this runs only
// after they are gone.
DirectDraw::~DirectDraw() {
  if (modeSet_) SetPresenterFullscreen(false);
}

DDResult DirectDrawCreateEx(DirectDraw** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failDirectDrawCreate)) return DDERR_GENERIC;
  *out = new DirectDraw();
  return DD_OK;
}

DDResult DirectDraw::SetCooperativeLevel(Handle window, std::uint32_t flags) {
  if (TakeFault(GetDisplayFaults().failCooperativeLevel)) return DDERR_GENERIC;
  if (!IsWindow(window)) return DDERR_INVALIDPARAMS;
  window_ = window;
  exclusive_ = (flags & DDSCL_EXCLUSIVE) != 0;
  // Giving up exclusive use also ends the display mode. Existing surfaces keep the format they
  // were made with; only later ones follow display_.
  if (!exclusive_ && modeSet_) RestoreDisplayMode();
  if (!exclusive_) display_ = DisplayPixelFormat(GetDesktopBitsPerPixel());
  return DD_OK;
}

DDResult DirectDraw::SetDisplayMode(int width, int height, int bits, int refresh, std::uint32_t) {
  if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
  if (TakeFault(GetDisplayFaults().failDisplayMode)) return DDERR_GENERIC;
  if (refresh != 0 && GetDisplayFaults().refuseRefreshRates) return DDERR_INVALIDMODE;
  if ((bits != 8 && bits != 16 && bits != 32) || width <= 0 || height <= 0 ||
      width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    return DDERR_INVALIDMODE;
  }
  // State changes only after all the checks, so a refused mode leaves the previous one in force.
  // From here on, ScreenOrigin returns zero and a new primary takes the mode's size.
  modeSet_ = true;
  modeWidth_ = width;
  modeHeight_ = height;
  display_ = DisplayPixelFormat(bits);
  SetPresenterFullscreen(true);
  return DD_OK;
}

DDResult DirectDraw::RestoreDisplayMode() {
  if (modeSet_) SetPresenterFullscreen(false);
  modeSet_ = false;
  display_ = DisplayPixelFormat(GetDesktopBitsPerPixel());
  return DD_OK;
}

// Either the whole amount is booked or nothing is. The caller must record a booked amount in
// videoBytes_, because the surface's destructor refunds exactly that.
DDResult DirectDraw::Charge(std::uint64_t bytes) {
  if (usedVideo_ + bytes > GetDisplayFaults().videoMemoryBytes) return DDERR_OUTOFVIDEOMEMORY;
  usedVideo_ += bytes;
  return DD_OK;
}

// Capping at the amount in use keeps the unsigned counter from wrapping below zero.
void DirectDraw::Refund(std::uint64_t bytes) { usedVideo_ -= std::min(bytes, usedVideo_); }

DDResult DirectDraw::CreateSurface(const DDSurfaceDesc* desc, DirectDrawSurface** out) {
  if (!desc || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  DisplayFaults& faults = GetDisplayFaults();
  // Without DDSD_CAPS the caps field is ignored and a plain offscreen surface is made.
  std::uint32_t caps = (desc->flags & DDSD_CAPS) ? desc->caps : DDSCAPS_OFFSCREENPLAIN;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    if (TakeFault(faults.failPrimarySurface)) return DDERR_GENERIC;
    if (primary_) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    bool flipping = (caps & DDSCAPS_FLIP) != 0;
    // Flipping needs both the exclusive level and a set mode, so SetCooperativeLevel and
    // SetDisplayMode must come first.
    if (flipping && !(exclusive_ && modeSet_)) return DDERR_NOEXCLUSIVEMODE;
    // Used only when no mode is set and the window has no usable client width.
    int width = kFrameWidth, height = kFrameHeight;
    if (modeSet_) {
      width = modeWidth_, height = modeHeight_;
    } else if (Rect client{}; GetClientRect(window_, &client) && client.Width() > 0) {
      width = client.Width(), height = client.Height();
    }
    int backs = 0;
    if (flipping) {
      backs = (desc->flags & DDSD_BACKBUFFERCOUNT) ? static_cast<int>(desc->backBufferCount) : 1;
      if (backs < 1 || backs > 3) return DDERR_INVALIDPARAMS;
    }
    auto* primary = new DirectDrawSurface(this, width, height, display_,
                                          caps | DDSCAPS_VIDEOMEMORY | DDSCAPS_FRONTBUFFER);
    std::uint64_t bytes = static_cast<std::uint64_t>(primary->pitch_) * height;
    // The front and its back buffers are booked in one sum, so a chain that does not fit leaves
    // nothing booked. At 640 x 480, 16 bits and no padding, a buffer takes 1280 * 480 = 614400
    // bytes, and one back buffer makes it 1228800.
    if (Charge(bytes * static_cast<std::uint64_t>(1 + backs)) != DD_OK) {
      primary->Release();
      return DDERR_OUTOFVIDEOMEMORY;
    }
    primary->videoBytes_ = bytes;
    for (int i = 0; i < backs; ++i) {
      auto* back = new DirectDrawSurface(this, width, height, display_,
                                         DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_VIDEOMEMORY);
      // Each buffer carries its own share, so the destructors together return the full sum.
      back->videoBytes_ = bytes;
      primary->chain_.push_back(back);
    }
    // An uncounted pointer; the primary's destructor clears it.
    primary_ = primary;
    *out = primary;
    return DD_OK;
  }
  if (!(desc->flags & DDSD_WIDTH) || !(desc->flags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  int width = static_cast<int>(desc->width), height = static_cast<int>(desc->height);
  // The unsigned fields are compared, so a huge value cannot slip through as a negative int.
  if (desc->width == 0 || desc->height == 0 || desc->width > kMaxSurfaceSide ||
      desc->height > kMaxSurfaceSide) {
    return DDERR_INVALIDPARAMS;
  }
  if (TakeFault(faults.failOffscreenSurfaces)) return DDERR_GENERIC;
  bool system = (caps & DDSCAPS_SYSTEMMEMORY) != 0;
  if (system && TakeFault(faults.failSystemSurfaces)) return DDERR_OUTOFMEMORY;
  DDPixelFormat format = (desc->flags & DDSD_PIXELFORMAT) ? desc->pixelFormat : display_;
  if (format.bitCount != 8 && format.bitCount != 16 && format.bitCount != 24 && format.bitCount != 32) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  // Whatever memory flags the caller gave are replaced by exactly one, with system memory winning
  // if both were set. Only surfaces in video memory are booked below.
  caps &= ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);
  auto* s = new DirectDrawSurface(this, width, height, format,
                                  caps | (system ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY));
  if (!system) {
    std::uint64_t bytes = static_cast<std::uint64_t>(s->pitch_) * height;
    if (Charge(bytes) != DD_OK) {
      s->Release();
      return DDERR_OUTOFVIDEOMEMORY;
    }
    s->videoBytes_ = bytes;
  }
  *out = s;
  return DD_OK;
}

DDResult DirectDraw::CreatePalette(std::uint32_t, const PaletteEntry* entries,
                                   DirectDrawPalette** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failCreatePalette)) return DDERR_GENERIC;
  auto* p = new DirectDrawPalette(this);
  // A non-null entries pointer must lead to a full 256 entries; no count is passed.
  if (entries) std::copy(entries, entries + 256, p->entries_);
  *out = p;
  return DD_OK;
}

DDResult DirectDraw::CreateClipper(std::uint32_t, DirectDrawClipper** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failCreateClipper)) return DDERR_GENERIC;
  *out = new DirectDrawClipper(this);
  return DD_OK;
}

DDResult DirectDraw::FlipToGDISurface() {
  if (TakeFault(GetDisplayFaults().failFlipToGdi)) return DDERR_GENERIC;
  return DD_OK;
}

DDResult DirectDraw::GetAvailableVidMem(std::uint32_t, std::uint64_t* total, std::uint64_t* free) {
  std::uint64_t all = GetDisplayFaults().videoMemoryBytes;
  if (total) *total = all;
  // The limit can be lowered below what is already in use, so the subtraction is guarded and the
  // answer is 0 then.
  if (free) *free = all > usedVideo_ ? all - usedVideo_ : 0;
  return DD_OK;
}

DDResult DirectDraw::GetMonitorFrequency(std::uint32_t* hz) {
  if (!hz) return DDERR_INVALIDPARAMS;
  *hz = GetDisplayFaults().monitorHz;
  return DD_OK;
}

DDResult DirectDraw::WaitForVerticalBlank(std::uint32_t) {
  WaitForNextVerticalBlank();
  return DD_OK;
}

void DirectDraw::LoseSurfaces() {
  for (DirectDrawSurface* s : surfaces_) {
    // Surfaces in system memory keep their contents and stay usable.
    if (s->InVideoMemory()) s->Scramble();
  }
}

void DirectDraw::Present(const DirectDrawSurface& primary) {
  // The frame has a fixed size and starts black: a smaller primary sits at the top left, a larger
  // one is cut off at the right and bottom.
  frame_.assign(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0);
  const PaletteEntry* pal = primary.palette_ ? primary.palette_->Entries() : nullptr;
  const DDPixelFormat& f = primary.format_;
  int w = std::min(primary.width_, kFrameWidth), h = std::min(primary.height_, kFrameHeight);
  // One table per present turns every raw value into its colour.
  std::vector<std::uint32_t> table;
  if (f.bitCount == 8) {
    table.resize(256);
    for (std::uint32_t v = 0; v < 256; ++v) {
      // Without a palette each index becomes a grey, so 0x80 turns into 0x808080.
      table[v] = pal ? static_cast<std::uint32_t>(pal[v].peRed) << 16 | pal[v].peGreen << 8 | pal[v].peBlue
                     : v << 16 | v << 8 | v;
    }
  } else if (f.bitCount == 16) {
    table.resize(65536);
    for (std::uint32_t v = 0; v < 65536; ++v) {
      // Costs 65536 steps per present but saves three Expand8 calls per pixel. In the 5-6-5
      // layout, 0xF800 becomes 0xFF0000.
      table[v] = Expand8(v, f.redMask) << 16 | Expand8(v, f.greenMask) << 8 | Expand8(v, f.blueMask);
    }
  }
  for (int y = 0; y < h; ++y) {
    std::uint32_t* out = &frame_[static_cast<std::size_t>(y) * kFrameWidth];
    const std::uint8_t* row = primary.pixels_.data() + static_cast<std::ptrdiff_t>(y) * primary.pitch_;
    for (int x = 0; x < w; ++x) {
      switch (f.bitCount) {
        case 8: out[x] = table[row[x]]; break;
        case 16: out[x] = table[static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8)]; break;
        case 32: {
          std::uint32_t v;
          std::memcpy(&v, row + 4 * x, 4);
          out[x] = v & 0xFFFFFF;
          break;
        }
        // Reached by 24-bit pixels, which have no table and are expanded one at a time.
        default: {
          std::uint32_t v = primary.Read(x, y);
          out[x] = Expand8(v, f.redMask) << 16 | Expand8(v, f.greenMask) << 8 | Expand8(v, f.blueMask);
          break;
        }
      }
    }
  }
  PresentFrame(frame_.data(), kFrameWidth * 4);
}

}  // namespace plat
