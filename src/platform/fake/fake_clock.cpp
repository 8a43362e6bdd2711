/*
 * Time is a plain counter that Sleep moves on at once, without any real waiting.
 */
#include "platform/fake/fake_clock.hpp"

#include "platform/backends.hpp"

namespace plat::fake {

std::uint64_t FakeClock::NowMs() {
  // The step shows only from the next read on.
  std::uint64_t t = now;
  now += stepPerRead;
  return t;
}

void FakeClock::Sleep(std::uint32_t ms) {
  now += ms;
  sleptMs += ms;
  ++sleeps;
}

FakeClock& Clock() { return dynamic_cast<FakeClock&>(GetClockBackend()); }

std::unique_ptr<ClockBackend> MakeClock() { return std::make_unique<FakeClock>(); }

}  // namespace plat::fake
