/*
 * Drives the input layer through a fake keyboard, joysticks and mouse, then checks what lands in
 * InputState or MouseState. Poller tests set the fake's devices, poll, and read the global
 * MainInput; filter and history tests feed raw bits to a local state, one call per frame. The
 * fixed and the custom poller share KeyConfig, whose CustomKeys flag lets one of them run while
 * the other returns 0. Tests of the custom poller therefore set that flag before they poll. In the
 * direction bits left is 1, right 2, up 4 and down 8.
 */
#include "core/input.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/key_config.hpp"
#include "support/core_fixture.hpp"

namespace {

using plat::fake::Input;

class InputTest : public kztest::CoreTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, so nothing it does to MainInput or KeyConfig can replace the
    // defaults written below. Several tests rely on these default masks and bindings without
    // setting their own.
    CoreTest::SetUp();
    SetDefaultJoyButtons(&MainInput);
    SetDefaultKeyConfig(&KeyConfig);
  }
  static int PollFixed() { return PollInputFixed(&MainInput, 0, kPollJoystick | kPollKeyboard); }
};

// The frames (0 = the first) on which a filtered direction bit came through.
std::vector<int> PassingFrames(const std::vector<std::uint16_t>& frames, std::uint16_t bit) {
  // One state serves all the frames because the repeat counts carry over from call to call. Each
  // call of this helper starts from a new state, as if nothing had been held before.
  InputState s;
  std::vector<int> passed;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The held bits are written again for each frame, since the filter leaves in Directions only
    // the bits that passed.
    s.Directions = frames[i];
    ApplyAutoRepeat(&s);
    if (s.Directions & bit) passed.push_back(static_cast<int>(i));
  }
  return passed;
}

TEST_F(InputTest, AHeldDirectionRepeatsAfter24FramesThenEvery8) {
  std::vector<std::uint16_t> held(50, kDirRight);
  // The press itself passes, the next pass comes 24 frames later, then one every 8: 24, 32, 40,
  // 48. The next, 56, lies past the 50 frames.
  EXPECT_EQ(PassingFrames(held, kDirRight), (std::vector<int>{0, 24, 32, 40, 48}));

  // Up pressed on frame 30 while right stays held: its own repeat starts at once.
  std::vector<std::uint16_t> both(60, kDirRight);
  for (std::size_t i = 30; i < both.size(); ++i) both[i] |= kDirUp;
  EXPECT_EQ(PassingFrames(both, kDirRight), (std::vector<int>{0, 24, 32, 40, 48, 56}));
  // Up counts from its own start: 30 + 24 = 54, and 62 is past the end. Right keeps its rhythm
  // meanwhile, so each direction needs its own count.
  EXPECT_EQ(PassingFrames(both, kDirUp), (std::vector<int>{30, 54}));
}

TEST_F(InputTest, ANewDirectionPassesAtOnce) {
  std::vector<std::uint16_t> frames(10, kDirRight);
  frames.insert(frames.end(), 10, kDirLeft);
  // Left takes over from right with no empty frame between them and still passes on frame 10. Its
  // first repeat would be frame 34, past the 20 frames fed.
  EXPECT_EQ(PassingFrames(frames, kDirLeft), (std::vector<int>{10}));
  // Letting go and pressing again is a change too.
  std::vector<std::uint16_t> again = {kDirDown, kDirDown, 0, kDirDown};
  // Frame 1 is held back as a repeat; the empty frame 2 ends the hold, so frame 3 counts as a new
  // press without waiting for frame 24.
  EXPECT_EQ(PassingFrames(again, kDirDown), (std::vector<int>{0, 3}));
}

