#pragma once
// The program's start and end: the entry point, the main window's procedure,
// the set-up after the window exists and the ordered teardown.
#include "gfx/display_present.hpp"  // WM_DDRESTORE
#include "platform/window.hpp"

int WinMain(plat::Handle instance, plat::Handle previous, const char* commandLine, int showCommand);
plat::LResult MainWndProc(plat::Handle window, std::uint32_t message, plat::WParam wParam,
                          plat::LParam lParam);
bool InitApplication(plat::Handle window, int showCommand);
// The start from the settled SystemSettings on: screen-mode checks, display,
// palette, fonts, sounds, construction settings, music, play record and key
// configuration. InitApplication runs it after System.ini and the back-end
// choice; the headless runner with settings of its own.
bool StartWithSettings(plat::Handle window, int showCommand);
void ShutdownApplication(plat::Handle window);

