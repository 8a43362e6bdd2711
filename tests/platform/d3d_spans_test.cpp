// The quad span loops against the general per-pixel shader: every pixel of
// every target format must come out the same for each state combination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/d3d_device.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"

namespace {

using plat::D3DTLVertex;

// Draws textured quads twice into one target, once with the device's default raster path and once
// with the general one forced, and fails on a differing byte. Prepare must run first in a test: it
// makes the device, the target and a texture of fixed noise, which the helpers and both tests then
// share through the fixture. For each case, TouchedBy bounds the pixels that may change,
// RowChangedOutside checks the rest, Take keeps the result and Put restores the background for the
// next pass. A second test compares one plain copy with the texels themselves, so that two equally
// wrong paths cannot pass unseen.
plat::LResult Proc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

// A fixed pseudo-random byte stream, so the two runs see the same pictures.
struct Noise {
  // Noise is brace-initialised with a seed that replaces this default; equal seeds give equal
  // streams.
  std::uint32_t s = 12345;
  std::uint8_t Next() {
    s = s * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
    // steps; the lowest one merely alternates.
    return static_cast<std::uint8_t>(s >> 16);
  }
};

// Writes raw bytes through Row, so unused bits of a format get noise too and a path that handles
// them differently shows up. The result depends only on the seed, the format and the size.
void FillSurface(plat::Direct3DSurface* s, std::uint32_t seed) {
  Noise n{seed};
  const int bytes = plat::BitsOfFormat(s->Format()) / 8 * s->Width();
  for (int y = 0; y < s->Height(); ++y) {
    std::uint8_t* row = s->Row(y);
    for (int i = 0; i < bytes; ++i) row[i] = n.Next();
    // Only in the 32-bit formats used here is the fourth byte of a pixel apart from the colour; in
    // a 16-bit format, 4 * x + 3 would hit a neighbouring pixel.
    if (plat::BitsOfFormat(s->Format()) != 32) continue;
    // Alphas the blend treats specially, beside the random ones.
    for (int x = 0; x < s->Width(); ++x) {
      if (x % 3 == 0) row[4 * x + 3] = 0xFF;
      // Comes second, so it wins where both apply: x = 3 ends as 0xFF, x = 5 as 0, and x = 15, a
      // multiple of both, as 0.
      if (x % 5 == 0) row[4 * x + 3] = 0;
    }
  }
}

// Packs the rows without any gap the surface may have between them. Put and RowChangedOutside rely
// on this when they get the row length back as the size divided by the height.
std::vector<std::uint8_t> Snapshot(plat::Direct3DSurface* s) {
  const auto bytes = static_cast<std::size_t>(plat::BitsOfFormat(s->Format()) / 8 * s->Width());
  std::vector<std::uint8_t> out;
  for (int y = 0; y < s->Height(); ++y) out.insert(out.end(), s->Row(y), s->Row(y) + bytes);
  return out;
}

// Position and size are in target pixels, u and v in texels. A negative w, or u1 below u0, is
// allowed and mirrors the quad.
struct QuadCase {
  float x, y, w, h, u0, v0, u1, v1;
};

// The pixels a drawing may touch, in pixels of the target: x0 <= x < x1.
struct Area {
  // The bottom edge is exclusive as well, and x0 == x1 or y0 == y1 means an empty area.
  int x0, y0, x1, y1;
};

// A quad and the second one drawn 3 right and 2 down of it, with a border of
// two pixels for the rasteriser's rounding, clipped to the target.
Area TouchedBy(const QuadCase& q, int width, int height) {
  // Takes the smaller and larger of both ends because w may be negative: x = 200 with w = -32
  // gives left 168 and right 203, the last 3 being the offset of the second quad.
  const float left = std::min(q.x, q.x + q.w), right = std::max(q.x, q.x + q.w) + 3;
  const float top = std::min(q.y, q.y + q.h), bottom = std::max(q.y, q.y + q.h) + 2;
  // Rounds down before the cast, which would otherwise cut towards zero, then keeps the edge
  // within the target.
  auto clip = [](float v, int limit) { return std::clamp(static_cast<int>(std::floor(v)), 0, limit); };
  // The quad at 3,5 of 17 x 9 gives 1,3 to 25,18. The one at 630,470 lies wholly off a 512 x 256
  // target: its edges all clip to the limits and the area is empty, so the whole target must then
  // stay unchanged.
  return Area{clip(left - 2, width), clip(top - 2, height), clip(right + 2, width), clip(bottom + 2, height)};
}

struct Picture {
  std::vector<std::uint8_t> bytes;
  // Kept so that a byte offset can be turned back into a row and a column when two pictures
  // differ.
  std::size_t rowBytes = 0;
};

// Copies just the area's pixels, row after row; an empty area gives no bytes and rowBytes 0.
Picture Take(plat::Direct3DSurface* s, const Area& a) {
  const std::size_t pixel = static_cast<std::size_t>(plat::BitsOfFormat(s->Format()) / 8);
  Picture p;
  p.rowBytes = pixel * static_cast<std::size_t>(a.x1 - a.x0);
  for (int y = a.y0; y < a.y1; ++y) {
    const std::uint8_t* row = s->Row(y) + pixel * static_cast<std::size_t>(a.x0);
    p.bytes.insert(p.bytes.end(), row, row + p.rowBytes);
  }
  return p;
}

// Restores only the area from a Snapshot of the same surface. That brings back the full background
// only if nothing outside was changed, so RowChangedOutside has to be asked first.
void Put(plat::Direct3DSurface* s, const std::vector<std::uint8_t>& whole, const Area& a) {
  const std::size_t pixel = static_cast<std::size_t>(plat::BitsOfFormat(s->Format()) / 8);
  const std::size_t rowBytes = whole.size() / static_cast<std::size_t>(s->Height());
  for (int y = a.y0; y < a.y1; ++y) {
    const std::size_t at = rowBytes * static_cast<std::size_t>(y) + pixel * static_cast<std::size_t>(a.x0);
    std::memcpy(s->Row(y) + pixel * static_cast<std::size_t>(a.x0), whole.data() + at,
                pixel * static_cast<std::size_t>(a.x1 - a.x0));
  }
}

// The first row outside the area that differs from the background, or -1.
int RowChangedOutside(plat::Direct3DSurface* s, const std::vector<std::uint8_t>& whole, const Area& a) {
  const std::size_t pixel = static_cast<std::size_t>(plat::BitsOfFormat(s->Format()) / 8);
  const std::size_t rowBytes = whole.size() / static_cast<std::size_t>(s->Height());
  const std::size_t left = pixel * static_cast<std::size_t>(a.x0);
  const std::size_t right = pixel * static_cast<std::size_t>(a.x1);
  for (int y = 0; y < s->Height(); ++y) {
    const std::uint8_t* row = s->Row(y);
    const std::uint8_t* want = whole.data() + rowBytes * static_cast<std::size_t>(y);
    const bool inside = y >= a.y0 && y < a.y1;
    // A row crossing the area is compared in two pieces, before x0 and from x1 on. Where the area
    // reaches a side of the target that piece has length zero, which memcmp counts as equal.
    const bool same = inside ? std::memcmp(row, want, left) == 0 &&
                                   std::memcmp(row + right, want + right, rowBytes - right) == 0
                             : std::memcmp(row, want, rowBytes) == 0;
    if (!same) return y;
  }
  return -1;
}

// In texels of a 64 x 32 texture: 1:1 copies at odd sizes and offsets,
// clipped at every edge, scaled both ways, mirrored, wrapping, fractional.
const QuadCase kQuads[] = {
    {3, 5, 17, 9, 0, 0, 17, 9},         {0, 0, 64, 32, 0, 0, 64, 32},
    {-7, -3, 30, 20, 5, 2, 35, 22},      {630, 470, 25, 17, 1, 1, 26, 18},
    {-20, 470, 700, 40, 0, 0, 64, 32},   {11, 13, 64, 64, 0, 0, 32, 32},
    {100, 50, 13, 7, 0, 0, 61, 29},      {40, 40, 32, 32, 32, 0, 0, 32},
    {50, 90, 31, 16, 0, 16, 31, 0},      {200, 10, -32, 16, 0, 0, 32, 16},
    {10.25f, 20.75f, 15.5f, 9.5f, 3, 4, 19, 13}, {300, 200, 90, 50, -10, -7, 80, 43},
    {0, 0, 640, 480, 0, 0, 64, 32},      {320, 240, 1, 1, 7, 7, 8, 8},
};

// One row of device state for Apply, except diffuse, which is no device state and reaches the
// shader as the vertex colour given to Draw. The address mode is used for both u and v.
struct StateCase {
  const char* name;
  std::uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  std::uint32_t diffuse, factor;
  std::uint32_t blend, srcBlend, dstBlend;
  std::uint32_t address;
  bool texture;
};

constexpr std::uint32_t T = plat::D3DTA_TEXTURE, D = plat::D3DTA_DIFFUSE, F = plat::D3DTA_TFACTOR;
constexpr std::uint32_t SA = plat::D3DBLEND_SRCALPHA, ISA = plat::D3DBLEND_INVSRCALPHA;
constexpr std::uint32_t W = plat::D3DTADDRESS_WRAP, C = plat::D3DTADDRESS_CLAMP;

// QuadsReallyDraw picks the unblended copy by its index 2, so new rows belong after it or that
// index must change too.
const StateCase kStates[] = {
    {"modulate white", plat::D3DTOP_MODULATE, T, D, plat::D3DTOP_SELECTARG1, T, D, 0xFFFFFFFF, 0, 1, SA, ISA, W, true},
    {"modulate colour", plat::D3DTOP_MODULATE, T, D, plat::D3DTOP_MODULATE, T, D, 0x80FF4020, 0, 1, SA, ISA, W, true},
    {"copy unblended", plat::D3DTOP_SELECTARG1, T, D, plat::D3DTOP_SELECTARG1, T, D, 0xFFFFFFFF, 0, 0, SA, ISA, C, true},
    {"diffuse only", plat::D3DTOP_SELECTARG2, T, D, plat::D3DTOP_SELECTARG2, T, D, 0x7F204080, 0, 1, SA, ISA, W, true},
    {"texture factor fill", plat::D3DTOP_SELECTARG2, T, F, plat::D3DTOP_SELECTARG2, T, F, 0xFFFFFFFF, 0x90A0B0C0, 1, SA, ISA, W, true},
    {"disabled", plat::D3DTOP_DISABLE, T, D, plat::D3DTOP_DISABLE, T, D, 0xC0112233, 0, 1, SA, ISA, W, true},
    {"add and subtract", plat::D3DTOP_ADD, T, D, plat::D3DTOP_SUBTRACT, T, F, 0x40808080, 0x20000000, 1, SA, ISA, C, true},
    {"modulate 2x and 4x", plat::D3DTOP_MODULATE2X, T, F, plat::D3DTOP_MODULATE4X, T, D, 0x30405060, 0x70809000, 1, SA, ISA, W, true},
    {"additive blend", plat::D3DTOP_MODULATE, T, D, plat::D3DTOP_SELECTARG1, T, D, 0xFFC0C0C0, 0, 1, plat::D3DBLEND_ONE, plat::D3DBLEND_ONE, W, true},
    {"odd blend", plat::D3DTOP_SELECTARG1, T, D, plat::D3DTOP_MODULATE, T, D, 0x80FFFFFF, 0, 1, plat::D3DBLEND_SRCCOLOR, plat::D3DBLEND_INVDESTALPHA, C, true},
    {"no texture", plat::D3DTOP_MODULATE, T, D, plat::D3DTOP_MODULATE, T, D, 0x80C08040, 0, 1, SA, ISA, W, false},
    {"transparent diffuse", plat::D3DTOP_MODULATE, T, D, plat::D3DTOP_MODULATE, T, D, 0x00FFFFFF, 0, 1, SA, ISA, W, true},
};

struct FormatCase {
  plat::D3DFormat target;  // the back buffer, or a 512 x 256 render-target texture when render is set
  bool render;
  plat::D3DFormat texture;
};

// googletest finds this overload by the argument's type and uses it to print the parameter;
// without it a failure would show only the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << (c.render ? "texture " : "back buffer ") << c.target << " from " << c.texture;
}

