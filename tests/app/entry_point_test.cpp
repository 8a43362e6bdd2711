/*
 * Checks the program's start, message loop and shutdown by calling WinMain, InitApplication,
 * ShutdownApplication and MainWndProc on a fake platform. A test scripts the fakes (queued window
 * events, dialog clicks, forced failures), makes the call, and then reads the global settings,
 * Report.txt and what the fakes recorded. Runs that reach the message loop need a queued event to
 * end it, while tests that bypass WinMain register the class and create the window themselves
 * first. Because settings and fakes are global, a test with several cases calls SetUp again
 * between them.
 */
#include "app/entry_point.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/start_state.hpp"
#include "app/system_ini.hpp"
#include "game/game_globals.hpp"
#include "platform/clock.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_system.hpp"
#include "platform/files.hpp"
#include "stage/stage_globals.hpp"
#include "support/app_fixture.hpp"

namespace {

using kztest::ReadFile;
using kztest::WriteFile;

// Direct3D 0 is DirectDraw, 1 or a negative value is Direct3D, and 2 asks with the dialog;
// ColorBits 0 leaves the depth to the program. The default VSync of 2 leaves that choice open too:
// it settles to 1 under Direct3D, to 0 in a DirectDraw window, and in full-screen DirectDraw by
// the system version.
std::string Ini(int d3d, int window, int bits, int vsync = 2, int showFps = 1) {
  return "Direct3D=" + std::to_string(d3d) + "\r\nWindow=" + std::to_string(window) +
         "\r\nColorBits=" + std::to_string(bits) + "\r\nVSync=" + std::to_string(vsync) +
         "\r\nReserved=0\r\nShowFPS=" + std::to_string(showFps) + "\r\nActionDelay=0\r\n";
}

class EntryPointTest : public kztest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The report's processor measurement waits for the clock to move on.
    plat::fake::Clock().stepPerRead = 1;
    WriteFile("user_data/.keep", "");
  }

  // Runs the program until it has run `frames` loop turns, then presses Esc.
  int RunWithEscAfter(int pumps) {
    plat::fake::Window().onPump = [pumps](int n) {
      if (n == pumps) plat::fake::Window().hostEvents.push_back({1, plat::WM_KEYDOWN, 27, 0});
    };
    return WinMain(1, 0, "", plat::SW_SHOWNORMAL);
  }

  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
};

TEST_F(EntryPointTest, StartsRunsFramesAndClosesOnEscape) {
  WriteFile("System.ini", Ini(0, 1, 32));
  EXPECT_EQ(RunWithEscAfter(20), 0);

  std::string report = ReadFile("Report.txt");
  EXPECT_EQ(FirstLine(report), "App : ver 443");
  for (const char* label : {"\nOS : ", "\nCPU : ", "\nMem Total : ", "\nMem Free : ",
                            "\nVir Total : ", "\nVir Free : ", "\nHD Free : "}) {
    EXPECT_NE(report.find(label), std::string::npos) << label;
  }
  const plat::fake::FakeWindow& w = plat::fake::Window();
  EXPECT_EQ(w.caption, "Game");
  // 640 x 480 of client area inside the frame, centred on the 1920 x 1080 desktop.
  EXPECT_EQ(w.outer.Width(), 640 + 2 * 3);
  // The fake frame takes 3 pixels on each side and the caption 20, which makes the window 646 by
  // 506, the size other tests pass to CreateMainWindow.
  EXPECT_EQ(w.outer.Height(), 480 + 2 * 3 + 20);
  // The offset of 100 cancels out: (2020 - 746) / 2 = 637 here, and (1180 - 606) / 2 = 287 for the
  // top.
  EXPECT_EQ(w.outer.left, (100 + 1920 - (100 + 646)) / 2);
  EXPECT_EQ(w.outer.top, (100 + 1080 - (100 + 506)) / 2);
  EXPECT_TRUE(w.destroyed);
  EXPECT_EQ(MainWindowLive, 0u);
  EXPECT_EQ(plat::TimerPeriodDepth(), 0);
  EXPECT_EQ(TheSceneManager.title, nullptr);
  EXPECT_TRUE(StageGrid.empty());
  EXPECT_TRUE(PaletteCells.empty());
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
}

