#pragma once
// The system queries and the blocks they write into Report.txt.
#include <cstdint>
#include <cstdio>

#include "platform/system.hpp"

struct CpuInfo {
  char Brand[256] = {};
  char Vendor[256] = {};
  int MMX = 0;
  int SSE = 0;
  int SSE2 = 0;
  int Now3D = 0;
  int Now3DExt = 0;
  double ClockHz = 0.0;
};

void GetOsVersionText(char* text, int* major, int* minor);  // text: at least 260 bytes, or null
bool IsOsAtLeast(int major, int minor);
plat::MemoryStatus GetMemoryStatus();
std::uint32_t GetRemainMemory();  // available physical bytes, saturated at 32 bits
void GetCpuInfo(CpuInfo* info);
double MeasureCpuClock();
std::uint64_t GetFreeDiskBytes(const char* directory);
int GetDdiVersion();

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

int WriteSystemReport();
int WriteDisplayReport(const DisplayReportInfo& display, int withFormatMatrix);
int WriteDirect3DReport(std::FILE* report, int withFormatMatrix);
