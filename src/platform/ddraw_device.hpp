#pragma once
// A software display device in the manner of DirectDraw 7: a display mode of
// 8, 16 or 32 bits, a primary surface (a flip chain in full screen, or the
// window's client area behind a clipper), offscreen surfaces in video or
// system memory, source colour keys on raw pixel values, an 8-bit palette and
// lost surfaces. Whatever reaches the primary surface is shown through
// PresentFrame, converted through the palette at 8 bits.
#include <cstdint>
#include <vector>

#include "platform/bitmap.hpp"
#include "platform/display_common.hpp"
#include "platform/pixel_rows.hpp"
#include "platform/types.hpp"

namespace plat {

using DDResult = std::int32_t;
constexpr DDResult DD_OK = 0;
constexpr DDResult DDERR_GENERIC = static_cast<DDResult>(0x88760001u);
constexpr DDResult DDERR_INVALIDPARAMS = static_cast<DDResult>(0x88760002u);
constexpr DDResult DDERR_OUTOFMEMORY = static_cast<DDResult>(0x88760003u);
constexpr DDResult DDERR_OUTOFVIDEOMEMORY = static_cast<DDResult>(0x88760004u);
constexpr DDResult DDERR_SURFACELOST = static_cast<DDResult>(0x88760005u);
constexpr DDResult DDERR_INVALIDRECT = static_cast<DDResult>(0x88760006u);
constexpr DDResult DDERR_NOTLOCKED = static_cast<DDResult>(0x88760007u);
constexpr DDResult DDERR_UNSUPPORTED = static_cast<DDResult>(0x88760008u);
constexpr DDResult DDERR_NOTFOUND = static_cast<DDResult>(0x88760009u);
constexpr DDResult DDERR_INVALIDMODE = static_cast<DDResult>(0x8876000Au);
constexpr DDResult DDERR_NOEXCLUSIVEMODE = static_cast<DDResult>(0x8876000Bu);
constexpr DDResult DDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<DDResult>(0x8876000Cu);
constexpr DDResult DDERR_INVALIDPIXELFORMAT = static_cast<DDResult>(0x8876000Du);
constexpr DDResult DDERR_NOTFLIPPABLE = static_cast<DDResult>(0x8876000Eu);

// Cooperative levels.
constexpr std::uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr std::uint32_t DDSCL_ALLOWREBOOT = 0x2;
constexpr std::uint32_t DDSCL_NORMAL = 0x8;
constexpr std::uint32_t DDSCL_EXCLUSIVE = 0x10;
// Surface description fields.
constexpr std::uint32_t DDSD_CAPS = 0x1;
constexpr std::uint32_t DDSD_HEIGHT = 0x2;
constexpr std::uint32_t DDSD_WIDTH = 0x4;
constexpr std::uint32_t DDSD_PITCH = 0x8;
constexpr std::uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr std::uint32_t DDSD_LPSURFACE = 0x800;
constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
// Surface capabilities.
constexpr std::uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr std::uint32_t DDSCAPS_FLIP = 0x10;
constexpr std::uint32_t DDSCAPS_FRONTBUFFER = 0x20;
constexpr std::uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr std::uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr std::uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr std::uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
// Pixel formats.
constexpr std::uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr std::uint32_t DDPF_RGB = 0x40;
// Operation flags.
constexpr std::uint32_t DDLOCK_WAIT = 0x1;
constexpr std::uint32_t DDBLT_COLORFILL = 0x400;
constexpr std::uint32_t DDBLT_KEYSRC = 0x8000;
constexpr std::uint32_t DDBLT_WAIT = 0x1000000;
constexpr std::uint32_t DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr std::uint32_t DDBLTFAST_WAIT = 0x10;
constexpr std::uint32_t DDFLIP_WAIT = 0x1;
constexpr std::uint32_t DDCKEY_SRCBLT = 0x8;
constexpr std::uint32_t DDPCAPS_8BIT = 0x4;
constexpr std::uint32_t DDPCAPS_ALLOW256 = 0x40;
constexpr std::uint32_t DDWAITVB_BLOCKBEGIN = 0x1;

struct DDColorKey {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};

struct DDPixelFormat {
  std::uint32_t flags = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  std::uint32_t alphaMask = 0;
};

struct DDSurfaceDesc {
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  std::int32_t pitch = 0;
  std::uint32_t backBufferCount = 0;
  void* surface = nullptr;
  DDPixelFormat pixelFormat;
  std::uint32_t caps = 0;
};

struct DDBltFx {
  std::uint32_t size = 0;
  std::uint32_t fillColor = 0;
};

class DirectDraw;

class DirectDrawPalette : public RefCounted {
 public:
  DDResult SetEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count,
                      const PaletteEntry* entries);
  DDResult GetEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count,
                      PaletteEntry* entries) const;
  const PaletteEntry* Entries() const { return entries_; }

 private:
  friend class DirectDraw;
  explicit DirectDrawPalette(DirectDraw* owner);
  ~DirectDrawPalette() override;
  DirectDraw* owner_;
  PaletteEntry entries_[256];
};

