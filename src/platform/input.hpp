#pragma once
// Keyboard, joysticks and mouse as the program reads them: keys by Windows
// virtual-key code, joysticks in fixed slots 0..7 (axes 0..65535, buttons as
// bits), the mouse in client pixels of the main window.
#include <cstdint>
#include <memory>

#include "platform/types.hpp"

namespace plat {

// Virtual-key codes the program names itself; any other code 1..254 can be
// asked for too (CustomKey.dat may name it).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;

constexpr int kJoystickSlots = 8;
constexpr std::uint32_t kJoyAxisCentre = 32767;

struct JoyReading {
  std::uint32_t x = kJoyAxisCentre;  // 0 left .. 65535 right
  std::uint32_t y = kJoyAxisCentre;  // 0 up .. 65535 down
  std::uint32_t buttons = 0;         // bit i: button i held
};

enum MouseButton { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2, kMouseButtons = 3 };

struct MouseReading {
  Point client;  // client pixels of the main window; may lie outside it
  // Down now, or pressed at least once since the previous ReadMouse: a click
  // that starts and ends between two reads is still seen once.
  bool down[kMouseButtons] = {false, false, false};
};

// Held now (the async key state's high bit). Codes outside 1..254 are never held.
bool IsKeyDown(int virtualKey);
// False when the slot holds no joystick or it cannot be read.
bool ReadJoystick(int slot, JoyReading* out);
// False when the position cannot be read (no window).
bool ReadMouse(MouseReading* out);
// A display counter as the host keeps it: the cursor shows while it is 0 or more.
// Returns the new count.
int ShowCursor(bool show);

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual bool KeyDown(int virtualKey) = 0;  // 1..254, mouse-button codes included
  virtual bool Joystick(int slot, JoyReading* out) = 0;
  virtual bool MousePosition(Point* client) = 0;
  virtual bool MouseButtonDown(int button) = 0;
  // Presses of the button since the previous call.
  virtual int TakeMousePresses(int button) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
};

void SetInputBackend(std::unique_ptr<InputBackend> backend);
InputBackend& GetInputBackend();

}  // namespace plat
