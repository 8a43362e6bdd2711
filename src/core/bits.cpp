#include "core/bits.hpp"

int BitIndex(std::uint32_t v) {
  for (int k = 1; k < 32; ++k) {
    if (v == (std::uint32_t{1} << k)) return k;
  }
  return 0;
}

std::uint32_t PowerOfTwo(int n) {
  if (n <= 0) return 2048;  // not 1: callers rely on this value
  if (n > 31) return 0;
  return std::uint32_t{1} << n;
}

std::uint32_t BitMask(int n) {
  // Reduce in unsigned arithmetic: a negative n wraps like the processor's
  // shift count instead of being undefined.
  return std::uint32_t{1} << (static_cast<std::uint32_t>(n) & 31u);
}
