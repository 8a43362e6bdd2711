#pragma once
// The display sits above the services but changes how some of them behave
// while it exists: boxes over a full-screen display go through it, a chooser
// over an 8-bit display wants the transmit colour black, and the Direct3D
// present paces frames itself. The display installs these when the program
// starts; without a display the services behave as on a plain desktop.

struct DisplayHooks {
  // Shows the box over the display and returns true with the answer in
  // *result, or returns false for an ordinary box.
  bool (*showBox)(const char* text, const char* caption, unsigned type, int* result) = nullptr;
  void (*chooserOpens)() = nullptr;
  void (*chooserCloses)() = nullptr;
  // True while a present exists that paces frames on its own schedule.
  bool (*presentPaces)() = nullptr;
};

void InstallDisplayHooks(const DisplayHooks& hooks);
const DisplayHooks& InstalledDisplayHooks();
