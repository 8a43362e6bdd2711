#pragma once
// What both emulated display devices share: reference-counted objects, the
// palette entry, and the settings and faults of the emulated hardware.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace plat {

// Display objects are reference counted as the program expects of them: each
// starts with one reference and frees itself when the last one is released.
class RefCounted {
 public:
  RefCounted();
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual std::uint32_t AddRef();
  // Returns the references left; 0 means the object is gone.
  virtual std::uint32_t Release();
  std::uint32_t RefCount() const { return refs_; }

 protected:
  virtual ~RefCounted();

 private:
  std::uint32_t refs_ = 1;
};

// Display objects alive now, across both devices (tests check for leaks).
int LiveDisplayObjects();

// Surface memory as display hardware lays it out: every row starts on a
// cache line (pitches are padded to whole lines), so a small blit touches
// as few lines as its rows need.
constexpr int kPitchAlignment = 64;

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kPitchAlignment}));
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{kPitchAlignment}); }
  template <typename U>
  bool operator==(const PixelAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const PixelAllocator<U>&) const { return false; }
};
using PixelStore = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// The pitch of a row of that many bytes: the faults' padding added, then
// rounded up to whole cache lines, and to whole pixels.
inline int SurfacePitch(int rowBytes, int bytesPerPixel, int paddingBytes) {
  const int bytes = std::max(bytesPerPixel, 1);
  int padding = std::max(0, paddingBytes);
  padding -= padding % bytes;
  int pitch = ((rowBytes + 3) & ~3) + ((padding + 3) & ~3);
  if (padding > 0) pitch = (pitch + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
  return pitch - pitch % bytes;
}

struct PaletteEntry {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
};
constexpr std::uint8_t PC_RESERVED = 1;
constexpr std::uint8_t PC_EXPLICIT = 2;

// The emulated hardware and the failures tests inject. Counters: the next n
// calls of that kind fail (kAlways: every call).
constexpr int kAlways = 1 << 30;

struct DisplayFaults {
  // The hardware.
  std::uint64_t videoMemoryBytes = 64ull << 20;  // for video surfaces and textures
  int pitchPaddingBytes = 16;                    // added to every surface row
  bool format555 = false;                        // 16-bit DirectDraw modes are 555, not 565
  std::uint32_t monitorHz = 60;
  bool pow2Textures = true;
  bool squareTextures = false;
  std::uint32_t maxTextureWidth = 4096;
  std::uint32_t maxTextureHeight = 4096;
  bool alphaFlipOrDiscard = true;
  bool dynamicTextures = true;

  // DirectDraw.
  int failDirectDrawCreate = 0;
  int failCooperativeLevel = 0;
  int failDisplayMode = 0;
  bool refuseRefreshRates = false;  // a mode that names a refresh rate is refused
  int failPrimarySurface = 0;
  int failAttachedSurface = 0;
  int failOffscreenSurfaces = 0;    // offscreen CreateSurface in any memory
  int failSystemSurfaces = 0;       // offscreen CreateSurface in system memory
  int failCreatePalette = 0;
  int failSetPalette = 0;
  int failCreateClipper = 0;
  int failSetHWnd = 0;
  int failSetClipper = 0;
  int failSetColorKey = 0;
  int failSurfaceLocks = 0;
  int failFlipToGdi = 0;

  // Direct3D.
  int failDirect3DCreate = 0;
  int failDeviceCaps = 0;
  int failHardwareDevice = 0;
  int failSoftwareDevice = 0;
  int failVertexBuffers = 0;
  int failIndexBuffers = 0;
  int failTextures = 0;            // D3DXCreateTexture and texture creation, any pool
  int failSystemTextures = 0;      // the same, system-memory pool only
  int failFileTextures = 0;        // D3DXCreateTextureFromFileEx (an error other than memory)
  int failOffscreenPlain = 0;
  int failBackBuffer = 0;          // GetBackBuffer
  int failTextureLocks = 0;        // LockRect of surfaces and textures
  int failRenderTargetData = 0;
  int failBeginScene = 0;
  int failSetRenderTarget = 0;
  int failDialogBoxMode = 0;
  int failReset = 0;
};

// Inline: every draw call asks it, and the fast paths cannot afford a call each time.
inline DisplayFaults& GetDisplayFaults() {
  static DisplayFaults faults;
  return faults;
}

// Sleeps until the next vertical blank of the emulated monitor (the
// frequency of the faults' monitorHz, counted from the clock's zero).
void WaitForNextVerticalBlank();
// True, and one less to go, when a counter says this call fails.
inline bool TakeFault(int& counter) {
  if (counter <= 0) return false;
  if (counter < kAlways) --counter;
  return true;
}

}  // namespace plat