TEST_F(InputTest, ButtonsPassOnceUntilAllAreReleased) {
  struct Step {
    std::uint16_t held;
    std::uint16_t passes;
  };
  // Decide and cancel together pass once; nothing passes again until a frame
  // with no button held.
  const Step steps[] = {{3, 3}, {3, 0}, {1, 0}, {5, 0}, {0, 0}, {1, 1}, {1, 0}, {0, 0}, {4, 4}};
  // The latch lives in the state, so the steps must run in order on the same one. The step {5, 0}
  // shows that a newly added button is blocked too while another is still down.
  InputState s;
  for (const Step& st : steps) {
    s.Buttons = st.held;
    // A mask of 0 filters the whole button word here: bits 1, 2 and 4 are all held back in the
    // steps above.
    ApplyOneShotButtons(&s, 0);
    EXPECT_EQ(s.Buttons, st.passes) << "held " << st.held;
  }
}

TEST_F(InputTest, OneShotLeavesButtonsOutsideItsMaskAlone) {
  InputState s;
  for (int frame = 0; frame < 3; ++frame) {
    s.Buttons = 2 | 1;
    // Mask 1 puts only bit 1 under the latch. Bit 2 comes through on all three frames, while bit 1
    // passes on frame 0 and is then dropped.
    ApplyOneShotButtons(&s, 1);
    EXPECT_EQ(s.Buttons & 2, 2) << frame;
    EXPECT_EQ(s.Buttons & 1, frame == 0 ? 1 : 0) << frame;
  }
}

TEST_F(InputTest, LeftAndRightTogetherAreNeutralForThePollerButLeftForTheCode) {
  Input().Press(plat::VK_LEFT);
  Input().Press(plat::VK_RIGHT);
  Input().Press(plat::VK_UP);
  ASSERT_EQ(PollFixed(), 1);
  EXPECT_EQ(MainInput.Directions, kDirLeft | kDirRight | kDirUp);
  // Directions keeps both opposite bits, but Code treats them as cancelled: left + right + up
  // gives 2, plain up. With up released it gives 5, the centre. DirectionCode has no such rule and
  // turns the same bits 3 into 4, left.
  EXPECT_EQ(MainInput.Code, 2);
  Input().Release(plat::VK_UP);
  PollFixed();
  EXPECT_EQ(MainInput.Directions, 3);
  EXPECT_EQ(MainInput.Code, 5);
  EXPECT_EQ(DirectionCode(3), 4);
}

TEST_F(InputTest, DirectionCodeReadsTheKeypadFromTheTopLeft) {
  struct Case {
    std::uint16_t dirs;
    int code;
  };
  // Codes run 1 to 3 along the top, 4 to 6 in the middle and 7 to 9 along the bottom, with 5 for
  // no direction. Of two opposite bits, left beats right and up beats down: 12 (up + down) gives
  // 2, and 15 gives 1, up and left.
  const Case cases[] = {{0, 5},          {kDirLeft, 4},  {kDirRight, 6},       {kDirUp, 2},
                        {kDirDown, 8},   {5, 1},         {6, 3},               {9, 7},
                        {10, 9},         {12, 2},        {15, 1},              {kDirRight | 12, 3}};
  for (const Case& c : cases) EXPECT_EQ(DirectionCode(c.dirs), c.code) << c.dirs;
}

TEST_F(InputTest, TheFixedPollerReadsZXCVForTheButtons) {
  for (int key : {'Z', 'X', 'C', 'V'}) Input().Press(key);
  PollFixed();
  EXPECT_EQ(MainInput.Buttons, 0xF);
  Input().Release('X');
  PollFixed();
  // X holds bit 2 of the value, so letting it go turns 0xF into 0xD (1 + 4 + 8) and leaves the
  // other three keys as they were.
  EXPECT_EQ(MainInput.Buttons, 0xD);
}

