#pragma once
// What the start-up report says about the display that was set up.
#include <cstdint>

// What the display block of the report shows; the display layer fills it in
// after it is set up.
struct DisplayReportInfo {
  int Windowed = 0;
  int BitsPerPixel = 0;
  bool HasDirectDraw = false;  // the DirectDraw device exists
  std::uint64_t VideoMemoryTotal = 0;  // bytes for video-memory surfaces
  std::uint64_t VideoMemoryFree = 0;
  unsigned RefreshRate = 0;  // monitor frequency in Hz
  bool Direct3D = false;     // the Direct3D back end is in use
};

DisplayReportInfo DescribeDisplay();
