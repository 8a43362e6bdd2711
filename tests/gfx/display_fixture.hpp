#pragma once
// A main window, the debug log and the report switched on, and helpers that
// bring the display up as the start does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "gfx/transmit.hpp"
#include "platform/fake/fakes.hpp"
#include "support/bitmap_files.hpp"
#include "support/gfx_fixture.hpp"

namespace kztest {

inline plat::LResult QuietProc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

class DisplayTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", QuietProc));
    MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
    ASSERT_NE(MainWindow, 0u);
    ASSERT_EQ(CreateReport("Report.txt"), 1);
    SetDebugLog(1, "KZ_Game.txt");
    live_ = plat::LiveDisplayObjects();
  }
  void TearDown() override {
    DDRelease();
    EXPECT_EQ(plat::LiveDisplayObjects(), live_) << "the display left objects behind";
    GfxTest::TearDown();
  }

  // DDInit as the start calls it.
  bool Init(int direct3D, int bits, int windowed, int vsync = 0) {
    plat::fake::Window().desktopBits = windowed ? bits : 32;
    return DDInit(direct3D, MainWindow, 640, 480, bits, vsync, windowed, 1, 60, vsync, SurfaceSlots,
                  BitmapList, kBitmapCount, 0);
  }
  // The display with its palette and transmit colour, as after the start's display steps.
  bool Start(int direct3D, int bits, int windowed) {
    if (!Init(direct3D, bits, windowed)) return false;
    if (direct3D) LinkDerivedSlots();
    if (!DDLoadPaletteFromFile(BasePalette, "bmp\\Palette.bmp", windowed)) return false;
    std::copy(std::begin(BasePalette), std::end(BasePalette), std::begin(ScreenPalette));
    return DDSetTransmit("bmp\\Palette.bmp") == 1;
  }
  static bool Has(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
  }
  static std::string Debug() { return ReadFile("KZ_Game.txt"); }
  static std::string Report() { return ReadFile("Report.txt"); }

  // The raw pixel of a surface, read through the lock the drawing code uses.
  static std::uint32_t PixelOf(SD* sd, int x, int y) {
    SurfaceLock lock;
    if (!lock.Lock(sd)) return 0xDEADBEEF;
    const std::uint8_t* p = lock.Row(y) + x * lock.bytesPerPixel;
    std::uint32_t v = 0;
    for (int i = 0; i < lock.bytesPerPixel; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
  }

  int live_ = 0;
};

}  // namespace kztest
