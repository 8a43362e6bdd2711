// The software rasteriser of the 3-D device: pre-transformed triangles with
// pixel centres on integer coordinates and the top-left fill rule, point
// sampling, the stage-0 colour and alpha operations and alpha blending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d_device.hpp"
#include "platform/pixel_rows.hpp"

namespace plat {
namespace {

struct Color {
  int a, r, g, b;
};

Color Unpack(std::uint32_t argb) {
  return Color{static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xFF),
               static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

std::uint32_t PackColor(const Color& c) {
  return static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
         static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

int Mul(int a, int b) { return (a * b + 127) / 255; }

int Op(std::uint32_t op, int a1, int a2, int fallback) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return Mul(a1, a2);
    case D3DTOP_MODULATE2X: return std::min(255, 2 * Mul(a1, a2));
    case D3DTOP_MODULATE4X: return std::min(255, 4 * Mul(a1, a2));
    case D3DTOP_ADD: return std::min(255, a1 + a2);
    case D3DTOP_SUBTRACT: return std::max(0, a1 - a2);
    default: return fallback;  // disabled: what comes in goes out
  }
}

int Factor(std::uint32_t blend, int srcChannel, int srcAlpha, int dstChannel, int dstAlpha) {
  switch (blend) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return srcChannel;
    case D3DBLEND_INVSRCCOLOR: return 255 - srcChannel;
    case D3DBLEND_SRCALPHA: return srcAlpha;
    case D3DBLEND_INVSRCALPHA: return 255 - srcAlpha;
    case D3DBLEND_DESTALPHA: return dstAlpha;
    case D3DBLEND_INVDESTALPHA: return 255 - dstAlpha;
    default: return 255;
  }
}

int BlendChannel(std::uint32_t srcBlend, std::uint32_t dstBlend, int s, int sa, int d, int da) {
  int v = s * Factor(srcBlend, s, sa, d, da) + d * Factor(dstBlend, s, sa, d, da);
  return std::min(255, (v + 127) / 255);
}

struct Vec {
  double x, y;
};

double Edge(const Vec& a, const Vec& b, const Vec& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// A pixel centre on an edge belongs to the triangle only on a top or left edge.
bool TopLeft(const Vec& from, const Vec& to) {
  double dx = to.x - from.x, dy = to.y - from.y;
  return (dy == 0 && dx > 0) || dy < 0;
}

int Wrap(int v, int size, std::uint32_t mode) {
  if (v >= 0 && v < size) return v;  // either mode
  if (mode == D3DTADDRESS_CLAMP) return std::clamp(v, 0, size - 1);
  int m = v % size;
  return m < 0 ? m + size : m;
}

// The texel coordinate of every pixel centre p of [p0, p1) along one axis:
// floor((t0 + (p - at) * dt) * size + 1e-5), wrapped by the address mode,
// for a vertex at position at with texture coordinate t0. The value is
// monotonic in p, so when both ends fit an int every value does, and the
// loop needs no test per pixel. Returns 1 or -1 when the coordinates are
// known to run one by one up or down from the first, else 0.
int TexelCoords(int* out, int p0, int p1, double at, double t0, double dt, int size,
                std::uint32_t mode) {
  auto value = [&](int p) { return (t0 + (p - at) * dt) * size + 1e-5; };
  const int n = p1 - p0;
  // One texel per pixel on a texture of a power-of-two size, from a texel
  // edge, with pixel centres half-way between vertex positions: every value
  // is then an exact half-integer plus the bias, so the texels run one by one
  // from the first.
  const double unit = 1.0 / size, half = at + 0.5, start = t0 * size;
  const bool exact = (size & (size - 1)) == 0 && (dt == unit || dt == -unit) &&
                     std::fabs(half) < 1e9 && half == static_cast<double>(static_cast<long long>(half)) &&
                     std::fabs(start) < 1e9 &&
                     start == static_cast<double>(static_cast<long long>(start));
  if (exact) {
    const int step = dt > 0 ? 1 : -1;
    const int c0 = static_cast<int>(std::floor(value(p0)));
    for (int i = 0; i < n; ++i) out[i] = c0 + step * i;
    const int last = out[n - 1];
    if (std::min(c0, last) >= 0 && std::max(c0, last) < size) return step;
    for (int i = 0; i < n; ++i) out[i] = Wrap(out[i], size, mode);
    return 0;
  }
  const double first = value(p0), last = value(p1 - 1);
  const bool fits = first > -2147483648.0 && first < 2147483647.0 && last > -2147483648.0 &&
                    last < 2147483647.0;
  if (!fits) {
    for (int p = p0; p < p1; ++p) out[p - p0] = Wrap(static_cast<int>(std::floor(value(p))), size, mode);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    const double v = (t0 + ((p0 + i) - at) * dt) * size + 1e-5;
    const int t = static_cast<int>(v);
    out[i] = t - (t > v ? 1 : 0);
  }
  const int lo = std::min(out[0], out[n - 1]), hi = std::max(out[0], out[n - 1]);
  if (lo >= 0 && hi < size) return 0;
  for (int i = 0; i < n; ++i) out[i] = Wrap(out[i], size, mode);
  return 0;
}

// std::floor and std::ceil to int without a library call, the same values
// wherever an int holds them.
inline int FloorInt(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.0)) return static_cast<int>(std::floor(v));
  const int i = static_cast<int>(v);
  return i > v ? i - 1 : i;
}
inline int CeilInt(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.0)) return static_cast<int>(std::ceil(v));
  const int i = static_cast<int>(v);
  return i < v ? i + 1 : i;
}

