#pragma once
// Runs the start as the entry point does, up to the message loop: a window of
// the program's class, System.ini for windowed 32-bit DirectDraw, then
// InitApplication.
#include "app/app_globals.hpp"
#include "app/entry_point.hpp"
#include "support/temp_dir.hpp"

namespace kztest {

inline void WriteWindowedIni() {
  WriteFile("System.ini",
            "Direct3D=0\r\nWindow=1\r\nColorBits=32\r\nVSync=2\r\nReserved=0\r\nShowFPS=1\r\n"
            "ActionDelay=0\r\n");
}

inline bool StartApplication() {
  WriteWindowedIni();
  if (!plat::RegisterWindowClass("Morvala", MainWndProc)) return false;
  plat::Handle window = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
  if (!window) return false;
  MainWindow = window;
  MainWindowLive = window;
  return InitApplication(window, plat::SW_SHOWNORMAL);
}

}  // namespace kztest
