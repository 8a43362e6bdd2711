#include "core/frame_timing.hpp"

#include <cstdint>

#include "core/display_hooks.hpp"
#include "platform/clock.hpp"

// Times are kept on the 64-bit millisecond clock, as signed values so that a
// step computed from an odd frame rate cannot wrap a comparison; a 32-bit
// counter would stop the paced gate for weeks once it rolled over.
namespace {

struct FrameTimingState {
  // FrameGate
  bool gateStarted = false;
  std::int64_t gateNext = 0;
  // PacedFrameGate
  bool pacedStarted = false;
  std::int64_t pacedStart = 0;
  int pacedCount = 0;
  // FpsCounter
  bool fpsStarted = false;
  std::int64_t fpsWindowStart = 0;
  int fpsCount = 0;
  int fpsLatched = 0;
  // FrameCounter, shared by every caller
  int frameCounter = 0;
};

FrameTimingState State;


std::int64_t Now() { return static_cast<std::int64_t>(plat::TimeMs()); }

}  // namespace

bool FrameGate(int fps) {
  const std::int64_t now = Now();
  if (!State.gateStarted) {
    State.gateStarted = true;
    State.gateNext = now;
  }
  if (fps == 0) return true;
  if (now < State.gateNext) return false;
  // Measured from now, not from the last target: a late frame is not made up.
  State.gateNext = now + 1000 / fps;
  return true;
}

bool PacedFrameGate(int fps, int /*overlay*/, int /*overlayArg*/) {
  const auto paces = InstalledDisplayHooks().presentPaces;
  if (!paces || !paces() || fps == 0) return true;
  const std::int64_t now = Now();
  if (!State.pacedStarted) {
    State.pacedStarted = true;
    State.pacedStart = now;
  }
  const double target =
      static_cast<double>(State.pacedStart) + (1000.0 / fps) * State.pacedCount;
  if (target > static_cast<double>(now)) return false;
  if (++State.pacedCount >= fps) {
    // The next second starts where this one's schedule ends, so that late
    // openings neither shorten the next second nor add up to drift. A stall
    // longer than a second is not made up: the schedule starts afresh.
    State.pacedStart += 1000LL * State.pacedCount / fps;
    State.pacedCount = 0;
    if (now - State.pacedStart >= 1000) State.pacedStart = now;
  }
  return true;
}

int FpsCounter(int countFlag) {
  const std::int64_t now = Now();
  if (!State.fpsStarted) {
    State.fpsStarted = true;
    State.fpsWindowStart = now;
  }
  if (countFlag == 0) return State.fpsLatched;
  if (now - State.fpsWindowStart > 999) {
    // The frame that closes the window belongs to neither window.
    State.fpsWindowStart = now;
    State.fpsLatched = State.fpsCount;
    State.fpsCount = 0;
    return State.fpsLatched;
  }
  ++State.fpsCount;
  return State.fpsLatched;
}

int FrameCounter(int mode, int n) {
  switch (mode) {
    case 0:
      State.frameCounter = 0;
      return 0;
    case 2:
      return State.frameCounter == 0 ? 1 : 0;
    default:
      if (++State.frameCounter >= n) {
        State.frameCounter = 0;
        return 1;
      }
      return 0;
  }
}

void ResetFrameTiming() { State = FrameTimingState{}; }
