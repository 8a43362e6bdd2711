/*
 * Defines the shared process-wide values and puts them back on request. Each starting value stands
 * both in its definition and in ResetCoreGlobals, so the two must be changed together.
 */
#include "core/core_globals.hpp"

#include "core/frame_timing.hpp"
#include "core/main_window.hpp"
#include "core/scene_ids.hpp"
#include "core/system_settings.hpp"

plat::Handle MainWindow = 0;
plat::Handle MainWindowLive = 0;
SystemSettingsRec SystemSettings{};
int CurrentScene = 0;
int NextScene = 0;
int SceneEntryKind = 0;
int SceneFadeIdle = 1;
int FrameRate = 60;
int UseTimerPacing = 0;

void ResetCoreGlobals() {
  MainWindow = 0;
  MainWindowLive = 0;
  SystemSettings = SystemSettingsRec{};
  CurrentScene = 0;
  NextScene = 0;
  SceneEntryKind = 0;
  SceneFadeIdle = 1;
  FrameRate = 60;
  UseTimerPacing = 0;
}