// An inactive program waits for messages in place of running frames. The first pump takes the
// focus away, the loop goes idle, and the idle hook then queues WM_CLOSE, without which nothing
// would end WinMain.
TEST_F(EntryPointTest, NoFramesRunWhileInactive) {
  WriteFile("System.ini", Ini(0, 1, 32));
  plat::fake::FakeWindow& w = plat::fake::Window();
  // Another application takes the focus right after the window is shown.
  w.onPump = [](int n) {
    if (n == 1) plat::fake::Window().hostEvents.push_back({1, plat::WM_ACTIVATEAPP, 0, 0});
  };
  w.onIdleWait = [] { plat::fake::Window().hostEvents.push_back({1, plat::WM_CLOSE, 0, 0}); };
  int sleepsBefore = plat::fake::Clock().sleeps;
  EXPECT_EQ(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
  EXPECT_GT(w.waits, 0);
  // Every frame ends with a 1 ms sleep: none ran.
  EXPECT_EQ(plat::fake::Clock().sleeps, sleepsBefore);
}

TEST_F(EntryPointTest, SecondInstanceShowsTheBoxAndExitsZero) {
  WriteFile("System.ini", Ini(0, 1, 32));
  plat::fake::System().heldElsewhere.insert("ゲーム");
  EXPECT_EQ(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "既に起動しています");
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].caption, "二重起動");
  EXPECT_FALSE(plat::fake::Window().created);
  // The report already has its version line, so it is created before the check for a second
  // instance, even in a start that gives up.
  EXPECT_EQ(FirstLine(ReadFile("Report.txt")), "App : ver 443");
}

