/*
 * Fades the screen out to a colour or in from it, one step per call, until the call returns true.
 * Progress is an angle in degrees kept between calls, whose sine gives the picture's share: 90
 * shows it in full, 0 not at all. Direct3D draws a black quad of changing opacity over the frame
 * and ignores the colour arguments. DirectDraw blends the palette at 8 bits, and at higher depths
 * blends a snapshot held in ScreenCopy into the back buffer.
 */
#include "gfx/fade.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/logs.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/surface.hpp"

// The starting angles also mean that no fade is under way; the DirectDraw fades take their
// snapshot when they see them.
double D3DFadeOutAngle = 90;
double DDFadeOutAngle = 90;
double D3DFadeInAngle = 0;
double DDFadeInAngle = 0;

namespace {

// Pi / 180, the radians in one degree.
constexpr double kDegree = 0.017453292519943295;

// Draws the black quad over the whole back buffer; false when the scene or
// the binding fails, in which case the fade does not move.
bool DrawFadeQuad(double angle) {
  // Black grows more opaque as the picture's level falls: at 90 degrees alpha is 0, at 30 the
  // level is 127 and alpha 128.
  int level = FadeLevel(angle, 255);
  std::uint32_t color = static_cast<std::uint32_t>(255 - level) << 24;
  SD* target = &BackBuffer;
  RedirectToVirtualBackBuffer(&target);
  // The vertex buffer comes from the real back buffer even when the virtual one is the target.
  DT* bb = BackBuffer.lpDT;
  if (!bb || !lpDevice) return false;
  float w = static_cast<float>(target->width), h = static_cast<float>(target->height);
  float tw = static_cast<float>(std::max(target->textureWidth, 1));
  float th = static_cast<float>(std::max(target->textureHeight, 1));
  // When WriteQuad returns false nothing is drawn, yet the fade still moves on.
  if (!WriteQuad(bb->vertexBuffer, 0, 0, w, h, color, 0, 0, w / tw, h / th)) return true;
  // Colour and alpha come from the vertices alone, so a texture left bound does not show.
  lpDevice->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG2);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG2);
  lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_DIFFUSE);
  if (!BeginSceneOnce() || !SetRenderTargetSurface(target)) return false;
  if (lpDevice->SetStreamSource(0, bb->vertexBuffer, 0, sizeof(QuadVertex)) != plat::D3D_OK) {
    return false;
  }
  lpDevice->SetFVF(kQuadFvf);
  lpDevice->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2);
  // Binds the current target again for the drawing that follows.
  if (lpDTCon->currentTarget) SetRenderTargetSurface(lpDTCon->currentTarget);
  return true;
}

// One step of the DirectDraw fade at the given weight.
void FadeStepDirectDraw(PaletteEntry out[256], int first, int last, int weight, int red,
                        int green, int blue, const PaletteEntry src[256]) {
  switch (DDBitsPerPixel) {
    case 8:
      BlendPaletteRange(out, first, last, weight, red, green, blue, src);
      // Both ends are included: 10 to 245 sends 236 entries. The array is indexed by palette
      // number, so the data starts at out[first].
      if (DDPalette && first >= 0 && last <= 255 && first <= last) {
        DDPalette->SetEntries(0, static_cast<std::uint32_t>(first),
                              static_cast<std::uint32_t>(last - first + 1), &out[first]);
      }
      break;
    case 16:
    case 24:
    case 32:
      DDFade_UnPal(&BackBuffer, weight, red, green, blue, &ScreenCopy);
      break;
    default:
      break;
  }
}

void TakeSnapshot() {
  DDBlt(&ScreenCopy, 0, 0, BackBuffer.width, BackBuffer.height, &BackBuffer, 0, 0, 0);
}

}  // namespace

// The DirectDraw fades pass 256 because their blend divides by 256, so at 90 degrees the picture
// is left exactly as it was.
int FadeLevel(double angle, int k) {
  return static_cast<int>(k * std::sin(angle * kDegree));
}

// Needed when a fade is dropped midway, or the next one would go on from the old angle and take no
// new snapshot.
void ResetFadeState() {
  D3DFadeOutAngle = 90;
  DDFadeOutAngle = 90;
  D3DFadeInAngle = 0;
  DDFadeInAngle = 0;
}

// Draws first and moves the angle afterwards, so the final state is drawn before true is returned.
// A step of 30 draws 90, 60, 30 and 0 and ends on the fourth call.
bool DDFadeOut(PaletteEntry out[256], int first, int last, int red, int green, int blue,
               double step, const PaletteEntry src[256], bool skip) {
  if (lpDTCon) {
    if (skip) D3DFadeOutAngle = 0;
    if (!DrawFadeQuad(D3DFadeOutAngle)) return false;
    if (D3DFadeOutAngle > 0) {
      D3DFadeOutAngle = std::max(D3DFadeOutAngle - step, 0.0);
      return false;
    }
    D3DFadeOutAngle = 90;
    return true;
  }
  // Must come before skip changes the angle, or a fade skipped on its first call would blend from
  // an old snapshot.
  if (DDFadeOutAngle == 90 && DDBitsPerPixel != 8) TakeSnapshot();
  if (skip) DDFadeOutAngle = 0;
  FadeStepDirectDraw(out, first, last, FadeLevel(DDFadeOutAngle, 256), red, green, blue, src);
  if (DDFadeOutAngle > 0) {
    DDFadeOutAngle = std::max(DDFadeOutAngle - step, 0.0);
    return false;
  }
  DDFadeOutAngle = 90;
  return true;
}

