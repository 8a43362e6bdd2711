#include "platform/d3d_quad_rows.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/d3d_pixels.hpp"
#include "platform/pixel_rows.hpp"

namespace plat {
namespace {

using namespace pixels;

// Target rows are read as well as written: asking for a few ahead lets
// their cache misses overlap instead of stalling row after row.
constexpr int kAhead = 8;

inline void PrefetchRow(const std::uint8_t* row, int bytes) {
  __builtin_prefetch(row, 1);
  if ((reinterpret_cast<std::uintptr_t>(row) & 63) + static_cast<unsigned>(bytes) > 64) {
    __builtin_prefetch(row + bytes - 1, 1);
  }
}

// A8R8G8B8 onto X8R8G8B8 (kArgbTarget false) or A8R8G8B8: opaque texels
// are copied, clear ones leave the target (with its unused byte set on
// X8R8G8B8, as storing it again does), others are blended as the general
// rows blend them. The pointers never overlap (different surfaces), so the
// compiler vectorises without checking.
// Four pixels at a time in the compiler's vector types (SSE2 on x86-64),
// which spare short rows the set-up of a vectorised loop of unknown length;
// the last few pixels go one by one.
using V4 = std::uint32_t __attribute__((vector_size(16)));
using V4s = std::int32_t __attribute__((vector_size(16)));

// Texels i .. i + 3 of a run read with kStep, in pixel order.
template <int kStep>
inline V4 LoadTexels(const std::uint8_t* src, int i) {
  V4 v;
  if constexpr (kStep == 1) {
    std::memcpy(&v, src + 4 * i, 16);
    return v;
  } else {
    std::memcpy(&v, src - 4 * (i + 3), 16);
    return __builtin_shuffle(v, V4{3, 2, 1, 0});
  }
}

inline V4 LoadPixels(const std::uint8_t* dst, int i) {
  V4 v;
  std::memcpy(&v, dst + 4 * i, 16);
  return v;
}

inline void StorePixels(std::uint8_t* dst, int i, V4 v) { std::memcpy(dst + 4 * i, &v, 16); }

inline std::uint32_t Texel(const std::uint8_t* src, int offset) {
  std::uint32_t v;
  std::memcpy(&v, src + 4 * offset, 4);
  return v;
}

// What a run of texels holds: alpha + 1 is 1 or 256 for clear and opaque
// texels, 2..255 for the rest.
template <int kStep>
inline Direct3DSurface::SpanAlpha AlphaOfTexels(const std::uint8_t* src, int n) {
  V4 partial{}, all = V4{} - 1u;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const V4 t = LoadTexels<kStep>(src, i);
    partial |= ((t >> 24) + 1u) & 0xFEu;
    all &= t;
  }
  std::uint32_t p = partial[0] | partial[1] | partial[2] | partial[3];
  std::uint32_t a = all[0] & all[1] & all[2] & all[3];
  for (; i < n; ++i) {
    const std::uint32_t t = Texel(src, kStep * i);
    p |= ((t >> 24) + 1) & 0xFE;
    a &= t;
  }
  return p != 0 ? Direct3DSurface::kSpanMixed
         : (a >> 24) == 255 ? Direct3DSurface::kSpanOpaque
                            : Direct3DSurface::kSpanOpaqueOrClear;
}

bool g_wideVectors = __builtin_cpu_supports("avx2");

// A run of opaque or clear texels: the top bit of a texel chooses. A plain
// loop, in a second copy for processors with AVX2, which the compiler
// vectorises eight pixels wide.
template <int kStep, bool kArgbTarget>
inline void OpaqueOrClearArgb(Px<4>* __restrict d, const Px<4>* __restrict s, int n) {
  constexpr std::uint32_t kKeep = kArgbTarget ? 0u : 0xFF000000u;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = s[kStep * i];
    const std::uint32_t opaque = static_cast<std::uint32_t>(static_cast<std::int32_t>(t) >> 31);
    d[i] = (t & opaque) | ((d[i] | kKeep) & ~opaque);
  }
}

template <int kStep, bool kArgbTarget>
__attribute__((target("avx2"))) void OpaqueOrClearArgbWide(std::uint8_t* dst, const std::uint8_t* src,
                                                           int n) {
  OpaqueOrClearArgb<kStep, kArgbTarget>(reinterpret_cast<Px<4>*>(dst), reinterpret_cast<const Px<4>*>(src), n);
}

