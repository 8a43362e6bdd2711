// The helper library's texture makers on top of the 3-D device.
#include <algorithm>

#include "platform/bitmap.hpp"
#include "platform/d3d_device.hpp"

namespace plat {

// Zero levels is passed on as one, so a caller asking for 0 gets a single level and no mip chain.
HResult D3DXCreateTexture(Direct3DDevice* device, std::uint32_t width, std::uint32_t height,
                          std::uint32_t levels, std::uint32_t usage, D3DFormat format, D3DPool pool,
                          Direct3DTexture** out) {
  if (!device) return D3DERR_INVALIDCALL;
  return device->CreateTexture(width, height, levels == 0 ? 1 : levels, usage, format, pool, out);
}

// Only level 0 receives pixels. The result pointer is cleared early and set last, so a failure
// past the argument check leaves the caller with null.
HResult D3DXCreateTextureFromFileEx(Direct3DDevice* device, const char* path, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t levels,
                                    std::uint32_t usage, D3DFormat format, D3DPool pool,
                                    std::uint32_t, std::uint32_t, std::uint32_t colorKey, void*,
                                    void*, Direct3DTexture** out) {
  if (!device || !out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failFileTextures)) return D3DERR_INVALIDCALL;
  Bitmap bmp;
  if (!LoadBitmapFile(path, &bmp)) return D3DXERR_INVALIDDATA;
  if (width == 0 || width == D3DX_DEFAULT) width = static_cast<std::uint32_t>(bmp.width);
  if (height == 0 || height == D3DX_DEFAULT) height = static_cast<std::uint32_t>(bmp.height);
  Direct3DTexture* texture = nullptr;
  HResult hr = D3DXCreateTexture(device, width, height, levels, usage, format, pool, &texture);
  if (hr != D3D_OK) return hr;
  // No filtering: the picture lands at the top left, the rest stays transparent black.
  Direct3DSurface* level = texture->Level0();
  // Neither side may be overrun: a 100 x 50 picture in a 64 x 64 texture fills 64 x 50.
  int w = std::min<int>(bmp.width, level->Width());
  int h = std::min<int>(bmp.height, level->Height());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The pixel is made opaque before the test, so a colorKey matches only with 0xFF in its top
      // byte, as in 0xFFFF00FF. Zero turns keying off.
      std::uint32_t argb = 0xFF000000u | bmp.ColorAt(x, y);
      if (colorKey != 0 && argb == colorKey) argb = 0;
      level->WriteArgb(x, y, argb);
    }
  }
  *out = texture;
  return D3D_OK;
}

}  // namespace plat
