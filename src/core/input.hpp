#pragma once
// The input record polled once per frame into MainInput, its two pollers
// (fixed keys with joystick 0, or the bindings of CustomKey.dat), the menu
// filters (auto-repeat, one-shot buttons), the play histories and the mouse.
#include <cstdint>

#include "platform/input.hpp"

// Direction bits.
constexpr std::uint16_t kDirLeft = 1;
constexpr std::uint16_t kDirRight = 2;
constexpr std::uint16_t kDirUp = 4;
constexpr std::uint16_t kDirDown = 8;

constexpr int kInputRuns = 32;
constexpr int kJoyRetryFrames = 120;
// Axis positions at or past these count as pushed.
constexpr std::uint32_t kJoyLowLimit = 10000;
constexpr std::uint32_t kJoyHighLimit = 55535;

// PollInputFixed flags.
constexpr int kPollJoystick = 1;
constexpr int kPollKeyboard = 2;

// PollMouse flags.
constexpr int kMouseHeld = 1;
constexpr int kMousePressed = 2;
constexpr int kMouseReleased = 4;

struct InputRun {
  std::uint16_t Value = 0;
  std::int32_t Frames = 0;
};

struct InputState {
  std::uint16_t Directions = 0;  // bit 0 left, 1 right, 2 up, 3 down
  std::uint16_t Buttons = 0;     // bit 0 decide (Z), 1 cancel (X), 2 (C), 3 (V)
  std::uint16_t DirectionHistory = 0;  // (previous directions << 4) | current
  InputRun DirectionRuns[kInputRuns];
  InputRun ButtonRuns[kInputRuns];
  std::int32_t DirectionRunIndex = 0;
  std::int32_t ButtonRunIndex = 0;
  std::int32_t Code = 5;  // 1..9, a keypad read from the top left; 5 neutral
  std::int32_t HorizontalRepeat = 0;
  std::int32_t VerticalRepeat = 0;
  std::int32_t OneShotLatch = 0;
  std::uint16_t JoyButtonMasks[4] = {0, 0, 0, 0};
  std::int32_t JoyPresent = 0;
  std::int32_t JoyRetry = 0;
};

struct MouseState {
  int X = 0;
  int Y = 0;
  int LeftHeld = 0;
  int RightHeld = 0;
  int LeftPressed = 0;
  int RightPressed = 0;
  int LeftReleased = 0;
  int RightReleased = 0;
};

extern InputState MainInput;

int PollInputFixed(InputState* state, int joystick, int flags);
int PollInputCustom(InputState* states, int playerCount);
// The frame's poll: the configurable poller when the custom keys are on.
void PollMainInput();

bool JoyAxisMatches(const plat::JoyReading& reading, std::uint16_t code);
int DirectionCode(std::uint16_t directions);

void RecordInputHistory(InputState* state);
std::uint16_t InputValueAgo(const InputState* state, int channel, int framesAgo);

void ResetInput(InputState* state);
void ClearButtons(InputState* state);
void ApplyAutoRepeat(InputState* state);
void ApplyOneShotButtons(InputState* state, int mask);
void SetDefaultJoyButtons(InputState* state);

int PollMouse(MouseState* mouse, int flags, int relative);

// MainInput, the presence of joysticks 1-7 and the mouse latches back to
// program start.
void ResetInputState();