// A8R8G8B8 onto X8R8G8B8 (kArgbTarget false) or A8R8G8B8: opaque texels
// are copied, clear ones leave the target (with its unused byte set on
// X8R8G8B8, as storing it again does), others are blended as the general
// rows blend them.
template <int kStep, bool kArgbTarget>
inline void ArgbRow(std::uint8_t* dst, const std::uint8_t* src, int n,
                    Direct3DSurface::SpanAlpha texels) {
  constexpr std::uint32_t kKeep = kArgbTarget ? 0u : 0xFF000000u;
  if (texels == Direct3DSurface::kSpanMixed) texels = AlphaOfTexels<kStep>(src, n);
  if (texels == Direct3DSurface::kSpanOpaque && kStep == 1) {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
    return;
  }
  if (texels != Direct3DSurface::kSpanMixed) {
    // Opaque or clear: the top bit of a texel chooses.
    if (g_wideVectors) {
      OpaqueOrClearArgbWide<kStep, kArgbTarget>(dst, src, n);
      return;
    }
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      const V4 t = LoadTexels<kStep>(src, i);
      const V4 opaque = reinterpret_cast<V4>(reinterpret_cast<V4s>(t) >> 31);
      StorePixels(dst, i, (t & opaque) | ((LoadPixels(dst, i) | kKeep) & ~opaque));
    }
    for (; i < n; ++i) {
      const std::uint32_t t = Texel(src, kStep * i);
      const std::uint32_t opaque = static_cast<std::uint32_t>(static_cast<std::int32_t>(t) >> 31);
      std::uint32_t d;
      std::memcpy(&d, dst + 4 * i, 4);
      d = (t & opaque) | ((d | kKeep) & ~opaque);
      std::memcpy(dst + 4 * i, &d, 4);
    }
    return;
  }
  auto* d = reinterpret_cast<Px<4>*>(dst);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = Texel(src, kStep * i), ks = t >> 24;
    if (ks == 255) {
      d[i] = t;
      continue;
    }
    const std::uint32_t dv = d[i] | kKeep;
    if (ks == 0) {
      d[i] = dv;
      continue;
    }
    const std::uint32_t kd = 255 - ks;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      out |= ((t >> shift & 0xFF) * ks + (dv >> shift & 0xFF) * kd + 127) / 255 << shift;
    }
    d[i] = out | kKeep;
  }
}

using V8 = std::uint16_t __attribute__((vector_size(16)));
using V8s = std::int16_t __attribute__((vector_size(16)));

template <int kStep>
inline V8 LoadTexels16(const std::uint8_t* src, int i) {
  V8 v;
  if constexpr (kStep == 1) {
    std::memcpy(&v, src + 2 * i, 16);
    return v;
  } else {
    // Reversed as four pairs, then each pair's halves swapped: SSE2 has no
    // shuffle of 16-bit lanes across the register, and the compiler would
    // move them one by one.
    V4 w;
    std::memcpy(&w, src - 2 * (i + 7), 16);
    w = __builtin_shuffle(w, V4{3, 2, 1, 0});
    w = (w << 16) | (w >> 16);
    std::memcpy(&v, &w, 16);
    return v;
  }
}

inline std::uint16_t Texel16(const std::uint8_t* src, int offset) {
  std::uint16_t v;
  std::memcpy(&v, src + 2 * offset, 2);
  return v;
}

// A1R5G5B5 onto R5G6B5: the alpha bit chooses; green gains its low bit from
// its top one, as widening to eight bits and narrowing to six does. An
// opaque run needs nothing of the target.
template <typename T>
inline T To565(T t) {
  // Red and green move up one bit together; green's top bit is copied below it.
  return static_cast<T>(((t << 1) & 0xFFC0) | ((t >> 4) & 0x20) | (t & 0x1F));
}

// An opaque run is only converted: a plain loop the compiler vectorises, in
// a second copy for processors with AVX2, which converts as fast as a copy.
template <int kStep>
inline void Opaque565(Px<2>* __restrict d, const Px<2>* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<std::uint16_t>(To565<std::uint32_t>(s[kStep * i]));
}

using OpaqueRunFn = void (*)(std::uint8_t*, const std::uint8_t*, int);