// Pixel access with the format fixed at compile time, for the span loops;
// the same conversions as FormatToArgb and ArgbToFormat.
template <D3DFormat F>
constexpr bool kWide = F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8;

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
    return (a >= 128 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
  } else {
    return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
  }
}

// One row of texels as 0xAARRGGBB, through the stage table unless it changes nothing.
template <D3DFormat F, bool kTable>
void FetchRow(const std::uint8_t* row, const int* columns, int n,
              const std::uint8_t (*table)[256], std::uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t t = ToArgb<F>(Load<F>(row, columns[i]));
    if constexpr (kTable) {
      t = static_cast<std::uint32_t>(table[0][t >> 24]) << 24 |
          static_cast<std::uint32_t>(table[1][(t >> 16) & 0xFF]) << 16 |
          static_cast<std::uint32_t>(table[2][(t >> 8) & 0xFF]) << 8 | table[3][t & 0xFF];
    }
    out[i] = t;
  }
}

using FetchFn = void (*)(const std::uint8_t*, const int*, int, const std::uint8_t (*)[256],
                         std::uint32_t*);

template <bool kTable>
FetchFn PickFetch(D3DFormat f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: return FetchRow<D3DFMT_A8R8G8B8, kTable>;
    case D3DFMT_X8R8G8B8: return FetchRow<D3DFMT_X8R8G8B8, kTable>;
    case D3DFMT_R5G6B5: return FetchRow<D3DFMT_R5G6B5, kTable>;
    case D3DFMT_A1R5G5B5: return FetchRow<D3DFMT_A1R5G5B5, kTable>;
    case D3DFMT_X1R5G5B5: return FetchRow<D3DFMT_X1R5G5B5, kTable>;
    default: return nullptr;
  }
}

enum class BlendKind { None, Usual, Other };

struct BlendParams {
  std::uint32_t srcBlend, dstBlend;
};

// Blends one row of shaded colours into the target row and writes it.
// Whether reading a stored value as 0xAARRGGBB and storing it again changes it.
template <D3DFormat F>
constexpr bool kRoundTrips = F == D3DFMT_A8R8G8B8 || F == D3DFMT_R5G6B5 || F == D3DFMT_A1R5G5B5;

// Blends one row of shaded colours into the target row and writes it.
template <D3DFormat F, BlendKind kBlend>
void WriteRow(std::uint8_t* row, int x0, int n, const std::uint32_t* src, BlendParams bp) {
  if constexpr (kBlend == BlendKind::None) {
    for (int i = 0; i < n; ++i) Store<F>(row, x0 + i, FromArgb<F>(src[i]));
  } else if constexpr (kBlend == BlendKind::Usual) {
    // Opaque texels blend to the source itself and clear ones to the target
    // itself: runs of the first are plain copies, the second need no blend.
    std::uint32_t all = 0xFF000000u;
    for (int i = 0; i < n; ++i) all &= src[i];
    if (all == 0xFF000000u) {
      WriteRow<F, BlendKind::None>(row, x0, n, src, bp);
      return;
    }
    int i = 0;
    while (i < n) {
      int j = i;
      while (j < n && src[j] >> 24 == 255) ++j;
      for (; i < j; ++i) Store<F>(row, x0 + i, FromArgb<F>(src[i]));
      if (i == n) break;
      const int x = x0 + i;
      const std::uint32_t s = src[i++];
      const std::uint32_t ks = s >> 24, kd = 255 - ks;
      if (ks == 0) {
        if constexpr (!kRoundTrips<F>) Store<F>(row, x, FromArgb<F>(ToArgb<F>(Load<F>(row, x))));
        continue;
      }
      // Unsigned: the same values, and a cheaper division by 255.
      const std::uint32_t d = ToArgb<F>(Load<F>(row, x));
      std::uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        out |= ((s >> shift & 0xFF) * ks + (d >> shift & 0xFF) * kd + 127) / 255 << shift;
      }
      Store<F>(row, x, FromArgb<F>(out));
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const int x = x0 + i;
      Color o = Unpack(src[i]), d = Unpack(ToArgb<F>(Load<F>(row, x)));
      o = Color{BlendChannel(bp.srcBlend, bp.dstBlend, o.a, o.a, d.a, d.a),
                BlendChannel(bp.srcBlend, bp.dstBlend, o.r, o.a, d.r, d.a),
                BlendChannel(bp.srcBlend, bp.dstBlend, o.g, o.a, d.g, d.a),
                BlendChannel(bp.srcBlend, bp.dstBlend, o.b, o.a, d.b, d.a)};
      Store<F>(row, x, FromArgb<F>(PackColor(o)));
    }
  }
}