class DirectDrawClipper : public RefCounted {
 public:
  DDResult SetHWnd(std::uint32_t flags, Handle window);
  Handle Window() const { return window_; }

 private:
  friend class DirectDraw;
  explicit DirectDrawClipper(DirectDraw* owner);
  ~DirectDrawClipper() override;
  DirectDraw* owner_;
  Handle window_ = 0;
};

class DirectDrawSurface : public RefCounted {
 public:
  DDResult Lock(const Rect* rect, DDSurfaceDesc* desc, std::uint32_t flags);
  DDResult Unlock(const Rect* rect);
  DDResult IsLost() const;
  DDResult Restore();
  DDResult SetColorKey(std::uint32_t flags, const DDColorKey* key);
  // Inline for the usual fill (of an offscreen surface or a back buffer,
  // without a clipper), which takes a short way; all else goes to BltAny.
  DDResult Blt(const Rect* dst, DirectDrawSurface* src, const Rect* srcRect, std::uint32_t flags,
               const DDBltFx* fx);
  DDResult BltFast(int x, int y, DirectDrawSurface* src, const Rect* srcRect, std::uint32_t flags);
  DDResult Flip(DirectDrawSurface* target, std::uint32_t flags);
  DDResult GetAttachedSurface(std::uint32_t caps, DirectDrawSurface** out);
  // A device context over the surface's memory; ReleaseDC gives it back.
  DDResult GetDC(DeviceContext** out);
  DDResult ReleaseDC(DeviceContext* dc);
  DDResult GetPixelFormat(DDPixelFormat* out) const;
  DDResult GetSurfaceDesc(DDSurfaceDesc* out) const;
  DDResult SetPalette(DirectDrawPalette* palette);
  DDResult SetClipper(DirectDrawClipper* clipper);

  // For tests and the device.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return pitch_; }
  bool InVideoMemory() const { return (caps_ & DDSCAPS_VIDEOMEMORY) != 0; }
  bool HasColorKey() const { return hasKey_; }
  DDColorKey ColorKey() const { return key_; }
  DirectDrawPalette* Palette() const { return palette_; }
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  std::uint32_t PixelAt(int x, int y) const;  // raw value

 private:
  friend class DirectDraw;
  DirectDrawSurface(DirectDraw* owner, int width, int height, const DDPixelFormat& format,
                    std::uint32_t caps);
  ~DirectDrawSurface() override;
  int BytesPerPixel() const { return static_cast<int>(format_.bitCount / 8); }
  std::uint8_t* At(int x, int y) {
    return pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_ + x * BytesPerPixel();
  }
  std::uint32_t Read(int x, int y) const;
  void Write(int x, int y, std::uint32_t v);
  bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  // The primary's offset from screen to surface coordinates (windowed display).
  Point ScreenOrigin() const;
  void Changed();
  void Scramble();
  // The row loops of Blt for 1, 2 and 4 bytes a pixel; false for other sizes,
  // which take the pixel-by-pixel way.
  bool FillRow(std::uint8_t* row, int n, std::uint32_t value);
  // rows rows of n pixels from src (rows srcPitch bytes apart) to dst (this surface's rows).
  bool CopyRectPastKey(std::uint8_t* dst, const std::uint8_t* src, int srcPitch, int n, int rows,
                       std::uint32_t low, std::uint32_t high);
  bool StretchRows(const Rect& dst, const DirectDrawSurface* src, const Rect& srcRect, bool keyed);
  DDResult BltAny(const Rect* dst, DirectDrawSurface* src, const Rect* srcRect, std::uint32_t flags,
                  const DDBltFx* fx);
  DDResult FillShort(const Rect& d, std::uint32_t flags, const DDBltFx* fx);

  DirectDraw* owner_;
  int width_;
  int height_;
  DDPixelFormat format_;
  std::uint32_t caps_;
  int pitch_ = 0;
  PixelStore pixels_;
  std::uint64_t videoBytes_ = 0;
  bool hasKey_ = false;
  DDColorKey key_;
  bool lost_ = false;
  int locks_ = 0;
  DirectDrawPalette* palette_ = nullptr;
  DirectDrawClipper* clipper_ = nullptr;
  std::vector<DirectDrawSurface*> chain_;  // a primary's back buffers
};

