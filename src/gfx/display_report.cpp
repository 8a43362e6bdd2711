/*
 * Fills the display block of the report from the display globals, so it must run after DDInit;
 * without a DirectDraw device its memory and refresh figures stay 0.
 */
#include "gfx/display_report.hpp"

#include "gfx/display_context.hpp"

DisplayReportInfo DescribeDisplay() {
  DisplayReportInfo info;
  info.Windowed = DDWindowed;
  info.BitsPerPixel = DDBitsPerPixel;
  info.Direct3D = lpDTCon != nullptr;
  if (lpDD) {
    info.HasDirectDraw = true;
    lpDD->GetAvailableVidMem(plat::DDSCAPS_VIDEOMEMORY, &info.VideoMemoryTotal,
                             &info.VideoMemoryFree);
    std::uint32_t hz = 0;
    lpDD->GetMonitorFrequency(&hz);
    info.RefreshRate = hz;
  }
  return info;
}
