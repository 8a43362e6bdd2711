/*
 * Answers input reads from fields that tests set. The virtual keys of the mouse buttons and
 * MouseButtonDown share mouseHeld, so they agree, while presses are counted apart from it.
 */
#include "platform/fake/fake_input.hpp"

#include "platform/backends.hpp"

namespace plat::fake {

bool FakeInput::KeyDown(int virtualKey) {
  if (virtualKey == VK_LBUTTON) return mouseHeld[kMouseLeft];
  if (virtualKey == VK_RBUTTON) return mouseHeld[kMouseRight];
  if (virtualKey == VK_MBUTTON) return mouseHeld[kMouseMiddle];
  // The mask keeps the index within the 256 bits, beyond which test would throw.
  return keys.test(static_cast<std::size_t>(virtualKey & 0xFF));
}

bool FakeInput::Joystick(int slot, JoyReading* out) {
  auto i = static_cast<std::size_t>(slot);
  // Failed reads of an empty slot count too.
  ++joystickReads[i];
  if (!joysticks[i]) return false;
  *out = *joysticks[i];
  return true;
}

bool FakeInput::MousePosition(Point* client) {
  if (!mouseReadable) return false;
  *client = mouse;
  return true;
}

bool FakeInput::MouseButtonDown(int button) { return mouseHeld[static_cast<std::size_t>(button)]; }

int FakeInput::TakeMousePresses(int button) {
  auto i = static_cast<std::size_t>(button);
  int n = mousePresses[i];
  // Taking the count clears it, so a press is reported once.
  mousePresses[i] = 0;
  return n;
}

FakeInput& Input() { return dynamic_cast<FakeInput&>(GetInputBackend()); }

std::unique_ptr<InputBackend> MakeInput() { return std::make_unique<FakeInput>(); }

}  // namespace plat::fake