template <int kStep>
void Opaque565Plain(std::uint8_t* dst, const std::uint8_t* src, int n) {
  Opaque565<kStep>(reinterpret_cast<Px<2>*>(dst), reinterpret_cast<const Px<2>*>(src), n);
}

template <int kStep>
__attribute__((target("avx2"))) void Opaque565Wide(std::uint8_t* dst, const std::uint8_t* src, int n) {
  Opaque565<kStep>(reinterpret_cast<Px<2>*>(dst), reinterpret_cast<const Px<2>*>(src), n);
}


template <int kStep>
inline void Row1555Onto565(std::uint8_t* dst, const std::uint8_t* src, int n,
                           Direct3DSurface::SpanAlpha texels) {
  int i = 0;
  if (texels == Direct3DSurface::kSpanOpaque) {
    (g_wideVectors ? Opaque565Wide<kStep> : Opaque565Plain<kStep>)(dst, src, n);
    return;
  }
  for (; i + 8 <= n; i += 8) {
    const V8 t = LoadTexels16<kStep>(src, i);
    const V8 opaque = reinterpret_cast<V8>(reinterpret_cast<V8s>(t) >> 15);
    V8 d;
    std::memcpy(&d, dst + 2 * i, 16);
    d = (To565(t) & opaque) | (d & ~opaque);
    std::memcpy(dst + 2 * i, &d, 16);
  }
  for (; i < n; ++i) {
    const std::uint16_t t = Texel16(src, kStep * i);
    if (!(t & 0x8000)) continue;
    const std::uint16_t c = To565<std::uint16_t>(t);
    std::memcpy(dst + 2 * i, &c, 2);
  }
}

// A1R5G5B5 onto A1R5G5B5: opaque texels are copied, clear ones leave the target.
template <int kStep>
inline void Row1555Onto1555(std::uint8_t* dst, const std::uint8_t* src, int n,
                            Direct3DSurface::SpanAlpha texels) {
  if (texels == Direct3DSurface::kSpanOpaque && kStep == 1) {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * 2);
    return;
  }
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const V8 t = LoadTexels16<kStep>(src, i);
    const V8 opaque = reinterpret_cast<V8>(reinterpret_cast<V8s>(t) >> 15);
    V8 d;
    std::memcpy(&d, dst + 2 * i, 16);
    d = (t & opaque) | (d & ~opaque);
    std::memcpy(dst + 2 * i, &d, 16);
  }
  for (; i < n; ++i) {
    const std::uint16_t t = Texel16(src, kStep * i);
    if (t & 0x8000) std::memcpy(dst + 2 * i, &t, 2);
  }
}

using RowFn = void (*)(std::uint8_t*, const std::uint8_t*, int, Direct3DSurface::SpanAlpha);

// The rows of a small quad, all asked for first; width is a constant where
// the caller knows it, so that the row loop is unrolled for it.
template <RowFn kRow>
__attribute__((always_inline)) inline void SmallQuad(const CopyQuad& q, int width, int bytes) {
  std::uint8_t* dst = q.dst;
  const std::uint8_t* src = q.src;
  for (int r = 0; r < q.rows; ++r) PrefetchRow(dst + r * q.dstPitch, bytes);
  for (int r = 0; r < q.rows; ++r) {
    kRow(dst, src, width, q.texels);
    dst += q.dstPitch;
    src += q.srcPitch;
  }
}

template <int kDstBytes, RowFn kRow>
void Quad(const CopyQuad& q) {
  const int bytes = q.width * kDstBytes;
  std::uint8_t* dst = q.dst;
  const std::uint8_t* src = q.src;
  // A small quad (a glyph, a tile) asks for all its rows first; the usual
  // sixteen pixels wide have rows of their own.
  if (bytes <= 64 && q.rows <= 2 * kAhead) {
    if (q.width == 16) {
      SmallQuad<kRow>(q, 16, 16 * kDstBytes);
    } else {
      SmallQuad<kRow>(q, q.width, bytes);
    }
    return;
  }
  const int ahead = std::min(q.rows, kAhead);
  for (int r = 0; r < ahead; ++r) PrefetchRow(dst + r * q.dstPitch, bytes);
  const std::uint8_t* next = dst + ahead * q.dstPitch;
  for (int r = 0; r < q.rows; ++r) {
    if (r + kAhead < q.rows) {
      PrefetchRow(next, bytes);
      next += q.dstPitch;
    }
    kRow(dst, src, q.width, q.texels);
    dst += q.dstPitch;
    src += q.srcPitch;
  }
}

