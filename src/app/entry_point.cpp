/*
 * Starts the program, runs it and takes it down. WinMain opens the report, refuses a second
 * instance, makes and centres the window, then hands over to InitApplication and RunMessageLoop.
 * The settings are narrowed in a fixed order: back end first, then WindowedMode, vertical sync and
 * colour depth, since the later steps read the earlier results. StartState carries what the
 * teardown and the exit code need to know, so ShutdownApplication can also follow a start that
 * stopped half-way.
 */
#include "app/entry_point.hpp"

#include <algorithm>
#include <iterator>
#include <memory>

#include "app/app_globals.hpp"
#include "app/scene_manager.hpp"
#include "app/start_state.hpp"
#include "app/system_ini.hpp"
#include "app/system_report.hpp"
#include "core/frame_timing.hpp"
#include "core/input.hpp"
#include "core/key_config.hpp"
#include "core/logs.hpp"
#include "core/message_box.hpp"
#include "core/music.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/display_present.hpp"
#include "gfx/display_report.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"
#include "gfx/transmit.hpp"
#include "platform/clock.hpp"
#include "platform/dialogs.hpp"
#include "platform/system.hpp"
#include "res/dialog_resources.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "stage/version.hpp"

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// A start that failed for a reason of its own exits non-zero; one the user
// turned down exits 0.
constexpr int kExitStartFailed = 1;

// Used when System.ini cannot be read. The 0 in ColorBits and the 2 in VSync mean automatic and
// are settled later: this full-screen DirectDraw start ends with 8 bits, and with VSync 0 on
// system version 6.0 or later, else 1.
void ApplyDefaultSystemSettings() {
  SystemSettings.Direct3D = 0;
  SystemSettings.Window = 0;
  SystemSettings.ColorBits = 0;
  SystemSettings.VSync = 2;
  SystemSettings.Reserved = 0;
  SystemSettings.ShowFPS = 1;
  SystemSettings.ActionDelayVariant = 0;
}

// The back end: asked in the drawing-mode dialog when System.ini wants it.
bool ChooseBackEnd() {
  // 2 or more leaves the choice open: DrawingMode decides, after the dialog unless DoNotAsk is
  // set. Below 2 the setting itself decides.
  if (SystemSettings.Direct3D >= 2) {
    ReadBootFile(&BootSettings);
    if (BootSettings.DoNotAsk == 0) {
      plat::LResult r =
          plat::DialogBoxParam(DrawModeDialogTemplate(), MainWindowLive, DrawModeDialogProc, 0);
      // A dialog result of 0 is the user's refusal; the flag makes WinMain exit with 0 instead of
      // kExitStartFailed.
      if (r == 0) {
        StartState.cancelled = true;
        return false;
      }
    }
    SystemSettings.Direct3D = BootSettings.DrawingMode == 1 ? 1 : 0;
  } else {
    SystemSettings.Direct3D = SystemSettings.Direct3D != 0 ? 1 : 0;
  }
  return true;
}

// Needs Direct3D and WindowedMode in their final form. An explicit 0 or 1 is kept, except that
// windowed DirectDraw is forced to 0; 2 or more is automatic and becomes 1 under Direct3D.
void SettleVSync() {
  int& vsync = SystemSettings.VSync;
  if (SystemSettings.Direct3D) {
    if (vsync >= 2) vsync = 1;
  } else if (WindowedMode) {
    vsync = 0;
  } else if (vsync >= 2) {
    vsync = IsOsAtLeast(6, 0) ? 0 : 1;
  }
}

// A depth of 0 is automatic. In a window it takes the desktop's depth, which CheckScreenMode later
// compares it with; full screen it becomes 32 for Direct3D and 8 for DirectDraw.
void SettleColorBits() {
  int& bits = SystemSettings.ColorBits;
  if (bits == 0) {
    if (WindowedMode) {
      bits = plat::GetDesktopBitsPerPixel();
    } else {
      bits = SystemSettings.Direct3D ? 32 : 8;
    }
  }
  ScreenBits = bits;
}

}  // namespace

