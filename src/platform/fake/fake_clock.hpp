#pragma once
// A clock that moves only when told to, or by what Sleep asks for.
#include "platform/clock.hpp"

namespace plat::fake {

class FakeClock : public ClockBackend {
 public:
  std::uint64_t NowMs() override;
  void Sleep(std::uint32_t ms) override;
  std::uint64_t Counter() override { return now * 1000 + counterOffset; }
  std::uint64_t CounterFrequency() override { return 1000000; }
  std::uint64_t TimeStamp() override { return now * 3000000; }  // a 3 GHz processor

  void Advance(std::uint64_t ms) { now += ms; }

  std::uint64_t now = 0;
  // Every NowMs call moves the clock on by this much, so busy waits end.
  std::uint64_t stepPerRead = 0;
  std::uint64_t counterOffset = 0;
  std::uint64_t sleptMs = 0;
  int sleeps = 0;
};

FakeClock& Clock();

}  // namespace plat::fake
