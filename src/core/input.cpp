/*
 * Turns keyboard, joystick and mouse readings into direction bits, a matching digit code and
 * button bits. PollMainInput picks the fixed or the configurable poller by KeyConfig.CustomKeys,
 * and each poller returns 0 without touching the record when the other one applies.
 * ApplyAutoRepeat and ApplyOneShotButtons then filter the polled record in place, so they belong
 * after a poll, and RecordInputHistory stores whatever the record holds at that moment. Joystick
 * presence and the mouse latches live on between calls.
 */
#include "core/input.hpp"

#include <climits>

#include "core/key_config.hpp"
#include "core/main_window.hpp"
#include "platform/window.hpp"

InputState MainInput{};

namespace {

// Presence of joysticks 1-7 for the configurable poller; joystick 0 keeps its
// own in the polled record.
struct JoyPresence {
  std::int32_t present = 0;
  std::int32_t retry = 0;
};
JoyPresence CustomJoyPresence[plat::kJoystickSlots];

// Mouse latches shared by every PollMouse caller.
int MousePressLatch[2] = {0, 0};
int MousePrevHeld[2] = {0, 0};

// A joystick that failed a read is tried again only every 120 frames.
bool ReadJoystickPresent(int joystick, std::int32_t* present, std::int32_t* retry,
                         plat::JoyReading* reading) {
  // The wait is counted in calls, not in time. A zeroed record has no wait, so its first poll
  // tries the joystick at once.
  if (*present == 0 && *retry >= 1) {
    --*retry;
    return false;
  }
  if (plat::ReadJoystick(joystick, reading)) {
    *present = 1;
    return true;
  }
  *present = 0;
  *retry = kJoyRetryFrames;
  return false;
}

// Code 0 counts as unbound, and codes from 256 up are never passed on as keys.
bool KeyHeld(int code) { return code > 0 && code < 256 && plat::IsKeyDown(code); }

// A repeat count that never overflows; the cut keeps the 8-frame cadence.
void CountRepeat(std::int32_t* count) {
  ++*count;
  // The amount taken off is a multiple of 8, so the remainder that times the repeat is unchanged,
  // and the count stays far above the initial delay: 2^30 + 1 becomes 2^29 + 1.
  if (*count > (1 << 30)) *count -= 1 << 29;
}

// Lets the axis's bits through on a change, 24 frames later and every 8 after.
void RepeatAxis(std::uint16_t* directions, std::uint16_t previous, std::uint16_t bits,
                std::int32_t* count) {
  if ((*directions & bits) != (previous & bits)) {
    *count = 0;
    return;
  }
  CountRepeat(count);
  // 20 is only a floor: the first multiple of 8 that reaches it is 24, then come 32 and 40. On the
  // frames between, the held bits are removed. While the axis is idle the count runs on without
  // effect, as the next press resets it.
  if (!(*count >= 20 && *count % 8 == 0)) *directions &= static_cast<std::uint16_t>(~bits);
}

void RecordChannel(InputRun* runs, std::int32_t* index, std::uint16_t value) {
  // Masking keeps a bad index inside the ring; this needs kInputRuns to be a power of two.
  std::int32_t i = *index & (kInputRuns - 1);
  if (runs[i].Value == value) {
    if (runs[i].Frames < INT32_MAX) ++runs[i].Frames;
  } else {
    // A changed value starts a new run in the next slot, overwriting the oldest one once the ring
    // is full.
    i = (i + 1) % kInputRuns;
    runs[i] = InputRun{value, 1};
  }
  *index = i;
}

// Pressed is 1 for exactly one poll per press.
int PressedOnce(bool down, int* latch) {
  if (!down) {
    *latch = 0;
    return 0;
  }
  if (*latch) return 0;
  *latch = 1;
  return 1;
}

}  // namespace

