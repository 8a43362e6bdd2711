/*
 * Replaces the clock, the OS version, the processor identification, the memory and the disk with
 * settable fakes and checks what the report code makes of them. The first tests call the single
 * queries. The later ones open Report.txt with CreateReport, let the block writers add their lines
 * and read the file back. CreateReport has to come first, since the block writers return 0 without
 * an open report.
 */
#include "app/system_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.hpp"

namespace {

using kztest::AppTest;
using kztest::ReadFile;

class SystemReportTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Every clock read moves a second on: the clock measurement ends at once
    // and sees 2 seconds of counter and 6e9 processor ticks.
    plat::fake::Clock().stepPerRead = 1000;
  }
  plat::fake::FakeSystem& System() { return plat::fake::System(); }
};

TEST_F(SystemReportTest, OsTextNamesKnownWindowsVersions) {
  struct Case {
    std::uint32_t platformId, major, minor;
    const char* text;
    int outMajor, outMinor;
  };
  // Platform 1 reports major 1 and keeps the minor number, so 4.10 becomes 1 and 10, and platform
  // 2 passes both through. Platform 3 gives 5 and 1 although 10.0 went in. A version without a
  // known name leaves the name empty, and the text then starts with the blank before the service
  // pack.
  const Case cases[] = {
      {0, 3, 11, "Windows 3.1 SP PID 0 Build 7", 1, 0},
      {1, 4, 0, "Windows 95 SP PID 1 Build 7", 1, 0},
      {1, 4, 10, "Windows 98 SP PID 1 Build 7", 1, 10},
      {1, 4, 90, "Windows Me SP PID 1 Build 7", 1, 90},
      {1, 4, 3, " SP PID 1 Build 7", 1, 3},
      {2, 3, 51, "Windows NT 3.51 SP PID 2 Build 7", 3, 51},
      {2, 4, 0, "Windows NT 4.0 SP PID 2 Build 7", 4, 0},
      {2, 5, 0, "Windows 2000 SP PID 2 Build 7", 5, 0},
      {2, 5, 1, "Windows XP SP PID 2 Build 7", 5, 1},
      {2, 5, 2, "Windows XP Professional x64 Edition ? SP PID 2 Build 7", 5, 2},
      {2, 6, 0, "Windows Vista SP PID 2 Build 7", 6, 0},
      {2, 6, 1, "Windows 7 SP PID 2 Build 7", 6, 1},
      {2, 6, 2, " SP PID 2 Build 7", 6, 2},
      {2, 10, 0, " SP PID 2 Build 7", 10, 0},
      {3, 10, 0, " SP PID 3 Build 7", 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    System().os = plat::OsVersion{c.platformId, c.major, c.minor, 7, "SP"};
    char text[260];
    // Starting at -1 makes an output that was never written show up.
    int major = -1, minor = -1;
    GetOsVersionText(text, &major, &minor);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(major, c.outMajor);
    EXPECT_EQ(minor, c.outMinor);
  }
  GetOsVersionText(nullptr, nullptr, nullptr);  // every output is optional
}

TEST_F(SystemReportTest, OsVersionComparesMajorFirst) {
  System().os = plat::OsVersion{2, 6, 1, 0, ""};
  EXPECT_TRUE(IsOsAtLeast(6, 0));
  EXPECT_TRUE(IsOsAtLeast(6, 1));
  EXPECT_FALSE(IsOsAtLeast(6, 2));
  // The minor number counts just when the majors are equal: 6.1 is at least 5.9 even though 1 is
  // less than 9.
  EXPECT_TRUE(IsOsAtLeast(5, 9));
  EXPECT_FALSE(IsOsAtLeast(7, 0));
  EXPECT_EQ(GetDdiVersion(), 9);
  System().os = plat::OsVersion{2, 5, 1, 0, ""};
  EXPECT_EQ(GetDdiVersion(), 99999) << "no driver query on this host: the failure value";
}

TEST_F(SystemReportTest, CpuInfoReadsTheIdentificationLeaves) {
  CpuInfo cpu;
  GetCpuInfo(&cpu);
  EXPECT_STREQ(cpu.Vendor, "KzFakeVendor");
  EXPECT_STREQ(cpu.Brand, "KZ Fake Processor 3.00GHz");
  EXPECT_EQ(cpu.MMX, 1);
  EXPECT_EQ(cpu.SSE, 1);
  EXPECT_EQ(cpu.SSE2, 1);
  EXPECT_EQ(cpu.Now3D, 0);
  EXPECT_EQ(cpu.Now3DExt, 0);
  // 6e9 ticks over 2 seconds of counter time give 3e9 per second.
  EXPECT_DOUBLE_EQ(cpu.ClockHz, 3e9);

  // A brand of exactly 48 bytes still ends.
  const std::string brand48(48, 'B');
  System().SetProcessor("AuthenticAMD", brand48);
  // The last value is the EDX register, whose bits 31 and 30 are the 3DNow! flag and its
  // extension, so both must read 1.
  System().cpuidLeaves[0x80000001] = {0, 0, 0, 0xC0000000u};
  // Bit 23 is MMX. The SSE flag, bit 25, is clear, which shows that the flags are read separately
  // and that the 1 from the first call is not kept.
  System().cpuidLeaves[1] = {0, 0, 0, 1u << 23};
  GetCpuInfo(&cpu);
  EXPECT_STREQ(cpu.Vendor, "AuthenticAMD");
  EXPECT_EQ(std::string(cpu.Brand), brand48);
  EXPECT_EQ(cpu.MMX, 1);
  EXPECT_EQ(cpu.SSE, 0);
  EXPECT_EQ(cpu.Now3D, 1);
  EXPECT_EQ(cpu.Now3DExt, 1);
}

TEST_F(SystemReportTest, CpuInfoWithoutIdentificationIsEmptyButClocked) {
  System().hasCpuid = false;
  CpuInfo cpu;
  // A stale value that GetCpuInfo has to clear even when there is no identification to read.
  cpu.MMX = 5;
  GetCpuInfo(&cpu);
  EXPECT_STREQ(cpu.Vendor, "");
  EXPECT_STREQ(cpu.Brand, "");
  EXPECT_EQ(cpu.MMX, 0);
  EXPECT_DOUBLE_EQ(cpu.ClockHz, 3e9);

  // Basic leaves only: no brand, no extended flags.
  System().hasCpuid = true;
  // This leaf names the highest extended leaf. Without it the brand must stay empty, while the
  // vendor still comes from the basic leaves.
  System().cpuidLeaves.erase(0x80000000);
  GetCpuInfo(&cpu);
  EXPECT_STREQ(cpu.Vendor, "KzFakeVendor");
  EXPECT_STREQ(cpu.Brand, "");
}

TEST_F(SystemReportTest, ClockMeasurementWaitsASecondAndSurvivesAStoppedCounter) {
  // With a step of 1 instead of the fixture's 1000, the time that passes shows how long the
  // measurement really waits.
  plat::fake::Clock().stepPerRead = 1;
  std::uint64_t before = plat::fake::Clock().now;
  EXPECT_NEAR(MeasureCpuClock(), 3e9, 1.0);
  EXPECT_GE(plat::fake::Clock().now - before, 1000u) << "a busy wait of a whole second";

  class StoppedCounter : public plat::fake::FakeClock {
   public:
    // The counter never moves, so its difference is 0, while the clock itself still steps on and
    // lets the wait end.
    std::uint64_t Counter() override { return 5; }
  };
  auto clock = std::make_unique<StoppedCounter>();
  clock->stepPerRead = 1000;
  // The move hands the clock over and leaves `clock` empty, so its step has to be set before.
  plat::SetClockBackend(std::move(clock));
  EXPECT_EQ(MeasureCpuClock(), 0.0) << "no elapsed counter time: no division";
}

TEST_F(SystemReportTest, MemoryAndDiskQueriesSaturate) {
  EXPECT_EQ(GetMemoryStatus().length, 32u);
  struct MemCase {
    std::uint64_t avail;
    std::uint32_t remain;
  };
  // 5 << 30 does not fit into 32 bits. Cutting off the high bits would report 1 GB, so the result
  // has to stop at the largest 32-bit value.
  for (MemCase c : {MemCase{100, 100}, MemCase{0xFFFFFFFFull, 0xFFFFFFFFu},
                    MemCase{5ull << 30, 0xFFFFFFFFu}}) {
    System().memory.availPhys = c.avail;
    EXPECT_EQ(GetRemainMemory(), c.remain) << c.avail;
  }
  struct DiskCase {
    bool readable;
    std::uint64_t bytes;
    std::uint64_t result;
  };
  // 0x7FFFFFFF is the largest result and 0x80000000 the first amount held down to it. The low 32
  // bits of 10 << 40 are all zero, so a cut-off count would claim a full disk. An unreadable disk
  // gives 0 whatever its free bytes say.
  const DiskCase disks[] = {
      {false, 1000, 0},
      {true, 1000, 1000},
      {true, 0x7FFFFFFF, 0x7FFFFFFF},
      {true, 0x80000000, 0x7FFFFFFF},
      {true, 10ull << 40, 0x7FFFFFFF},
  };
  for (const DiskCase& d : disks) {
    System().diskReadable = d.readable;
    System().freeDiskBytes = d.bytes;
    EXPECT_EQ(GetFreeDiskBytes("user_data"), d.result) << d.bytes;
  }
  EXPECT_EQ(System().lastDiskDir, "user_data");
}

TEST_F(SystemReportTest, SystemBlockLineFormats) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  ReportF("App : ver %s", "443");
  System().memory.totalPhys = 512ull << 20;
  // The totals print three decimals but the free amounts whole megabytes, so the half is not shown
  // and the line reads 200MB.
  System().memory.availPhys = (200ull << 20) + (1ull << 19);  // 200.5 MB
  System().memory.totalVirtual = 2048ull << 20;
  System().memory.availVirtual = 2000ull << 20;
  System().freeDiskBytes = 123ull << 20;
  ASSERT_EQ(WriteSystemReport(), 1);
  EXPECT_EQ(ReadFile("Report.txt"),
            "App : ver 443\n"
            "OS :  Linux 6.1.0-fake PID 2 Build 0\n"
            "CPU : KzFakeVendor KZ Fake Processor 3.00GHz 3000\n"
            "Mem Total : 512.000MB\n"
            "Mem Free : 200MB\n"
            "Vir Total : 2048.000MB\n"
            "Vir Free : 2000MB\n"
            "HD Free : 123MB\n");
  EXPECT_EQ(System().lastDiskDir, "") << "the current drive";
}

