#pragma once
// System.ini (seven values read by position), Boot.dat (the remembered
// drawing mode) and the drawing-mode dialog's procedure.
#include "app/app_globals.hpp"
#include "platform/window.hpp"

constexpr char kSystemIniPath[] = "System.ini";
constexpr char kBootFilePath[] = "user_data\\Boot.dat";

int ReadSystemIni(const char* path, SystemSettingsRec* settings);
int ReadBootFile(BootSettingsRec* settings);
int WriteBootFile(const BootSettingsRec* settings);

plat::LResult DrawModeDialogProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                                 plat::LParam lParam);