bool JoyAxisMatches(const plat::JoyReading& r, std::uint16_t code) {
  switch (code) {
    case 256: return r.x <= kJoyLowLimit;
    case 512: return r.x >= kJoyHighLimit;
    case 1024: return r.y <= kJoyLowLimit;
    case 2048: return r.y >= kJoyHighLimit;
    default: return false;
  }
}

int DirectionCode(std::uint16_t directions) {
  // 5 is neutral, up takes 3 off and down adds 3: left with up gives 4 - 3 = 1, right with down
  // gives 6 + 3 = 9. Left wins over right and up over down.
  int code = (directions & kDirLeft) ? 4 : (directions & kDirRight) ? 6 : 5;
  if (directions & kDirUp) {
    code -= 3;
  } else if (directions & kDirDown) {
    code += 3;
  }
  return code;
}

int PollInputFixed(InputState* state, int joystick, int flags) {
  if (KeyConfig.CustomKeys != 0) return 0;
  plat::JoyReading r;
  // Read even when the flags leave the joystick out, so its presence and retry count stay current.
  bool read = ReadJoystickPresent(joystick, &state->JoyPresent, &state->JoyRetry, &r);
  bool joyDirection = false;
  bool joyButtons = false;
  if (read && (flags & kPollJoystick)) {
    state->Directions = 0;
    state->Code = 5;
    if (r.x <= kJoyLowLimit) {
      state->Directions |= kDirLeft;
      state->Code = 4;
    } else if (r.x >= kJoyHighLimit) {
      state->Directions |= kDirRight;
      state->Code = 6;
    }
    if (r.y <= kJoyLowLimit) {
      state->Directions |= kDirUp;
      state->Code -= 3;
    } else if (r.y >= kJoyHighLimit) {
      state->Directions |= kDirDown;
      state->Code += 3;
    }
    state->Buttons = 0;
    for (int i = 0; i < 4; ++i) {
      // A mask may hold several bits; any one of them presses the button.
      if (state->JoyButtonMasks[i] & r.buttons) state->Buttons |= static_cast<std::uint16_t>(1 << i);
    }
    joyDirection = state->Code != 5;
    joyButtons = state->Buttons != 0;
  }
  // Without a joystick reading and without the keyboard flag, the record keeps the values of the
  // previous poll.
  if (!(flags & kPollKeyboard)) return 1;
  // The joystick has priority separately for directions and for buttons: a centred stick lets the
  // arrow keys in even while its buttons are in use.
  if (!joyDirection) {
    state->Directions = 0;
    state->Code = 5;
    if (KeyHeld(plat::VK_LEFT)) {
      state->Directions |= kDirLeft;
      state->Code -= 1;
    }
    // No "else" here: left and right held together bring the code back to 5 while both bits stay
    // set.
    if (KeyHeld(plat::VK_RIGHT)) {
      state->Directions |= kDirRight;
      state->Code += 1;
    }
    if (KeyHeld(plat::VK_UP)) {
      state->Directions |= kDirUp;
      state->Code -= 3;
    }
    if (KeyHeld(plat::VK_DOWN)) {
      state->Directions |= kDirDown;
      state->Code += 3;
    }
  }
  if (joyButtons) return 1;
  static constexpr int kButtonKeys[4] = {'Z', 'X', 'C', 'V'};
  state->Buttons = 0;
  for (int i = 0; i < 4; ++i) {
    if (KeyHeld(kButtonKeys[i])) state->Buttons |= static_cast<std::uint16_t>(1 << i);
  }
  return 1;
}