TEST_F(EntryPointTest, FailedStartsExitNonZero) {
  WriteFile("System.ini", Ini(0, 1, 32));
  {
    SCOPED_TRACE("no report");
    plat::GetFileFaults().failWriteOpens = 1;
    EXPECT_NE(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
    EXPECT_FALSE(plat::fake::Window().created);
    EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  }
  SetUp();
  WriteFile("System.ini", Ini(0, 1, 32));
  {
    SCOPED_TRACE("no window");
    plat::fake::Window().failCreate = true;
    EXPECT_NE(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
  }
  SetUp();
  // 8 bits is refused for a window, so this failure comes from InitApplication with the window
  // already made. WinMain must still go through the shutdown, seen in shutDown and in the timer
  // depth of 0.
  WriteFile("System.ini", Ini(0, 1, 8));
  {
    SCOPED_TRACE("start refused");
    EXPECT_NE(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
    EXPECT_EQ(plat::TimerPeriodDepth(), 0);
    EXPECT_TRUE(StartState.shutDown);
  }
}

TEST_F(EntryPointTest, ShutdownRunsOnce) {
  WriteFile("System.ini", Ini(0, 1, 32));
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", MainWndProc));
  MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
  ASSERT_TRUE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
  plat::BeginTimerPeriod(1);  // somebody else's request stays
  ShutdownApplication(1);
  // The second call must find the shutdown done. If it ended a timer period again, it would take
  // the extra request begun above and the depth would be 0, not 1.
  ShutdownApplication(1);
  EXPECT_EQ(plat::TimerPeriodDepth(), 1);
}

TEST_F(EntryPointTest, ShutdownFreesThePlayObjectsAndTheStage) {
  WriteFile("System.ini", Ini(0, 1, 32));
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", MainWndProc));
  MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
  ASSERT_TRUE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
  StageGrid.resize(480);
  ItemList.resize(3);
  PlayField.resize(2240);
  CharacterList.resize(2);
  ThePlayer.Shots.resize(4);
  ThePlayer.Memory.Create();
  CurrentReplay.Words = {1, 2};
  ShutdownApplication(MainWindow);
  EXPECT_TRUE(StageGrid.empty());
  EXPECT_TRUE(ItemList.empty());
  // clear() alone would keep the allocation, so a capacity of 0 shows that the memory itself has
  // been given back.
  EXPECT_EQ(ItemList.capacity(), 0u);
  EXPECT_TRUE(PlayField.empty());
  EXPECT_EQ(PlayField.capacity(), 0u);
  EXPECT_TRUE(CharacterList.empty());
  EXPECT_TRUE(ThePlayer.Shots.empty());
  EXPECT_FALSE(ThePlayer.Memory);
  EXPECT_TRUE(CurrentReplay.Words.empty());
}

// The settled display settings for each System.ini and desktop.
struct ModeCase {
  const char* name;
  std::string ini;
  int desktopBits;
  int osMajor;
  bool accepted;
  // Compared for refused starts too, since the settings are settled before the refusal: 16 bits in
  // a window on a 32-bit desktop leaves 16 here.
  int direct3D, windowed, bits, vsync;
  const char* error;  // box text when refused
  int show;           // show command when accepted
};

// For a depth that a window could use but that differs from the desktop's, such as 16 on 32.
const char kDesktopMismatch[] =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
// For a depth the mode does not take at all: 8 under Direct3D, 8 or 24 in a DirectDraw window.
const char kInvalidMode[] = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";

TEST_F(EntryPointTest, ScreenModeDecision) {
  // Colour depth 0 takes the desktop's 16 in a DirectDraw window, but gives 8 in full-screen
  // DirectDraw and 32 under Direct3D, even on a 24-bit desktop. In "dd window auto" the VSync of 1
  // also settles to 0. Full-screen DirectDraw changes the requested SW_SHOWNORMAL to
  // SW_SHOWMAXIMIZED.
  const ModeCase cases[] = {
      {"d3d window auto bits", Ini(1, 1, 0), 32, 10, true, 1, 1, 32, 1, nullptr, plat::SW_SHOWNORMAL},
      {"d3d window on a 24-bit desktop", Ini(1, 1, 0), 24, 10, true, 1, 1, 32, 1, nullptr,
       plat::SW_SHOWNORMAL},
      {"d3d window 16 on 32", Ini(1, 1, 16), 32, 10, false, 1, 1, 16, 1, kDesktopMismatch, 0},
      {"d3d full auto", Ini(1, 0, 0, 0), 32, 10, true, 1, 0, 32, 0, nullptr, plat::SW_SHOWNORMAL},
      {"d3d full 8 bits", Ini(1, 0, 8), 32, 10, false, 1, 0, 8, 1, kInvalidMode, 0},
      {"negative means d3d", Ini(-3, 1, 32), 32, 10, true, 1, 1, 32, 1, nullptr, plat::SW_SHOWNORMAL},
      {"dd window auto", Ini(0, 1, 0, 1), 16, 10, true, 0, 1, 16, 0, nullptr, plat::SW_SHOWNORMAL},
      {"dd window 8 bits", Ini(0, 1, 8), 32, 10, false, 0, 1, 8, 0, kInvalidMode, 0},
      {"dd window 16 on 32", Ini(0, 1, 16), 32, 10, false, 0, 1, 16, 0, kDesktopMismatch, 0},
      {"dd window 24 bits", Ini(0, 1, 24), 32, 10, false, 0, 1, 24, 0, kInvalidMode, 0},
      {"dd full auto is 8", Ini(0, 0, 0), 32, 10, true, 0, 0, 8, 0, nullptr, plat::SW_SHOWMAXIMIZED},
      {"dd full vsync on an old os", Ini(0, 0, 16), 32, 5, true, 0, 0, 16, 1, nullptr,
       plat::SW_SHOWMAXIMIZED},
      {"dd full vsync kept", Ini(0, 0, 32, 1), 16, 10, true, 0, 0, 32, 1, nullptr,
       plat::SW_SHOWMAXIMIZED},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteFile("System.ini", c.ini);
    plat::fake::Window().desktopBits = c.desktopBits;
    plat::fake::System().os.major = static_cast<std::uint32_t>(c.osMajor);
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", MainWndProc));
    MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
    EXPECT_EQ(InitApplication(MainWindow, plat::SW_SHOWNORMAL), c.accepted);
    EXPECT_EQ(SystemSettings.Direct3D, c.direct3D);
    EXPECT_EQ(WindowedMode, c.windowed);
    EXPECT_EQ(SystemSettings.ColorBits, c.bits);
    EXPECT_EQ(ScreenBits, c.bits);
    EXPECT_EQ(SystemSettings.VSync, c.vsync);
    const auto& boxes = plat::fake::Dialogs().boxes;
    if (c.accepted) {
      EXPECT_TRUE(boxes.empty());
      ASSERT_EQ(plat::fake::Window().showCommands.size(), 1u);
      EXPECT_EQ(plat::fake::Window().showCommands[0], c.show);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.error);
      EXPECT_EQ(boxes[0].caption, "エラー");
      EXPECT_TRUE(plat::fake::Window().showCommands.empty());
    }
    ShutdownApplication(MainWindow);
  }
}

// A missing file does not stop the start: InitApplication still returns true, and the message goes
// both to a box and to the report, which the test has to create itself because WinMain is not run.
TEST_F(EntryPointTest, MissingSystemIniIsReportedAndGivesTheDefaults) {
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", MainWndProc));
  MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
  ASSERT_TRUE(CreateReport("Report.txt"));
  EXPECT_TRUE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
  // Full-screen DirectDraw at 8 bits; a current system gets no vertical sync.
  EXPECT_EQ(SystemSettings.Direct3D, 0);
  EXPECT_EQ(WindowedMode, 0);
  EXPECT_EQ(SystemSettings.ColorBits, 8);
  EXPECT_EQ(SystemSettings.VSync, 0);
  EXPECT_EQ(SystemSettings.ShowFPS, 1);
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "System.ini の読み込みに失敗しました！");
  EXPECT_EQ(FirstLine(ReadFile("Report.txt")), "System.ini の読み込みに失敗しました！");
}

TEST_F(EntryPointTest, WindowProcedureMessages) {
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", MainWndProc));
  MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 200, 100, 646, 506);
  MainWndProc(MainWindow, plat::WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(AppActive, 1);
  // Both message parameters are 0, so the rectangle must come from the window itself: 200 + 3 for
  // the left edge and 100 + 3 + 20 for the top.
  MainWndProc(MainWindow, plat::WM_MOVE, 0, 0);
  EXPECT_EQ(ClientScreenRect.left, 203);
  EXPECT_EQ(ClientScreenRect.top, 123);
  EXPECT_EQ(ClientScreenRect.Width(), 640);
  EXPECT_EQ(ClientScreenRect.Height(), 480);

  MainWndProc(MainWindow, plat::WM_KEYDOWN, 'A', 0);
  plat::Message msg;
  EXPECT_FALSE(plat::PeekMessage(&msg));
  MainWndProc(MainWindow, plat::WM_KEYDOWN, 27, 0);
  ASSERT_TRUE(plat::PeekMessage(&msg));
  EXPECT_EQ(msg.message, plat::WM_CLOSE);
  // Closing takes two steps through the queue: dispatching WM_CLOSE destroys the window and clears
  // MainWindowLive, and leaves the WM_QUIT that ends the loop waiting.
  plat::DispatchMessage(msg);
  EXPECT_EQ(MainWindowLive, 0u);
  ASSERT_TRUE(plat::PeekMessage(&msg));
  EXPECT_EQ(msg.message, plat::WM_QUIT);
}

class DrawModeDialogTest : public EntryPointTest {
 protected:
  void SetUp() override {
    EntryPointTest::SetUp();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", MainWndProc));
    MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
    WriteFile("System.ini", Ini(2, 1, 32));
  }
  // The file is 8 bytes, with the mode in byte 0, the flag in byte 4 and the rest zero:
  // WriteBoot(0, 1) writes 00 00 00 00 01 00 00 00.
  static void WriteBoot(int mode, int noAsk) {
    std::string bytes(8, '\0');
    bytes[0] = static_cast<char>(mode);
    bytes[4] = static_cast<char>(noAsk);
    WriteFile("user_data/Boot.dat", bytes);
  }
  static std::string Boot(int mode, int noAsk) {
    std::string bytes(8, '\0');
    bytes[0] = static_cast<char>(mode);
    bytes[4] = static_cast<char>(noAsk);
    return bytes;
  }
};

TEST_F(DrawModeDialogTest, StartButtonStoresTheChoiceAndTheCheckBox) {
  using plat::fake::Click;
  using plat::fake::SetCheck;
  struct Case {
    const char* name;
    plat::fake::DialogScript script;
    int direct3D;
    std::string boot;
  };
  // Button 2002 starts; 2006 picks DirectDraw and 2007 is the do-not-ask box. The second script
  // touches neither, so it stores what the dialog opened with: Direct3D, ask again.
  const Case cases[] = {
      {"directdraw, do not ask", {SetCheck(2006, 1), SetCheck(2007, 1), Click(2002)}, 0, Boot(0, 1)},
      {"direct3d, ask again", {Click(2002)}, 1, Boot(1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves a Boot.dat of (0, 1), which would skip the dialog in the second, so
    // each case needs the fixture set up anew.
    SetUp();
    plat::fake::Dialogs().scripts.push_back(c.script);
    EXPECT_TRUE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
    ASSERT_EQ(plat::fake::Dialogs().dialogs.size(), 1u);
    const plat::fake::DialogRecord& d = plat::fake::Dialogs().dialogs[0];
    EXPECT_EQ(d.resourceId, 2000);
    EXPECT_EQ(d.caption, "");
    // These are the states as the dialog opened, before the script ran: the first case checks 2006
    // later, yet 0 is recorded.
    EXPECT_EQ(d.checks.at(2005), 1u);
    EXPECT_EQ(d.checks.at(2006), 0u);
    EXPECT_EQ(d.checks.at(2007), 0u);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(SystemSettings.Direct3D, c.direct3D);
    EXPECT_EQ(ReadFile("user_data/Boot.dat"), c.boot);
  }
}

TEST_F(DrawModeDialogTest, RememberedDirectDrawIsCheckedAndThePointerIsOnStart) {
  WriteBoot(0, 0);
  plat::fake::Dialogs().scripts.push_back({plat::fake::Click(2002)});
  EXPECT_TRUE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
  ASSERT_EQ(plat::fake::Dialogs().dialogs.size(), 1u);
  const plat::fake::DialogRecord& d = plat::fake::Dialogs().dialogs[0];
  EXPECT_EQ(d.checks.at(2005), 0u);
  EXPECT_EQ(d.checks.at(2006), 1u);
  // Centred on the desktop, the pointer 181.9, 198.9 pixels into the dialog.
  plat::Rect desktop = plat::GetDesktopRect();
  EXPECT_EQ(d.rect.left, (desktop.right - d.rect.Width()) / 2);
  EXPECT_EQ(d.rect.top, (desktop.bottom - d.rect.Height()) / 2);
  // The sum is cut to a whole pixel: a left edge of 700 would give 881.9 and so 881.
  EXPECT_EQ(d.cursor.x, static_cast<int>(d.rect.left + 181.9));
  EXPECT_EQ(d.cursor.y, static_cast<int>(d.rect.top + 198.9));
  EXPECT_EQ(SystemSettings.Direct3D, 0);
}

TEST_F(DrawModeDialogTest, CancelEndsTheProgramWithoutAnotherMessage) {
  plat::fake::Dialogs().scripts.push_back({plat::fake::Click(2003)});
  EXPECT_FALSE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
  EXPECT_TRUE(StartState.cancelled);
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  EXPECT_FALSE(plat::FileExists("user_data\\Boot.dat"));
}

TEST_F(DrawModeDialogTest, CancelExitsZero) {
  // The fixture has already made a window and set the handles. WinMain has to start from nothing,
  // so globals and fakes are reset, and the clock step is set again because the report's
  // measurement depends on it.
  ResetAppGlobals();
  plat::fake::InstallFakes();
  plat::fake::Clock().stepPerRead = 1;
  plat::fake::Dialogs().scripts.push_back({plat::fake::Click(2003)});
  EXPECT_EQ(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  EXPECT_EQ(plat::TimerPeriodDepth(), 0);
}

TEST_F(DrawModeDialogTest, RememberedChoiceSkipsTheDialog) {
  WriteBoot(0, 1);
  EXPECT_TRUE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
  EXPECT_TRUE(plat::fake::Dialogs().dialogs.empty());
  EXPECT_EQ(SystemSettings.Direct3D, 0);
}

// With Direct3D=1 the stored (0, 1) is left unread and BootSettings keeps its defaults of 1 and 0,
// which differ from the file in both fields.
TEST_F(DrawModeDialogTest, BootFileIsReadOnlyWhenSystemIniAsks) {
  WriteBoot(0, 1);
  WriteFile("System.ini", Ini(1, 1, 32));
  EXPECT_TRUE(InitApplication(MainWindow, plat::SW_SHOWNORMAL));
  EXPECT_EQ(BootSettings.DrawingMode, 1);
  EXPECT_EQ(BootSettings.DoNotAsk, 0);
  EXPECT_EQ(SystemSettings.Direct3D, 1);
  EXPECT_TRUE(plat::fake::Dialogs().dialogs.empty());
}

}  // namespace