// Holds the device objects of one test. Each parameter of the suite gets a fresh fixture, so no
// state set on a device carries over to another format.
class QuadSpansTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", Proc));
    window_ = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 526);
  }
  void TearDown() override {
    // Goes backwards so that later objects, such as a surface, are released before the texture
    // they came from, and all of them before the device. The device's count must then reach zero,
    // so a reference left behind fails the test. The null checks cover a setup that stopped early.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->Release();
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
  }
  // Takes over one reference, which TearDown gives back; the caller must not release it as well.
  // The pointer must not be null, since TearDown calls through it unchecked.
  template <typename P>
  P* Own(P* p) {
    owned_.push_back(p);
    return p;
  }

  void MakeDevice(plat::D3DFormat backBuffer) {
    d3d_ = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    plat::D3DPresentParameters pp;
    pp.BackBufferFormat = backBuffer;
    pp.Windowed = 0;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.Flags = plat::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d_->CreateDevice(0, plat::D3DDEVTYPE_HAL, window_,
                                 plat::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              plat::D3D_OK);
    // Room for one quad: 4 vertices of 28 bytes, that is four floats, a 32-bit colour and two
    // floats. Draw's Lock size, stride and vertex format must stay in step with this.
    ASSERT_EQ(device_->CreateVertexBuffer(112, plat::D3DUSAGE_WRITEONLY, 0x144, plat::D3DPOOL_MANAGED, &vb_),
              plat::D3D_OK);
    Own(vb_);
  }
  plat::Direct3DTexture* Texture(int w, int h, std::uint32_t usage, plat::D3DPool pool, plat::D3DFormat f) {
    plat::Direct3DTexture* t = nullptr;
    // A non-fatal check, because googletest's ASSERT macros return without a value and so cannot
    // stand in a function that returns a pointer. Failure is reported here and the caller tests
    // for null.
    EXPECT_EQ(device_->CreateTexture(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 1, usage, f,
                                     pool, &t),
              plat::D3D_OK);
    return t ? Own(t) : nullptr;
  }

  void Draw(const QuadCase& q, std::uint32_t color) {
    // Must equal the size of the texture made in Prepare, as they turn texels into the 0 to 1
    // range.
    const float tw = 64, th = 32;
    // Direct3D 9 has pixel centres at whole coordinates, so the half pixel puts the corners on
    // pixel edges. With x = 3 and w = 17 the quad runs from 2.5 to 19.5 and covers centres 3 to
    // 19; at pixel 3 the texture coordinate falls on the middle of the first texel. The order top
    // left, bottom left, top right, bottom right makes a strip of two triangles.
    D3DTLVertex v[4] = {{q.x - 0.5f, q.y - 0.5f, 0, 1, color, q.u0 / tw, q.v0 / th},
                        {q.x - 0.5f, q.y + q.h - 0.5f, 0, 1, color, q.u0 / tw, q.v1 / th},
                        {q.x + q.w - 0.5f, q.y - 0.5f, 0, 1, color, q.u1 / tw, q.v0 / th},
                        {q.x + q.w - 0.5f, q.y + q.h - 0.5f, 0, 1, color, q.u1 / tw, q.v1 / th}};
    void* p = nullptr;
    ASSERT_EQ(vb_->Lock(0, 112, &p, 0), plat::D3D_OK);
    std::memcpy(p, v, sizeof v);
    vb_->Unlock();
    device_->SetStreamSource(0, vb_, 0, 28);
    device_->SetFVF(0x144);
    ASSERT_EQ(device_->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2), plat::D3D_OK);
  }

  // Sets each state that the table varies, even where a case does not use it, so that nothing is
  // left over from the case before.
  void Apply(const StateCase& s, plat::Direct3DTexture* texture) {
    device_->SetTextureStageState(0, plat::D3DTSS_COLOROP, s.colorOp);
    device_->SetTextureStageState(0, plat::D3DTSS_COLORARG1, s.colorArg1);
    device_->SetTextureStageState(0, plat::D3DTSS_COLORARG2, s.colorArg2);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, s.alphaOp);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG1, s.alphaArg1);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, s.alphaArg2);
    device_->SetRenderState(plat::D3DRS_TEXTUREFACTOR, s.factor);
    device_->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, s.blend);
    device_->SetRenderState(plat::D3DRS_SRCBLEND, s.srcBlend);
    device_->SetRenderState(plat::D3DRS_DESTBLEND, s.dstBlend);
    device_->SetSamplerState(0, plat::D3DSAMP_ADDRESSU, s.address);
    device_->SetSamplerState(0, plat::D3DSAMP_ADDRESSV, s.address);
    device_->SetTexture(0, s.texture ? texture : nullptr);
  }

  // The device, the target of the parameter's format and a noisy texture.
  void Prepare() {
    const FormatCase fc = GetParam();
    // A device needs a back buffer even when the drawing goes to a texture; its format is then no
    // part of the case.
    MakeDevice(fc.render ? plat::D3DFMT_X8R8G8B8 : fc.target);
    if (fc.render) {
      plat::Direct3DTexture* rt = Texture(512, 256, plat::D3DUSAGE_RENDERTARGET, plat::D3DPOOL_DEFAULT, fc.target);
      ASSERT_NE(rt, nullptr);
      // The surface comes with a reference of its own, hence the Own beside that of the texture.
      ASSERT_EQ(rt->GetSurfaceLevel(0, &target_), plat::D3D_OK);
      Own(target_);
      ASSERT_EQ(device_->SetRenderTarget(0, target_), plat::D3D_OK);
    } else {
      ASSERT_EQ(device_->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &target_), plat::D3D_OK);
      Own(target_);
    }
    // Guards the meaning of the parameter: with another format the comparison could pass without
    // testing the pair it names.
    ASSERT_EQ(target_->Format(), fc.target);
    texture_ = Texture(64, 32, 0, plat::D3DPOOL_MANAGED, fc.texture);
    ASSERT_NE(texture_, nullptr);
    FillSurface(texture_->Level0(), 777);
  }
  plat::Direct3DSurface* target_ = nullptr;
  plat::Direct3DTexture* texture_ = nullptr;
  plat::Handle window_ = 0;
  plat::Direct3D* d3d_ = nullptr;
  plat::Direct3DDevice* device_ = nullptr;
  plat::Direct3DVertexBuffer* vb_ = nullptr;
  std::vector<plat::RefCounted*> owned_;
};

