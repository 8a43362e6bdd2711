/*
 * Appends plain text blocks about the machine and the display to a report. WriteSystemReport and
 * WriteDisplayReport each open the report, send their lines through ReportLineF while gathering
 * success in one flag, and end in CloseReport, which turns that flag into the result.
 * WriteDirect3DReport instead writes into a stream that its caller has opened and leaves it open,
 * so it can add its lines in the middle of the display block.
 */
#include "app/system_report.hpp"

#include <climits>
#include <cmath>
#include <cstring>

#include "core/logs.hpp"
#include "core/system_info.hpp"
#include "gfx/display_context.hpp"
#include "platform/clock.hpp"

namespace {

constexpr double kBytesPerMB = 1048576.0;

// Declared apart from the definition to carry KZ_PRINTF; 2 and 3 are the positions of the format
// and of the first variable argument.
bool ReportLineF(std::FILE* f, const char* format, ...) KZ_PRINTF(2, 3);
bool ReportLineF(std::FILE* f, const char* format, ...) {
  char text[kLogTextSize];
  std::va_list args;
  va_start(args, format);
  FormatLogText(text, format, args);
  va_end(args);
  return WriteLogLine(f, text);
}

int CloseReport(std::FILE* f, bool ok) {
  // fclose stands on the left so that it runs even when a line has already failed; the other way
  // round the stream would stay open. Its result counts because buffered text may reach the disk
  // only now.
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

// Converting a double outside the range of int is undefined, so such values stop at the limits and
// a NaN becomes 0. A fraction is cut off: 2999.9 gives 2999.
int ClampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= INT_MAX) return INT_MAX;
  if (v <= INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

int WriteSystemReport() {
  std::FILE* f = OpenReportForAppend();
  if (!f) return 0;
  char os[260];
  GetOsVersionText(os, nullptr, nullptr);
  bool ok = ReportLineF(f, "OS : %s", os);
  CpuInfo cpu;
  GetCpuInfo(&cpu);
  // The call comes before "&& ok" here and below, so a failed line does not keep the later ones
  // from being tried, while ok stays false once it was false.
  ok = ReportLineF(f, "CPU : %s %s %d", cpu.Vendor, cpu.Brand, ClampToInt(cpu.ClockHz * 0.000001)) && ok;
  plat::MemoryStatus m = GetMemoryStatus();
  ok = ReportLineF(f, "Mem Total : %.3fMB", m.totalPhys / kBytesPerMB) && ok;
  ok = ReportLineF(f, "Mem Free : %3.fMB", m.availPhys / kBytesPerMB) && ok;
  ok = ReportLineF(f, "Vir Total : %.3fMB", m.totalVirtual / kBytesPerMB) && ok;
  ok = ReportLineF(f, "Vir Free : %3.fMB", m.availVirtual / kBytesPerMB) && ok;
  ok = ReportLineF(f, "HD Free : %3.fMB", GetFreeDiskBytes(nullptr) / kBytesPerMB) && ok;
  return CloseReport(f, ok);
}

int WriteDisplayReport(const DisplayReportInfo& display, int withFormatMatrix) {
  std::FILE* f = OpenReportForAppend();
  if (!f) return 0;
  bool ok = ReportLineF(f, "Mode : %s", display.Windowed ? "Window" : "Fullscreen");
  ok = ReportLineF(f, "Bpp : %d", display.BitsPerPixel) && ok;
  if (display.HasDirectDraw) {
    ok = ReportLineF(f, "VRAM Total : %.3fMB", display.VideoMemoryTotal / kBytesPerMB) && ok;
    ok = ReportLineF(f, "VRAM Free : %.3fMB", display.VideoMemoryFree / kBytesPerMB) && ok;
    ok = ReportLineF(f, "RR : %u", display.RefreshRate) && ok;
  }
  // The result of this block is not folded into ok: absent Direct3D objects leave the block out
  // without making the display report fail.
  if (display.Direct3D) WriteDirect3DReport(f, withFormatMatrix);
  return CloseReport(f, ok);
}

int WriteDirect3DReport(std::FILE* report, int withFormatMatrix) {
  // Checked before the first line is written, so a refused call leaves nothing in the report.
  // lpDevice is not required; without it the texture memory is given as 0.
  if (!report || !lpDTCon || !lpD3D) return 0;
  // What the diagnostics of this host know: our own software device.
  ReportLineF(report, "%s", "Direct3D 9 (software device)");
  std::uint32_t textureMem = lpDevice ? lpDevice->GetAvailableTextureMem() : 0;
  // Shifting by 20 divides by 1048576: 268435456 bytes are printed as 256MB.
  ReportLineF(report, "TextureMem : %dMB", static_cast<int>(textureMem >> 20));
  struct Usage {
    const char* name;
    std::uint32_t usage;
  };
  static const Usage kUsages[] = {
      {"AU", plat::D3DUSAGE_AUTOGENMIPMAP}, {"DE", plat::D3DUSAGE_DEPTHSTENCIL},
      {"DM", plat::D3DUSAGE_DMAP},          {"DO", plat::D3DUSAGE_DONOTCLIP},
      {"DY", plat::D3DUSAGE_DYNAMIC},       {"NP", plat::D3DUSAGE_NPATCHES},
      {"PO", plat::D3DUSAGE_POINTS},        {"RT", plat::D3DUSAGE_RTPATCHES},
      {"RE", plat::D3DUSAGE_RENDERTARGET},  {"SO", plat::D3DUSAGE_SOFTWAREPROCESSING},
      {"WR", plat::D3DUSAGE_WRITEONLY},
  };
  auto mark = [](plat::HResult hr) {
    if (hr == plat::D3D_OK) return "○ ";
    if (hr == plat::D3DERR_NOTAVAILABLE) return "× ";
    if (hr == plat::D3DERR_INVALIDCALL) return "？ ";
    return "－ ";
  };
  // Serves below both as the adapter's display format and as the format whose usages are checked.
  const plat::D3DFormat display = lpDTCon->backBufferFormat;
  for (std::uint32_t i = 0; i < lpD3D->GetAdapterCount(); ++i) {
    ReportLineF(report, "---デバイス%d", static_cast<int>(i));
    plat::D3DAdapterIdentifier id;
    if (lpD3D->GetAdapterIdentifier(i, 0, &id) == plat::D3D_OK) {
      ReportLineF(report, "Description : %s", id.Description);
      // Only the low 32 bits of the version are printed, and as a signed number, so a set top bit
      // shows as a negative value.
      ReportLineF(report, "Driver : %s %d", id.Driver,
                  static_cast<int>(static_cast<std::uint32_t>(id.DriverVersion)));
    }
    plat::D3DCaps caps;
    // A query that fails only drops its own lines; the rest of the adapter's block is still
    // written.
    if (lpD3D->GetDeviceCaps(i, lpDTCon->deviceType, &caps) == plat::D3D_OK) {
      ReportLineF(report, "TextureMaxSize : (%d,%d)", static_cast<int>(caps.MaxTextureWidth),
                  static_cast<int>(caps.MaxTextureHeight));
      ReportLineF(report, "TextureMaxBlend : (%d,%d)", static_cast<int>(caps.MaxTextureBlendStages),
                  static_cast<int>(caps.MaxSimultaneousTextures));
      if (caps.Caps3 & plat::D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) {
        ReportLineF(report, "%s", "D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD");
      }
      if (caps.TextureCaps & plat::D3DPTEXTURECAPS_POW2) ReportLineF(report, "%s", "D3DPTEXTURECAPS_POW2");
      if (caps.TextureCaps & plat::D3DPTEXTURECAPS_SQUAREONLY) {
        ReportLineF(report, "%s", "D3DPTEXTURECAPS_SQUAREONLY");
      }
      if (caps.Caps2 & plat::D3DCAPS2_DYNAMICTEXTURES) ReportLineF(report, "%s", "D3DCAPS2_DYNAMICTEXTURES");
    }
    // The matrix is costly in calls: eleven usages with two checks each make 22 CheckDeviceFormat
    // calls for every adapter.
    if (!withFormatMatrix) continue;
    for (const Usage& u : kUsages) {
      // The adapter and format in use, whatever adapter the block is about.
      plat::HResult surface = lpD3D->CheckDeviceFormat(lpDTCon->adapter, lpDTCon->deviceType, display,
                                                       u.usage, plat::D3DRTYPE_SURFACE, display);
      plat::HResult texture = lpD3D->CheckDeviceFormat(lpDTCon->adapter, lpDTCon->deviceType, display,
                                                       u.usage, plat::D3DRTYPE_TEXTURE, display);
      // Each mark brings its own trailing space, which separates the two halves. With the surface
      // accepted and the texture not available, a row reads "DY-SU○ DY-TE× ".
      ReportLineF(report, "%s-SU%s%s-TE%s", u.name, mark(surface), u.name, mark(texture));
    }
  }
  return 1;
}
