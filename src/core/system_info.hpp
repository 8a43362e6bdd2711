#pragma once
// What the program asks of the system: OS version, memory, CPU, free disk and
// the display driver's interface version.
#include <cstdint>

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
