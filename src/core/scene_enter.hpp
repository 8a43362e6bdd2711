#pragma once
// A scene runs its enter step at the start of its first update. A text thrown
// by the step closes the program in order; the mode moves on either way.
#include "core/logs.hpp"
#include "core/main_window.hpp"

template <typename Enter>
void RunEnterStep(int* mode, Enter enter) {
  if (*mode != -1) return;
  try {
    enter();
  } catch (const char* text) {
    FatalLogF(MainWindowLive, "%s", text);
  }
  *mode = 0;
}