int PollInputCustom(InputState* states, int playerCount) {
  const KeyConfigRec& config = KeyConfig;
  if (config.CustomKeys == 0) return 0;
  // The result tells that the configurable poller is the active one, so it is 1 even when there is
  // no record to fill.
  if (!states || playerCount < 1) return 1;
  InputState* state = &states[0];

  // Values from the file are bounded again here: the record may have been
  // filled by anything.
  int joysticks = config.JoysticksToPoll < 0 ? 0 : config.JoysticksToPoll;
  if (joysticks > plat::kJoystickSlots) joysticks = plat::kJoystickSlots;
  int inUse = config.BindingsInUse < 0 ? 0 : config.BindingsInUse;
  if (inUse > kKeyBindings) inUse = kKeyBindings;

  bool read[plat::kJoystickSlots] = {};
  plat::JoyReading readings[plat::kJoystickSlots];
  for (int j = 0; j < joysticks; ++j) {
    std::int32_t* present = j == 0 ? &state->JoyPresent : &CustomJoyPresence[j].present;
    std::int32_t* retry = j == 0 ? &state->JoyRetry : &CustomJoyPresence[j].retry;
    read[j] = ReadJoystickPresent(j, present, retry, &readings[j]);
  }
  auto held = [&](const KeyBinding& b, bool axes) {
    if (b.Device == kKeyboardDevice) return KeyHeld(b.Code);
    // The range check has to come before the array access. A binding to a joystick that is not
    // polled or could not be read counts as released.
    if (b.Device < 0 || b.Device >= joysticks || !read[b.Device]) return false;
    const plat::JoyReading& r = readings[b.Device];
    // A direction may be bound to an axis or to a button; the button bindings pass axes as false
    // and are matched by mask only.
    return (axes && JoyAxisMatches(r, b.Code)) || (r.buttons & b.Code) != 0;
  };

  state->Code = 5;
  state->Directions = 0;
  state->Buttons = 0;
  if (held(config.Bindings[0], true)) {
    state->Directions |= kDirLeft;
    state->Code -= 1;
  } else if (held(config.Bindings[1], true)) {
    state->Directions |= kDirRight;
    state->Code += 1;
  }
  if (held(config.Bindings[2], true)) {
    state->Directions |= kDirUp;
    state->Code -= 3;
  } else if (held(config.Bindings[3], true)) {
    state->Directions |= kDirDown;
    state->Code += 3;
  }
  // Bindings 0 to 3 are the directions and count in BindingsInUse, so with 8 in use j runs from 0
  // to 3 and fills button bits 0 to 3.
  for (int j = 0; j + 4 < inUse; ++j) {
    if (held(config.Bindings[4 + j], false)) state->Buttons |= static_cast<std::uint16_t>(1 << j);
  }
  return 1;
}

void PollMainInput() {
  if (KeyConfig.CustomKeys != 0) {
    PollInputCustom(&MainInput, 1);
  } else {
    PollInputFixed(&MainInput, 0, kPollJoystick | kPollKeyboard);
  }
}

void RecordInputHistory(InputState* state) {
  RecordChannel(state->DirectionRuns, &state->DirectionRunIndex, state->Directions);
  RecordChannel(state->ButtonRuns, &state->ButtonRunIndex, state->Buttons);
}

std::uint16_t InputValueAgo(const InputState* state, int channel, int framesAgo) {
  const InputRun* runs = channel == 0 ? state->DirectionRuns : state->ButtonRuns;
  std::int32_t index = (channel == 0 ? state->DirectionRunIndex : state->ButtonRunIndex) &
                       (kInputRuns - 1);
  // 0 frames ago means the newest recorded frame, hence the added 1, made in 64 bits so that the
  // largest int cannot overflow. With a newest run of 3 frames and 2 before it, 3 frames ago
  // starts at 4, leaves 1 after the first run and ends in the second.
  std::int64_t remaining = static_cast<std::int64_t>(framesAgo) + 1;
  for (int i = 0; i < kInputRuns; ++i) {
    if (remaining <= runs[index].Frames) break;
    remaining -= runs[index].Frames;
    index = (index + kInputRuns - 1) % kInputRuns;
  }
  return runs[index].Value;
}

// Only the directions and their code go to neutral; buttons, repeat counts and history stay.
void ResetInput(InputState* state) {
  state->Directions = 0;
  state->Code = 5;
}

void ClearButtons(InputState* state) { state->Buttons = 0; }

