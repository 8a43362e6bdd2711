#pragma once
// The shell's own process-wide state, kept together so tests can reset it.
#include "core/main_window.hpp"
#include "core/scene_ids.hpp"
#include "core/system_settings.hpp"
#include "platform/types.hpp"

struct BootSettingsRec {
  int DrawingMode = 1;  // 1 Direct3D, 0 DirectDraw
  int DoNotAsk = 0;
};

extern plat::Handle AppInstance;
extern int AppActive;

extern BootSettingsRec BootSettings;

// Puts every value of the shell and of the services below it back to its
// program-start state.
void ResetAppGlobals();
