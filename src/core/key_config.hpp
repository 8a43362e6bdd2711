#pragma once
// The configurable key and joystick bindings of user_data\CustomKey.dat:
// 76 bytes, little-endian, read only.
#include <cstdint>

constexpr int kKeyBindings = 8;  // left, right, up, down, buttons 0-3
constexpr int kKeyConfigBytes = 76;
constexpr int kKeyboardDevice = 8;  // devices 0-7 are joysticks

// Joystick axis codes of a direction binding.
constexpr std::uint16_t kJoyXLow = 256;
constexpr std::uint16_t kJoyXHigh = 512;
constexpr std::uint16_t kJoyYLow = 1024;
constexpr std::uint16_t kJoyYHigh = 2048;

struct KeyBinding {
  std::int32_t Device = kKeyboardDevice;
  std::uint16_t Code = 0;    // virtual-key code, axis code or joystick button mask
  std::uint16_t Unused = 0;  // kept as the file has it, never read
};

struct KeyConfigRec {
  KeyBinding Bindings[kKeyBindings];
  std::int32_t BindingsInUse = 0;  // buttons polled are bindings 4 .. this - 1
  std::int32_t JoysticksToPoll = 0;
  std::int32_t CustomKeys = 0;  // not 0: the configurable poller is used
};

extern KeyConfigRec KeyConfig;

// 1 when the file could be opened. A short file leaves the rest of the record
// as it was. Counts are clamped to what the poller can use.
int ReadKeyConfig(const char* path, KeyConfigRec* config);
// Arrows and Z, X, C, V on the keyboard, 8 bindings, 1 joystick, custom keys off.
void SetDefaultKeyConfig(KeyConfigRec* config);

void ResetKeyConfig();
