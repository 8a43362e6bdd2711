/*
 * Brings the display up in many combinations of back end, colour depth and window mode, some with
 * an injected fault, and checks the globals, pixel formats and log texts that result. The usual
 * path is SetUp for a fresh report, then the fault or capability settings, then Init or Start, the
 * checks, and DDRelease. Tests that loop over a table run this whole path once per row. Later
 * tests look at texture size rules and at releasing, switching and replacing a display.
 */
#include "gfx/display_setup.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "gfx/blit.hpp"
#include "gfx/display_fixture.hpp"
#include "platform/fake/fake_dialogs.hpp"

namespace {

using kztest::DisplayTest;

class DisplaySetupTest : public DisplayTest {};

// Compares the eight values as one array, so a mismatch prints the whole format. The order is the
// shifts for R, G, B, A and then the masks, which apply after shifting: with shift 11 and mask 31,
// red is (pixel >> 11) & 31.
void ExpectFormat(const ColorFormat& cf, std::array<int, 8> want) {
  EXPECT_EQ((std::array<int, 8>{cf.shiftR, cf.shiftG, cf.shiftB, cf.shiftA, cf.maskR, cf.maskG,
                                cf.maskB, cf.maskA}),
            want);
}

TEST_F(DisplaySetupTest, Direct3DFormatsByDepthAndWindow) {
  struct Case {
    int bits, windowed;
    plat::D3DFormat back, texture;
    std::array<int, 8> screenFormat, textureFormat;
    const char* name;
  };
  // Only the 16-bit full-screen row has a back buffer laid out differently from its textures: red
  // shifts by 11 instead of 10 and green has 6 bits instead of 5, because textures keep one bit
  // for alpha. At 32 bits the screen format is expected to be all zeros while the texture format
  // is filled in.
  const Case cases[] = {
      {16, 1, plat::D3DFMT_A1R5G5B5, plat::D3DFMT_A1R5G5B5, {10, 5, 0, 15, 31, 31, 31, 1},
       {10, 5, 0, 15, 31, 31, 31, 1}, "A1R5G5B5"},
      {16, 0, plat::D3DFMT_R5G6B5, plat::D3DFMT_A1R5G5B5, {11, 5, 0, 16, 31, 63, 31, 0},
       {10, 5, 0, 15, 31, 31, 31, 1}, "R5G6B5"},
      {32, 1, plat::D3DFMT_X8R8G8B8, plat::D3DFMT_A8R8G8B8, {0, 0, 0, 0, 0, 0, 0, 0},
       {16, 8, 0, 24, 255, 255, 255, 255}, "X8R8G8B8"},
      {32, 0, plat::D3DFMT_X8R8G8B8, plat::D3DFMT_A8R8G8B8, {0, 0, 0, 0, 0, 0, 0, 0},
       {16, 8, 0, 24, 255, 255, 255, 255}, "X8R8G8B8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + (c.windowed ? " window" : " full"));
    SetUp();
    ASSERT_TRUE(Init(1, c.bits, c.windowed));
    ASSERT_NE(lpDTCon, nullptr);
    EXPECT_EQ(lpDDCon, nullptr);
    EXPECT_EQ(lpDTCon->backBufferFormat, c.back);
    EXPECT_EQ(lpDTCon->textureFormat, c.texture);
    EXPECT_EQ(lpDevice->Parameters().BackBufferFormat, c.back);
    EXPECT_EQ(lpDevice->Parameters().Windowed, c.windowed);
    // Init passes vsync as 0 unless told otherwise, hence the immediate interval.
    EXPECT_EQ(lpDevice->Parameters().PresentationInterval, plat::D3DPRESENT_INTERVAL_IMMEDIATE);
    ExpectFormat(ScreenColorFormat, c.screenFormat);
    ExpectFormat(TextureColorFormat, c.textureFormat);
    // An exact match, so one extra report line fails the test; it also relies on SetUp starting a
    // new report for each row.
    EXPECT_EQ(Report(), std::string("Device HAL-HARD\n") + c.name + "\n");
    // The fixed surfaces: the device's back buffer, and two render targets.
    EXPECT_EQ(BackBuffer.lpDT->serial, 0);
    EXPECT_STREQ(BackBuffer.szSurfaceType, "BackBuffer");
    EXPECT_STREQ(VirBackBuffer.szSurfaceType, "VirBackBuffer");
    EXPECT_STREQ(WorkSD.szSurfaceType, "WorkSD");
    EXPECT_EQ(WorkSD.lpDT->renderTarget, 1);
    EXPECT_EQ(lpDTCon->currentTarget, &BackBuffer);
    EXPECT_EQ(lpDTCon->alphaOp, static_cast<std::uint32_t>(plat::D3DTOP_SELECTARG1));
    EXPECT_EQ(lpDevice->RenderState(plat::D3DRS_SRCBLEND), static_cast<std::uint32_t>(plat::D3DBLEND_SRCALPHA));
    EXPECT_EQ(plat::fake::Presenter().fullscreen, c.windowed == 0);
    DDRelease();
  }
}

TEST_F(DisplaySetupTest, Direct3DRefusesOtherDepthsAndMissingSupportQuietly) {
  // A depth other than 16 or 32 fails without a box or a report line, so the return value is what
  // the caller has to check.
  EXPECT_FALSE(Init(1, 24, 1));
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  EXPECT_EQ(Report(), "");
  SetUp();
  plat::GetDisplayFaults().failDirect3DCreate = 1;
  EXPECT_FALSE(Init(1, 32, 1));
  EXPECT_EQ(Report(), "ビデオカードがDirectX9をサポートしていません！\n");
  SetUp();
  // Losing hardware vertex processing alone is not fatal: the set-up goes on with a software
  // device and reports HAL-SOFT. Only when both kinds fail, as in the next case, does Init return
  // false.
  plat::GetDisplayFaults().failHardwareDevice = 1;
  ASSERT_TRUE(Init(1, 32, 1));
  EXPECT_TRUE(Has(Report(), "Device HAL-SOFT\n"));
  SetUp();
  plat::GetDisplayFaults().failHardwareDevice = 1;
  plat::GetDisplayFaults().failSoftwareDevice = 1;
  EXPECT_FALSE(Init(1, 32, 1));
  EXPECT_TRUE(Has(Debug(), "CreateDevice Err\n"));
  SetUp();
  plat::GetDisplayFaults().failVertexBuffers = 1;
  EXPECT_FALSE(Init(1, 32, 1));
  EXPECT_TRUE(Has(Report(), "Back CreateVertexBuffer Err "));
  SetUp();
  plat::GetDisplayFaults().failDeviceCaps = 1;
  EXPECT_TRUE(Init(1, 32, 1)) << "missing caps do not stop the set-up";
  EXPECT_TRUE(Has(Debug(), "GetDeviceCaps Err\n"));
}

TEST_F(DisplaySetupTest, DirectDrawSetUpFailuresGiveEachCodesText) {
  struct Case {
    int windowed, bits;
    std::function<void(plat::DisplayFaults&)> fault;
    // The text goes to both the report and the debug log; the name that follows in the table goes
    // to the debug log, on the line right after it.
    const char* line;
    const char* name;
  };
  // The full-screen rows use 8 bits so that the palette steps run, and the window rows reach the
  // system surfaces and the clipper. Two rows share CREATESURFACE_ERR, so only the text before it
  // tells the primary surface from a system one.
  const Case cases[] = {
      {0, 8, [](auto& f) { f.failDirectDrawCreate = 1; }, "DirectDrawCreateEx Err", "CREATEEX_ERR"},
      {0, 8, [](auto& f) { f.failCooperativeLevel = 1; }, "SetCooperativeLevel Err", "SETCOOPLEVEL_ERR"},
      {0, 8, [](auto& f) { f.failDisplayMode = 2; }, "SetDisplayMode Err", "SETDISPLAYMODE_ERR"},
      {0, 8, [](auto& f) { f.failPrimarySurface = 1; }, "Primary CreateSurface Err", "CREATESURFACE_ERR"},
      {0, 8, [](auto& f) { f.failAttachedSurface = 1; }, "GetAttachedSurface Err", "GETATTACHEDSURFACE_ERR"},
      {0, 8, [](auto& f) { f.failCreatePalette = 1; }, "CreatePalette Err", "CREATEPALETTE_ERR"},
      {0, 8, [](auto& f) { f.failSetPalette = 1; }, "SetPalette Err", "SETPALETTE_ERR"},
      {1, 32, [](auto& f) { f.failSystemSurfaces = 2; }, "CreateSurface System Err", "CREATESURFACE_ERR"},
      {1, 32, [](auto& f) { f.failCreateClipper = 1; }, "CreateClipper Err", "CLIPPER_ERR"},
      {1, 32, [](auto& f) { f.failSetHWnd = 1; }, "SetHWnd Err", "SETHWND_ERR"},
      {1, 32, [](auto& f) { f.failSetClipper = 1; }, "SetClipper Err", "SETCLIPPER_ERR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.line);
    SetUp();
    // The fault has to be in place before Init, since the failing calls are made inside it.
    c.fault(plat::GetDisplayFaults());
    EXPECT_FALSE(Init(0, c.bits, c.windowed));
    EXPECT_EQ(DDInitialized, 0);
    EXPECT_TRUE(Has(Report(), std::string(c.line) + "\n"));
    std::string debug = Debug();
    // Searching for both lines as one string also checks that the name directly follows its text.
    EXPECT_TRUE(Has(debug, std::string(c.line) + "\n" + c.name + "\n")) << debug;
    // The set-up stopped partway, so the release has to cope with objects that were never made and
    // still clear both pointers.
    DDRelease();
    EXPECT_EQ(lpDDCon, nullptr);
    EXPECT_EQ(lpDD, nullptr);
  }
}

TEST_F(DisplaySetupTest, ReportDDInitErrorPassesCodesWithoutAName) {
  // A true result lets the set-up go on. Codes without a name count as passed, just like 0, so a
  // new failure code needs its own text here or it goes unnoticed.
  for (int code : {0, 8, 9, 13, -1}) EXPECT_TRUE(ReportDDInitError(code)) << code;
  for (int code : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) EXPECT_FALSE(ReportDDInitError(code)) << code;
}

TEST_F(DisplaySetupTest, AFullScreenModeThatMayNotUse60HzFallsBackToTheDefaultRate) {
  plat::GetDisplayFaults().refuseRefreshRates = true;
  // The desktop differs from the 16 bits asked for, so the depth checked at the end shows that the
  // mode was really switched.
  plat::fake::Window().desktopBits = 32;
  ASSERT_TRUE(DDInit(0, MainWindow, 640, 480, 16, 1, 0, 1, 60, 1, SurfaceSlots, BitmapList, 33, 0));
  EXPECT_TRUE(lpDD->FullScreen());
  EXPECT_EQ(lpDD->DisplayFormat().bitCount, 16u);
}

TEST_F(DisplaySetupTest, ReadPixelFormatFor565And555) {
  for (bool f555 : {false, true}) {
    SCOPED_TRACE(f555);
    SetUp();
    plat::GetDisplayFaults().format555 = f555;
    ASSERT_TRUE(Init(0, 16, 0));
    if (f555) {
      // Alpha has shift 0 and mask 0 here, unlike Direct3D's A1R5G5B5 textures with 15 and 1,
      // although the colour bits are laid out the same.
      ExpectFormat(TextureColorFormat, {10, 5, 0, 0, 31, 31, 31, 0});
    } else {
      ExpectFormat(TextureColorFormat, {11, 5, 0, 0, 31, 63, 31, 0});
    }
    DDRelease();
  }
  SetUp();
  ASSERT_TRUE(Init(0, 32, 1));
  ExpectFormat(TextureColorFormat, {16, 8, 0, 0, 255, 255, 255, 0});
  // Eight distinct marks: under Direct3D ReadPixelFormat must leave the record as it is, and a
  // write to one field would show.
  ColorFormat untouched{1, 2, 3, 4, 5, 6, 7, 8};
  DDRelease();
  ASSERT_TRUE(Init(1, 32, 1));
  ReadPixelFormat(&untouched);
  ExpectFormat(untouched, {1, 2, 3, 4, 5, 6, 7, 8});
}

TEST_F(DisplaySetupTest, TextureSizeRules) {
  struct Case {
    bool pow2, square;
    int w, h, wantW, wantH;
  };
  // With the power-of-two rule each side is rounded up, 640 to 1024 and 480 to 512, while exact
  // powers and 0 stay. The square rule then raises the smaller side to the larger, giving 1024 x
  // 1024, or 50 x 50 from 20 x 50 without rounding.
  const Case cases[] = {
      {true, false, 640, 480, 1024, 512}, {true, true, 640, 480, 1024, 1024},
      {true, false, 600, 400, 1024, 512}, {true, false, 33, 1, 64, 1},
      {true, false, 0, 256, 0, 256},      {false, false, 640, 480, 640, 480},
      {false, true, 20, 50, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SetUp();
    plat::GetDisplayFaults().pow2Textures = c.pow2;
    plat::GetDisplayFaults().squareTextures = c.square;
    ASSERT_TRUE(Init(1, 32, 1));
    int w = c.w, h = c.h;
    AdjustTextureSize(&w, &h);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
    DDRelease();
  }
  SetUp();
  plat::GetDisplayFaults().maxTextureWidth = 1024;
  plat::GetDisplayFaults().maxTextureHeight = 512;
  ASSERT_TRUE(Init(1, 32, 1));
  // A size equal to the limit passes and writes nothing; with both sides too large, one call
  // reports both.
  EXPECT_EQ(CheckTextureSize(1024, 512), 1);
  EXPECT_EQ(Report().find("このビデオカード"), std::string::npos);
  EXPECT_EQ(CheckTextureSize(2048, 1024), 0);
  EXPECT_TRUE(Has(Report(), "このビデオカードでは横幅1024を超える画像はサポートされていません！\n"
                            "このビデオカードでは縦幅512を超える画像はサポートされていません！\n"));
  // As a signed number this width would be -1 and slip under the limit.
  EXPECT_EQ(CheckTextureSize(0xFFFFFFFFu, 1), 0) << "the comparison is unsigned";
}

TEST_F(DisplaySetupTest, ReleaseLeavesNoLiveObjectUnderEitherBackEnd) {
  struct Case {
    int d3d, bits, windowed;
  };
  for (const Case& c : {Case{1, 32, 1}, Case{1, 16, 0}, Case{0, 8, 0}, Case{0, 16, 0}, Case{0, 32, 1}}) {
    SCOPED_TRACE(std::to_string(c.d3d) + " " + std::to_string(c.bits) + " " + std::to_string(c.windowed));
    SetUp();
    kztest::SaveBitmap("bmp/Block.bmp", kztest::IndexedBitmap(64, 32, [](int x, int y) { return x + y; }));
    ASSERT_TRUE(Start(c.d3d, c.bits, c.windowed));
    const int ids[] = {1, 5};
    ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 2));
    // A record its owner forgot to release goes with the display too.
    SD forgotten;
    ASSERT_TRUE(DDCreateSurface(&forgotten, 16, 16, 1, 0, 0, 0, 0));
    DDFillRect(&BackBuffer, 0, 0, 10, 10, 3);
    DDBlt(&BackBuffer, 0, 0, 64, 32, &SurfaceSlots[5], 0, 0, 1);
    // Makes the comparison after the release meaningful: the display really did hold objects.
    EXPECT_GT(plat::LiveDisplayObjects(), live_);
    DDRelease();
    EXPECT_EQ(plat::LiveDisplayObjects(), live_);
    EXPECT_EQ(lpDTCon, nullptr);
    EXPECT_EQ(lpDDCon, nullptr);
    EXPECT_EQ(lpDevice, nullptr);
    EXPECT_EQ(lpD3D, nullptr);
    EXPECT_EQ(lpDD, nullptr);
    EXPECT_TRUE(plat::fake::Dialogs().boxes.empty()) << "no leak box";
    EXPECT_TRUE(SurfaceList.empty());
    // The flag tells that a set-up succeeded, not that a display is up now; the null context
    // pointers above show the latter.
    EXPECT_EQ(DDInitialized, 1) << "the flag stays";
    DDRelease();  // twice is harmless
  }
}

TEST_F(DisplaySetupTest, AReleasedDirect3DDisplayCanComeBackAsDirectDraw) {
  ASSERT_TRUE(Start(1, 32, 1));
  DDRelease();
  ASSERT_TRUE(Start(0, 32, 1));
  EXPECT_EQ(lpDTCon, nullptr);
  // A surface record carries the part of one back end only, so the Direct3D part must be gone
  // after the switch.
  ASSERT_NE(BackBuffer.lpDDS, nullptr);
  EXPECT_EQ(BackBuffer.lpDT, nullptr);
  DDFillRect(&BackBuffer, 0, 0, 4, 4, 7);
  plat::RgbQuad c = kztest::TestColor(7);
  EXPECT_EQ(BackBuffer.lpDDS->surface->PixelAt(1, 1),
            static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue);
}

TEST_F(DisplaySetupTest, ADisplayMadeAgainReplacesTheOldOne) {
  ASSERT_TRUE(Start(1, 32, 1));
  int one = plat::LiveDisplayObjects();
  // No DDRelease in between: DDInit has to let go of the previous display itself, or the count
  // would grow with each start.
  ASSERT_TRUE(Start(1, 32, 1));
  EXPECT_EQ(plat::LiveDisplayObjects(), one);
  // Goes straight from Direct3D to DirectDraw and then repeats DirectDraw, so the replacement is
  // tried across back ends as well as within each.
  ASSERT_TRUE(Start(0, 16, 0));
  ASSERT_TRUE(Start(0, 16, 0));
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
}

}  // namespace
