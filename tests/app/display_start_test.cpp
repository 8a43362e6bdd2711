// The display as the start sets it up, the frames present it, and the
// window procedure and the shutdown look after it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/entry_point.hpp"
#include "app/scene_manager.hpp"
#include "core/message_box.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/display_context.hpp"
#include "gfx/palette.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "support/app_fixture.hpp"

namespace {

using kztest::ReadFile;
using kztest::WriteFile;

// Returns the whole settings file with CRLF line ends. Only the four display settings vary; the
// others are fixed so that the tests differ in nothing else.
std::string Ini(int d3d, int window, int bits, int vsync) {
  return "Direct3D=" + std::to_string(d3d) + "\r\nWindow=" + std::to_string(window) +
         "\r\nColorBits=" + std::to_string(bits) + "\r\nVSync=" + std::to_string(vsync) +
         "\r\nReserved=0\r\nShowFPS=1\r\nActionDelay=0\r\n";
}

// Prepares the window and the report but leaves the start to StartWith, so that a test can first
// plant display faults or remove pictures.
class DisplayStartTest : public kztest::AppTest {
 protected:
  // Some tests call this again in mid-test to make a second start. The fake desktop has 32 bits,
  // the depth the windowed cases ask for.
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", MainWndProc));
    MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
    ASSERT_EQ(CreateReport("Report.txt"), 1);
    plat::fake::Window().desktopBits = 32;
  }
  // Also runs after tests that have already shut down, so ShutdownApplication has to bear a second
  // call. The count of live objects is taken after it, to catch anything the shutdown leaves
  // behind.
  void TearDown() override {
    ShutdownApplication(MainWindow);
    EXPECT_EQ(plat::LiveDisplayObjects(), 0) << "the shutdown releases the display";
    AppTest::TearDown();
  }
  // The settings file must be written before InitApplication, which takes the display choice from
  // it. Returns false when the start gives up.
  bool StartWith(int d3d, int window, int bits, int vsync = 1) {
    WriteFile("System.ini", Ini(d3d, window, bits, vsync));
    return InitApplication(MainWindow, plat::SW_SHOWNORMAL);
  }
};

TEST_F(DisplayStartTest, EachBackEndComesUpWindowedAndFullScreenAndShowsFrames) {
  struct Case {
    int d3d, window, bits;
  };
  // Covers windowed and full-screen starts for both back ends; the 8-bit display is tried under
  // DirectDraw only.
  for (const Case& c : {Case{1, 1, 32}, Case{1, 0, 32}, Case{1, 0, 16}, Case{0, 1, 32}, Case{0, 0, 8},
                        Case{0, 0, 16}, Case{0, 0, 32}}) {
    SCOPED_TRACE(std::to_string(c.d3d) + " " + std::to_string(c.window) + " " + std::to_string(c.bits));
    SetUp();
    ASSERT_TRUE(StartWith(c.d3d, c.window, c.bits));
    // Together with the next check this proves that exactly one back end exists, the one asked
    // for.
    EXPECT_EQ(lpDTCon != nullptr, c.d3d == 1);
    EXPECT_EQ(lpDDCon != nullptr, c.d3d == 0);
    EXPECT_EQ(DDInitialized, 1);
    EXPECT_EQ(DDBitsPerPixel, c.bits);
    EXPECT_EQ(plat::fake::Presenter().fullscreen, c.window == 0);
    EXPECT_TRUE(SurfaceSlots[1].lpDT || SurfaceSlots[1].lpDDS) << "the frame-rate sheet";
    EXPECT_EQ(SurfaceSlots[2].lpDT || SurfaceSlots[2].lpDDS, false) << "the scenes make the rest";
    // The sum is zero only if the entry is black, so any colour shows that the palette was filled.
    EXPECT_NE(BasePalette[35].peRed + BasePalette[35].peGreen + BasePalette[35].peBlue, 0);
    EXPECT_EQ(ScreenPalette[35].peBlue, BasePalette[35].peBlue);
    std::string report = ReadFile("Report.txt");
    EXPECT_NE(report.find(c.window ? "Mode : Window\n" : "Mode : Fullscreen\n"), std::string::npos);
    EXPECT_NE(report.find("Bpp : " + std::to_string(c.bits) + "\n"), std::string::npos);
    EXPECT_EQ(report.find("VRAM Total : ") != std::string::npos, c.d3d == 0);
    if (c.d3d == 0) {
      EXPECT_EQ(UseTimerPacing, c.window ? 1 : 0);
    }
    // Counted after the start, so presents made while starting do not help the check. It asks for
    // at least three more, since a frame may present more than once.
    int before = plat::fake::Presenter().presents;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(SceneManager::RunFrame(), 1);
    EXPECT_GE(plat::fake::Presenter().presents, before + 3);
    // An unexpected box becomes a failure that quotes its text, which tells more than a wrong
    // count would.
    for (const auto& b : plat::fake::Dialogs().boxes) ADD_FAILURE() << b.text;
    // Each round makes its own window and display, so this one is released before the next SetUp;
    // TearDown would only see the last.
    ShutdownApplication(MainWindow);
    EXPECT_EQ(plat::LiveDisplayObjects(), 0);
    EXPECT_FALSE(plat::fake::Presenter().fullscreen);
  }
}

