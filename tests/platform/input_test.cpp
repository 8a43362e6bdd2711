/*
 * Tests keyboard, joystick, mouse and cursor calls against an in-memory fake, then the two SDL key
 * lookups against each other. The InputTest cases write device state straight into the object from
 * plat::fake::Input() and read it back through the plat functions, so no hardware takes part. The
 * fakes must be installed before a case takes its reference, which SetUp sees to. The SdlKeyTable
 * cases use no fixture and no fake; they call the lookups directly.
 */
#include "platform/input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/fake/fakes.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::fake::InstallFakes(); }
};

TEST_F(InputTest, KeysOutsideTheCodeRangeAreNeverHeld) {
  // A key has to be held first, or the false results below would prove nothing about wrapped
  // indexes.
  plat::fake::Input().Press(plat::VK_LEFT);
  EXPECT_TRUE(plat::IsKeyDown(plat::VK_LEFT));
  // 0x125 would reach VK_LEFT's entry of a 256-entry table.
  for (int code : {0, 255, 256, 0x125, -1, 65535}) EXPECT_FALSE(plat::IsKeyDown(code)) << code;
}

TEST_F(InputTest, JoysticksReadByFixedSlot) {
  plat::fake::FakeInput& in = plat::fake::Input();
  in.joysticks[3] = plat::JoyReading{0, 65535, 0x5};
  plat::JoyReading r;
  ASSERT_TRUE(plat::ReadJoystick(3, &r));
  EXPECT_EQ(r.x, 0u);
  EXPECT_EQ(r.y, 65535u);
  EXPECT_EQ(r.buttons, 0x5u);
  // Slot 0 stays empty although slot 3 is filled: sticks are not renumbered to close gaps. -1 and
  // kJoystickSlots are the nearest indexes outside each end.
  EXPECT_FALSE(plat::ReadJoystick(0, &r));
  EXPECT_FALSE(plat::ReadJoystick(-1, &r));
  EXPECT_FALSE(plat::ReadJoystick(plat::kJoystickSlots, &r));
  in.joysticks[3].reset();  // pulled out
  EXPECT_FALSE(plat::ReadJoystick(3, &r));
}

TEST_F(InputTest, AClickBetweenTwoReadsIsSeenOnce) {
  plat::fake::FakeInput& in = plat::fake::Input();
  in.mouse = plat::Point{12, 34};
  in.Click(plat::kMouseLeft);
  plat::MouseReading r;
  ASSERT_TRUE(plat::ReadMouse(&r));
  EXPECT_EQ(r.client.x, 12);
  EXPECT_EQ(r.client.y, 34);
  EXPECT_TRUE(r.down[plat::kMouseLeft]);
  EXPECT_FALSE(r.down[plat::kMouseRight]);
  // The first read used the click up, so the same button now reads as up.
  ASSERT_TRUE(plat::ReadMouse(&r));
  EXPECT_FALSE(r.down[plat::kMouseLeft]);

  // A held button is not used up: it must still be down on the second of two reads.
  in.mouseHeld[plat::kMouseRight] = true;
  ASSERT_TRUE(plat::ReadMouse(&r));
  ASSERT_TRUE(plat::ReadMouse(&r));
  EXPECT_TRUE(r.down[plat::kMouseRight]);
  EXPECT_TRUE(plat::IsKeyDown(plat::VK_RBUTTON));

  in.mouseReadable = false;
  EXPECT_FALSE(plat::ReadMouse(&r));
}

TEST_F(InputTest, CursorShowsWhileItsCountIsNotNegative) {
  plat::fake::FakeInput& in = plat::fake::Input();
  // The count starts at 0 and runs -1, -2, -1, 0 here, so two hides need two shows before the
  // cursor is visible again.
  EXPECT_EQ(plat::ShowCursor(false), -1);
  EXPECT_FALSE(in.cursorVisible);
  EXPECT_EQ(plat::ShowCursor(false), -2);
  EXPECT_EQ(plat::ShowCursor(true), -1);
  EXPECT_FALSE(in.cursorVisible);
  EXPECT_EQ(plat::ShowCursor(true), 0);
  EXPECT_TRUE(in.cursorVisible);
}

