#pragma once
// Basic value types shared by every platform area.
#include <cstdint>

namespace plat {

// A window or dialog handle. 0 is "no window".
using Handle = std::uintptr_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

}  // namespace plat
