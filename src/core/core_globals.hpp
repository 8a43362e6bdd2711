#pragma once
// The process-wide values the services keep (the main window, the settings,
// the scene hand-over, the frame rate), back to their program-start state.

void ResetCoreGlobals();
