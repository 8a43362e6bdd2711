#include "platform/display_common.hpp"

#include <atomic>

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

DisplayFaults& GetDisplayFaults() {
  static DisplayFaults faults;
  return faults;
}

bool TakeFault(int& counter) {
  if (counter <= 0) return false;
  if (counter < kAlways) --counter;
  return true;
}

}  // namespace plat