void ApplyAutoRepeat(InputState* state) {
  // The unfiltered directions are stored before RepeatAxis removes bits. If filtered ones went in,
  // a held direction would look newly pressed after each suppressed frame and the delay would
  // never build up. Four bits are kept per call, the latest lowest.
  state->DirectionHistory = static_cast<std::uint16_t>((state->DirectionHistory << 4) |
                                                       (state->Directions & 0xF));
  std::uint16_t previous = (state->DirectionHistory >> 4) & 0xF;
  RepeatAxis(&state->Directions, previous, kDirLeft | kDirRight, &state->HorizontalRepeat);
  RepeatAxis(&state->Directions, previous, kDirUp | kDirDown, &state->VerticalRepeat);
}

void ApplyOneShotButtons(InputState* state, int mask) {
  if (mask == 0) mask = 0xF;
  // The value on entry is kept because the loop clears bits; the test after it must still see what
  // is really held, or the latch would open during a hold.
  const std::uint16_t entry = state->Buttons;
  for (int j = 0; j < 4; ++j) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1 << j);
    if (!(mask & bit)) continue;
    // One latch serves all masked buttons. With bit 0 held for three frames the results are 1, 0,
    // 0, and a second masked button pressed meanwhile is suppressed as well until all of them are
    // up.
    if (state->OneShotLatch == 1 && (entry & bit)) state->Buttons &= static_cast<std::uint16_t>(~bit);
    if ((state->Buttons & bit) && state->OneShotLatch == 0) {
      // This frame every held button passes.
      state->OneShotLatch = 1;
      return;
    }
  }
  if (entry & mask) {
    state->Buttons &= static_cast<std::uint16_t>(~mask);
  } else {
    state->OneShotLatch = 0;
  }
}

void SetDefaultJoyButtons(InputState* state) {
  for (int i = 0; i < 4; ++i) state->JoyButtonMasks[i] = static_cast<std::uint16_t>(1 << i);
}

int PollMouse(MouseState* mouse, int flags, int relative) {
  plat::MouseReading r;
  // A failed read leaves the record and the latches as they were.
  if (!plat::ReadMouse(&r)) return 0;
  if (relative) {
    mouse->X = r.client.x;
    mouse->Y = r.client.y;
  } else {
    plat::Point screen = plat::ClientToScreen(MainWindowLive, r.client);
    mouse->X = screen.x;
    mouse->Y = screen.y;
  }
  // Saved before the held flags are renewed, since the release test compares the two.
  MousePrevHeld[0] = mouse->LeftHeld;
  MousePrevHeld[1] = mouse->RightHeld;
  const bool down[2] = {r.down[plat::kMouseLeft], r.down[plat::kMouseRight]};
  if (flags & kMouseHeld) {
    mouse->LeftHeld = down[0] ? 1 : 0;
    mouse->RightHeld = down[1] ? 1 : 0;
  }
  if (flags & kMousePressed) {
    // The latches are shared, so the first caller that asks for presses takes a press and later
    // callers no longer see it.
    mouse->LeftPressed = PressedOnce(down[0], &MousePressLatch[0]);
    mouse->RightPressed = PressedOnce(down[1], &MousePressLatch[1]);
  }
  if (flags & kMouseReleased) {
    // Needs kMouseHeld in the same call: without it the held flag still equals the saved one and
    // no release is reported.
    mouse->LeftReleased = MousePrevHeld[0] == 1 && mouse->LeftHeld == 0 ? 1 : 0;
    mouse->RightReleased = MousePrevHeld[1] == 1 && mouse->RightHeld == 0 ? 1 : 0;
  }
  return 1;
}

// Clears the state kept here; records that callers own, apart from MainInput, are untouched.
void ResetInputState() {
  MainInput = InputState{};
  for (JoyPresence& p : CustomJoyPresence) p = JoyPresence{};
  MousePressLatch[0] = MousePressLatch[1] = 0;
  MousePrevHeld[0] = MousePrevHeld[1] = 0;
}
