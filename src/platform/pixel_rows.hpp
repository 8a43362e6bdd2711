#pragma once
// Row loops on raw pixels of 1, 2 or 4 bytes that both display devices
// share: filling a run with one value and copying a run past a range of
// source values (DirectDraw's colour key). Simple enough loops for the
// compiler to vectorise; rows are addressed as bytes, so the pixel types
// may alias them.
#include <cstdint>
#include <cstring>

namespace plat {

template <int kBytes>
struct RawPixel;
template <>
struct RawPixel<1> {
  using Type = std::uint8_t;
};
template <>
struct RawPixel<2> {
  using Type = std::uint16_t __attribute__((may_alias));
};
template <>
struct RawPixel<4> {
  using Type = std::uint32_t __attribute__((may_alias));
};

// The vector loop of a long run, out of line, so that its set-up is not
// hoisted in front of the short runs' stores where FillRun is inlined.
template <int kBytes>
__attribute__((noinline)) void FillLongRun(std::uint8_t* row, int n, std::uint32_t value) {
  using P = typename RawPixel<kBytes>::Type;
  P* p = reinterpret_cast<P*>(row);
  const P v = static_cast<P>(value);
  for (int i = 0; i < n; ++i) p[i] = v;
}

template <int kBytes>
inline void FillRun(std::uint8_t* row, int n, std::uint32_t value) {
  using P = typename RawPixel<kBytes>::Type;
  if constexpr (kBytes == 1) {
    std::memset(row, static_cast<int>(value & 0xFF), static_cast<std::size_t>(n));
  } else {
    P* p = reinterpret_cast<P*>(row);
    const P v = static_cast<P>(value);
    // Short runs (a dot, a line's width) skip the vector loop's set-up.
    switch (n) {
      case 4: p[3] = v; [[fallthrough]];
      case 3: p[2] = v; [[fallthrough]];
      case 2: p[1] = v; [[fallthrough]];
      case 1: p[0] = v; [[fallthrough]];
      case 0: return;
      default: break;
    }
    FillLongRun<kBytes>(row, n, value);
  }
}

// Copies the pixels whose value lies outside [low, high].
template <int kBytes>
inline void CopyRunPastKey(std::uint8_t* dst, const std::uint8_t* src, int n, std::uint32_t low,
                           std::uint32_t high) {
  using P = typename RawPixel<kBytes>::Type;
  P* d = reinterpret_cast<P*>(dst);
  const P* s = reinterpret_cast<const P*>(src);
  if (low > high) {
    std::memmove(dst, src, static_cast<std::size_t>(n) * kBytes);
    return;
  }
  // v lies in [low, high] exactly when v - low, wrapped, is at most high - low.
  // Every pixel is stored, keyed ones with their old value, so the loop
  // needs no masked store to be vectorised.
  const std::uint32_t span = high - low;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = s[i];
    d[i] = v - low > span ? static_cast<P>(v) : d[i];
  }
}

// A block of rows copied past the key: the target rows are read as well as
// written, so a few rows ahead are asked for at a time, letting their cache
// misses overlap instead of stalling row after row.
template <int kBytes>
inline void CopyBlockPastKey(std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* src,
                             std::ptrdiff_t srcPitch, int n, int rows, std::uint32_t low,
                             std::uint32_t high) {
  constexpr int kAhead = 8;
  const int bytes = n * kBytes;
  auto prefetch = [&](const std::uint8_t* row) {
    __builtin_prefetch(row, 1);
    if ((reinterpret_cast<std::uintptr_t>(row) & 63) + static_cast<unsigned>(bytes) > 64) {
      __builtin_prefetch(row + bytes - 1, 1);
    }
  };
  const int ahead = rows < kAhead ? rows : kAhead;
  for (int r = 0; r < ahead; ++r) prefetch(dst + r * dstPitch);
  const std::uint8_t* next = dst + ahead * dstPitch;
  for (int r = 0; r < rows; ++r) {
    if (r + kAhead < rows) {
      prefetch(next);
      next += dstPitch;
    }
    CopyRunPastKey<kBytes>(dst, src, n, low, high);
    dst += dstPitch;
    src += srcPitch;
  }
}

// Pixel i of the run takes source pixel columns[i] of the source row; with a
// key, only values outside [low, high] are copied.
template <int kBytes>
inline void GatherRun(std::uint8_t* dst, const std::uint8_t* srcRow, const int* columns, int n,
                      bool keyed, std::uint32_t low, std::uint32_t high) {
  using P = typename RawPixel<kBytes>::Type;
  P* d = reinterpret_cast<P*>(dst);
  const P* s = reinterpret_cast<const P*>(srcRow);
  if (!keyed || low > high) {
    for (int i = 0; i < n; ++i) d[i] = s[columns[i]];
    return;
  }
  const std::uint32_t span = high - low;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = s[columns[i]];
    if (v - low > span) d[i] = static_cast<P>(v);
  }
}

}  // namespace plat