namespace {

bool InitDisplay() {
  int vsync = SystemSettings.VSync != 0 ? 1 : 0;
  return DDInit(SystemSettings.Direct3D, MainWindowLive, kClientWidth, kClientHeight, ScreenBits,
                vsync, WindowedMode, 1, 60, vsync, SurfaceSlots, BitmapList, kBitmapCount, 0);
}

// The display, its report, the palette with the transmit colour and the
// frame-rate sheet. A Direct3D display that cannot be set up is tried once
// more as DirectDraw.
bool StartDisplay(plat::Handle window, int showCommand) {
  bool up = InitDisplay();
  if (!up && SystemSettings.Direct3D) {
    // The failed attempt is released before the retry. ScreenBits stays as settled for Direct3D,
    // so an automatic full-screen start retries at 32 bits; CheckScreenMode accepts for DirectDraw
    // every depth it accepts for Direct3D.
    DDRelease();
    SystemSettings.Direct3D = 0;
    // Full-screen DirectDraw wants a maximised window, but InitApplication showed this one with
    // showCommand because Direct3D was still chosen.
    plat::ShowWindow(window, SystemSettings.Window == 0 ? plat::SW_SHOWMAXIMIZED : showCommand);
    up = InitDisplay();
  }
  if (!up) {
    DebugLog("DDInit失敗");
    return false;
  }
  if (lpDTCon) {
    lpDTCon->textureFailureMessage =
        "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\nSystem.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";
    LinkDerivedSlots();
  }
  WriteDisplayReport(DescribeDisplay(), 1);
  DebugLog("DDInit成功");

  if (lpDTCon || DDPalette) {
    if (!DDLoadPaletteFromFile(BasePalette, BitmapList[0].path, WindowedMode)) {
      DebugLog("DDLoadPaletteFromFile失敗");
      return false;
    }
    std::copy(std::begin(BasePalette), std::end(BasePalette), std::begin(ScreenPalette));
    if (!DDSetTransmit(BitmapList[0].path)) {
      DebugLog("DDSetTransmit失敗");
      return false;
    }
  }
  if (!lpDTCon) {
    std::uint32_t hz = 0;
    // hz stays 0 when it is not asked for, and so counts as not 60. Only full-screen DirectDraw
    // with vertical sync at exactly 60 Hz goes without the timer: 75 Hz gives 1, 60 Hz gives 0.
    if (!WindowedMode && lpDD) lpDD->GetMonitorFrequency(&hz);
    UseTimerPacing = WindowedMode || SystemSettings.VSync == 0 || hz != 60 ? 1 : 0;
  }
  const int frameRateSheet[] = {1};
  return DDCreateSurfaceFromBitmapList(SurfaceSlots, frameRateSheet, 1);
}

}  // namespace

namespace {

// The stage model's cells and texts, the play objects and grid, and the
// replay logs, with their storage.
void ReleaseStageData() {
  // The texts are freed while the cells that hold them still exist. Swapping with an empty
  // temporary then gives back the vector's storage, which clear() would keep.
  FreeCellTexts(PaletteCells, 0);
  FreeCellTexts(StageGrid, 1);
  FreeCellTexts(UndoGrid, 1);
  CellVector().swap(StageGrid);
  CellVector().swap(UndoGrid);
  FreePlayObjects();
  InputLog().swap(CurrentReplay.Words);
  InputLog().swap(PreviousReplay.Words);
  CellVector().swap(PaletteCells);
}

}  // namespace

// Full screen ignores desktopBits. 16 and 32 bits pass on either back end, in a window only when
// equal to the desktop; 8 bits pass only for full-screen DirectDraw. A 16-bit window on a 32-bit
// desktop is a mismatch, while an 8-bit window or a depth of 24 is invalid.
int CheckScreenMode(int direct3D, int windowed, int bits, int desktopBits) {
  bool deep = bits == 16 || bits == 32;
  bool fits = !windowed || bits == desktopBits;
  bool accepted = direct3D ? deep && fits : (bits == 8 && !windowed) || (deep && fits);
  if (accepted) return kScreenModeOk;
  return windowed && deep ? kScreenModeDesktopMismatch : kScreenModeInvalid;
}