TEST_F(InputTest, AJoystickDirectionWinsOverTheKeyboard) {
  // An x of 0 is full left and a y of 60000 is down, which makes code 7. The held right key must
  // not mix in, or left and right would cancel.
  Input().joysticks[0] = plat::JoyReading{0, 60000, 0};
  Input().Press(plat::VK_RIGHT);
  Input().Press('Z');
  PollFixed();
  EXPECT_EQ(MainInput.Directions, kDirLeft | kDirDown);
  EXPECT_EQ(MainInput.Code, 7);
  // The joystick gave no button, so the keyboard's are read.
  EXPECT_EQ(MainInput.Buttons, 1);

  // Buttons of the joystick through the masks; the keyboard's are not read.
  Input().joysticks[0] = plat::JoyReading{32767, 32767, 0x4};
  PollFixed();
  // Both axes at 32767 are centred, so the stick gives no direction and the right key, still held,
  // is read again. Directions and buttons fall back to the keyboard separately.
  EXPECT_EQ(MainInput.Directions, kDirRight);
  EXPECT_EQ(MainInput.Buttons, 4);
  // Slot 0 now shares its mask with the slot behind bit 4, so one physical button sets both bits:
  // 1 + 4. Z is still held but plays no part.
  MainInput.JoyButtonMasks[0] = 0x4;
  PollFixed();
  EXPECT_EQ(MainInput.Buttons, 1 | 4);
}

TEST_F(InputTest, AnUnpluggedJoystickIsTriedAgainEvery120Frames) {
  Input().joysticks[0] = plat::JoyReading{0, 32767, 0};
  PollFixed();
  EXPECT_EQ(MainInput.Directions, kDirLeft);
  EXPECT_EQ(MainInput.JoyPresent, 1);

  Input().joysticks[0].reset();
  Input().Press(plat::VK_UP);
  // Reads are counted from here, so the successful read above does not disturb the sums below.
  int readsBefore = Input().joystickReads[0];
  PollFixed();
  EXPECT_EQ(MainInput.Directions, kDirUp);  // at once, and the keyboard works
  EXPECT_EQ(MainInput.JoyPresent, 0);
  // The poll above made the one failed read. These 120 polls only wait, and the poll after them
  // reads again, which brings the count to 2.
  for (int i = 0; i < 120; ++i) PollFixed();
  EXPECT_EQ(Input().joystickReads[0] - readsBefore, 1);
  PollFixed();
  EXPECT_EQ(Input().joystickReads[0] - readsBefore, 2);

  // Plugged in again, it is found at the next try.
  Input().joysticks[0] = plat::JoyReading{65535, 32767, 0};
  // The failed second try started a new wait, so it takes 120 skipped polls and one more to find
  // the joystick. Up is still pressed, but the stick's right wins.
  for (int i = 0; i < 121; ++i) PollFixed();
  EXPECT_EQ(MainInput.Directions, kDirRight);
  EXPECT_EQ(MainInput.JoyPresent, 1);
}

TEST_F(InputTest, TheKeyboardFlagAloneLeavesTheKeysUnread) {
  Input().Press(plat::VK_DOWN);
  MainInput.Directions = 0;
  // Without kPollKeyboard the held down key is not read. The call still returns 1, because the
  // poller itself was allowed to run.
  EXPECT_EQ(PollInputFixed(&MainInput, 0, kPollJoystick), 1);
  EXPECT_EQ(MainInput.Directions, 0);
}

TEST_F(InputTest, ThePollersTakeTurnsByTheCustomKeysFlag) {
  KeyConfig.CustomKeys = 1;
  Input().Press(plat::VK_DOWN);
  MainInput.Directions = 0;
  // A refused poll returns 0 and leaves MainInput untouched: down is held, yet its bit does not
  // appear.
  EXPECT_EQ(PollFixed(), 0);
  EXPECT_EQ(MainInput.Directions, 0);
  // PollMainInput reaches the custom poller here, and the default bindings from SetUp supply the
  // down key.
  PollMainInput();
  EXPECT_EQ(MainInput.Directions, kDirDown);

  KeyConfig.CustomKeys = 0;
  EXPECT_EQ(PollInputCustom(&MainInput, 1), 0);
}

