#include "platform/display_common.hpp"

#include <atomic>

#include "platform/clock.hpp"

namespace plat {
namespace {
std::atomic<int> g_live{0};
}  // namespace

RefCounted::RefCounted() { ++g_live; }
RefCounted::~RefCounted() { --g_live; }

std::uint32_t RefCounted::AddRef() { return ++refs_; }

std::uint32_t RefCounted::Release() {
  if (refs_ == 0) return 0;
  std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

int LiveDisplayObjects() { return g_live.load(); }

void WaitForNextVerticalBlank() {
  std::uint64_t hz = GetDisplayFaults().monitorHz;
  if (hz == 0) return;
  // Blank k falls at floor(k x 1000 / hz) ms; the next one is strictly later.
  std::uint64_t now = TimeMs();
  std::uint64_t k = now * hz / 1000;
  while (k * 1000 / hz <= now) ++k;
  std::uint64_t next = k * 1000 / hz;
  while (TimeMs() < next) SleepMs(1);
}

}  // namespace plat