using WriteFn = void (*)(std::uint8_t*, int, int, const std::uint32_t*, BlendParams);

template <BlendKind kBlend>
WriteFn PickWrite(D3DFormat f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: return WriteRow<D3DFMT_A8R8G8B8, kBlend>;
    case D3DFMT_X8R8G8B8: return WriteRow<D3DFMT_X8R8G8B8, kBlend>;
    case D3DFMT_R5G6B5: return WriteRow<D3DFMT_R5G6B5, kBlend>;
    case D3DFMT_A1R5G5B5: return WriteRow<D3DFMT_A1R5G5B5, kBlend>;
    case D3DFMT_X1R5G5B5: return WriteRow<D3DFMT_X1R5G5B5, kBlend>;
    default: return nullptr;
  }
}

// ---- the fused row loops of the usual case: texels as they are (the stage
// operations change nothing), blended by their own alpha, each texel row
// read straight across. Each returns false, having written nothing, for a row
// whose texels are not all opaque or clear; the general row loops take it.

// src points at the texel of the run's first pixel; kStep is 1 left to
// right, -1 for a mirrored run.
using RunFn = bool (*)(std::uint8_t* dst, const std::uint8_t* src, int n,
                       Direct3DSurface::SpanAlpha texels);

template <int kBytes>
using Px = typename RawPixel<kBytes>::Type;

// A8R8G8B8 onto X8R8G8B8 (kArgbTarget false) or A8R8G8B8 in one pass:
// opaque texels are copied, clear ones leave the target (with its unused
// byte set on X8R8G8B8, as storing it again does), and texels of any other
// alpha also leave it for now; those, if any, are then blended one by one
// from the target values they left, as the general rows blend them.
template <int kStep, bool kArgbTarget>
bool RunArgb(std::uint8_t* dst, const std::uint8_t* src, int n, Direct3DSurface::SpanAlpha texels) {
  constexpr std::uint32_t kKeep = kArgbTarget ? 0u : 0xFF000000u;
  const auto* s = reinterpret_cast<const Px<4>*>(src);
  auto* d = reinterpret_cast<Px<4>*>(dst);
  // Alpha + 1 is 1 or 256 for clear and opaque texels, 2..255 for the rest.
  std::uint32_t partial = 0, all = 0xFFFFFFFFu;
  if (texels == Direct3DSurface::kSpanOpaqueOrClear) {
    all = 0;
  } else if (texels != Direct3DSurface::kSpanOpaque) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t t = s[kStep * i];
      partial |= ((t >> 24) + 1) & 0xFE;
      all &= t;
    }
  }
  if (partial == 0 && (all >> 24) == 255) {
    // All opaque: a copy.
    if constexpr (kStep == 1) {
      std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
    } else {
      for (int i = 0; i < n; ++i) d[i] = s[kStep * i];
    }
    return true;
  }
  if (partial == 0) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t t = s[kStep * i];
      const std::uint32_t opaque = static_cast<std::uint32_t>(static_cast<std::int32_t>(t) >> 31);
      d[i] = (t & opaque) | ((d[i] | kKeep) & ~opaque);
    }
    return true;
  }
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = s[kStep * i], ks = t >> 24;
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
  return true;
}

// A1R5G5B5 onto R5G6B5: the alpha bit chooses; green gains its low bit from
// its top one, as widening to eight bits and narrowing to six does.
template <int kStep>
bool Run1555Onto565(std::uint8_t* dst, const std::uint8_t* src, int n, Direct3DSurface::SpanAlpha) {
  const auto* s = reinterpret_cast<const Px<2>*>(src);
  auto* d = reinterpret_cast<Px<2>*>(dst);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = s[kStep * i];
    const std::uint32_t g = (t >> 5) & 31;
    const std::uint32_t c = ((t & 0x7C00) << 1) | ((g << 1 | g >> 4) << 5) | (t & 31);
    const std::uint32_t m = 0u - (t >> 15);
    d[i] = static_cast<std::uint16_t>((c & m) | (d[i] & ~m));
  }
  return true;
}

// A1R5G5B5 onto A1R5G5B5: opaque texels are copied, clear ones leave the target.
template <int kStep>
bool Run1555Onto1555(std::uint8_t* dst, const std::uint8_t* src, int n, Direct3DSurface::SpanAlpha) {
  const auto* s = reinterpret_cast<const Px<2>*>(src);
  auto* d = reinterpret_cast<Px<2>*>(dst);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = s[kStep * i];
    const std::uint32_t m = 0u - (t >> 15);
    d[i] = static_cast<std::uint16_t>((t & m) | (d[i] & ~m));
  }
  return true;
}

