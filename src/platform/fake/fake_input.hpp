#pragma once
// Scripted input for tests: keys, joysticks and the mouse are plain fields.
#include <array>
#include <bitset>
#include <optional>

#include "platform/input.hpp"

namespace plat::fake {

class FakeInput : public InputBackend {
 public:
  bool KeyDown(int virtualKey) override;
  bool Joystick(int slot, JoyReading* out) override;
  bool MousePosition(Point* client) override;
  bool MouseButtonDown(int button) override;
  int TakeMousePresses(int button) override;
  void SetCursorVisible(bool visible) override { cursorVisible = visible; }

  void Press(int virtualKey) { keys.set(static_cast<std::size_t>(virtualKey & 0xFF)); }
  void Release(int virtualKey) { keys.reset(static_cast<std::size_t>(virtualKey & 0xFF)); }
  // A whole click between two reads: pressed and released again.
  void Click(int button) { ++mousePresses[static_cast<std::size_t>(button)]; }

  // Set by tests.
  std::bitset<256> keys;
  // An empty slot (or a slot set to nullopt, as when a joystick is pulled out)
  // fails every read.
  std::array<std::optional<JoyReading>, kJoystickSlots> joysticks{};
  bool mouseReadable = true;
  Point mouse{};
  std::array<bool, kMouseButtons> mouseHeld{};
  std::array<int, kMouseButtons> mousePresses{};

  // Observed.
  std::array<int, kJoystickSlots> joystickReads{};
  bool cursorVisible = true;
};

FakeInput& Input();

}  // namespace plat::fake
