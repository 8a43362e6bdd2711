/*
 * Takes the device or its surfaces away on purpose and checks how flipping, restoring, dialog mode
 * and message boxes behave, under Direct3D and DirectDraw. A test brings the display up with Start
 * or Init, changes the state of the fake platform, and reads the outcome from pixels, window
 * commands, the debug log or the fake clock. Direct3D recovers through DDRestoreSurface,
 * DirectDraw through DDRestore. The display lives in globals such as SurfaceSlots, BackBuffer and
 * lpDevice, so a test that needs a second one calls DDRelease first.
 */
#include "gfx/display_present.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/blit.hpp"
#include "gfx/display_fixture.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/input.hpp"

namespace {

using kztest::IndexedBitmap;
using kztest::SaveBitmap;

class PresentTest : public kztest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // Pixel (3, 4) gets index 1 + 7 % 50 = 8, which is why the tests compare that pixel with
    // Color(8).
    SaveBitmap("bmp/Block.bmp", IndexedBitmap(32, 32, [](int x, int y) { return 1 + (x + y) % 50; }));
  }
  // Packs a palette entry as 0xRRGGBB with a zero top byte. Pixels read from a texture are masked
  // with 0xFFFFFF before the comparison, since their top byte can hold alpha.
  static std::uint32_t Color(int i) {
    plat::RgbQuad c = kztest::TestColor(i);
    return static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
  }
  // Searches the whole command history, so it tells that a command was given at some point, not
  // that it was the last.
  static bool Shown(int command) {
    const auto& s = plat::fake::Window().showCommands;
    return std::find(s.begin(), s.end(), command) != s.end();
  }
};

