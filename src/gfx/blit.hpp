#pragma once
// The two drawing primitives every screen is built from, fills and blits,
// under either back end, and the Direct3D scene and render-target steps.
#include <cstdint>

#include "gfx/display_context.hpp"
#include "platform/d3d_device.hpp"

void DDFillRect(SD* dst, int x, int y, int w, int h, std::uint32_t paletteNumber);
void DDFillSurface(SD* dst, std::uint32_t paletteNumber);
void FillRectDirect3D(SD* dst, int x, int y, int w, int h, std::uint32_t argb);
void DDBlt(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int transparent);
void DDBltStretch(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int sw, int sh,
                  int transparent);
bool ClipBlitRects(SD* dst, int* x, int* y, int* w, int* h, SD* src, int* sx, int* sy, int* sw,
                   int* sh);
void ApplyAliasMirror(SD* src, int* sx, int* sy, int* sw, int* sh);
void EndSceneIfBegun();
bool IsFullScreenBackBuffer(SD* sd);

// Every fill and blit takes the steps below, so they are inline, with only
// their rare ways out of line.
bool BeginSceneNow();
bool ReportRenderTargetFailure(plat::HResult hr, SD* sd);

inline bool BeginSceneOnce() {
  if (lpDTCon && lpDTCon->inScene && lpDevice) return true;
  return BeginSceneNow();
}

inline bool SetRenderTargetSurface(SD* sd) {
  if (!lpDevice || !sd || !sd->lpDT || !sd->lpDT->renderTarget || !sd->lpDT->lpSurface) return false;
  plat::HResult hr = lpDevice->SetRenderTarget(0, sd->lpDT->lpSurface);
  return hr == plat::D3D_OK || ReportRenderTargetFailure(hr, sd);
}

// The device back to the surface drawing returns to after every operation.
inline bool RestoreCurrentRenderTarget() {
  if (!lpDTCon || !lpDTCon->currentTarget) return true;
  return SetRenderTargetSurface(lpDTCon->currentTarget);
}
// The same after drawing on `drawn`, bound as the target: nothing to do when
// that is the current target already (a second binding of it could change
// nothing, and could not fail where the first did not).
inline bool RestoreCurrentRenderTargetAfter(SD* drawn) {
  if (lpDTCon && drawn == lpDTCon->currentTarget) return true;
  return RestoreCurrentRenderTarget();
}

// The transmit colour of a destination's kind: the back buffer's, or the
// textures' transparent black.
inline std::uint32_t TransmitColorFor(SD* dst) {
  if (!lpDTCon) return 0;
  return dst == &BackBuffer ? lpDTCon->backBufferTransmit : lpDTCon->textureTransmit;
}

// Draws every fill and blit the general way, pixel by pixel in the
// devices and without the shortcuts here, so that tests can compare the
// fast paths with it. Holds for the display that exists when it is called.
void ForceGeneralDrawing(bool on);
bool GeneralDrawing();

// Writes a quad (top-left, bottom-left, top-right, bottom-right at pixel - 0.5)
// into a surface's own four-vertex buffer; false when the buffer cannot be
// locked. Field by field into the buffer: every fill and blit makes one.
inline bool WriteQuad(plat::Direct3DVertexBuffer* vb, float x, float y, float w, float h,
                      std::uint32_t diffuse, float u0, float v0, float u1, float v1) {
  void* data = nullptr;
  if (!vb || vb->Lock(0, kQuadBytes, &data, 0) != plat::D3D_OK) return false;
  auto* q = static_cast<QuadVertex*>(data);
  const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
  q[0] = QuadVertex{l, t, 0.0f, 1.0f, diffuse, u0, v0};
  q[1] = QuadVertex{l, b, 0.0f, 1.0f, diffuse, u0, v1};
  q[2] = QuadVertex{r, t, 0.0f, 1.0f, diffuse, u1, v0};
  q[3] = QuadVertex{r, b, 0.0f, 1.0f, diffuse, u1, v1};
  vb->Unlock();
  return true;
}
