#pragma once
// The seven values of System.ini, read once at start. Direct3D, ColorBits and
// VSync are overwritten in memory once the screen mode is settled.

struct SystemSettingsRec {
  int Direct3D = 0;
  int Window = 0;
  int ColorBits = 0;
  int VSync = 2;
  int Reserved = 0;
  int ShowFPS = 1;
  int ActionDelayVariant = 0;
};

extern SystemSettingsRec SystemSettings;
