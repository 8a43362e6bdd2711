/*
 * Answers questions about the machine by taking raw values from the platform layer and reducing
 * them to the program's own forms. The version numbers from GetOsVersionText feed IsOsAtLeast,
 * which in turn decides GetDdiVersion. GetCpuInfo fills its record from CPUID and ends with
 * MeasureCpuClock, which holds the caller for about a second. The functions keep no state between
 * calls.
 */
#include "core/system_info.hpp"

#include <cstring>

#include "platform/clock.hpp"

namespace {

// Windows names by platform and version; minor -1 matches any minor version.
struct OsName {
  std::uint32_t platformId;
  // A negative major matches any major, just as a negative minor does.
  int major;
  int minor;
  const char* name;
};

constexpr OsName kOsNames[] = {
    {0, -1, -1, "Windows 3.1"},
    {1, -1, 0, "Windows 95"},
    {1, -1, 10, "Windows 98"},
    {1, -1, 90, "Windows Me"},
    {2, 3, -1, "Windows NT 3.51"},
    {2, 4, -1, "Windows NT 4.0"},
    {2, 5, 0, "Windows 2000"},
    {2, 5, 1, "Windows XP"},
    {2, 5, 2, "Windows XP Professional x64 Edition ?"},
    {2, 6, 0, "Windows Vista"},
    {2, 6, 1, "Windows 7"},
};

// The first matching row wins: platform 2 with 6.1 gives "Windows 7". A version without a row,
// such as 6.2, gets an empty name, not null, because the result is printed with %s.
const char* OsNameOf(const plat::OsVersion& v) {
  for (const OsName& n : kOsNames) {
    if (n.platformId != v.platformId) continue;
    if (n.major >= 0 && static_cast<std::uint32_t>(n.major) != v.major) continue;
    if (n.minor >= 0 && static_cast<std::uint32_t>(n.minor) != v.minor) continue;
    return n.name;
  }
  return "";
}

// Writes 4 bytes per register and no terminator; the zero-filled CpuInfo supplies it.
void CopyRegisters(char* out, const std::uint32_t* regs, int count) {
  for (int i = 0; i < count; ++i) std::memcpy(out + 4 * i, &regs[i], 4);
}

}  // namespace

// ---- system queries

void GetOsVersionText(char* text, int* major, int* minor) {
  plat::OsVersion v = plat::QueryOsVersion();
  // 5.1 is what a platform id other than 0, 1 or 2 reports.
  int ma = 5;
  int mi = 1;
  switch (v.platformId) {
    case 0:
      ma = 1;
      mi = 0;
      break;
    case 1:
      // The major becomes 1 here, so Windows 98 reports 1.10 and ranks below the NT versions in
      // IsOsAtLeast.
      ma = 1;
      mi = static_cast<int>(v.minor);
      break;
    case 2:
      ma = static_cast<int>(v.major);
      mi = static_cast<int>(v.minor);
      break;
    default:
      break;
  }
  if (major) *major = ma;
  if (minor) *minor = mi;
  if (text) {
    std::snprintf(text, 260, "%s %s PID %d Build %d", OsNameOf(v), v.servicePack.c_str(),
                  static_cast<int>(v.platformId), static_cast<int>(v.build));
  }
}

// The minor counts only when the majors are equal: 6.1 passes for (6, 0), while 5.2 does not.
bool IsOsAtLeast(int major, int minor) {
  int ma = 0;
  int mi = 0;
  GetOsVersionText(nullptr, &ma, &mi);
  return ma > major || (ma == major && mi >= minor);
}

plat::MemoryStatus GetMemoryStatus() {
  plat::MemoryStatus m = plat::QueryMemoryStatus();
  m.length = 32;
  return m;
}

std::uint32_t GetRemainMemory() {
  std::uint64_t avail = plat::QueryMemoryStatus().availPhys;
  // A plain cast would keep only the low 32 bits and turn exactly 4 GiB into 0.
  return avail > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(avail);
}

void GetCpuInfo(CpuInfo* info) {
  *info = CpuInfo{};
  std::uint32_t r[4];
  if (plat::Cpuid(0, r)) {
    // Leaf 0 returns the highest basic leaf in r[0], so leaf 1 is asked for only when it exists.
    if (r[0] > 0) {
      std::uint32_t vendor[3] = {r[1], r[3], r[2]};  // EBX, EDX, ECX
      // The vendor text is copied out before the next Cpuid call overwrites r.
      CopyRegisters(info->Vendor, vendor, 3);
      if (plat::Cpuid(1, r)) {
        info->MMX = (r[3] >> 23) & 1;
        info->SSE = (r[3] >> 25) & 1;
        info->SSE2 = (r[3] >> 26) & 1;
      }
    }
    std::uint32_t extended = plat::Cpuid(0x80000000u, r) ? r[0] : 0;
    if (extended >= 0x80000001u && plat::Cpuid(0x80000001u, r)) {
      info->Now3D = (r[3] >> 31) & 1;
      info->Now3DExt = (r[3] >> 30) & 1;
    }
    if (extended >= 0x80000004u) {
      // Three leaves of 16 bytes fill Brand at offsets 0, 16 and 32, 48 bytes in all. A failed
      // leaf ends the text early.
      for (std::uint32_t i = 0; i < 3; ++i) {
        if (!plat::Cpuid(0x80000002u + i, r)) break;
        CopyRegisters(info->Brand + 16 * i, r, 4);
      }
    }
  }
  info->ClockHz = MeasureCpuClock();
}

// Divides the time stamp ticks of a one-second busy wait by the seconds the performance counter
// measured: 3,000,000,000 ticks over 10,000,000 counts at 10,000,000 per second give 3 GHz.
double MeasureCpuClock() {
  std::uint64_t c0 = plat::PerformanceCounter();
  std::uint64_t c1 = plat::PerformanceCounter();
  std::uint64_t t0 = plat::ReadTimeStampCounter();
  std::uint64_t start = plat::TimeMs();
  while (plat::TimeMs() - start < 1000) {
  }
  std::uint64_t c2 = plat::PerformanceCounter();
  std::uint64_t t1 = plat::ReadTimeStampCounter();
  std::uint64_t f = plat::PerformanceFrequency();
  // The second read's cost is taken off the measured span.
  double ticks = static_cast<double>(static_cast<std::int64_t>(c2 - c1)) -
                 static_cast<double>(static_cast<std::int64_t>(c1 - c0));
  // A missing frequency or an empty span gives 0.0 instead of a division by zero.
  if (f == 0 || ticks <= 0) return 0.0;
  double seconds = ticks / static_cast<double>(f);
  return static_cast<double>(static_cast<std::int64_t>(t1 - t0)) / seconds;
}

// Caps the result at 2147483647 bytes, so 5 GB free reports that figure. A failed query gives 0,
// the same as a full disk.
std::uint64_t GetFreeDiskBytes(const char* directory) {
  std::uint64_t bytes = 0;
  if (!plat::QueryFreeDiskBytes(directory, &bytes)) return 0;
  return bytes > 0x7FFFFFFFu ? 0x7FFFFFFFu : bytes;
}

int GetDdiVersion() {
  if (IsOsAtLeast(6, 0)) return 9;
  // No display diagnostics on this host; that counts as a failed query.
  return 99999;
}

// ---- report blocks