TEST_F(InputTest, CustomBindingsReadKeysJoystickAxesAndButtons) {
  // Bindings 0 to 3 are left, right, up and down; 4 onwards are the buttons from bit 0. Device 8
  // is the keyboard and takes a key code; a lower number is a joystick slot and takes a button
  // mask or an axis code.
  KeyConfigRec& c = KeyConfig;
  c.CustomKeys = 1;
  c.JoysticksToPoll = 2;
  c.Bindings[0] = KeyBinding{1, kJoyXLow, 0};  // left: joystick 1 pushed left
  c.Bindings[1] = KeyBinding{8, 'D', 0};       // right: D
  c.Bindings[2] = KeyBinding{0, 0x10, 0};      // up: joystick 0 button 4
  c.Bindings[3] = KeyBinding{8, 'S', 0};
  c.Bindings[4] = KeyBinding{1, 0x1, 0};          // button 0: joystick 1 button 0
  c.Bindings[5] = KeyBinding{1, kJoyXLow, 0};     // axis codes never make buttons
  c.Bindings[6] = KeyBinding{8, plat::VK_SPACE, 0};
  Input().joysticks[0] = plat::JoyReading{32767, 32767, 0x10};
  Input().joysticks[1] = plat::JoyReading{0, 32767, 0x1};
  Input().Press('D');
  Input().Press('S');
  Input().Press(plat::VK_SPACE);

  ASSERT_EQ(PollInputCustom(&MainInput, 1), 1);
  // Left wins over right, up over down.
  EXPECT_EQ(MainInput.Directions, kDirLeft | kDirUp);
  // All four direction bindings hold at once. Unlike the fixed poller, this one drops the losing
  // bit from Directions itself, so 1 + 4 remains and the code is 1.
  EXPECT_EQ(MainInput.Code, 1);
  EXPECT_EQ(MainInput.Buttons, 1 | 4);

  // Bindings past those in use are not polled.
  c.BindingsInUse = 6;
  PollInputCustom(&MainInput, 1);
  // Six bindings in use means 0 to 5, so space on binding 6 no longer counts and 1 + 4 shrinks to
  // 1.
  EXPECT_EQ(MainInput.Buttons, 1);
}

TEST_F(InputTest, WithNoJoysticksToPollOnlyKeyboardBindingsWork) {
  KeyConfig.CustomKeys = 1;
  KeyConfig.JoysticksToPoll = 0;
  // This binding would hold if joystick 0 were read, since its x is 0. With no joysticks to poll
  // it stays off, and the read count of 0 shows the device was not even asked.
  KeyConfig.Bindings[0] = KeyBinding{0, kJoyXLow, 0};
  Input().joysticks[0] = plat::JoyReading{0, 32767, 0xF};
  Input().Press(plat::VK_RIGHT);
  Input().Press('X');
  PollInputCustom(&MainInput, 1);
  EXPECT_EQ(MainInput.Directions, kDirRight);
  EXPECT_EQ(MainInput.Buttons, 2);
  EXPECT_EQ(Input().joystickReads[0], 0);
}

TEST_F(InputTest, EachCustomJoystickHasItsOwnRetry) {
  KeyConfig.CustomKeys = 1;
  KeyConfig.JoysticksToPoll = 3;
  // Only slot 1 of the three polled is plugged in. It is read on both polls, while slots 0 and 2
  // fail once and then wait. Slot 3 is past the count and is not read.
  Input().joysticks[1] = plat::JoyReading{};
  PollInputCustom(&MainInput, 1);
  PollInputCustom(&MainInput, 1);
  EXPECT_EQ(Input().joystickReads[0], 1);
  EXPECT_EQ(Input().joystickReads[1], 2);
  EXPECT_EQ(Input().joystickReads[2], 1);
  EXPECT_EQ(Input().joystickReads[3], 0);
}