// Runs the other way: a step of 40 draws 0, 40, 80 and 90. Above 8 bits under DirectDraw, the
// picture to reveal must be in BackBuffer at the first call.
bool DDFadeIn(PaletteEntry out[256], int first, int last, int red, int green, int blue,
              double step, const PaletteEntry src[256], bool skip) {
  if (lpDTCon) {
    if (skip) D3DFadeInAngle = 90;
    if (!DrawFadeQuad(D3DFadeInAngle)) return false;
    if (D3DFadeInAngle < 90) {
      D3DFadeInAngle = std::min(D3DFadeInAngle + step, 90.0);
      return false;
    }
    D3DFadeInAngle = 0;
    return true;
  }
  if (DDFadeInAngle == 0 && DDBitsPerPixel != 8) TakeSnapshot();
  if (skip) DDFadeInAngle = 90;
  FadeStepDirectDraw(out, first, last, FadeLevel(DDFadeInAngle, 256), red, green, blue, src);
  if (DDFadeInAngle < 90) {
    DDFadeInAngle = std::min(DDFadeInAngle + step, 90.0);
    return false;
  }
  DDFadeInAngle = 0;
  return true;
}

// Mixes weight parts of src with 256 - weight parts of the colour, over the area both surfaces
// share. Returns 0 if a lock fails.
int DDFade_UnPal(SD* dst, int weight, int red, int green, int blue, SD* src) {
  if (lpDTCon) {
    DebugLogF("D3DではDDFade_UnPalは未対応");
    return 1;
  }
  plat::DDSurfaceDesc dd, sd;
  void* dp = nullptr;
  void* sp = nullptr;
  bool dl = DDLock(dst, &dd, &dp, DDBitsPerPixel);
  bool sl = dl && DDLock(src, &sd, &sp, DDBitsPerPixel);
  if (!dl || !sl) {
    // The source is locked only after the destination, so only the destination can need unlocking
    // here.
    if (dl) dst->lpDDS->surface->Unlock(nullptr);
    return 0;
  }
  const ColorFormat& f = TextureColorFormat;
  const int keep = 256 - weight;
  int width = std::min(dst->width, src->width), height = std::min(dst->height, src->height);
  for (int y = 0; y < height; ++y) {
    // Rows are pitch bytes apart, which can be more than the pixels take up.
    auto* out = static_cast<std::uint8_t*>(dp) + static_cast<std::ptrdiff_t>(y) * dd.pitch;
    const auto* in = static_cast<const std::uint8_t*>(sp) + static_cast<std::ptrdiff_t>(y) * sd.pitch;
    for (int x = 0; x < width; ++x) {
      if (DDBitsPerPixel == 16) {
        std::uint32_t p = static_cast<std::uint32_t>(in[2 * x] | in[2 * x + 1] << 8);
        auto channel = [&](int shift, int mask, int color) -> std::uint32_t {
          if (mask == 0) return 0;
          // Widens the channel to 0 to 255, mixes, and narrows it again. A 5-bit 16 becomes 131;
          // at weight 128 towards black that gives 65, stored as 7.
          int v = static_cast<int>(((p >> shift) & static_cast<std::uint32_t>(mask)) * 255 /
                                   static_cast<std::uint32_t>(mask));
          int result = (color * keep + weight * v) >> 8;
          return static_cast<std::uint32_t>(result * mask / 255) << shift;
        };
        std::uint32_t v = channel(f.shiftR, f.maskR, red) | channel(f.shiftG, f.maskG, green) |
                          channel(f.shiftB, f.maskB, blue);
        out[2 * x] = static_cast<std::uint8_t>(v);
        out[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      } else if (DDBitsPerPixel == 32) {
        // Blue is the lowest byte of a pixel and red the third; the fourth is left as it was.
        out[4 * x + 2] = static_cast<std::uint8_t>((red * keep + weight * in[4 * x + 2]) >> 8);
        out[4 * x + 1] = static_cast<std::uint8_t>((green * keep + weight * in[4 * x + 1]) >> 8);
        out[4 * x] = static_cast<std::uint8_t>((blue * keep + weight * in[4 * x]) >> 8);
      }
    }
  }
  src->lpDDS->surface->Unlock(nullptr);
  dst->lpDDS->surface->Unlock(nullptr);
  return 1;
}
