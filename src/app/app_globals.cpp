/*
 * Defines the application's global state and a reset that returns it, after the core globals, to
 * its starting values.
 */
#include "app/app_globals.hpp"

#include "app/start_state.hpp"
#include "core/core_globals.hpp"

plat::Handle AppInstance = 0;
int AppActive = 0;
BootSettingsRec BootSettings{};
StartStateRec StartState{};

void ResetAppGlobals() {
  ResetCoreGlobals();
  AppInstance = 0;
  AppActive = 0;
  BootSettings = BootSettingsRec{};
  StartState = StartStateRec{};
}