TEST(SdlKeyTable, ScancodesAndVirtualKeysAgree) {
  struct Case {
    SDL_Scancode code;
    int vk;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_F1, 0x70},        {SDL_SCANCODE_F12, 0x7B},
      {SDL_SCANCODE_F24, 0x87},       {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_9, 0x69},
      {SDL_SCANCODE_ESCAPE, 0x1B},    {SDL_SCANCODE_RETURN, 0x0D},    {SDL_SCANCODE_KP_ENTER, 0x0D},
      {SDL_SCANCODE_LEFT, 0x25},      {SDL_SCANCODE_DOWN, 0x28},      {SDL_SCANCODE_LSHIFT, 0x10},
      {SDL_SCANCODE_RCTRL, 0x11},     {SDL_SCANCODE_LALT, 0x12},      {SDL_SCANCODE_SEMICOLON, 0xBA},
      {SDL_SCANCODE_SLASH, 0xBF},     {SDL_SCANCODE_INTERNATIONAL1, 0xE2},
      {SDL_SCANCODE_INTERNATIONAL3, 0xDC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::sdl::VirtualKeyOf(c.code), c.vk) << SDL_GetScancodeName(c.code);
    SDL_Scancode codes[8];
    // The reverse lookup fills a list because scancodes can share a key code: RETURN and KP_ENTER
    // both give 0x0D. Only the first n entries are filled, so the search stops there.
    int n = plat::sdl::ScancodesOfVirtualKey(c.vk, codes, 8);
    EXPECT_NE(std::find(codes, codes + n, c.code), codes + n) << SDL_GetScancodeName(c.code);
  }
  // The side codes hold only their own side.
  SDL_Scancode codes[8];
  ASSERT_EQ(plat::sdl::ScancodesOfVirtualKey(0xA1, codes, 8), 1);
  EXPECT_EQ(codes[0], SDL_SCANCODE_RSHIFT);
  // The code without a side, 0x10, gives both shift keys.
  EXPECT_EQ(plat::sdl::ScancodesOfVirtualKey(0x10, codes, 8), 2);
}

TEST(SdlKeyTable, EveryKeyACustomFileCanNameHasAScancode) {
  std::set<int> named;
  for (int vk = 'A'; vk <= 'Z'; ++vk) named.insert(vk);
  for (int vk = '0'; vk <= '9'; ++vk) named.insert(vk);
  for (int vk = 0x60; vk <= 0x6F; ++vk) named.insert(vk);  // keypad
  for (int vk = 0x70; vk <= 0x87; ++vk) named.insert(vk);  // F1 .. F24
  for (int vk = 0x21; vk <= 0x28; ++vk) named.insert(vk);  // page, end, home, arrows
  for (int vk = 0xBA; vk <= 0xC0; ++vk) named.insert(vk);  // punctuation
  for (int vk = 0xDB; vk <= 0xDE; ++vk) named.insert(vk);
  for (int vk = 0xA0; vk <= 0xA5; ++vk) named.insert(vk);  // left and right modifiers
  for (int vk : {0x08, 0x09, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x1B, 0x1C, 0x1D, 0x20, 0x2D, 0x2E,
                 0x5B, 0x5C, 0x5D, 0x90, 0x91, 0xE2}) {
    named.insert(vk);
  }
  for (int vk : named) {
    SDL_Scancode codes[8];
    int n = plat::sdl::ScancodesOfVirtualKey(vk, codes, 8);
    EXPECT_GT(n, 0) << std::hex << vk;
    for (int i = 0; i < n; ++i) {
      int back = plat::sdl::VirtualKeyOf(codes[i]);
      // The way back may lose the side: LSHIFT reads as 0x10, not 0xA0. Codes 0xA0 to 0xA5 are
      // therefore let off the round trip.
      bool side = vk >= 0xA0 && vk <= 0xA5;
      EXPECT_TRUE(back == vk || side) << std::hex << vk << " " << back;
    }
  }
  // With a null array and room for 0 entries, the lookup has nowhere to write and must return 0.
  EXPECT_EQ(plat::sdl::ScancodesOfVirtualKey(300, nullptr, 0), 0);
}

}  // namespace
