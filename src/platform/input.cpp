/*
 * Checks each input query and hands it to the one installed back end, aborting when none is set.
 * Readings are built in a local and copied out only on success, so a failed read leaves the
 * caller's struct as it was. The cursor count lives beside the back end and starts again at 0 when
 * one is installed.
 */
#include "platform/input.hpp"

#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

struct InputStateRec {
  std::unique_ptr<InputBackend> backend;
  int cursorCount = 0;
};

InputStateRec& State() {
  static InputStateRec state;
  return state;
}

}  // namespace

void SetInputBackend(std::unique_ptr<InputBackend> backend) {
  State().backend = std::move(backend);
  State().cursorCount = 0;
}

InputBackend& GetInputBackend() {
  if (!State().backend) {
    std::fprintf(stderr, "platform: no input back end installed\n");
    std::abort();
  }
  return *State().backend;
}

bool IsKeyDown(int virtualKey) {
  if (virtualKey < 1 || virtualKey > 254) return false;
  return GetInputBackend().KeyDown(virtualKey);
}

bool ReadJoystick(int slot, JoyReading* out) {
  if (slot < 0 || slot >= kJoystickSlots || !out) return false;
  JoyReading r;
  if (!GetInputBackend().Joystick(slot, &r)) return false;
  *out = r;
  return true;
}

bool ReadMouse(MouseReading* out) {
  if (!out) return false;
  InputBackend& b = GetInputBackend();
  MouseReading r;
  // Leaving here takes no presses, so they still count in the next read that succeeds.
  if (!b.MousePosition(&r.client)) return false;
  for (int i = 0; i < kMouseButtons; ++i) {
    // Take the presses every time so that an old one never counts later.
    bool pressed = b.TakeMousePresses(i) > 0;
    r.down[i] = b.MouseButtonDown(i) || pressed;
  }
  *out = r;
  return true;
}

int ShowCursor(bool show) {
  InputStateRec& s = State();
  bool wasVisible = s.cursorCount >= 0;
  s.cursorCount += show ? 1 : -1;
  // Only a crossing between -1 and 0 reaches the back end: after two hides (-2), one show gives -1
  // and changes nothing.
  bool visible = s.cursorCount >= 0;
  if (visible != wasVisible) GetInputBackend().SetCursorVisible(visible);
  return s.cursorCount;
}

}  // namespace plat
