#pragma once
// The 3-D device's loops over whole quads in the cases the program draws
// most: a texture copied one texel per pixel as it is, blended by its own
// alpha (SRCALPHA, INVSRCALPHA), and a quad of one colour. The rasteriser
// picks them when the states allow and compares nothing itself: tests hold
// them to the general per-pixel shader.
#include <cstddef>
#include <cstdint>

#include "platform/d3d_device.hpp"

namespace plat {

struct CopyQuad {
  std::uint8_t* dst;  // the target pixel of the quad's top-left corner
  std::ptrdiff_t dstPitch;
  const std::uint8_t* src;  // the texel that pixel takes
  std::ptrdiff_t srcPitch;  // bytes to the texel row of the next pixel row (may be negative)
  int width;
  int rows;
  // What every texel row of the quad is known to hold.
  Direct3DSurface::SpanAlpha texels;
};
using CopyQuadFn = void (*)(const CopyQuad& quad);

// The loop for a texture and target format, texels read left to right
// (step 1) or right to left (-1); null when the formats have none. The
// texture and the target must be different surfaces.
CopyQuadFn PickCopyQuad(D3DFormat texture, D3DFormat target, int step);

// Some loops have a second copy for processors with AVX2, taken when the
// processor has it; tests switch it off to hold the plain copy to the
// general shader too.
void UseWideVectors(bool on);
bool WideVectors();

// Pixels [x0, x1) x [y0, y1) of the target in one colour, stored (no
// blending, or an opaque colour) or blended by the usual blend; false, with
// nothing drawn, for a quad left to the general rows.
bool FillColorQuad(Direct3DSurface* target, int x0, int x1, int y0, int y1, std::uint32_t argb,
                   bool blend);

}  // namespace plat