class DirectDraw : public RefCounted {
 public:
  DDResult SetCooperativeLevel(Handle window, std::uint32_t flags);
  DDResult SetDisplayMode(int width, int height, int bits, int refresh, std::uint32_t flags);
  DDResult RestoreDisplayMode();
  DDResult CreateSurface(const DDSurfaceDesc* desc, DirectDrawSurface** out);
  DDResult CreatePalette(std::uint32_t flags, const PaletteEntry* entries, DirectDrawPalette** out);
  DDResult CreateClipper(std::uint32_t flags, DirectDrawClipper** out);
  DDResult FlipToGDISurface();
  DDResult GetAvailableVidMem(std::uint32_t caps, std::uint64_t* total, std::uint64_t* free);
  DDResult GetMonitorFrequency(std::uint32_t* hz);
  DDResult WaitForVerticalBlank(std::uint32_t flags);

  // Faults: every video-memory surface and the primary chain are lost, as
  // when the user switches away from a full-screen display.
  void LoseSurfaces();
  // The surfaces alive now (tests).
  const std::vector<DirectDrawSurface*>& Surfaces() const { return surfaces_; }
  const DDPixelFormat& DisplayFormat() const { return display_; }
  bool FullScreen() const { return modeSet_; }
  // Fills and blits pixel by pixel instead of by rows, so tests can compare the two.
  void ForceGeneralBlits(bool on) { generalBlits_ = on; }
  // The keyed row copies in their AVX2 copy where the processor has it (the
  // default), or in the plain one, so tests can hold both to the general way.
  void UseWideRows(bool on) { wideRows_ = on && __builtin_cpu_supports("avx2"); }

 private:
  friend class DirectDrawSurface;
  friend class DirectDrawPalette;
  friend class DirectDrawClipper;
  friend DDResult DirectDrawCreateEx(DirectDraw** out);
  DirectDraw();
  ~DirectDraw() override;
  void Present(const DirectDrawSurface& primary);
  DDResult Charge(std::uint64_t bytes);
  void Refund(std::uint64_t bytes);

  Handle window_ = 0;
  bool exclusive_ = false;
  bool modeSet_ = false;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  DDPixelFormat display_;
  std::uint64_t usedVideo_ = 0;
  DirectDrawSurface* primary_ = nullptr;
  std::vector<DirectDrawSurface*> surfaces_;
  std::vector<std::uint32_t> frame_;
  bool generalBlits_ = false;
  bool wideRows_ = __builtin_cpu_supports("avx2");
  std::vector<int> columns_;  // a stretch's source columns, kept between blits
};

inline DDResult DirectDrawSurface::Blt(const Rect* dstRect, DirectDrawSurface* src,
                                       const Rect* srcRect, std::uint32_t flags, const DDBltFx* fx) {
  if ((flags & DDBLT_COLORFILL) && fx && dstRect && !lost_ && !clipper_ && !IsPrimary() &&
      !owner_->generalBlits_) {
    return FillShort(*dstRect, flags, fx);
  }
  return BltAny(dstRect, src, srcRect, flags, fx);
}

// The rectangle must fit, as Blt asks without a clipper.
inline DDResult DirectDrawSurface::FillShort(const Rect& d, std::uint32_t flags, const DDBltFx* fx) {
  if (d.left >= d.right || d.top >= d.bottom || d.left < 0 || d.top < 0 || d.right > width_ ||
      d.bottom > height_) {
    return DDERR_INVALIDRECT;
  }
  const int n = d.right - d.left;
  const std::uint32_t value = fx->fillColor;
  std::uint8_t* row = At(d.left, d.top);
  switch (BytesPerPixel()) {
    case 1:
      for (int y = d.top; y < d.bottom; ++y, row += pitch_) FillRun<1>(row, n, value);
      return DD_OK;
    case 2:
      for (int y = d.top; y < d.bottom; ++y, row += pitch_) FillRun<2>(row, n, value);
      return DD_OK;
    case 4:
      for (int y = d.top; y < d.bottom; ++y, row += pitch_) FillRun<4>(row, n, value);
      return DD_OK;
    default:
      return BltAny(&d, nullptr, nullptr, flags, fx);  // 24 bits, pixel by pixel
  }
}

DDResult DirectDrawCreateEx(DirectDraw** out);
// The pixel format of a display of that many bits (16: 565, or 555 by the faults).
DDPixelFormat DisplayPixelFormat(int bits);

}  // namespace plat
