/*
 * Walks a cursor through a table of timed steps, one tick for each Advance, and resolves a control
 * value when a step's time is up. Start chooses the sequence, while PeekNext and CurrentValue read
 * without moving. Without a table all three reading calls give 0.
 */
#include "core/anim_cursor.hpp"

namespace {

constexpr int kHoldLast = -1;
constexpr int kLoop = -2;
constexpr int kSwitch = -3;

}  // namespace

void AnimCursor::Start(int sequenceNumber) {
  step = 0;
  tick = 0;
  sequence = sequenceNumber;
}

int AnimCursor::CurrentSequence() const { return sequence; }

int AnimCursor::Advance() {
  if (table == nullptr) return 0;
  ++tick;
  // With a duration of 3 the third Advance already moves on; a duration of 0 or 1 lasts a single
  // call.
  if (tick >= table[sequence][step].duration) {
    tick = 0;
    ++step;
    const AnimStep& next = table[sequence][step];
    switch (next.value) {
      case kSwitch:
        // Only one control value is resolved per call, so a sequence that is switched to has to
        // begin with a frame.
        Start(next.duration);
        break;
      case kLoop:
        step = 0;
        break;
      case kHoldLast:
        // Back to the step that just ended; its duration runs again and the
        // hold sends it back each time.
        --step;
        break;
      default:
        break;
    }
  }
  return table[sequence][step].value;
}

int AnimCursor::PeekNext() const {
  if (table == nullptr) return 0;
  const AnimStep* steps = table[sequence];
  return tick + 1 >= steps[step].duration ? steps[step + 1].value : steps[step].value;
}

int AnimCursor::CurrentValue() const {
  if (table == nullptr) return 0;
  return table[sequence][step].value;
}
