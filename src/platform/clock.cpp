/*
 * Forwards time, sleep and counter requests to one process-wide back end that must be installed
 * with SetClockBackend first; asking for the time without one prints a message and aborts. A
 * separate count keeps timer periods balanced, and installing a back end sets it to zero.
 */
#include "platform/clock.hpp"

#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

struct ClockState {
  std::unique_ptr<ClockBackend> backend;
  int periodDepth = 0;
};

ClockState& State() {
  static ClockState state;
  return state;
}

}  // namespace

void SetClockBackend(std::unique_ptr<ClockBackend> backend) {
  State().backend = std::move(backend);
  State().periodDepth = 0;
}

ClockBackend& GetClockBackend() {
  if (!State().backend) {
    std::fprintf(stderr, "platform: no clock back end installed\n");
    std::abort();
  }
  return *State().backend;
}

std::uint64_t TimeMs() { return GetClockBackend().NowMs(); }
void SleepMs(std::uint32_t ms) { GetClockBackend().Sleep(ms); }
// The host timer is already fine-grained; only the balance is kept.
void BeginTimerPeriod(std::uint32_t) { ++State().periodDepth; }
void EndTimerPeriod(std::uint32_t) {
  // An end without a begin is ignored, so the depth stays at zero or above.
  if (State().periodDepth > 0) --State().periodDepth;
}
int TimerPeriodDepth() { return State().periodDepth; }
std::uint64_t PerformanceCounter() { return GetClockBackend().Counter(); }
std::uint64_t PerformanceFrequency() { return GetClockBackend().CounterFrequency(); }
std::uint64_t ReadTimeStampCounter() { return GetClockBackend().TimeStamp(); }

}  // namespace plat