bool InitApplication(plat::Handle window, int showCommand) {
  plat::BeginTimerPeriod(1);
  StartState.timerPeriod = true;

  if (!ReadSystemIni(kSystemIniPath, &SystemSettings)) {
    ReportErrorF("System.ini の読み込みに失敗しました！");
    ApplyDefaultSystemSettings();
  }
  if (!ChooseBackEnd()) return false;

  WindowedMode = SystemSettings.Window != 0 ? 1 : 0;
  SettleVSync();
  SettleColorBits();

  int desktopBits = WindowedMode ? plat::GetDesktopBitsPerPixel() : 0;
  switch (CheckScreenMode(SystemSettings.Direct3D, WindowedMode, ScreenBits, desktopBits)) {
    case kScreenModeOk:
      break;
    case kScreenModeDesktopMismatch:
      ShowErrorF("画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！");
      return false;
    default:
      ShowErrorF("画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！");
      return false;
  }
  bool maximised = !SystemSettings.Direct3D && !WindowedMode;
  plat::ShowWindow(window, maximised ? plat::SW_SHOWMAXIMIZED : showCommand);

  if (!StartDisplay(window, showCommand)) return false;

  // The automatic mode keeps glyph caches under DirectDraw only.
  if (DefaultFontDesc.fastMode == 2) DefaultFontDesc.fastMode = lpDTCon ? 0 : 1;
  if (!CreateFonts(&MainFont, &DefaultFontDesc, 1)) return false;

  if (!DS_Init(window, 22050, 8, 1)) {
    DebugLog("DS_Init失敗！");
    return false;
  }
  if (!DSCreateBufferGroup(SoundGroups, WaveTable)) {
    DebugLog("DSCreateBufferGroup失敗！");
    return false;
  }

  // A missing construction file means the built-in construction.
  if (!ReadConstruction(kConstructionPath, &ConstructionRecord)) ConstructionRecord = ConstructionRec{};
  FrameRate = ConstructionFrameRateFor(ConstructionRecord);

  if (ConstructionRecord.MusicOn != 0) {
    TheMidiPlayer.Enable();
    if (!ResizeSound(&TheMidiPlayer, 1)) {
      DebugLog("ResizeSound失敗！");
      return false;
    }
    TheMidiPlayer.CurrentMusic = -1;
  }

  ReadPlayRecord(&PlayRecord);  // a missing record keeps one world and one hell stage open
  // Applied after the read, so the construction's overrides act on the stored record.
  ApplyConstructionOverrides(ConstructionRecord, &PlayRecord);

  SetDefaultJoyButtons(&MainInput);
  if (!ReadKeyConfig("user_data\\CustomKey.dat", &KeyConfig)) SetDefaultKeyConfig(&KeyConfig);
  return true;
}

// Reached from a failed start, from WM_QUIT and from a frame that could not run; the flag makes
// later calls do nothing.
void ShutdownApplication(plat::Handle) {
  if (StartState.shutDown) return;
  StartState.shutDown = true;
  if ((lpDTCon || lpDDCon) && MainFont.m_lpFastFont_FullAdd) {
    ReportF("Font16 : %d", MainFont.m_lpFastFont_FullAdd->count);
  }
  if (StartState.timerPeriod) {
    plat::EndTimerPeriod(1);
    StartState.timerPeriod = false;
  }
  ReleaseStageData();
  DS_Release();
  TheMidiPlayer.CloseAll();
  TheMidiPlayer.Disable();
  SceneManager::DestroyScenes();
  MainFont.Release();
  if (WindowedMode == 1) {
    DDEnd();
  } else {
    DDRelease();
  }
}