TEST_F(PresentTest, ALostDeviceComesBackWithEveryRegisteredSurface) {
  ASSERT_TRUE(Start(1, 32, 0));
  const int ids[] = {5};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  // SurfaceList keeps the address of this local record, so it has to be released before the test
  // returns; otherwise TearDown would walk a dead pointer.
  SD blank;
  ASSERT_TRUE(DDCreateSurface(&blank, 16, 16, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRect(&blank, 0, 0, 16, 16, 9);
  SD system;
  ASSERT_TRUE(DDCreateSurface(&system, 8, 8, 1, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  plat::Direct3DTexture* kept = system.lpDT->texture;
  EXPECT_EQ(DDFlip(60, 0, 0), 1);

  lpDevice->LoseDevice();
  EXPECT_EQ(DDFlip(60, 0, 0), 0);
  EXPECT_TRUE(Shown(plat::SW_MINIMIZE)) << "a full-screen display is minimised";
  // The device cannot be reset yet, so the result is 0, but the video-memory textures are let go
  // all the same and stay null until a later restore succeeds.
  EXPECT_EQ(DDRestoreSurface(), 0);
  EXPECT_TRUE(Has(Debug(), "a-\n復旧失敗…リセット可能な状態ではありません…\n"));
  EXPECT_EQ(SurfaceSlots[5].lpDT->texture, nullptr) << "released while lost";
  EXPECT_EQ(blank.lpDT->texture, nullptr);
  EXPECT_EQ(system.lpDT->texture, kept) << "system memory survives";
  // Drawing meanwhile does nothing.
  DDBlt(&BackBuffer, 0, 0, 32, 32, &SurfaceSlots[5], 0, 0, 1);
  DDFillRect(&blank, 0, 0, 4, 4, 3);
  EXPECT_EQ(DDFlip(60, 0, 0), 0);

  lpDevice->MakeResettable();
  EXPECT_EQ(DDRestoreSurface(), 1);
  EXPECT_TRUE(Has(Debug(), "Restore Out\n"));
  EXPECT_TRUE(Has(Debug(), "lpSD->szSurfaceType = OffScreenFromFile lpSD->szFileName = bmp\\Block.bmp Size = (32,32)"));
  EXPECT_TRUE(Shown(plat::SW_SHOWNORMAL));
  ASSERT_NE(SurfaceSlots[5].lpDT->texture, nullptr);
  EXPECT_EQ(PixelOf(&SurfaceSlots[5], 3, 4) & 0xFFFFFF, Color(8)) << "the file's picture is back";
  // No file can refill this surface: it comes back in the transmit colour, not in the index 9
  // drawn earlier, and the flag tells its owner to draw it again.
  EXPECT_EQ(blank.contentLost, 1);
  EXPECT_EQ(PixelOf(&blank, 2, 2), lpDTCon->backBufferTransmit);
  // The flag is raised even though the texture is the same object as before, so it does not prove
  // that a surface was remade.
  EXPECT_EQ(system.contentLost, 1);
  EXPECT_EQ(system.lpDT->texture, kept);
  EXPECT_EQ(std::count(SurfaceList.begin(), SurfaceList.end(), &blank), 1) << "keeps its place";
  DDBlt(&BackBuffer, 0, 0, 32, 32, &SurfaceSlots[5], 0, 0, 1);
  EXPECT_EQ(PixelOf(&BackBuffer, 3, 4) & 0xFFFFFF, Color(8));
  EXPECT_EQ(DDFlip(60, 0, 0), 1);
  // Row 4, column 3 of a frame 640 pixels wide is element 2563.
  EXPECT_EQ(plat::fake::Presenter().frame[4 * 640 + 3], Color(8));
  DDReleaseSurface(&blank);
  DDReleaseSurface(&system);
}

TEST_F(PresentTest, ARestoreAskedOfAWorkingDeviceRemakesEverything) {
  ASSERT_TRUE(Start(1, 32, 1));
  const int ids[] = {5};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  // What it lets go of first would otherwise stay gone for the rest of the run.
  EXPECT_EQ(DDRestoreSurface(), 1);
  ASSERT_NE(SurfaceSlots[5].lpDT->texture, nullptr);
  EXPECT_EQ(PixelOf(&SurfaceSlots[5], 3, 4) & 0xFFFFFF, Color(8));
  ASSERT_NE(BackBuffer.lpDT->lpSurface, nullptr);
  EXPECT_EQ(DDFlip(60, 0, 0), 1);
}

TEST_F(PresentTest, AWindowIsNotMinimisedWhenItsDeviceIsLost) {
  ASSERT_TRUE(Start(1, 32, 1));
  lpDevice->LoseDevice();
  EXPECT_EQ(DDFlip(60, 0, 0), 0);
  EXPECT_FALSE(Shown(plat::SW_MINIMIZE));
  lpDevice->MakeResettable();
  EXPECT_EQ(DDRestoreSurface(), 1);
  EXPECT_FALSE(Shown(plat::SW_SHOWNORMAL));
}

TEST_F(PresentTest, WithoutVerticalSyncTheFlipWaitsForTheFrameGate) {
  ASSERT_TRUE(Init(1, 32, 1, 0));
  plat::fake::Clock().now = 1000;
  // The clock stands still at 1000 between the two flips, so the second comes far too early for 60
  // frames a second and has to sleep.
  int before = plat::fake::Clock().sleeps;
  DDFlip(60, 0, 0);
  DDFlip(60, 0, 0);
  EXPECT_GT(plat::fake::Clock().sleeps, before);
  DDRelease();
  // Without this the gate would carry the first half's frame times into the second.
  ResetFrameTiming();
  ASSERT_TRUE(Init(1, 32, 1, 1));
  // With vertical sync each present lands on the monitor's next blank.
  for (int i = 0; i < 3; ++i) {
    plat::fake::Clock().Advance(5);
    DDFlip(60, 0, 0);
    std::uint64_t now = plat::TimeMs();
    // Rounds up to the number of the next blank; the time is on a blank only if converting back
    // gives the same value. At 1016 the number is 61 and 61 * 1000 / 60 is 1016; at 1017 it is 62,
    // which gives 1033.
    std::uint64_t blank = (now * 60 + 999) / 1000;
    EXPECT_EQ(blank * 1000 / 60, now) << now;
  }
}

TEST_F(PresentTest, LostDirectDrawSlotsComeBackWithTheirFiles) {
  ASSERT_TRUE(Start(0, 16, 0));
  const int ids[] = {5};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  // A slot with a size and no picture to reload, so its contents cannot come back by themselves.
  BitmapList[31].blankWidth = BitmapList[31].blankHeight = 8;
  const int blank[] = {31};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, blank, 1));
  std::uint32_t before = SurfaceSlots[5].lpDDS->surface->PixelAt(3, 4);
  EXPECT_TRUE(DDRestore()) << "nothing lost, nothing done";
  lpDD->LoseSurfaces();
  EXPECT_EQ(SurfaceSlots[5].lpDDS->surface->IsLost(), plat::DDERR_SURFACELOST);
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(PrimarySurface.lpDDS->surface->IsLost(), plat::DD_OK);
  EXPECT_EQ(BackBuffer.lpDDS->surface->IsLost(), plat::DD_OK);
  EXPECT_EQ(SurfaceSlots[5].lpDDS->surface->PixelAt(3, 4), before);
  EXPECT_EQ(SurfaceSlots[31].contentLost, 1);
}

TEST_F(PresentTest, EightBitRestoreShowsTheScreenPaletteAgain) {
  ASSERT_TRUE(Start(0, 8, 0));
  // Changed after Start copied BasePalette here, so the restored palette shows blue 3 only if it
  // is taken from ScreenPalette.
  ScreenPalette[40] = PaletteEntry{1, 2, 3, 0};
  lpDD->LoseSurfaces();
  ASSERT_TRUE(DDRestore());
  PaletteEntry shown;
  DDPalette->GetEntries(0, 40, 1, &shown);
  EXPECT_EQ(shown.peBlue, 3);
}

TEST_F(PresentTest, TheRestoresOfTheOtherBackEndAreRefused) {
  ASSERT_TRUE(Start(0, 16, 0));
  // The call still answers success, so a caller under the wrong back end carries on; only the log
  // line shows that nothing was done.
  EXPECT_EQ(DDRestoreSurface(), 1);
  EXPECT_TRUE(Has(Debug(), "DDではDDRestoreSurfaceは未対応\n"));
  EXPECT_EQ(DDFlip(60, 0, 0), 1);
  DDRelease();
  ASSERT_TRUE(Start(1, 32, 1));
  EXPECT_TRUE(DDRestore());
  EXPECT_TRUE(Has(Debug(), "D3DではDDRestoreは未対応\n"));
}

TEST_F(PresentTest, TheMousePointerIsHiddenOverAFullScreenDisplayAndShownForItsDialogs) {
  struct Case {
    const char* name;
    int direct3D;
    int windowed;
    bool shownOverTheGame;
  };
  const Case cases[] = {{"Direct3D, full screen", 1, 0, false},
                        {"DirectDraw, full screen", 0, 0, false},
                        {"Direct3D, window", 1, 1, true},
                        {"DirectDraw, window", 0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The pointer as an earlier display left it.
    plat::ShowCursor(c.windowed == 0);
    ASSERT_TRUE(Start(c.direct3D, 32, c.windowed));
    const plat::fake::FakeInput& input = plat::fake::Input();
    // The pointer began in the opposite state, shown for full screen and hidden for a window, so
    // this holds only if the set-up changed it.
    EXPECT_EQ(input.cursorVisible, c.shownOverTheGame);
    ASSERT_EQ(DDSetDialogMode(1), 1);
    EXPECT_TRUE(input.cursorVisible) << "over a dialog";
    ASSERT_EQ(DDSetDialogMode(0), 1);
    EXPECT_EQ(input.cursorVisible, c.shownOverTheGame) << "after the dialog";
    plat::fake::Dialogs().boxAnswers = {plat::IDOK};
    DDMesBox("本文", "見出し", plat::MB_OK);
    EXPECT_EQ(input.cursorVisible, c.shownOverTheGame) << "after a box";
    DDRelease();
  }
}

TEST_F(PresentTest, DialogModeAndBoxesOverAFullScreenDisplay) {
  for (int d3d : {0, 1}) {
    SCOPED_TRACE(d3d);
    SetUp();
    ASSERT_TRUE(Start(d3d, 32, 1));
    EXPECT_EQ(DDSetDialogMode(1), 1) << "a window needs nothing";
    DDRelease();
    ASSERT_TRUE(Start(d3d, 32, 0));
    plat::fake::Dialogs().boxAnswers = {plat::IDNO};
    EXPECT_EQ(DDMesBox("保存しますか？", "確認", plat::MB_YESNO), plat::IDNO);
    ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
    EXPECT_EQ(plat::fake::Dialogs().boxes[0].owner, MainWindow);
    if (d3d) {
      EXPECT_FALSE(lpDevice->DialogBoxMode()) << "back off after the box";
    }
    // Full-screen boxes depend on dialog-box mode under Direct3D and on the flip to GDI under
    // DirectDraw, so the fault has to match the back end.
    if (d3d) {
      plat::GetDisplayFaults().failDialogBoxMode = 1;
    } else {
      plat::GetDisplayFaults().failFlipToGdi = 1;
    }
    // Zero is no button's identifier, so a caller can tell a box that never opened from an answer.
    EXPECT_EQ(DDMesBox("本文", "見出し", plat::MB_OK), 0);
    EXPECT_EQ(plat::fake::Dialogs().boxes.size(), 1u) << "no box without dialog mode";
    EXPECT_TRUE(Has(Debug(), "DDMesBox 失敗! 本文, 見出し\n"));
    DDRelease();
  }
}

}  // namespace