TEST_P(QuadSpansTest, SpanLoopsMatchTheGeneralShaderPixelForPixel) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  plat::Direct3DSurface* target = target_;
  plat::Direct3DTexture* texture = texture_;

  // Both rasterisers draw each case over the same background. Inside the area
  // a quad can touch they must agree pixel for pixel; outside it neither may
  // change anything.
  FillSurface(target, 99);
  // Taken once; each pass starts from it because Put restores the area after the pass before.
  const std::vector<std::uint8_t> background = Snapshot(target);
  int compared = 0;
  for (const StateCase& s : kStates) {
    for (std::size_t qi = 0; qi < std::size(kQuads); ++qi) {
      SCOPED_TRACE(std::string(s.name) + ", quad " + std::to_string(qi));
      const Area area = TouchedBy(kQuads[qi], target->Width(), target->Height());
      Picture out[2];
      for (int general = 0; general < 2; ++general) {
        // Pass 0 leaves the choice of path to the device, pass 1 forces the general shader.
        device_->ForceGeneralRaster(general != 0);
        Apply(s, texture);
        // The second quad below is mirrored in u, and its alpha is changed by the exclusive or:
        // 0xFF becomes 0xA5, and the 0x00 of the transparent case becomes 0x5A, so that case
        // blends something visible too.
        Draw(kQuads[qi], s.diffuse);
        // A second quad over the first, as sprites overlap.
        Draw(QuadCase{kQuads[qi].x + 3, kQuads[qi].y + 2, kQuads[qi].w, kQuads[qi].h, kQuads[qi].u1,
                      kQuads[qi].v0, kQuads[qi].u0, kQuads[qi].v1},
             s.diffuse ^ 0x5A000000u);
        // Has to come before Put, which would leave a stray pixel outside the area in place for
        // later passes.
        ASSERT_EQ(RowChangedOutside(target, background, area), -1) << (general ? "general shader" : "span loops");
        out[general] = Take(target, area);
        Put(target, background, area);
      }
      device_->ForceGeneralRaster(false);
      // Both pictures have the same area and so the same size; as they differ, the search below
      // stops before the end, and rowBytes cannot be zero in the divisions.
      if (out[0].bytes != out[1].bytes) {
        std::size_t diff = 0;
        while (out[0].bytes[diff] == out[1].bytes[diff]) ++diff;
        const std::size_t pixel = static_cast<std::size_t>(plat::BitsOfFormat(target->Format()) / 8);
        // With area 1,3 to 25,18 and 4 bytes a pixel, a row has 96 bytes. Byte 200 is then 8 bytes
        // into row 2, which is pixel 3,5 of the target.
        FAIL() << "first differing pixel at " << area.x0 + static_cast<int>(diff % out[0].rowBytes / pixel) << ","
               << area.y0 + static_cast<int>(diff / out[0].rowBytes);
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, static_cast<int>(std::size(kStates) * std::size(kQuads)));
}

// The drawing changes the target: the comparison above is not of two untouched pictures.
TEST_P(QuadSpansTest, QuadsReallyDraw) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  FillSurface(target_, 5);
  // Covers the first quad, which ends before x = 20 and y = 14, and two more pixels on the right
  // and below to catch one drawn too far.
  std::uint32_t before[16][22];
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 22; ++x) before[y][x] = target_->RawAt(x, y);
  }
  Apply(kStates[2], texture_);
  Draw(kQuads[0], 0xFFFFFFFF);
  // An unblended 1:1 copy puts each texel itself there, and nothing around it.
  const plat::D3DFormat f = target_->Format();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 22; ++x) {
      const bool inside = x >= 3 && x < 20 && y >= 5 && y < 14;
      // The texel goes through ARGB into the target's format, as raw values are compared: pixel
      // 19,13 must hold texel 16,8. Outside, the old raw value must be unchanged.
      const std::uint32_t want =
          inside ? plat::ArgbToFormat(f, texture_->Level0()->ReadArgb(x - 3, y - 5)) : before[y][x];
      EXPECT_EQ(target_->RawAt(x, y), want) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, QuadSpansTest,
    ::testing::Values(FormatCase{plat::D3DFMT_X8R8G8B8, false, plat::D3DFMT_A8R8G8B8},
                      FormatCase{plat::D3DFMT_X8R8G8B8, false, plat::D3DFMT_A1R5G5B5},
                      FormatCase{plat::D3DFMT_R5G6B5, false, plat::D3DFMT_A1R5G5B5},
                      FormatCase{plat::D3DFMT_R5G6B5, false, plat::D3DFMT_X8R8G8B8},
                      FormatCase{plat::D3DFMT_X1R5G5B5, false, plat::D3DFMT_R5G6B5},
                      FormatCase{plat::D3DFMT_A1R5G5B5, false, plat::D3DFMT_A1R5G5B5},
                      FormatCase{plat::D3DFMT_A8R8G8B8, true, plat::D3DFMT_A8R8G8B8},
                      FormatCase{plat::D3DFMT_A1R5G5B5, true, plat::D3DFMT_X1R5G5B5}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
      // googletest wants unique names of letters, digits and underscores, so the formats appear as
      // numbers. The prefix keeps a texture target apart from a back buffer of the same format.
      return std::string(info.param.render ? "Texture" : "Back") + std::to_string(info.param.target) +
             "From" + std::to_string(info.param.texture);
    });

}  // namespace
