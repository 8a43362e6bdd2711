#pragma once
// Surface records: making them blank or from a BMP file, releasing them, and
// CPU access to their pixels under either back end.
#include <cstdint>

#include "gfx/display_context.hpp"

bool DDCreateSurface(SD* sd, int width, int height, int colorKey, int ddMemory, int d3dMemory,
                     int alias, int restore);
// 0 success; 8 the file failed to load; 4 the DirectDraw surface failed; 1 the
// Direct3D mirroring failed; a negative value is the failing Direct3D result.
int DDCreateSurfaceFromFile(SD* sd, const char* path, int colorKey, int bitsPerPixel, int ddMemory,
                            int d3dMemory, int alias, int paletteMap, int mirrorCellWidth,
                            int mirrorCellHeight, int restore);
bool ReportSurfaceError(int code);
void DDReleaseSurface(SD* sd);
void ReleaseSurfaceObjects(SD* sd);
// DirectDraw only: false, with a null pointer, whenever no pixel pointer can be given.
bool DDLock(SD* sd, plat::DDSurfaceDesc* desc, void** pixels, int bitsPerPixel);

// CPU access to any surface under both back ends; unlocks when it goes away.
class SurfaceLock {
 public:
  SurfaceLock() = default;
  ~SurfaceLock() { Unlock(); }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  bool Lock(SD* sd);
  void Unlock();

  SD* m_lpSD = nullptr;
  void* pixels = nullptr;
  int pitch = 0;  // in pixels
  int bitsPerPixel = 32;
  int bytesPerPixel = 4;

  std::uint8_t* Row(int y) const {
    return static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch * bytesPerPixel;
  }

 private:
  enum class Locked { None, Surface, Shadow, DirectDraw };
  Locked locked_ = Locked::None;
};
