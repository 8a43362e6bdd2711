#pragma once
// The application shell's process-wide state, kept together so tests can
// reset it between cases.
#include "platform/types.hpp"

struct SystemSettingsRec {
  int Direct3D = 0;
  int Window = 0;
  int ColorBits = 0;
  int VSync = 2;
  int Reserved = 0;
  int ShowFPS = 1;
  int ActionDelayVariant = 0;
};

struct BootSettingsRec {
  int DrawingMode = 1;  // 1 Direct3D, 0 DirectDraw
  int DoNotAsk = 0;
};

class PlayScene;

extern plat::Handle AppInstance;
extern plat::Handle MainWindow;
extern plat::Handle MainWindowLive;
extern int AppActive;
extern int WindowedMode;
extern int ScreenBits;
extern int UseTimerPacing;
extern plat::Rect ClientScreenRect;
extern int FrameRate;

extern SystemSettingsRec SystemSettings;
extern BootSettingsRec BootSettings;

// Scene hand-over (scene numbers 0 title, 1 select, 2 play, 3 editor).
extern int CurrentScene;
extern int NextScene;
extern int SceneEntryKind;
extern PlayScene* CurrentPlayScene;

// Puts every value above back to its program-start state.
void ResetAppGlobals();
