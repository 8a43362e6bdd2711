/*
 * Clock back end on the monotonic clock, which does not jump when the system time is set.
 * TimeStamp reads the processor's own counter on x86, so its values there are not in
 * CounterFrequency units.
 */
#include <time.h>

#include "platform/backends.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace plat {
namespace {

std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

class PosixClock : public ClockBackend {
 public:
  std::uint64_t NowMs() override { return MonotonicNs() / 1000000ull; }
  void Sleep(std::uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // When a signal interrupts it, nanosleep stores the time left in ts, so the retry sleeps only
    // the remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  std::uint64_t Counter() override { return MonotonicNs(); }
  std::uint64_t CounterFrequency() override { return 1000000000ull; }
  std::uint64_t TimeStamp() override {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return MonotonicNs();
#endif
  }
};

}  // namespace

std::unique_ptr<ClockBackend> MakePosixClock() { return std::make_unique<PosixClock>(); }

}  // namespace plat
