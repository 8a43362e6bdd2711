#pragma once
// What the start has set up so far, so that the teardown releases only what
// exists, and releases it once.

struct StartStateRec {
  bool timerPeriod = false;
  bool cancelled = false;  // the user turned the start down in the dialog
  bool shutDown = false;
};

extern StartStateRec StartState;

enum ScreenModeCheck { kScreenModeOk = 0, kScreenModeDesktopMismatch = 1, kScreenModeInvalid = 2 };

// Whether the settled display settings can be used; desktopBits is 0 in full screen.
int CheckScreenMode(int direct3D, int windowed, int bits, int desktopBits);