template <int kStep>
RunFn PickRun(D3DFormat texture, D3DFormat target) {
  if (texture == D3DFMT_A8R8G8B8 && target == D3DFMT_X8R8G8B8) return RunArgb<kStep, false>;
  if (texture == D3DFMT_A8R8G8B8 && target == D3DFMT_A8R8G8B8) return RunArgb<kStep, true>;
  if (texture == D3DFMT_A1R5G5B5 && target == D3DFMT_R5G6B5) return Run1555Onto565<kStep>;
  if (texture == D3DFMT_A1R5G5B5 && target == D3DFMT_A1R5G5B5) return Run1555Onto1555<kStep>;
  return nullptr;
}

// One colour over a whole quad: stored as it is, or blended by tables, one
// per channel, of what each target value becomes. False when the quad is
// left to the general rows.
template <D3DFormat F>
bool FillColorRows(Direct3DSurface* target, int x0, int x1, int y0, int y1, std::uint32_t argb,
                   bool blend) {
  constexpr int kBytes = kWide<F> ? 4 : 2;
  const std::uint32_t alpha = argb >> 24;
  const int n = x1 - x0;
  if (!blend || alpha == 255) {
    const std::uint32_t raw = FromArgb<F>(argb);
    for (int y = y0; y < y1; ++y) FillRun<kBytes>(target->Row(y) + x0 * kBytes, n, raw);
    return true;
  }
  if (alpha == 0) {
    if constexpr (kRoundTrips<F>) return true;  // blends to the target itself
    return false;
  }
  // Small quads are cheaper blended pixel by pixel than by building tables.
  if (static_cast<std::int64_t>(n) * (y1 - y0) < 1024) return false;
  std::uint8_t table[4][256];
  const std::uint32_t ks = alpha, kd = 255 - alpha;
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
  return true;
}

}  // namespace

// The colour of a quad that reads no texture: the shader sees opaque black
// for the texture, so the stage operations give one colour for the whole quad.
std::uint32_t Direct3DDevice::QuadColor(std::uint32_t diffuseArgb) const {
  const std::uint32_t colorOp = stageStates_[0][D3DTSS_COLOROP];
  if (colorOp == D3DTOP_DISABLE) return diffuseArgb;
  const std::uint32_t alphaOp = stageStates_[0][D3DTSS_ALPHAOP];
  const std::uint32_t arg2 = stageStates_[0][D3DTSS_COLORARG2];
  const std::uint32_t alphaArg2 = stageStates_[0][D3DTSS_ALPHAARG2];
  // A fill: both operations select the texture factor.
  if (colorOp == D3DTOP_SELECTARG2 && alphaOp == D3DTOP_SELECTARG2 && (arg2 & 0xF) == D3DTA_TFACTOR &&
      (alphaArg2 & 0xF) == D3DTA_TFACTOR) {
    return renderStates_[D3DRS_TEXTUREFACTOR];
  }
  const Color diffuse = Unpack(diffuseArgb), factor = Unpack(renderStates_[D3DRS_TEXTUREFACTOR]);
  const Color black{255, 0, 0, 0};
  auto pick = [&](std::uint32_t arg) -> const Color& {
    switch (arg & 0xF) {
      case D3DTA_TEXTURE: return black;
      case D3DTA_TFACTOR: return factor;
      default: return diffuse;
    }
  };
  const std::uint32_t arg1 = stageStates_[0][D3DTSS_COLORARG1];
  const std::uint32_t alphaArg1 = stageStates_[0][D3DTSS_ALPHAARG1];
  Color out;
  out.r = Op(colorOp, pick(arg1).r, pick(arg2).r, diffuse.r);
  out.g = Op(colorOp, pick(arg1).g, pick(arg2).g, diffuse.g);
  out.b = Op(colorOp, pick(arg1).b, pick(arg2).b, diffuse.b);
  out.a = Op(alphaOp, pick(alphaArg1).a, pick(alphaArg2).a, diffuse.a);
  return PackColor(out);
}