TEST_F(InputTest, HistoriesKeepRunsAndLookBack) {
  InputState s;
  auto feed = [&s](std::uint16_t dirs, int frames) {
    for (int i = 0; i < frames; ++i) {
      s.Directions = dirs;
      RecordInputHistory(&s);
    }
  };
  feed(1, 3);
  feed(2, 2);
  feed(4, 1);
  // Looking back from the newest frame, 4 covers 0 frames ago, 2 covers 1 and 2, and 1 covers 3 to
  // 5. The second argument picks the history: 0 for directions, 1 for buttons.
  EXPECT_EQ(InputValueAgo(&s, 0, 0), 4);
  EXPECT_EQ(InputValueAgo(&s, 0, 1), 2);
  EXPECT_EQ(InputValueAgo(&s, 0, 2), 2);
  EXPECT_EQ(InputValueAgo(&s, 0, 3), 1);
  EXPECT_EQ(InputValueAgo(&s, 0, 5), 1);
  EXPECT_EQ(InputValueAgo(&s, 1, 0), 0);
  // Buttons stayed 0 for all six calls, so they form a single run of 6 frames rather than six
  // entries.
  EXPECT_EQ(s.ButtonRuns[s.ButtonRunIndex].Frames, 6);

  // 40 runs of one frame each: the ring keeps 32, and a look further back
  // stops at the oldest run the 32 steps reach.
  InputState t;
  for (int i = 0; i < 40; ++i) {
    // Each value differs from the one before, which stops frames from merging into one run.
    t.Directions = static_cast<std::uint16_t>(i + 1);
    RecordInputHistory(&t);
  }
  // The newest value is 40, so 31 frames back is 40 - 31 = 9, the oldest of the 32 runs kept.
  EXPECT_EQ(InputValueAgo(&t, 0, 31), 9);
  EXPECT_EQ(InputValueAgo(&t, 0, 100), InputValueAgo(&t, 0, 32));
}

TEST_F(InputTest, MousePressesLastOnePollAndReleasesFollowTheHeldState) {
  plat::fake::FakeInput& in = Input();
  MouseState m;
  const int all = kMouseHeld | kMousePressed | kMouseReleased;
  in.mouse = plat::Point{100, 50};
  in.mouseHeld[plat::kMouseLeft] = true;
  ASSERT_EQ(PollMouse(&m, all, 1), 1);
  EXPECT_EQ(m.X, 100);
  EXPECT_EQ(m.Y, 50);
  EXPECT_EQ(m.LeftHeld, 1);
  EXPECT_EQ(m.LeftPressed, 1);
  EXPECT_EQ(m.LeftReleased, 0);
  PollMouse(&m, all, 1);
  // The button is still down, but a press is reported only on the poll where it begins; LeftHeld
  // carries the rest.
  EXPECT_EQ(m.LeftPressed, 0);
  in.mouseHeld[plat::kMouseLeft] = false;
  PollMouse(&m, all, 1);
  EXPECT_EQ(m.LeftHeld, 0);
  EXPECT_EQ(m.LeftReleased, 1);
  PollMouse(&m, all, 1);
  EXPECT_EQ(m.LeftReleased, 0);

  // A click shorter than a frame is still one press and one release.
  in.Click(plat::kMouseRight);
  // The press is reported on this poll and the release on the next, so a caller sees both even
  // though the button was never found held.
  PollMouse(&m, all, 1);
  EXPECT_EQ(m.RightPressed, 1);
  PollMouse(&m, all, 1);
  EXPECT_EQ(m.RightPressed, 0);
  EXPECT_EQ(m.RightReleased, 1);

  in.mouseReadable = false;
  EXPECT_EQ(PollMouse(&m, all, 1), 0);
}

TEST_F(InputTest, MouseInScreenCoordinatesUnlessRelative) {
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", [](plat::Handle, std::uint32_t, plat::WParam,
                                                      plat::LParam) -> plat::LResult { return 0; }));
  MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 100, 200, 646, 506);
  // The fake takes the pointer as a position inside the client area, which is what the relative
  // mode returns unchanged.
  Input().mouse = plat::Point{10, 20};
  MouseState m;
  PollMouse(&m, kMouseHeld, 0);
  // The fake's client area starts inside a 3-pixel frame under a 20-pixel caption.
  EXPECT_EQ(m.X, 113);
  // Down the screen that is 200 for the window, 3 for the frame, 20 for the caption and 20 for the
  // pointer: 243. Across it is 100 + 3 + 10 = 113.
  EXPECT_EQ(m.Y, 243);
  PollMouse(&m, kMouseHeld, 1);
  EXPECT_EQ(m.X, 10);
  EXPECT_EQ(m.Y, 20);
}

}  // namespace
