/*
 * Turns the key binding record into a 76-byte little-endian image and back, one byte at a time, so
 * neither host byte order nor struct padding matters. A load runs through that image both ways:
 * the current record is encoded, the file is read over it and the result is decoded. The record
 * passed in must therefore already hold usable values, such as the defaults.
 */
#include "core/key_config.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/files.hpp"
#include "platform/input.hpp"

KeyConfigRec KeyConfig{};

namespace {

// Shifts work on the unsigned value, so negatives keep their bit pattern: -2 is stored as FE FF FF
// FF.
void Put32(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::int32_t Get32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The record in its file layout, so that a short file overwrites exactly the
// bytes it holds.
void Encode(const KeyConfigRec& c, std::uint8_t* out) {
  for (int i = 0; i < kKeyBindings; ++i) {
    std::uint8_t* b = out + 8 * i;
    Put32(b, c.Bindings[i].Device);
    Put16(b + 4, c.Bindings[i].Code);
    Put16(b + 6, c.Bindings[i].Unused);
  }
  Put32(out + 64, c.BindingsInUse);
  Put32(out + 68, c.JoysticksToPoll);
  Put32(out + 72, c.CustomKeys);
}

// The offsets must mirror Encode. Values are taken as they come; ReadKeyConfig limits the counts
// afterwards.
void Decode(const std::uint8_t* in, KeyConfigRec* c) {
  for (int i = 0; i < kKeyBindings; ++i) {
    const std::uint8_t* b = in + 8 * i;
    c->Bindings[i].Device = Get32(b);
    c->Bindings[i].Code = Get16(b + 4);
    c->Bindings[i].Unused = Get16(b + 6);
  }
  c->BindingsInUse = Get32(in + 64);
  c->JoysticksToPoll = Get32(in + 68);
  c->CustomKeys = Get32(in + 72);
}

}  // namespace

int ReadKeyConfig(const char* path, KeyConfigRec* config) {
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) return 0;
  std::uint8_t bytes[kKeyConfigBytes];
  // Prefilling makes the number of bytes read unimportant. With a 70-byte file, JoysticksToPoll
  // (bytes 68-71) gets its low half from the file and its high half from the old record.
  Encode(*config, bytes);
  std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  Decode(bytes, config);
  // The counts bound loops over the bindings and the joystick slots.
  config->BindingsInUse = std::clamp(config->BindingsInUse, 0, kKeyBindings);
  config->JoysticksToPoll = std::clamp(config->JoysticksToPoll, 0, plat::kJoystickSlots);
  return 1;
}

// Table order is binding order: 0-3 are the directions, 4-7 the buttons. Unused keeps its value.
void SetDefaultKeyConfig(KeyConfigRec* config) {
  static constexpr std::uint16_t kCodes[kKeyBindings] = {
      plat::VK_LEFT, plat::VK_RIGHT, plat::VK_UP, plat::VK_DOWN, 'Z', 'X', 'C', 'V'};
  for (int i = 0; i < kKeyBindings; ++i) {
    config->Bindings[i].Device = kKeyboardDevice;
    config->Bindings[i].Code = kCodes[i];
  }
  config->BindingsInUse = kKeyBindings;
  config->JoysticksToPoll = 1;
  config->CustomKeys = 0;
}

// This is the empty record, not the defaults: no bindings in use and no joysticks polled.
void ResetKeyConfig() { KeyConfig = KeyConfigRec{}; }