// A quad of one colour (no texture read). False when the target's format
// or the blend has no loop here.
bool Direct3DDevice::FillQuadColor(int x0, int x1, int y0, int y1, std::uint32_t argb) {
  Direct3DSurface* target = target_;
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
  if (blend && !(renderStates_[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
                 renderStates_[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA)) {
    return false;
  }
  switch (target->Format()) {
    case D3DFMT_A8R8G8B8: return FillColorRows<D3DFMT_A8R8G8B8>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_X8R8G8B8: return FillColorRows<D3DFMT_X8R8G8B8>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_R5G6B5: return FillColorRows<D3DFMT_R5G6B5>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_A1R5G5B5: return FillColorRows<D3DFMT_A1R5G5B5>(target, x0, x1, y0, y1, argb, blend);
    case D3DFMT_X1R5G5B5: return FillColorRows<D3DFMT_X1R5G5B5>(target, x0, x1, y0, y1, argb, blend);
    default: return false;
  }
}

// Rows of a quad that reads its texture one texel per pixel from one column
// on, in the usual case (see the fused loops above). False when the formats
// have no fused loop; a row the loop refuses goes through the general rows.
bool Direct3DDevice::DrawContiguousRows(int x0, int x1, int y0, int y1, int column, int step,
                                        const int* rows) {
  Direct3DSurface* target = target_;
  const Direct3DSurface* tex = textures_[0]->Level0();
  RunFn run = step > 0 ? PickRun<1>(tex->Format(), target->Format())
                       : PickRun<-1>(tex->Format(), target->Format());
  if (!run) return false;
  const int n = x1 - x0;
  const int dstBytes = BitsOfFormat(target->Format()) / 8;
  const int srcBytes = BitsOfFormat(tex->Format()) / 8;
  FetchFn fetch = PickFetch<false>(tex->Format());
  WriteFn write = PickWrite<BlendKind::Usual>(target->Format());
  const BlendParams bp{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  const int first = step > 0 ? column : column - n + 1;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* in = tex->Row(rows[y - y0]);
    if (run(target->Row(y) + x0 * dstBytes, in + column * srcBytes, n,
            tex->AlphaOfSpan(rows[y - y0], first, n))) {
      continue;
    }
    span_.resize(static_cast<std::size_t>(n));
    fetch(in, columns_.data(), n, shadeTable_, span_.data());
    write(target->Row(y), x0, n, span_.data(), bp);
  }
  return true;
}

// The quad's pixels row by row: the stage operations by table (the diffuse
// colour is the same at every pixel, so each channel out depends only on the
// same channel of the texel), then the blend and the write, each loop chosen
// once for the formats and states. False when a format has no loop.
bool Direct3DDevice::DrawQuadSpans(int x0, int x1, int y0, int y1, std::uint32_t diffuseArgb,
                                   const int* columns, const int* rows, bool sample) {
  Direct3DSurface* target = target_;
  const Direct3DSurface* tex = textures_[0] ? textures_[0]->Level0() : nullptr;
  if (!sample) {
    const std::uint32_t argb = QuadColor(diffuseArgb);
    if (FillQuadColor(x0, x1, y0, y1, argb)) return true;
  }
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
  const BlendParams bp{renderStates_[D3DRS_SRCBLEND], renderStates_[D3DRS_DESTBLEND]};
  BlendKind kind = !blend ? BlendKind::None
                   : bp.srcBlend == D3DBLEND_SRCALPHA && bp.dstBlend == D3DBLEND_INVSRCALPHA
                       ? BlendKind::Usual
                       : BlendKind::Other;
  WriteFn write = kind == BlendKind::None    ? PickWrite<BlendKind::None>(target->Format())
                  : kind == BlendKind::Usual ? PickWrite<BlendKind::Usual>(target->Format())
                                             : PickWrite<BlendKind::Other>(target->Format());
  if (!write) return false;

  const std::uint32_t key[8] = {stageStates_[0][D3DTSS_COLOROP],   stageStates_[0][D3DTSS_ALPHAOP],
                                stageStates_[0][D3DTSS_COLORARG1], stageStates_[0][D3DTSS_COLORARG2],
                                stageStates_[0][D3DTSS_ALPHAARG1], stageStates_[0][D3DTSS_ALPHAARG2],
                                diffuseArgb, renderStates_[D3DRS_TEXTUREFACTOR]};
  if (!sample) {
    const std::uint32_t argb = QuadColor(diffuseArgb);
    span_.assign(static_cast<std::size_t>(x1 - x0), argb);
    for (int y = y0; y < y1; ++y) write(target->Row(y), x0, x1 - x0, span_.data(), bp);
    return true;
  }
  if (!shadeValid_ || std::memcmp(key, shadeKey_, sizeof key) != 0) {
    const Color diffuse = Unpack(diffuseArgb), factor = Unpack(key[7]);
    auto pick = [&](std::uint32_t arg, const Color& texel) -> const Color& {
      switch (arg & 0xF) {
        case D3DTA_TEXTURE: return texel;
        case D3DTA_TFACTOR: return factor;
        default: return diffuse;
      }
    };
    bool identity = true;
    for (int t = 0; t < 256; ++t) {
      const Color texel{t, t, t, t};
      int out[4];
      if (key[0] == D3DTOP_DISABLE) {
        out[0] = diffuse.a, out[1] = diffuse.r, out[2] = diffuse.g, out[3] = diffuse.b;
      } else {
        const Color &c1 = pick(key[2], texel), &c2 = pick(key[3], texel);
        const Color &a1 = pick(key[4], texel), &a2 = pick(key[5], texel);
        out[0] = Op(key[1], a1.a, a2.a, diffuse.a);
        out[1] = Op(key[0], c1.r, c2.r, diffuse.r);
        out[2] = Op(key[0], c1.g, c2.g, diffuse.g);
        out[3] = Op(key[0], c1.b, c2.b, diffuse.b);
      }
      for (int ch = 0; ch < 4; ++ch) {
        shadeTable_[ch][t] = static_cast<std::uint8_t>(out[ch]);
        identity = identity && out[ch] == t;
      }
    }
    std::memcpy(shadeKey_, key, sizeof key);
    shadeIdentity_ = identity;
    shadeValid_ = true;
  }

  const int n = x1 - x0;
  FetchFn fetch =
      shadeIdentity_ ? PickFetch<false>(tex->Format()) : PickFetch<true>(tex->Format());
  if (!fetch) return false;
  if (shadeIdentity_ && kind == BlendKind::Usual) {
    // One texel per pixel, left to right or mirrored: the rows can be read
    // straight across.
    bool forward = columnStep_ > 0, backward = columnStep_ < 0;
    if (columnStep_ == 0) {
      forward = backward = true;
      for (int i = 0; i < n; ++i) {
        forward &= columns[i] == columns[0] + i;
        backward &= columns[i] == columns[0] - i;
      }
    }
    if ((forward || backward) &&
        DrawContiguousRows(x0, x1, y0, y1, columns[0], forward ? 1 : -1, rows)) {
      return true;
    }
  }
  span_.resize(static_cast<std::size_t>(n));
  for (int y = y0; y < y1; ++y) {
    fetch(tex->Row(rows[y - y0]), columns, n, shadeTable_, span_.data());
    write(target->Row(y), x0, n, span_.data(), bp);
  }
  return true;
}

// The program's quads: axis-aligned rectangles of one colour, whose pixels
// and texture coordinates need no edge functions. True when the vertices
// make one and it was drawn by the span loops; false, with nothing drawn,
// for anything else.
bool Direct3DDevice::DrawAxisQuad(const D3DTLVertex* v) {
  const D3DTLVertex &a = v[0], &b = v[1], &c = v[2], &d = v[3];
  const bool quad = a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y && a.x < c.x &&
                    a.y < b.y && a.diffuse == b.diffuse && a.diffuse == c.diffuse &&
                    a.diffuse == d.diffuse && a.u == b.u && c.u == d.u && a.v == c.v &&
                    b.v == d.v && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(d.x) &&
                    std::isfinite(d.y);
  if (!quad) return false;
  const Direct3DSurface* target = target_;
  // Centres on the left and top edges belong to the quad, on the right and bottom ones not.
  const int x0 = std::max(0, CeilInt(std::max<double>(a.x, -1.0)));
  const int x1 = std::min(target->Width(), CeilInt(std::min<double>(d.x, 1e7)));
  const int y0 = std::max(0, CeilInt(std::max<double>(a.y, -1.0)));
  const int y1 = std::min(target->Height(), CeilInt(std::min<double>(d.y, 1e7)));
  if (x0 >= x1 || y0 >= y1) return true;
  const Direct3DSurface* tex = textures_[0] ? textures_[0]->Level0() : nullptr;
  const std::uint32_t colorOp = stageStates_[0][D3DTSS_COLOROP];
  // The texture is read only when an operation takes it.
  auto uses = [](std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    const bool first = (arg1 & 0xF) == D3DTA_TEXTURE, second = (arg2 & 0xF) == D3DTA_TEXTURE;
    switch (op) {
      case D3DTOP_DISABLE: return false;
      case D3DTOP_SELECTARG1: return first;
      case D3DTOP_SELECTARG2: return second;
      default: return first || second;
    }
  };
  const bool sample =
      tex && colorOp != D3DTOP_DISABLE &&
      (uses(colorOp, stageStates_[0][D3DTSS_COLORARG1], stageStates_[0][D3DTSS_COLORARG2]) ||
       uses(stageStates_[0][D3DTSS_ALPHAOP], stageStates_[0][D3DTSS_ALPHAARG1],
            stageStates_[0][D3DTSS_ALPHAARG2]));
  if (!sample) return DrawQuadSpans(x0, x1, y0, y1, a.diffuse, nullptr, nullptr, false);
  const auto n = static_cast<std::size_t>(x1 - x0), m = static_cast<std::size_t>(y1 - y0);
  if (columns_.size() < n) columns_.resize(n);
  if (rows_.size() < m) rows_.resize(m);
  const double du = (static_cast<double>(c.u) - a.u) / (static_cast<double>(d.x) - a.x);
  const double dv = (static_cast<double>(b.v) - a.v) / (static_cast<double>(d.y) - a.y);
  columnStep_ = TexelCoords(columns_.data(), x0, x1, a.x, a.u, du, tex->Width(),
                            samplerStates_[0][D3DSAMP_ADDRESSU]);
  TexelCoords(rows_.data(), y0, y1, a.y, a.v, dv, tex->Height(), samplerStates_[0][D3DSAMP_ADDRESSV]);
  return DrawQuadSpans(x0, x1, y0, y1, a.diffuse, columns_.data(), rows_.data(), true);
}

void Direct3DDevice::DrawTriangles(D3DPrimitiveType type, const D3DTLVertex* v,
                                   std::uint32_t count) {
  Direct3DSurface* target = target_;
  if (!target) return;
  if (type == D3DPT_TRIANGLESTRIP && count == 2 && !generalRaster_ && DrawAxisQuad(v)) return;
  const std::uint32_t colorOp = stageStates_[0][D3DTSS_COLOROP];
  const std::uint32_t alphaOp = stageStates_[0][D3DTSS_ALPHAOP];
  const std::uint32_t colorArg[2] = {stageStates_[0][D3DTSS_COLORARG1],
                                     stageStates_[0][D3DTSS_COLORARG2]};
  const std::uint32_t alphaArg[2] = {stageStates_[0][D3DTSS_ALPHAARG1],
                                     stageStates_[0][D3DTSS_ALPHAARG2]};
  const Color factor = Unpack(renderStates_[D3DRS_TEXTUREFACTOR]);
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
  const std::uint32_t srcBlend = renderStates_[D3DRS_SRCBLEND];
  const std::uint32_t dstBlend = renderStates_[D3DRS_DESTBLEND];
  const Direct3DSurface* tex = textures_[0] ? textures_[0]->Level0() : nullptr;
  const std::uint32_t addressU = samplerStates_[0][D3DSAMP_ADDRESSU];
  const std::uint32_t addressV = samplerStates_[0][D3DSAMP_ADDRESSV];
  const int width = target->Width(), height = target->Height();

  auto select = [&](std::uint32_t arg, const Color& diffuse, const Color& texel) -> const Color& {
    switch (arg & 0xF) {
      case D3DTA_TEXTURE: return texel;
      case D3DTA_TFACTOR: return factor;
      default: return diffuse;  // diffuse, and the current colour of stage 0
    }
  };

  // The texture is read only when an operation takes it.
  auto uses = [](std::uint32_t op, const std::uint32_t args[2]) {
    bool first = (args[0] & 0xF) == D3DTA_TEXTURE, second = (args[1] & 0xF) == D3DTA_TEXTURE;
    switch (op) {
      case D3DTOP_DISABLE: return false;
      case D3DTOP_SELECTARG1: return first;
      case D3DTOP_SELECTARG2: return second;
      default: return first || second;
    }
  };
  const bool sample = tex && colorOp != D3DTOP_DISABLE &&
                      (uses(colorOp, colorArg) || uses(alphaOp, alphaArg));
  const bool usualBlend = srcBlend == D3DBLEND_SRCALPHA && dstBlend == D3DBLEND_INVSRCALPHA;
  // Texel space; the small bias settles centres that land exactly on a texel edge.
  auto texelX = [&](double u) {
    return Wrap(FloorInt(u * tex->Width() + 1e-5), tex->Width(), addressU);
  };
  auto texelY = [&](double w) {
    return Wrap(FloorInt(w * tex->Height() + 1e-5), tex->Height(), addressV);
  };

  // One pixel: the stage-0 operations, blending, the write.
  auto shade = [&](int x, int y, const Color& diffuse, int tx, int ty) {
    Color texel{255, 0, 0, 0};
    if (sample) texel = Unpack(tex->ReadArgb(tx, ty));
    Color out;
    if (colorOp == D3DTOP_DISABLE) {
      out = diffuse;
    } else {
      const Color& c1 = select(colorArg[0], diffuse, texel);
      const Color& c2 = select(colorArg[1], diffuse, texel);
      out.r = Op(colorOp, c1.r, c2.r, diffuse.r);
      out.g = Op(colorOp, c1.g, c2.g, diffuse.g);
      out.b = Op(colorOp, c1.b, c2.b, diffuse.b);
      const Color& a1 = select(alphaArg[0], diffuse, texel);
      const Color& a2 = select(alphaArg[1], diffuse, texel);
      out.a = Op(alphaOp, a1.a, a2.a, diffuse.a);
    }
    if (blend && usualBlend) {
      Color dst = Unpack(target->ReadArgb(x, y));
      int k = out.a, rest = 255 - out.a;
      out = Color{(out.a * k + dst.a * rest + 127) / 255, (out.r * k + dst.r * rest + 127) / 255,
                  (out.g * k + dst.g * rest + 127) / 255, (out.b * k + dst.b * rest + 127) / 255};
    } else if (blend) {
      Color dst = Unpack(target->ReadArgb(x, y));
      out = Color{BlendChannel(srcBlend, dstBlend, out.a, out.a, dst.a, dst.a),
                  BlendChannel(srcBlend, dstBlend, out.r, out.a, dst.r, dst.a),
                  BlendChannel(srcBlend, dstBlend, out.g, out.a, dst.g, dst.a),
                  BlendChannel(srcBlend, dstBlend, out.b, out.a, dst.b, dst.a)};
    }
    target->WriteArgb(x, y, PackColor(out));
  };

  // An axis-aligned quad the span loops could not take.
  if (type == D3DPT_TRIANGLESTRIP && count == 2) {
    const D3DTLVertex &a = v[0], &b = v[1], &c = v[2], &d = v[3];
    bool quad = a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y && a.x < c.x && a.y < b.y &&
                a.diffuse == b.diffuse && a.diffuse == c.diffuse && a.diffuse == d.diffuse &&
                a.u == b.u && c.u == d.u && a.v == c.v && b.v == d.v && std::isfinite(a.x) &&
                std::isfinite(a.y) && std::isfinite(d.x) && std::isfinite(d.y);
    if (quad) {
      // Centres on the left and top edges belong to the quad, on the right and bottom ones not.
      int x0 = std::max(0, CeilInt(std::max<double>(a.x, -1.0)));
      int x1 = std::min(width, CeilInt(std::min<double>(d.x, 1e7)));
      int y0 = std::max(0, CeilInt(std::max<double>(a.y, -1.0)));
      int y1 = std::min(height, CeilInt(std::min<double>(d.y, 1e7)));
      if (x0 >= x1 || y0 >= y1) return;
      // Pixel by pixel: what the span loops are compared against.
      const Color diffuse = Unpack(a.diffuse);
      const double du = (static_cast<double>(c.u) - a.u) / (static_cast<double>(d.x) - a.x);
      const double dv = (static_cast<double>(b.v) - a.v) / (static_cast<double>(d.y) - a.y);
      for (int y = y0; y < y1; ++y) {
        int ty = sample ? texelY(a.v + (y - static_cast<double>(a.y)) * dv) : 0;
        for (int x = x0; x < x1; ++x) {
          int tx = sample ? texelX(a.u + (x - static_cast<double>(a.x)) * du) : 0;
          shade(x, y, diffuse, tx, ty);
        }
      }
      return;
    }
  }

  for (std::uint32_t t = 0; t < count; ++t) {
    const D3DTLVertex* p[3];
    if (type == D3DPT_TRIANGLESTRIP) {
      p[0] = &v[t], p[1] = &v[t + 1], p[2] = &v[t + 2];
    } else {
      p[0] = &v[3 * t], p[1] = &v[3 * t + 1], p[2] = &v[3 * t + 2];
    }
    Vec a{p[0]->x, p[0]->y}, b{p[1]->x, p[1]->y}, c{p[2]->x, p[2]->y};
    double area = Edge(a, b, c);
    if (area == 0 || !std::isfinite(area)) continue;
    if (area < 0) {
      std::swap(b, c);
      std::swap(p[1], p[2]);
      area = -area;
    }
    double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    int x0 = std::max(0, static_cast<int>(std::ceil(std::max(minX, -1.0))));
    int x1 = std::min(width - 1, static_cast<int>(std::floor(std::min(maxX, 1e7))));
    int y0 = std::max(0, static_cast<int>(std::ceil(std::max(minY, -1.0))));
    int y1 = std::min(height - 1, static_cast<int>(std::floor(std::min(maxY, 1e7))));
    bool tlA = TopLeft(b, c), tlB = TopLeft(c, a), tlC = TopLeft(a, b);
    Color col[3];
    for (int i = 0; i < 3; ++i) col[i] = Unpack(p[i]->diffuse);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        Vec q{static_cast<double>(x), static_cast<double>(y)};
        double wa = Edge(b, c, q), wb = Edge(c, a, q), wc = Edge(a, b, q);
        if (wa < 0 || wb < 0 || wc < 0) continue;
        if ((wa == 0 && !tlA) || (wb == 0 && !tlB) || (wc == 0 && !tlC)) continue;
        double la = wa / area, lb = wb / area, lc = wc / area;
        auto lerp = [&](double va, double vb, double vc) { return la * va + lb * vb + lc * vc; };
        Color diffuse{
            static_cast<int>(std::lround(lerp(col[0].a, col[1].a, col[2].a))),
            static_cast<int>(std::lround(lerp(col[0].r, col[1].r, col[2].r))),
            static_cast<int>(std::lround(lerp(col[0].g, col[1].g, col[2].g))),
            static_cast<int>(std::lround(lerp(col[0].b, col[1].b, col[2].b)))};
        int tx = sample ? texelX(lerp(p[0]->u, p[1]->u, p[2]->u)) : 0;
        int ty = sample ? texelY(lerp(p[0]->v, p[1]->v, p[2]->v)) : 0;
        shade(x, y, diffuse, tx, ty);
      }
    }
  }
}

}  // namespace plat
