#include "app/app_globals.hpp"

#include "app/start_state.hpp"

plat::Handle AppInstance = 0;
plat::Handle MainWindow = 0;
plat::Handle MainWindowLive = 0;
int AppActive = 0;
int WindowedMode = 0;
int ScreenBits = 0;
int UseTimerPacing = 0;
plat::Rect ClientScreenRect{};
int FrameRate = 60;

SystemSettingsRec SystemSettings{};
BootSettingsRec BootSettings{};

int CurrentScene = 0;
int NextScene = 0;
int SceneEntryKind = 0;
PlayScene* CurrentPlayScene = nullptr;
StartStateRec StartState{};

void ResetAppGlobals() {
  AppInstance = 0;
  MainWindow = 0;
  MainWindowLive = 0;
  AppActive = 0;
  WindowedMode = 0;
  ScreenBits = 0;
  UseTimerPacing = 0;
  ClientScreenRect = plat::Rect{};
  FrameRate = 60;
  SystemSettings = SystemSettingsRec{};
  BootSettings = BootSettingsRec{};
  CurrentScene = 0;
  NextScene = 0;
  SceneEntryKind = 0;
  CurrentPlayScene = nullptr;
  StartState = StartStateRec{};
}