plat::LResult MainWndProc(plat::Handle window, std::uint32_t message, plat::WParam wParam,
                          plat::LParam lParam) {
  switch (message) {
    case plat::WM_DESTROY:
      // Only the live handle is cleared. MainWindow keeps its value, and the loop still passes it
      // to ShutdownApplication.
      MainWindowLive = 0;
      plat::PostQuitMessage(0);
      return 0;
    case plat::WM_MOVE: {
      plat::Rect client{};
      plat::GetClientRect(window, &client);
      plat::Point topLeft = plat::ClientToScreen(window, {client.left, client.top});
      plat::Point bottomRight = plat::ClientToScreen(window, {client.right, client.bottom});
      ClientScreenRect = plat::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
      return 0;
    }
    case plat::WM_PAINT:
      return 0;
    case plat::WM_CLOSE:
      // The load thread is stopped while the window still exists. DestroyWindow then brings
      // WM_DESTROY, whose quit message ends the loop.
      TheLoadRequest.StopThread();
      plat::DestroyWindow(window);
      return 0;
    case plat::WM_ACTIVATEAPP:
      AppActive = static_cast<int>(wParam);
      return 0;
    case plat::MM_MCINOTIFY:
      RestartFinishedMusic(window, wParam, lParam);
      return 0;
    case plat::WM_KEYDOWN:
      if (wParam == plat::VK_ESCAPE) plat::PostMessage(window, plat::WM_CLOSE, 0, 0);
      return 0;
    case plat::WM_PALETTECHANGED:
      // Attaching the palette can itself raise this message, so the window ignores the one it
      // caused.
      if (wParam != window) AttachDisplayPalette();
      return 0;
    case plat::WM_QUERYNEWPALETTE:
      AttachDisplayPalette();
      return 0;
    case WM_DDRESTORE:
      DDRestoreSurface();
      return 0;
    default:
      return plat::DefWindowProc(window, message, wParam, lParam);
  }
}

namespace {

// Waiting messages go first, one per turn, and a frame runs only when the queue is empty. An
// inactive program blocks in WaitMessage rather than spinning.
int RunMessageLoop() {
  for (;;) {
    plat::Message msg;
    if (plat::PeekMessage(&msg)) {
      if (msg.message == plat::WM_QUIT) {
        ShutdownApplication(MainWindow);
        return static_cast<int>(msg.wParam);
      }
      plat::DispatchMessage(msg);
    } else if (AppActive == 0) {
      plat::WaitMessage();
    } else if (SceneManager::RunFrame() == 1) {
      plat::SleepMs(1);
    } else {
      ShutdownApplication(MainWindow);
      return 0;
    }
  }
}

}  // namespace

int WinMain(plat::Handle instance, plat::Handle, const char*, int showCommand) {
  SetDebugLog(0, "KZ_Game.txt");
  if (!CreateReport("Report.txt")) return kExitStartFailed;
  ReportF("App : ver %s", AppVersion);
  WriteSystemReport();

  bool alreadyRunning = false;
  std::unique_ptr<plat::InstanceLock> lock = plat::AcquireInstanceLock("ゲーム", &alreadyRunning);
  if (alreadyRunning) {
    plat::MessageBox(0, "既に起動しています", "二重起動", plat::MB_OK);
    return 0;
  }

  AppInstance = instance;
  if (!plat::RegisterWindowClass("Morvala", MainWndProc)) return kExitStartFailed;
  int width = kClientWidth + 2 * plat::DialogFrameWidth();
  int height = kClientHeight + 2 * plat::DialogFrameHeight() + plat::CaptionHeight();
  plat::Handle window = plat::CreateMainWindow("Morvala", "Game", 100, 100, width, height);
  if (!window) return kExitStartFailed;
  MainWindow = window;
  MainWindowLive = window;

  plat::Rect outer{};
  plat::GetWindowRect(window, &outer);
  plat::Rect desktop = plat::GetDesktopRect();
  // left minus right is the negative width, so this is half of the free space: on a desktop 1920
  // wide, an outer width of 646 gives x = 637.
  int x = (outer.left + desktop.right - outer.right) / 2;
  int y = (outer.top + desktop.bottom - outer.bottom) / 2;
  plat::MoveWindow(window, x, y, outer.Width(), outer.Height());

  if (!InitApplication(window, showCommand)) {
    ShutdownApplication(window);
    return StartState.cancelled ? 0 : kExitStartFailed;
  }
  return RunMessageLoop();
}
