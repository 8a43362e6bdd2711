/*
 * Checks which key bindings the program starts with: the built-in ones when CustomKey.dat is
 * missing, the file's own when it is there. KeyFile builds the file's bytes, StartApplication
 * loads them, and the tests then compare the global KeyConfig.
 */
#include "core/key_config.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/input.hpp"
#include "support/app_fixture.hpp"
#include "support/app_start.hpp"

namespace {

using kztest::PutLe;
using kztest::WriteFile;

constexpr const char* kPath = "user_data\\CustomKey.dat";

struct FileBinding {
  std::int32_t device;
  std::uint16_t code;
};

std::string KeyFile(const FileBinding (&b)[8], std::int32_t inUse, std::int32_t joysticks,
                    std::int32_t custom) {
  std::string f;
  for (const FileBinding& x : b) {
    PutLe(&f, static_cast<std::uint32_t>(x.device), 4);
    PutLe(&f, x.code, 2);
    // Two filler bytes bring a binding to 8 and the file to 8 * 8 + 12 = 76; they are non-zero, so
    // a reader that took them for data would give wrong values.
    PutLe(&f, 0xBEEF, 2);
  }
  PutLe(&f, static_cast<std::uint32_t>(inUse), 4);
  PutLe(&f, static_cast<std::uint32_t>(joysticks), 4);
  PutLe(&f, static_cast<std::uint32_t>(custom), 4);
  return f;
}

class KeyConfigTest : public kztest::AppTest {};

TEST_F(KeyConfigTest, AStartWithoutTheFileUsesTheArrowsAndZXCV) {
  ASSERT_TRUE(kztest::StartApplication());
  const std::uint16_t codes[8] = {plat::VK_LEFT, plat::VK_RIGHT, plat::VK_UP, plat::VK_DOWN,
                                  'Z', 'X', 'C', 'V'};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(KeyConfig.Bindings[i].Device, kKeyboardDevice) << i;
    EXPECT_EQ(KeyConfig.Bindings[i].Code, codes[i]) << i;
  }
  EXPECT_EQ(KeyConfig.BindingsInUse, 8);
  EXPECT_EQ(KeyConfig.JoysticksToPoll, 1);
  EXPECT_EQ(KeyConfig.CustomKeys, 0);
  // The mask for button i is 1 << i, so index 3 gives 8.
  EXPECT_EQ(MainInput.JoyButtonMasks[0], 1);
  EXPECT_EQ(MainInput.JoyButtonMasks[3], 8);
  ShutdownApplication(MainWindow);
}

TEST_F(KeyConfigTest, AStartReadsTheFileFieldByField) {
  const FileBinding b[8] = {{8, 'A'}, {8, 'D'}, {8, 'W'}, {8, 'S'},
                            {0, 0x2}, {1, 0x8}, {8, 0x20}, {8, 0x0D}};
  // 7, 2 and 1 differ from the defaults 8, 1 and 0, so a value left at its default would be
  // caught.
  WriteFile("user_data/CustomKey.dat", KeyFile(b, 7, 2, 1));
  ASSERT_TRUE(kztest::StartApplication());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(KeyConfig.Bindings[i].Device, b[i].device) << i;
    EXPECT_EQ(KeyConfig.Bindings[i].Code, b[i].code) << i;
  }
  EXPECT_EQ(KeyConfig.BindingsInUse, 7);
  EXPECT_EQ(KeyConfig.JoysticksToPoll, 2);
  EXPECT_EQ(KeyConfig.CustomKeys, 1);
  ShutdownApplication(MainWindow);
}

}  // namespace
