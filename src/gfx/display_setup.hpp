#pragma once
// Setting up and releasing the display under either back end, the virtual
// back buffer, the Direct3D draw state and the texture-size rules.
#include <cstdint>

#include "gfx/display_context.hpp"

bool DDInit(int direct3D, plat::Handle window, int width, int height, int bitsPerPixel,
            int vsync, int windowed, int backBufferFlag, int refreshRate, int refreshRequest,
            SD* slots, BitmapDesc* bitmaps, int count, int unused);
bool InitDirect3D(plat::Handle window, int width, int height, int bitsPerPixel);
int InitDirectDrawFullScreen(plat::Handle window, int width, int height, int bitsPerPixel,
                             int backBufferFlag);
int InitDirectDrawWindowed(plat::Handle window);
bool ReportDDInitError(int code);
void SetDefaultRenderStates();
void DDRelease();
void DDEnd();

void SetVirtualBackBuffer(int on);
// Inline: every fill and blit asks both.
inline int RedirectToVirtualBackBuffer(SD** sd) {
  if (!lpDTCon || !sd || !lpDTCon->virtualBackBuffer || *sd != &BackBuffer) return 0;
  *sd = &VirBackBuffer;
  return 1;
}
void PresentVirtualBackBuffer(SD* dst, SD* src);
inline void ResolveSurfaceAlias(SD** sd) {
  if (lpDTCon && sd && *sd && (*sd)->alias) *sd = (*sd)->alias;
}

void ResetDrawColor();
void ResetColorOp();
void SetAlphaOp(std::uint32_t op);
void ResetAlphaOp();

void AdjustTextureSize(int* width, int* height);
int CheckTextureSize(unsigned width, unsigned height);

void ReadPixelFormat(ColorFormat* cf);

// The mouse pointer through the host's display count: hidden over the game in
// full screen (until the count is below 0), shown in a window (until it is 0
// or more).
void HideMousePointer();
void ShowMousePointer();
