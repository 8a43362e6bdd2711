// The software rasteriser of the 3-D device: pre-transformed triangles with
// pixel centres on integer coordinates and the top-left fill rule, point
// sampling, the stage-0 colour and alpha operations and alpha blending.
#include <algorithm>
#include <cmath>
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

}  // namespace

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
      for (int y = y0; y < y1; ++y) {
        int ty = sample ? texelY(a.v + (y - static_cast<double>(a.y)) * dv) : 0;
        for (int x = x0; x < x1; ++x) shade(x, y, diffuse, columns[static_cast<std::size_t>(x - x0)], ty);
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
