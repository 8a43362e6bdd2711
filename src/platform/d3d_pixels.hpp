/*
 * Converts single pixels between their stored bits and 0xAARRGGBB, with the format's branch chosen
 * by if constexpr so that row loops carry no format test. Load gives raw bits for ToArgb to widen;
 * FromArgb narrows a colour to raw bits for Store. The final else of each conversion takes any
 * format not named before it, so a new format needs its own branch.
 */
#pragma once
// Pixels of the 3-D device's formats with the format fixed at compile time,
// for the rasteriser's row loops: the same conversions as FormatToArgb and
// ArgbToFormat.
#include <cstdint>
#include <cstring>

#include "platform/d3d_device.hpp"
#include "platform/pixel_rows.hpp"

namespace plat::pixels {

template <D3DFormat F>
constexpr bool kWide = F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8;

// Whether reading a stored value as 0xAARRGGBB and storing it again keeps it.
template <D3DFormat F>
constexpr bool kRoundTrips = F == D3DFMT_A8R8G8B8 || F == D3DFMT_R5G6B5 || F == D3DFMT_A1R5G5B5;

template <int kBytes>
using Px = typename RawPixel<kBytes>::Type;

template <D3DFormat F>
inline std::uint32_t Load(const std::uint8_t* row, int x) {
  if constexpr (kWide<F>) {
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
  } else {
    return static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
  }
}

template <D3DFormat F>
inline void Store(std::uint8_t* row, int x, std::uint32_t v) {
  if constexpr (kWide<F>) {
    std::memcpy(row + 4 * x, &v, 4);
  } else {
    row[2 * x] = static_cast<std::uint8_t>(v);
    row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
  }
}

// Repeats the top bits below, so 0 stays 0, 31 becomes 255 and 16 becomes 132; shifting right by 3
// gives 16 back. The argument must already be masked to its field.
inline std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t Expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }

template <D3DFormat F>
inline std::uint32_t ToArgb(std::uint32_t v) {
  if constexpr (F == D3DFMT_A8R8G8B8) {
    return v;
  } else if constexpr (F == D3DFMT_X8R8G8B8) {
    return 0xFF000000u | (v & 0xFFFFFF);
  } else if constexpr (F == D3DFMT_R5G6B5) {
    return 0xFF000000u | Expand5((v >> 11) & 31) << 16 | Expand6((v >> 5) & 63) << 8 |
           Expand5(v & 31);
  } else {
    // X1R5G5B5 reads as opaque whatever its top bit holds.
    std::uint32_t a = F == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFFu : 0u;
    return a << 24 | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
  }
}

template <D3DFormat F>
inline std::uint32_t FromArgb(std::uint32_t argb) {
  std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  if constexpr (F == D3DFMT_A8R8G8B8) {
    return argb;
  } else if constexpr (F == D3DFMT_X8R8G8B8) {
    return 0xFF000000u | (argb & 0xFFFFFF);
  } else if constexpr (F == D3DFMT_R5G6B5) {
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
  } else if constexpr (F == D3DFMT_A1R5G5B5) {
    // Alpha is cut at the middle: 127 stores as clear, 128 as opaque.
    return (a >= 128 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
  } else {
    // The unused top bit is stored as 0, so a pixel that had it set changes when rewritten.
    return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
  }
}

}  // namespace plat::pixels
