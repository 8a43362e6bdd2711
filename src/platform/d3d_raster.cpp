// The software rasteriser of the 3-D device: pre-transformed triangles with
// pixel centres on integer coordinates and the top-left fill rule, point
// sampling, the stage-0 colour and alpha operations and alpha blending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/d3d_device.hpp"
#include "platform/d3d_pixels.hpp"
#include "platform/d3d_quad_rows.hpp"

namespace plat {
namespace {

using namespace pixels;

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

// The texel coordinate of every pixel centre p of [p0, p1) along one axis:
// floor((t0 + (p - at) * dt) * size + 1e-5), wrapped by the address mode,
// for a vertex at position at with texture coordinate t0. The value is
// monotonic in p, so when both ends fit an int every value does, and the
// loop needs no test per pixel.
void TexelCoords(int* out, int p0, int p1, double at, double t0, double dt, int size,
                std::uint32_t mode) {
  auto value = [&](int p) { return (t0 + (p - at) * dt) * size + 1e-5; };
  const int n = p1 - p0;
  const double first = value(p0), last = value(p1 - 1);
  const bool fits = first > -2147483648.0 && first < 2147483647.0 && last > -2147483648.0 &&
                    last < 2147483647.0;
  if (!fits) {
    for (int p = p0; p < p1; ++p) out[p - p0] = Wrap(static_cast<int>(std::floor(value(p))), size, mode);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const double v = (t0 + ((p0 + i) - at) * dt) * size + 1e-5;
    const int t = static_cast<int>(v);
    out[i] = t - (t > v ? 1 : 0);
  }
  const int lo = std::min(out[0], out[n - 1]), hi = std::max(out[0], out[n - 1]);
  if (lo >= 0 && hi < size) return;
  for (int i = 0; i < n; ++i) out[i] = Wrap(out[i], size, mode);
}

inline bool IsSmallInteger(double v) {
  return v > -1e9 && v < 1e9 && v == static_cast<double>(static_cast<int>(v));
}

// The same coordinates in the case where they are known without working
// out each: one texel per pixel on a texture of a power-of-two size, from
// a texel edge, with pixel centres half-way between vertex positions. With
// vertex positions at and atEnd holding texture coordinates t0 and t1, that
// is t1 - t0 = +-(atEnd - at) / size with whole texels at both ends; every
// value is then an exact half-integer plus the bias, so the texels run one
// by one from the first, found with no division. Returns 1 or -1 (up or
// down) with the first in *first when that is so and all lie inside the
// texture, else 0.
__attribute__((always_inline)) inline int ExactTexels(int p0, int n, float at, float atEnd, float t0, float t1, int size, int* first) {
  if ((size & (size - 1)) != 0) return 0;
  const double s = static_cast<double>(t0) * size, e = static_cast<double>(t1) * size;
  const double half = static_cast<double>(at) + 0.5;
  if (!IsSmallInteger(half) || !IsSmallInteger(s) || !IsSmallInteger(e)) return 0;
  const double span = static_cast<double>(atEnd) - at;
  const int step = e - s == span ? 1 : s - e == span ? -1 : 0;
  if (step == 0) return 0;
  // Pixel p0 is k + 1/2 past the vertex: texel s + k going up, s - k - 1 going down.
  const int k = p0 - static_cast<int>(half);
  const int c0 = step > 0 ? static_cast<int>(s) + k : static_cast<int>(s) - k - 1;
  const int last = c0 + step * (n - 1);
  if (std::min(c0, last) < 0 || std::max(c0, last) >= size) return 0;
  *first = c0;
  return step;
}

// The ceiling of v held to [0, limit]: the same first and end pixels as
// clamping the ceiling, without a library call.
inline int CeilWithin(float v, int limit) {
  if (!(v > 0.0f)) return 0;
  if (!(v < static_cast<float>(limit))) return limit;
  const int i = static_cast<int>(v);
  return i < v ? i + 1 : i;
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

// A quad of one colour (no texture read). False, with nothing drawn, when
// the blend has no loop here.
bool Direct3DDevice::FillQuadColor(int x0, int x1, int y0, int y1, std::uint32_t argb) {
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
  if (blend && !UsualBlend()) return false;
  return FillColorQuad(target_, x0, x1, y0, y1, argb, blend);
}

bool Direct3DDevice::UsualBlend() const {
  return renderStates_[D3DRS_ALPHABLENDENABLE] != 0 &&
         renderStates_[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
         renderStates_[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA;
}

// The stage operations on a quad of one diffuse colour as a table per
// channel (each channel out depends only on the same channel of the texel),
// made again only when the states that make it change.
void Direct3DDevice::UpdateShadeTable(std::uint32_t diffuseArgb) {
  const std::uint32_t key[8] = {stageStates_[0][D3DTSS_COLOROP],   stageStates_[0][D3DTSS_ALPHAOP],
                                stageStates_[0][D3DTSS_COLORARG1], stageStates_[0][D3DTSS_COLORARG2],
                                stageStates_[0][D3DTSS_ALPHAARG1], stageStates_[0][D3DTSS_ALPHAARG2],
                                diffuseArgb, renderStates_[D3DRS_TEXTUREFACTOR]};
  if (shadeValid_ && std::memcmp(key, shadeKey_, sizeof key) == 0) return;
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

// What a quad of these states and this diffuse colour does, worked out
// again only when they change: quads of one batch run share them all.
const Direct3DDevice::QuadPlan& Direct3DDevice::MakeQuadPlan(std::uint32_t diffuseArgb) {
  const Direct3DSurface* tex = textures_[0] ? textures_[0]->Level0() : nullptr;
  const D3DFormat textureFormat = tex ? tex->Format() : D3DFMT_UNKNOWN;
  QuadPlan& plan = plan_;
  plan.stateVersion = stateVersion_;
  plan.diffuse = diffuseArgb;
  plan.texture = tex;
  plan.target = target_;
  plan.textureFormat = textureFormat;
  plan.targetFormat = target_->Format();
  plan.valid = true;
  const std::uint32_t colorOp = stageStates_[0][D3DTSS_COLOROP];
  const std::uint32_t alphaOp = stageStates_[0][D3DTSS_ALPHAOP];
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
  plan.sample = tex && colorOp != D3DTOP_DISABLE &&
                (uses(colorOp, stageStates_[0][D3DTSS_COLORARG1], stageStates_[0][D3DTSS_COLORARG2]) ||
                 uses(alphaOp, stageStates_[0][D3DTSS_ALPHAARG1], stageStates_[0][D3DTSS_ALPHAARG2]));
  plan.copyForward = plan.copyBackward = nullptr;
  if (plan.sample && static_cast<const void*>(tex) != static_cast<const void*>(target_) &&
      UsualBlend()) {
    UpdateShadeTable(diffuseArgb);
    if (shadeIdentity_) {
      plan.copyForward = PickCopyQuad(tex->Format(), target_->Format(), 1);
      plan.copyBackward = PickCopyQuad(tex->Format(), target_->Format(), -1);
    }
  }
  return plan;
}

// A quad that reads its texture one texel per pixel, columns from c0 and
// rows from r0 by the steps given, with the plan's copy loop: texels as
// they are, blended by their own alpha.
void Direct3DDevice::CopyQuadAsItIs(CopyQuadFn copy, int x0, int x1, int y0, int y1, int c0,
                                    int columnStep, int r0, int rowStep) {
  Direct3DSurface* target = target_;
  const Direct3DSurface* tex = textures_[0]->Level0();
  const int n = x1 - x0, rows = y1 - y0;
  // What the texel rows hold, as far as it is known: of the whole texture
  // (a sheet loaded with the colour key holds only opaque and clear texels),
  // else of each row.
  const bool known = tex->Format() == D3DFMT_A8R8G8B8 || tex->Format() == D3DFMT_A1R5G5B5;
  Direct3DSurface::SpanAlpha texels = Direct3DSurface::kSpanMixed;
  if (known) texels = tex->AlphaOfAll();
  // Wide rows are worth finding opaque (a copy), even when the whole texture is not.
  if (known && texels != Direct3DSurface::kSpanOpaque &&
      (texels == Direct3DSurface::kSpanMixed || n >= 64)) {
    const int first = columnStep > 0 ? c0 : c0 - n + 1;
    texels = Direct3DSurface::kSpanOpaque;
    for (int i = 0; i < rows && texels != Direct3DSurface::kSpanMixed; ++i) {
      const Direct3DSurface::SpanAlpha row = tex->AlphaOfSpan(r0 + rowStep * i, first, n);
      if (row != Direct3DSurface::kSpanOpaque) texels = row;
    }
  }
  const int dstBytes = BitsOfFormat(target->Format()) / 8, srcBytes = BitsOfFormat(tex->Format()) / 8;
  copy(CopyQuad{target->RowsToWrite(y0, y1) + x0 * dstBytes, target->Pitch(),
                tex->Row(r0) + c0 * srcBytes, static_cast<std::ptrdiff_t>(rowStep) * tex->Pitch(), n,
                rows, texels});
}

// The quad's pixels row by row: the stage operations by table, then the
// blend and the write, each loop chosen once for the formats and states.
// False, with nothing drawn, when a format has no loop.
bool Direct3DDevice::DrawQuadSpans(int x0, int x1, int y0, int y1, std::uint32_t diffuseArgb,
                                   const int* columns, const int* rows, bool sample) {
  Direct3DSurface* target = target_;
  const Direct3DSurface* tex = textures_[0] ? textures_[0]->Level0() : nullptr;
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
  const int n = x1 - x0;
  if (!sample) {
    span_.assign(static_cast<std::size_t>(n), QuadColor(diffuseArgb));
    for (int y = y0; y < y1; ++y) write(target->Row(y), x0, n, span_.data(), bp);
    return true;
  }
  UpdateShadeTable(diffuseArgb);
  FetchFn fetch =
      shadeIdentity_ ? PickFetch<false>(tex->Format()) : PickFetch<true>(tex->Format());
  if (!fetch) return false;
  span_.resize(static_cast<std::size_t>(n));
  for (int y = y0; y < y1; ++y) {
    fetch(tex->Row(rows[y - y0]), columns, n, shadeTable_, span_.data());
    write(target->Row(y), x0, n, span_.data(), bp);
  }
  return true;
}

// The program's quads: axis-aligned rectangles of one colour, whose pixels
// and texture coordinates need no edge functions. True when the vertices
// make one and it was drawn by the loops here; false, with nothing drawn,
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
  // Centres on the left and top edges belong to the quad, on the right and
  // bottom ones not: the first and the end pixel are the ceilings, kept to
  // the target.
  const int x0 = CeilWithin(a.x, target->Width()), x1 = CeilWithin(d.x, target->Width());
  const int y0 = CeilWithin(a.y, target->Height()), y1 = CeilWithin(d.y, target->Height());
  if (x0 >= x1 || y0 >= y1) return true;
  const QuadPlan& plan = PlanQuad(a.diffuse);
  if (!plan.sample) {
    return FillQuadColor(x0, x1, y0, y1, QuadColor(a.diffuse)) ||
           DrawQuadSpans(x0, x1, y0, y1, a.diffuse, nullptr, nullptr, false);
  }
  const Direct3DSurface* tex = textures_[0]->Level0();
  const int n = x1 - x0, m = y1 - y0;
  int c0 = 0, r0 = 0;
  const int columnStep = ExactTexels(x0, n, a.x, d.x, a.u, c.u, tex->Width(), &c0);
  const int rowStep = ExactTexels(y0, m, a.y, d.y, a.v, b.v, tex->Height(), &r0);
  if (columnStep != 0 && rowStep != 0) {
    if (CopyQuadFn copy = columnStep > 0 ? plan.copyForward : plan.copyBackward) {
      CopyQuadAsItIs(copy, x0, x1, y0, y1, c0, columnStep, r0, rowStep);
      return true;
    }
  }
  const double du = (static_cast<double>(c.u) - a.u) / (static_cast<double>(d.x) - a.x);
  const double dv = (static_cast<double>(b.v) - a.v) / (static_cast<double>(d.y) - a.y);
  if (columns_.size() < static_cast<std::size_t>(n)) columns_.resize(static_cast<std::size_t>(n));
  if (rows_.size() < static_cast<std::size_t>(m)) rows_.resize(static_cast<std::size_t>(m));
  int* columns = columns_.data();
  int* rows = rows_.data();
  if (columnStep != 0) {
    for (int i = 0; i < n; ++i) columns[i] = c0 + columnStep * i;
  } else {
    TexelCoords(columns, x0, x1, a.x, a.u, du, tex->Width(), samplerStates_[0][D3DSAMP_ADDRESSU]);
  }
  if (rowStep != 0) {
    for (int i = 0; i < m; ++i) rows[i] = r0 + rowStep * i;
  } else {
    TexelCoords(rows, y0, y1, a.y, a.v, dv, tex->Height(), samplerStates_[0][D3DSAMP_ADDRESSV]);
  }
  // Columns one by one from a first, found only now: the quad may still be a copy.
  if (columnStep == 0 && rowStep != 0) {
    bool forward = true, backward = true;
    for (int i = 0; i < n; ++i) {
      forward &= columns[i] == columns[0] + i;
      backward &= columns[i] == columns[0] - i;
    }
    CopyQuadFn copy = forward ? plan.copyForward : backward ? plan.copyBackward : nullptr;
    if (copy) {
      CopyQuadAsItIs(copy, x0, x1, y0, y1, columns[0], forward ? 1 : -1, r0, rowStep);
      return true;
    }
  }
  return DrawQuadSpans(x0, x1, y0, y1, a.diffuse, columns, rows, true);
}

void Direct3DDevice::DrawTriangles(D3DPrimitiveType type, const D3DTLVertex* v,
                                   std::uint32_t count) {
  Direct3DSurface* target = target_;
  if (!target) return;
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
