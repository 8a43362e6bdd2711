#pragma once
// Milliseconds since an arbitrary start, on a 64-bit monotonic clock, and the
// high-resolution counters the start-up report measures the processor with.
#include <cstdint>
#include <memory>

namespace plat {

std::uint64_t TimeMs();
void SleepMs(std::uint32_t ms);
// The timer resolution request; kept for symmetry with the shutdown order.
void BeginTimerPeriod(std::uint32_t ms);
void EndTimerPeriod(std::uint32_t ms);
std::uint64_t PerformanceCounter();
std::uint64_t PerformanceFrequency();
std::uint64_t ReadTimeStampCounter();

class ClockBackend {
 public:
  virtual ~ClockBackend() = default;
  virtual std::uint64_t NowMs() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
  virtual std::uint64_t Counter() = 0;
  virtual std::uint64_t CounterFrequency() = 0;
  virtual std::uint64_t TimeStamp() = 0;
};

void SetClockBackend(std::unique_ptr<ClockBackend> backend);
ClockBackend& GetClockBackend();
int TimerPeriodDepth();  // open BeginTimerPeriod calls, for tests

}  // namespace plat
