// The software rasteriser of the 3-D device: pre-transformed triangles with
// pixel centres on integer coordinates and the top-left fill rule, point
// sampling, the stage-0 colour and alpha operations and alpha blending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d_device.hpp"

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
  if (mode == D3DTADDRESS_CLAMP) return std::clamp(v, 0, size - 1);
  int m = v % size;
  return m < 0 ? m + size : m;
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

}  // namespace

// The quad's pixels row by row: the stage operations by table (the diffuse
// colour is the same at every pixel, so each channel out depends only on the
// same channel of the texel), then the blend and the write, each loop chosen
// once for the formats and states. False when a format has no loop.
bool Direct3DDevice::DrawQuadSpans(int x0, int x1, int y0, int y1, std::uint32_t diffuseArgb,
                                   const std::vector<int>& columns, const std::vector<int>& rows,
                                   bool sample) {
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

  const std::uint32_t key[8] = {stageStates_[0][D3DTSS_COLOROP],   stageStates_[0][D3DTSS_ALPHAOP],
                                stageStates_[0][D3DTSS_COLORARG1], stageStates_[0][D3DTSS_COLORARG2],
                                stageStates_[0][D3DTSS_ALPHAARG1], stageStates_[0][D3DTSS_ALPHAARG2],
                                diffuseArgb, renderStates_[D3DRS_TEXTUREFACTOR]};
  if (!sample) {
    // Without a texture the shader sees opaque black: one colour for the whole quad.
    const Color diffuse = Unpack(diffuseArgb), factor = Unpack(key[7]), black{255, 0, 0, 0};
    auto pick = [&](std::uint32_t arg) -> const Color& {
      switch (arg & 0xF) {
        case D3DTA_TEXTURE: return black;
        case D3DTA_TFACTOR: return factor;
        default: return diffuse;
      }
    };
    Color out = diffuse;
    if (key[0] != D3DTOP_DISABLE) {
      out.r = Op(key[0], pick(key[2]).r, pick(key[3]).r, diffuse.r);
      out.g = Op(key[0], pick(key[2]).g, pick(key[3]).g, diffuse.g);
      out.b = Op(key[0], pick(key[2]).b, pick(key[3]).b, diffuse.b);
      out.a = Op(key[1], pick(key[4]).a, pick(key[5]).a, diffuse.a);
    }
    std::vector<std::uint32_t> span(static_cast<std::size_t>(x1 - x0), PackColor(out));
    for (int y = y0; y < y1; ++y) write(target->Row(y), x0, x1 - x0, span.data(), bp);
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
  std::vector<std::uint32_t> span(static_cast<std::size_t>(n));
  FetchFn fetch =
      shadeIdentity_ ? PickFetch<false>(tex->Format()) : PickFetch<true>(tex->Format());
  if (!fetch) return false;
  for (int y = y0; y < y1; ++y) {
    fetch(tex->Row(rows[static_cast<std::size_t>(y - y0)]), columns.data(), n, shadeTable_, span.data());
    write(target->Row(y), x0, n, span.data(), bp);
  }
  return true;
}

void Direct3DDevice::DrawTriangles(D3DPrimitiveType type, const std::vector<D3DTLVertex>& v,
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
    return Wrap(static_cast<int>(std::floor(u * tex->Width() + 1e-5)), tex->Width(), addressU);
  };
  auto texelY = [&](double w) {
    return Wrap(static_cast<int>(std::floor(w * tex->Height() + 1e-5)), tex->Height(), addressV);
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

  // The program's quads are axis-aligned rectangles of one colour: their
  // pixels and texture coordinates need no edge functions.
  if (type == D3DPT_TRIANGLESTRIP && count == 2) {
    const D3DTLVertex &a = v[0], &b = v[1], &c = v[2], &d = v[3];
    bool quad = a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y && a.x < c.x && a.y < b.y &&
                a.diffuse == b.diffuse && a.diffuse == c.diffuse && a.diffuse == d.diffuse &&
                a.u == b.u && c.u == d.u && a.v == c.v && b.v == d.v && std::isfinite(a.x) &&
                std::isfinite(a.y) && std::isfinite(d.x) && std::isfinite(d.y);
    if (quad) {
      // Centres on the left and top edges belong to the quad, on the right and bottom ones not.
      int x0 = std::max(0, static_cast<int>(std::ceil(std::max<double>(a.x, -1.0))));
      int x1 = std::min(width, static_cast<int>(std::ceil(std::min<double>(d.x, 1e7))));
      int y0 = std::max(0, static_cast<int>(std::ceil(std::max<double>(a.y, -1.0))));
      int y1 = std::min(height, static_cast<int>(std::ceil(std::min<double>(d.y, 1e7))));
      const Color diffuse = Unpack(a.diffuse);
      const double du = (static_cast<double>(c.u) - a.u) / (static_cast<double>(d.x) - a.x);
      const double dv = (static_cast<double>(b.v) - a.v) / (static_cast<double>(d.y) - a.y);
      std::vector<int> columns(static_cast<std::size_t>(std::max(x1 - x0, 0)), 0);
      if (sample) {
        for (int x = x0; x < x1; ++x) {
          columns[static_cast<std::size_t>(x - x0)] = texelX(a.u + (x - static_cast<double>(a.x)) * du);
        }
      }
      if (x0 >= x1 || y0 >= y1) return;
      std::vector<int> rows(static_cast<std::size_t>(y1 - y0), 0);
      if (sample) {
        for (int y = y0; y < y1; ++y) {
          rows[static_cast<std::size_t>(y - y0)] = texelY(a.v + (y - static_cast<double>(a.y)) * dv);
        }
      }
      if (generalRaster_ || !DrawQuadSpans(x0, x1, y0, y1, a.diffuse, columns, rows, sample)) {
        for (int y = y0; y < y1; ++y) {
          int ty = sample ? texelY(a.v + (y - static_cast<double>(a.y)) * dv) : 0;
          for (int x = x0; x < x1; ++x) shade(x, y, diffuse, columns[static_cast<std::size_t>(x - x0)], ty);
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
