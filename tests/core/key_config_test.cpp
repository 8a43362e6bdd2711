/*
 * Builds key configuration files byte by byte, loads them with ReadKeyConfig and checks what
 * KeyConfig and the custom poller make of them. Loading writes over the values already in
 * KeyConfig, so what a short file does not reach stays in force. The second test goes on to poll
 * with bad bindings and counts, against a fake where nearly everything is held down.
 */
#include "core/key_config.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/input.hpp"
#include "support/app_start.hpp"
#include "support/core_fixture.hpp"

namespace {

using kztest::PutLe;
using kztest::WriteFile;

// The reader gets the path with a backslash, while the tests write the same file with a forward
// slash.
constexpr const char* kPath = "user_data\\CustomKey.dat";

struct FileBinding {
  std::int32_t device;
  std::uint16_t code;
};

// Lays out eight records of 8 bytes, then three 4-byte counts, 76 bytes in all, low byte first.
// The array reference accepts exactly eight bindings.
std::string KeyFile(const FileBinding (&b)[8], std::int32_t inUse, std::int32_t joysticks,
                    std::int32_t custom) {
  std::string f;
  for (const FileBinding& x : b) {
    PutLe(&f, static_cast<std::uint32_t>(x.device), 4);
    PutLe(&f, x.code, 2);
    // Two filler bytes complete each record. They are not zero, so a reader that took them as part
    // of the code would get a visibly wrong value.
    PutLe(&f, 0xBEEF, 2);
  }
  PutLe(&f, static_cast<std::uint32_t>(inUse), 4);
  PutLe(&f, static_cast<std::uint32_t>(joysticks), 4);
  PutLe(&f, static_cast<std::uint32_t>(custom), 4);
  return f;
}

class KeyConfigTest : public kztest::CoreTest {};

TEST_F(KeyConfigTest, AShortFileLeavesTheRestAsItWas) {
  // Known defaults go in first; the checks on the untouched fields depend on them.
  SetDefaultKeyConfig(&KeyConfig);
  std::string f;
  PutLe(&f, 3, 4);        // binding 0: joystick 3
  PutLe(&f, 512, 2);      //   pushed right
  PutLe(&f, 0, 2);
  PutLe(&f, 0x0005, 2);   // the low half of binding 1's device
  WriteFile("user_data/CustomKey.dat", f);
  // The file holds 10 bytes: one whole record and 2 bytes of the next. A partial read still counts
  // as success; only a missing file gives 0.
  ASSERT_EQ(ReadKeyConfig(kPath, &KeyConfig), 1);
  EXPECT_EQ(KeyConfig.Bindings[0].Device, 3);
  EXPECT_EQ(KeyConfig.Bindings[0].Code, 512);
  EXPECT_EQ(KeyConfig.Bindings[1].Device, 5);  // 8's high half was 0 already
  EXPECT_EQ(KeyConfig.Bindings[1].Code, plat::VK_RIGHT);
  EXPECT_EQ(KeyConfig.BindingsInUse, 8);
  EXPECT_EQ(KeyConfig.JoysticksToPoll, 1);
  EXPECT_EQ(ReadKeyConfig("user_data\\none.dat", &KeyConfig), 0);
}

TEST_F(KeyConfigTest, ADamagedFileIsBoundedBeforeUse) {
  // Devices outside 0..8, keyboard codes of 256 or more, counts past 8.
  const FileBinding b[8] = {{9, plat::VK_LEFT},  {-1, plat::VK_RIGHT}, {8, 0x100 | plat::VK_UP},
                            {1000, 0xFFFF},      {8, 0xFFFF},          {8, 'X'},
                            {2, 0xFFFF},         {8, 'V'}};
  WriteFile("user_data/CustomKey.dat", KeyFile(b, 1000, 99, 1));
  ASSERT_EQ(ReadKeyConfig(kPath, &KeyConfig), 1);
  EXPECT_EQ(KeyConfig.BindingsInUse, 8);
  EXPECT_EQ(KeyConfig.JoysticksToPoll, 8);

  plat::fake::FakeInput& in = plat::fake::Input();
  // These keys catch a code cut to its low byte: 0x100 plus the up key would turn into up, and
  // 0xFFFF into 0xFF.
  for (int key : {plat::VK_LEFT, plat::VK_RIGHT, plat::VK_UP, 0xFF, int{'X'}}) in.Press(key);
  for (auto& j : in.joysticks) j = plat::JoyReading{0, 0, 0xFFFFFFFF};
  ASSERT_EQ(PollInputCustom(&MainInput, 1), 1);
  // Each of the four direction bindings has a bad device or a bad key code, so none may hold.
  EXPECT_EQ(MainInput.Directions, 0);
  // Only button 1 (X) and button 2 (joystick 2, every button held) hold.
  EXPECT_EQ(MainInput.Buttons, 2 | 4);

  // Counts set in memory past the ends are bounded too.
  KeyConfig.BindingsInUse = 1 << 30;
  KeyConfig.JoysticksToPoll = -7;
  ASSERT_EQ(PollInputCustom(&MainInput, 1), 1);
  // A joystick count of -7 acts as none, which loses button 2, while X on the keyboard still gives
  // 2.
  EXPECT_EQ(MainInput.Buttons, 2);
  KeyConfig.JoysticksToPoll = 1 << 30;
  KeyConfig.BindingsInUse = -3;
  ASSERT_EQ(PollInputCustom(&MainInput, 1), 1);
  EXPECT_EQ(MainInput.Buttons, 0);
  // Three polls ran, but the one with a count of -7 read no joystick, so no slot can exceed two
  // reads.
  for (int slot = 0; slot < plat::kJoystickSlots; ++slot) EXPECT_LE(in.joystickReads[slot], 2);
}

}  // namespace