// One colour blended by tables, one per channel, of what each target value becomes.
template <D3DFormat F>
void BlendColorRows(Direct3DSurface* target, int x0, int x1, int y0, int y1, std::uint32_t argb) {
  std::uint8_t table[4][256];
  const std::uint32_t ks = argb >> 24, kd = 255 - ks;
  for (int ch = 0; ch < 4; ++ch) {
    const std::uint32_t sc = (argb >> (24 - 8 * ch)) & 0xFF;
    for (std::uint32_t v = 0; v < 256; ++v) {
      table[ch][v] = static_cast<std::uint8_t>((sc * ks + v * kd + 127) / 255);
    }
  }
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* row = target->Row(y);
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t d = ToArgb<F>(Load<F>(row, x));
      const std::uint32_t out = static_cast<std::uint32_t>(table[0][d >> 24]) << 24 |
                                static_cast<std::uint32_t>(table[1][(d >> 16) & 0xFF]) << 16 |
                                static_cast<std::uint32_t>(table[2][(d >> 8) & 0xFF]) << 8 |
                                table[3][d & 0xFF];
      Store<F>(row, x, FromArgb<F>(out));
    }
  }
}

template <D3DFormat F>
bool FillColor(Direct3DSurface* target, int x0, int x1, int y0, int y1, std::uint32_t argb,
               bool blend) {
  constexpr int kBytes = kWide<F> ? 4 : 2;
  const std::uint32_t alpha = argb >> 24;
  if (!blend || alpha == 255) {
    const std::uint32_t raw = FromArgb<F>(argb);
    for (int y = y0; y < y1; ++y) FillRun<kBytes>(target->Row(y) + x0 * kBytes, x1 - x0, raw);
    return true;
  }
  if (alpha == 0) return kRoundTrips<F>;  // blends to the target itself
  // Small quads are cheaper blended pixel by pixel than by building tables.
  if (static_cast<std::int64_t>(x1 - x0) * (y1 - y0) < 1024) return false;
  BlendColorRows<F>(target, x0, x1, y0, y1, argb);
  return true;
}

}  // namespace

void UseWideVectors(bool on) { g_wideVectors = on && __builtin_cpu_supports("avx2"); }
bool WideVectors() { return g_wideVectors; }

CopyQuadFn PickCopyQuad(D3DFormat texture, D3DFormat target, int step) {
  const bool forward = step > 0;
  if (texture == D3DFMT_A8R8G8B8 && target == D3DFMT_X8R8G8B8) {
    return forward ? Quad<4, ArgbRow<1, false>> : Quad<4, ArgbRow<-1, false>>;
  }
  if (texture == D3DFMT_A8R8G8B8 && target == D3DFMT_A8R8G8B8) {
    return forward ? Quad<4, ArgbRow<1, true>> : Quad<4, ArgbRow<-1, true>>;
  }
  if (texture == D3DFMT_A1R5G5B5 && target == D3DFMT_R5G6B5) {
    return forward ? Quad<2, Row1555Onto565<1>> : Quad<2, Row1555Onto565<-1>>;
  }
  if (texture == D3DFMT_A1R5G5B5 && target == D3DFMT_A1R5G5B5) {
    return forward ? Quad<2, Row1555Onto1555<1>> : Quad<2, Row1555Onto1555<-1>>;
  }
  return nullptr;
}

bool FillColorQuad(Direct3DSurface* target, int x0, int x1, int y0, int y1, std::uint32_t argb,
                   bool blend) {
  switch (target->Format()) {
    case D3DFMT_A8R8G8B8: return FillColor<D3DFMT_A8R8G8B8>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_X8R8G8B8: return FillColor<D3DFMT_X8R8G8B8>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_R5G6B5: return FillColor<D3DFMT_R5G6B5>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_A1R5G5B5: return FillColor<D3DFMT_A1R5G5B5>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_X1R5G5B5: return FillColor<D3DFMT_X1R5G5B5>(target, x0, x1, y0, y1, argb, blend);
    default: return false;
  }
}

}  // namespace plat