TEST_F(SystemReportTest, SystemBlockSmallAndSaturatedValues) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  // Vendor and brand are both empty, but the blanks between the fields stay, which gives the three
  // blanks before 3000 in the CPU line.
  System().hasCpuid = false;
  System().memory.totalPhys = 0;
  System().memory.availPhys = 3ull << 20;
  System().memory.totalVirtual = 0;
  System().memory.availVirtual = 0;
  // 10 GB is held down to 2147483647 bytes, one byte short of 2048 MB, and prints rounded up as
  // 2048MB.
  System().freeDiskBytes = 10ull << 30;
  ASSERT_EQ(WriteSystemReport(), 1);
  std::string report = ReadFile("Report.txt");
  EXPECT_NE(report.find("CPU :   3000\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Mem Total : 0.000MB\n"), std::string::npos);
  EXPECT_NE(report.find("Mem Free :   3MB\n"), std::string::npos) << "width three";
  EXPECT_NE(report.find("Vir Free :   0MB\n"), std::string::npos);
  EXPECT_NE(report.find("HD Free : 2048MB\n"), std::string::npos) << "31-bit disk count";
}

TEST_F(SystemReportTest, BlocksNeedTheReport) {
  // No CreateReport call comes before these, so each writer must give up with 0.
  EXPECT_EQ(WriteSystemReport(), 0);
  EXPECT_EQ(WriteDisplayReport(DisplayReportInfo{}, 1), 0);
  EXPECT_EQ(WriteDirect3DReport(nullptr, 1), 0);
}

TEST_F(SystemReportTest, DisplayBlockLineFormats) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  DisplayReportInfo window;
  window.Windowed = 1;
  window.BitsPerPixel = 16;
  window.Direct3D = true;
  ASSERT_EQ(WriteDisplayReport(window, 1), 1);

  DisplayReportInfo full;
  full.BitsPerPixel = 8;
  // This flag brings in the video memory and refresh rate lines; the first block leaves it out and
  // ends after Bpp. Free video memory keeps its decimals, so 32.5 MB prints as 32.500MB, unlike
  // the free main memory.
  full.HasDirectDraw = true;
  full.VideoMemoryTotal = 64ull << 20;
  full.VideoMemoryFree = (32ull << 20) + (1ull << 19);
  full.RefreshRate = 60;
  ASSERT_EQ(WriteDisplayReport(full, 1), 1);
  EXPECT_EQ(ReadFile("Report.txt"),
            "Mode : Window\n"
            "Bpp : 16\n"
            "Mode : Fullscreen\n"
            "Bpp : 8\n"
            "VRAM Total : 64.000MB\n"
            "VRAM Free : 32.500MB\n"
            "RR : 60\n");
}

}  // namespace