// Only the Direct3D creation fails here. The start must then change the setting itself, not just
// the back end, and keep the requested full screen and 16 bits.
TEST_F(DisplayStartTest, AFailingDirect3DStartComesUpUnderDirectDraw) {
  plat::GetDisplayFaults().failDirect3DCreate = 1;
  ASSERT_TRUE(StartWith(1, 0, 16));
  EXPECT_EQ(SystemSettings.Direct3D, 0);
  EXPECT_EQ(lpDTCon, nullptr);
  ASSERT_NE(lpDDCon, nullptr);
  EXPECT_EQ(DDBitsPerPixel, 16);
  const auto& shows = plat::fake::Window().showCommands;
  // One show for the first attempt and one for the fallback.
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[1], plat::SW_SHOWMAXIMIZED) << "full screen is shown maximised again";
  EXPECT_NE(ReadFile("Report.txt").find("ビデオカードがDirectX9をサポートしていません！\n"), std::string::npos);
  EXPECT_EQ(SurfaceSlots[7].alias, nullptr) << "DirectDraw keeps real copies";
}

// The first start fails under both back ends in turn. The second asks for DirectDraw directly, and
// its failure must not lead to an attempt with Direct3D.
TEST_F(DisplayStartTest, NoDisplayAtAllEndsTheStart) {
  plat::GetDisplayFaults().failDirect3DCreate = 1;
  plat::GetDisplayFaults().failDirectDrawCreate = 1;
  EXPECT_FALSE(StartWith(1, 1, 32));
  SetUp();
  plat::GetDisplayFaults().failDirectDrawCreate = 1;
  EXPECT_FALSE(StartWith(0, 1, 32));
  EXPECT_EQ(plat::fake::Window().showCommands.size(), 1u) << "no retry from DirectDraw";
}

TEST_F(DisplayStartTest, Direct3DGetsItsTextureFailureTextAndLinkedSlots) {
  ASSERT_TRUE(StartWith(1, 1, 32));
  EXPECT_EQ(lpDTCon->textureFailureMessage,
            "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
            "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。");
  // Slots 7 and 25 point to the slot before them instead of holding a picture of their own, unlike
  // under DirectDraw, where the alias of slot 7 stays null.
  EXPECT_EQ(SurfaceSlots[7].alias, &SurfaceSlots[6]);
  EXPECT_EQ(SurfaceSlots[25].alias, &SurfaceSlots[24]);
}

TEST_F(DisplayStartTest, TheReportDescribesTheDirect3DDevice) {
  ASSERT_TRUE(StartWith(1, 1, 32));
  std::string report = ReadFile("Report.txt");
  // Each piece is searched for separately, so their order in the report is not checked; pieces
  // that span a line break do fix which lines follow each other.
  for (const char* line : {"Device HAL-HARD\nX8R8G8B8\n", "Mode : Window\nBpp : 32\n", "MB\n---デバイス0",
                           "---デバイス0\nDescription : ", "TextureMaxSize : (4096,4096)\n",
                           "TextureMaxBlend : (8,8)\n", "D3DPTEXTURECAPS_POW2\n", "AU-SU× AU-TE× \n",
                           "DY-SU× DY-TE○ \n", "RE-SU○ RE-TE○ \n", "WR-SU？ WR-TE？ \n"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  EXPECT_EQ(report.find("D3DPTEXTURECAPS_SQUAREONLY"), std::string::npos);
}

// Both missing files end the start, but differently: the first is reported in a box, the second
// fails without one.
TEST_F(DisplayStartTest, MissingPicturesEndTheStart) {
  std::filesystem::remove("bmp/Debug.bmp");
  EXPECT_FALSE(StartWith(0, 0, 8));
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "bmp\\Debug.bmp の読み込みに失敗！");
  SetUp();
  std::filesystem::remove("bmp/Palette.bmp");
  EXPECT_FALSE(StartWith(1, 1, 32));
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
}

TEST_F(DisplayStartTest, ALostDeviceIsRepairedThroughTheWindowProcedure) {
  ASSERT_TRUE(StartWith(1, 0, 32));
  ASSERT_EQ(SceneManager::RunFrame(), 1);
  // The loss takes three steps: the next frame lets the texture go, the frame after MakeResettable
  // resets the device and reloads it, and a further one presents. RunFrame must return 1
  // throughout, or the game would end over a lost device.
  lpDevice->LoseDevice();
  ASSERT_EQ(SceneManager::RunFrame(), 1);
  EXPECT_EQ(SurfaceSlots[1].lpDT->texture, nullptr) << "let go while the device is lost";
  lpDevice->MakeResettable();
  int before = plat::fake::Presenter().presents;
  ASSERT_EQ(SceneManager::RunFrame(), 1);
  EXPECT_EQ(lpDevice->TestCooperativeLevel(), plat::D3D_OK);
  EXPECT_NE(SurfaceSlots[1].lpDT->texture, nullptr);
  ASSERT_EQ(SceneManager::RunFrame(), 1);
  EXPECT_GT(plat::fake::Presenter().presents, before);
}

// A single frame has to restore both the primary surface and the picture slots.
TEST_F(DisplayStartTest, LostDirectDrawSurfacesComeBackAtTheNextFrame) {
  ASSERT_TRUE(StartWith(0, 0, 16));
  lpDD->LoseSurfaces();
  ASSERT_EQ(SceneManager::RunFrame(), 1);
  EXPECT_EQ(PrimarySurface.lpDDS->surface->IsLost(), plat::DD_OK);
  EXPECT_EQ(SurfaceSlots[1].lpDDS->surface->IsLost(), plat::DD_OK);
}

TEST_F(DisplayStartTest, BoxesOverAFullScreenDisplayGoThroughDialogMode) {
  ASSERT_TRUE(StartWith(0, 0, 16));
  ShowError("読み込みに失敗しました");
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].owner, MainWindow);
  // The full-screen display must be gone before SetUp makes the window for the second start.
  ShutdownApplication(MainWindow);
  SetUp();
  ASSERT_TRUE(StartWith(0, 1, 32));
  ShowError("読み込みに失敗しました");
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].owner, 0u) << "a window's boxes are ordinary";
}

TEST_F(DisplayStartTest, PaletteMessagesAttachThePaletteAgain) {
  ASSERT_TRUE(StartWith(0, 0, 8));
  plat::DirectDrawSurface* primary = PrimarySurface.lpDDS->surface;
  // Taken off by hand, so that a palette found later can only have come from the message.
  primary->SetPalette(nullptr);
  // The third argument names the window that changed the palette. Answering one's own change would
  // cause another message, so it has to be ignored; 77 below stands for some other window.
  MainWndProc(MainWindow, plat::WM_PALETTECHANGED, MainWindow, 0);
  EXPECT_EQ(primary->Palette(), nullptr) << "our own change";
  MainWndProc(MainWindow, plat::WM_PALETTECHANGED, 77, 0);
  EXPECT_EQ(primary->Palette(), DDPalette);
  // Removed again, or the last check would pass on the palette attached by the message before.
  primary->SetPalette(nullptr);
  MainWndProc(MainWindow, plat::WM_QUERYNEWPALETTE, 0, 0);
  EXPECT_EQ(primary->Palette(), DDPalette);
}

}  // namespace
