// The 3-D device's fast ways with quads (whole-quad copies of textures one
// texel per pixel, fills of one colour, the alpha it knows of texture rows)
// against the general per-pixel shader: every pixel must come out the same,
// byte for byte, for every case of the table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d_device.hpp"
#include "platform/d3d_quad_rows.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"

namespace {

using plat::D3DFormat;
using plat::D3DTLVertex;

plat::LResult Proc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

std::uint32_t Next(std::uint32_t& s) {
  s = s * 1103515245u + 12345u;
  return s >> 8;
}

// What the texels of a test texture hold.
enum class Texels { Keyed, Opaque, SomePartial, ClearRows };

// A32-bit texel of the kind, or a 16-bit one (only its top bit is alpha).
std::uint32_t TexelOf(Texels kind, int x, int y, std::uint32_t& seed) {
  const std::uint32_t rgb = Next(seed) & 0xFFFFFF;
  switch (kind) {
    case Texels::Keyed: return (x * 7 + y * 3) % 5 == 0 ? 0u : 0xFF000000u | rgb;
    case Texels::Opaque: return 0xFF000000u | rgb;
    case Texels::SomePartial: return (x + y) % 9 == 4 ? 0x80000000u | rgb : 0xFF000000u | rgb;
    case Texels::ClearRows: return y % 4 == 1 ? 0u : 0xFF000000u | rgb;
  }
  return 0;
}

struct Formats {
  const char* name;
  D3DFormat target;
  bool renderTarget;  // a render-target texture rather than the back buffer
  D3DFormat texture;
};

const Formats kFormats[] = {
    {"A8R8G8B8 onto the X8R8G8B8 back buffer", plat::D3DFMT_X8R8G8B8, false, plat::D3DFMT_A8R8G8B8},
    {"A8R8G8B8 onto an A8R8G8B8 texture", plat::D3DFMT_A8R8G8B8, true, plat::D3DFMT_A8R8G8B8},
    {"A1R5G5B5 onto the R5G6B5 back buffer", plat::D3DFMT_R5G6B5, false, plat::D3DFMT_A1R5G5B5},
    {"A1R5G5B5 onto an A1R5G5B5 texture", plat::D3DFMT_A1R5G5B5, true, plat::D3DFMT_A1R5G5B5},
    {"A1R5G5B5 onto the X1R5G5B5 back buffer", plat::D3DFMT_X1R5G5B5, false, plat::D3DFMT_A1R5G5B5},
    {"X8R8G8B8 onto the X8R8G8B8 back buffer", plat::D3DFMT_X8R8G8B8, false, plat::D3DFMT_X8R8G8B8},
};

// A quad in pixels with its texture rectangle in texels (u1 < u0 mirrors).
struct Quad {
  const char* name;
  float x, y, w, h, u0, v0, u1, v1;
};

// On a 128 x 96 back buffer (or a 128 x 128 texture) from a 128 x 32 texture.
const Quad kQuads[] = {
    {"one to one", 10, 20, 32, 16, 8, 4, 40, 20},
    {"a text cell", 3, 7, 16, 16, 16, 0, 32, 16},
    {"wide rows", 0, 40, 120, 20, 4, 6, 124, 26},
    {"past the left edge", -9, 30, 32, 16, 0, 0, 32, 16},
    {"past the right edge", 110, 30, 32, 16, 0, 0, 32, 16},
    {"past the top", 40, -5, 32, 16, 0, 0, 32, 16},
    {"past the bottom", 40, 88, 32, 16, 0, 0, 32, 16},
    {"mirrored", 20, 20, 32, 16, 64, 0, 32, 16},
    {"mirrored and clipped", -7, 10, 32, 16, 96, 8, 64, 24},
    {"upside down", 50, 50, 32, 16, 0, 16, 32, 0},
    {"both ways", 70, 10, 32, 16, 40, 30, 8, 14},
    {"at a fraction", 10.5f, 20.25f, 32, 16, 8, 4, 40, 20},
    {"from a fraction", 10, 20, 32, 16, 8.5f, 4, 40.5f, 20},
    {"stretched", 5, 5, 64, 32, 0, 0, 32, 16},
    {"wrapping", 30, 30, 40, 16, 120, 0, 160, 16},
    {"one pixel", 64, 48, 1, 1, 5, 5, 6, 6},
};

struct States {
  const char* name;
  std::uint32_t colorOp, alphaOp, diffuse;
  std::uint32_t blend, srcBlend, dstBlend;
};

constexpr std::uint32_t kModulate = plat::D3DTOP_MODULATE;
constexpr std::uint32_t SA = plat::D3DBLEND_SRCALPHA, ISA = plat::D3DBLEND_INVSRCALPHA;

const States kStates[] = {
    {"the program's draw state", kModulate, kModulate, 0xFFFFFFFF, 1, SA, ISA},
    {"a faded vertex colour", kModulate, kModulate, 0x80FFFFFF, 1, SA, ISA},
    {"a tinted vertex colour", kModulate, kModulate, 0xFFFF8040, 1, SA, ISA},
    {"alpha from the texture only", kModulate, plat::D3DTOP_SELECTARG1, 0xFFFFFFFF, 1, SA, ISA},
    {"no blending", kModulate, kModulate, 0xFFFFFFFF, 0, SA, ISA},
    {"additive blending", kModulate, kModulate, 0xFFFFFFFF, 1, plat::D3DBLEND_ONE, plat::D3DBLEND_ONE},
};

class QuadPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", Proc));
    window_ = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 526);
  }
  void TearDown() override { Close(); }
  void Close() {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->Release();
    owned_.clear();
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    device_ = nullptr;
    d3d_ = nullptr;
  }
  template <typename P>
  P* Own(P* p) {
    owned_.push_back(p);
    return p;
  }

  // A device with a small back buffer, its target and a texture of the kind.
  void Open(const Formats& f, Texels kind, int texW = 128, int texH = 32) {
    Close();
    d3d_ = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    plat::D3DPresentParameters pp;
    pp.BackBufferFormat = f.renderTarget ? plat::D3DFMT_X8R8G8B8 : f.target;
    pp.Windowed = 0;
    pp.BackBufferWidth = 128;
    pp.BackBufferHeight = 96;
    ASSERT_EQ(d3d_->CreateDevice(0, plat::D3DDEVTYPE_HAL, window_,
                                 plat::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              plat::D3D_OK);
    ASSERT_EQ(device_->CreateVertexBuffer(4 * 28, plat::D3DUSAGE_WRITEONLY, 0x144, plat::D3DPOOL_MANAGED, &vb_),
              plat::D3D_OK);
    Own(vb_);
    if (f.renderTarget) {
      plat::Direct3DTexture* rt = nullptr;
      ASSERT_EQ(device_->CreateTexture(128, 128, 1, plat::D3DUSAGE_RENDERTARGET, f.target, plat::D3DPOOL_DEFAULT, &rt),
                plat::D3D_OK);
      Own(rt);
      ASSERT_EQ(rt->GetSurfaceLevel(0, &target_), plat::D3D_OK);
      Own(target_);
      ASSERT_EQ(device_->SetRenderTarget(0, target_), plat::D3D_OK);
    } else {
      ASSERT_EQ(device_->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &target_), plat::D3D_OK);
      Own(target_);
    }
    ASSERT_EQ(device_->CreateTexture(static_cast<std::uint32_t>(texW), static_cast<std::uint32_t>(texH), 1, 0,
                                     f.texture, plat::D3DPOOL_MANAGED, &texture_),
              plat::D3D_OK);
    Own(texture_);
    texW_ = texW;
    texH_ = texH;
    std::uint32_t seed = 4242;
    plat::Direct3DSurface* t = texture_->Level0();
    for (int y = 0; y < texH; ++y) {
      for (int x = 0; x < texW; ++x) t->WriteArgb(x, y, TexelOf(kind, x, y, seed));
    }
    // The target: noise, with unused bytes that are not all set.
    seed = 99;
    const int rowBytes = plat::BitsOfFormat(target_->Format()) / 8 * target_->Width();
    for (int y = 0; y < target_->Height(); ++y) {
      std::uint8_t* row = target_->Row(y);
      for (int i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(Next(seed));
    }
    background_ = Snapshot();
  }

  std::vector<std::uint8_t> Snapshot() const {
    const auto rowBytes = static_cast<std::size_t>(plat::BitsOfFormat(target_->Format()) / 8 * target_->Width());
    std::vector<std::uint8_t> out;
    for (int y = 0; y < target_->Height(); ++y) {
      const std::uint8_t* row = std::as_const(*target_).Row(y);
      out.insert(out.end(), row, row + rowBytes);
    }
    return out;
  }
  void Restore() {
    const auto rowBytes = background_.size() / static_cast<std::size_t>(target_->Height());
    for (int y = 0; y < target_->Height(); ++y) {
      std::memcpy(target_->Row(y), background_.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
  }

  void Apply(const States& s, bool textured) {
    device_->SetTextureStageState(0, plat::D3DTSS_COLOROP, s.colorOp);
    device_->SetTextureStageState(0, plat::D3DTSS_COLORARG1, plat::D3DTA_TEXTURE);
    device_->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, s.alphaOp);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG1, plat::D3DTA_TEXTURE);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_DIFFUSE);
    device_->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, s.blend);
    device_->SetRenderState(plat::D3DRS_SRCBLEND, s.srcBlend);
    device_->SetRenderState(plat::D3DRS_DESTBLEND, s.dstBlend);
    device_->SetTexture(0, textured ? texture_ : nullptr);
  }

  void Put(const Quad& q, std::uint32_t color) {
    const float tw = static_cast<float>(texW_), th = static_cast<float>(texH_);
    const D3DTLVertex v[4] = {{q.x - 0.5f, q.y - 0.5f, 0, 1, color, q.u0 / tw, q.v0 / th},
                              {q.x - 0.5f, q.y + q.h - 0.5f, 0, 1, color, q.u0 / tw, q.v1 / th},
                              {q.x + q.w - 0.5f, q.y - 0.5f, 0, 1, color, q.u1 / tw, q.v0 / th},
                              {q.x + q.w - 0.5f, q.y + q.h - 0.5f, 0, 1, color, q.u1 / tw, q.v1 / th}};
    void* p = nullptr;
    ASSERT_EQ(vb_->Lock(0, sizeof v, &p, 0), plat::D3D_OK);
    std::memcpy(p, v, sizeof v);
    vb_->Unlock();
    device_->SetStreamSource(0, vb_, 0, 28);
    device_->SetFVF(0x144);
  }
  void Draw(const Quad& q, std::uint32_t color) {
    Put(q, color);
    ASSERT_EQ(device_->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2), plat::D3D_OK);
  }

  // The picture a drawing makes the fast way and the general way, from the
  // same target.
  template <typename DrawFn>
  void ExpectSamePicture(DrawFn&& draw, const std::string& what) {
    ++compared_;
    std::vector<std::uint8_t> out[2];
    for (int general = 0; general < 2; ++general) {
      Restore();
      device_->ForceGeneralRaster(general != 0);
      draw();
      out[general] = Snapshot();
    }
    device_->ForceGeneralRaster(false);
    std::size_t diff = 0;
    while (diff < out[0].size() && out[0][diff] == out[1][diff]) ++diff;
    EXPECT_EQ(diff, out[0].size()) << what << ": first differing byte at " << diff;
    if (out[1] != background_) ++drawn_;
  }

  plat::Handle window_ = 0;
  plat::Direct3D* d3d_ = nullptr;
  plat::Direct3DDevice* device_ = nullptr;
  plat::Direct3DVertexBuffer* vb_ = nullptr;
  plat::Direct3DSurface* target_ = nullptr;
  plat::Direct3DTexture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  std::vector<std::uint8_t> background_;
  std::vector<plat::RefCounted*> owned_;
  // Cases compared, and those whose picture differs from the target before:
  // the comparisons are of drawings, not of two untouched pictures.
  int compared_ = 0;
  int drawn_ = 0;
};

TEST_F(QuadPathsTest, TexturedQuadsMatchTheGeneralShader) {
  for (const Formats& f : kFormats) {
    for (Texels kind : {Texels::Keyed, Texels::Opaque, Texels::SomePartial, Texels::ClearRows}) {
      ASSERT_NO_FATAL_FAILURE(Open(f, kind));
      for (const States& s : kStates) {
        for (const Quad& q : kQuads) {
          ExpectSamePicture(
              [&] {
                Apply(s, true);
                Draw(q, s.diffuse);
                // A second one over the first, as sprites overlap.
                Draw(Quad{q.name, q.x + 5, q.y + 3, q.w, q.h, q.u1, q.v0, q.u0, q.v1}, s.diffuse);
              },
              std::string(f.name) + ", texels " + std::to_string(static_cast<int>(kind)) + ", " + s.name +
                  ", " + q.name);
        }
      }
    }
  }
  // Only a dot of a clear texel on a target that keeps what it reads draws nothing.
  EXPECT_GT(drawn_, compared_ * 95 / 100);
}

TEST_F(QuadPathsTest, ThePlainCopiesOfTheWideLoopsMatchTheGeneralShaderToo) {
  // On a processor with AVX2 the wide copies are the ones taken above.
  plat::UseWideVectors(false);
  // Opaque 16-bit runs, and 32-bit runs of opaque and clear texels onto both targets.
  const std::pair<const Formats*, Texels> kPlain[] = {
      {&kFormats[2], Texels::Opaque}, {&kFormats[0], Texels::Keyed}, {&kFormats[1], Texels::Keyed}};
  for (const auto& [f, kind] : kPlain) {
    ASSERT_NO_FATAL_FAILURE(Open(*f, kind));
    for (const Quad& q : kQuads) {
      ExpectSamePicture(
          [&] {
            Apply(kStates[0], true);
            Draw(q, 0xFFFFFFFF);
            Draw(Quad{q.name, q.x + 5, q.y + 3, q.w, q.h, q.u1, q.v0, q.u0, q.v1}, 0xFFFFFFFF);
          },
          std::string(f->name) + ", plain, " + q.name);
    }
  }
  plat::UseWideVectors(true);
}

TEST_F(QuadPathsTest, TexturesOfOtherSizesMatchTheGeneralShader) {
  // Widths that are no power of two work the texel of each pixel out one by
  // one; the copies must still find the rows that run texel by texel.
  plat::GetDisplayFaults().pow2Textures = false;
  for (const Formats& f : {kFormats[0], kFormats[2]}) {
    ASSERT_NO_FATAL_FAILURE(Open(f, Texels::Keyed, 100, 30));
    for (const Quad& q : kQuads) {
      ExpectSamePicture(
          [&] {
            Apply(kStates[0], true);
            Draw(q, 0xFFFFFFFF);
          },
          std::string(f.name) + ", " + q.name);
    }
  }
}

TEST_F(QuadPathsTest, QuadsOfOneColourMatchTheGeneralShader) {
  const Quad rects[] = {{"a dot", 64, 48, 1, 1, 0, 0, 0, 0},
                        {"a line", 3, 10, 100, 1, 0, 0, 0, 0},
                        {"small", 10, 10, 20, 20, 0, 0, 0, 0},
                        {"past every edge", -10, -10, 150, 120, 0, 0, 0, 0},
                        {"at a fraction", 10.5f, 10.5f, 40.25f, 30, 0, 0, 0, 0}};
  const std::uint32_t colors[] = {0xFF102030, 0x00FFFFFF, 0x80C04020, 0x01FFFFFF, 0xFE000000};
  for (const Formats& f : kFormats) {
    ASSERT_NO_FATAL_FAILURE(Open(f, Texels::Opaque));
    for (const States& s : {kStates[0], kStates[4], kStates[5]}) {
      for (const Quad& q : rects) {
        for (std::uint32_t color : colors) {
          ExpectSamePicture(
              [&] {
                // The fill's own states: both operations take the texture factor.
                Apply(s, false);
                device_->SetRenderState(plat::D3DRS_TEXTUREFACTOR, color);
                device_->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG2);
                device_->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_TFACTOR);
                device_->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG2);
                device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_TFACTOR);
                Draw(q, 0xFFFFFFFF);
                // And a quad of its vertex colour.
                Apply(s, false);
                Draw(Quad{q.name, q.x + 7, q.y + 5, q.w, q.h, 0, 0, 0, 0}, color);
              },
              std::string(f.name) + ", " + s.name + ", " + q.name + ", colour " + std::to_string(color));
        }
      }
    }
  }
  // Clear colours on formats that keep what they read draw nothing; all else draws.
  EXPECT_GT(drawn_, compared_ * 3 / 4);
}

TEST_F(QuadPathsTest, IndexedQuadsMatchTheGeneralShader) {
  // The batches draw one quad at a time from a buffer of many, with indices
  // that run on; indices that do not take the general way.
  ASSERT_NO_FATAL_FAILURE(Open(kFormats[0], Texels::Keyed));
  plat::Direct3DVertexBuffer* vb = nullptr;
  plat::Direct3DIndexBuffer* ib = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(3 * 4 * 28, plat::D3DUSAGE_WRITEONLY, 0x144, plat::D3DPOOL_MANAGED, &vb),
            plat::D3D_OK);
  Own(vb);
  ASSERT_EQ(device_->CreateIndexBuffer(3 * 4 * 2, plat::D3DUSAGE_WRITEONLY, plat::D3DFMT_INDEX16,
                                       plat::D3DPOOL_MANAGED, &ib),
            plat::D3D_OK);
  Own(ib);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), plat::D3D_OK);
  auto* v = static_cast<D3DTLVertex*>(p);
  for (int k = 0; k < 3; ++k) {
    const float x = 10.0f + 30 * k, u0 = 16.0f * k, u1 = u0 + 32;
    v[4 * k + 0] = {x - 0.5f, 9.5f, 0, 1, 0xFFFFFFFF, u0 / 128, 0};
    v[4 * k + 1] = {x - 0.5f, 41.5f, 0, 1, 0xFFFFFFFF, u0 / 128, 1};
    v[4 * k + 2] = {x + 31.5f, 9.5f, 0, 1, 0xFFFFFFFF, u1 / 128, 0};
    v[4 * k + 3] = {x + 31.5f, 41.5f, 0, 1, 0xFFFFFFFF, u1 / 128, 1};
  }
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), plat::D3D_OK);
  // Quads 0 and 1 in order; the last with its vertices taken out of order.
  const std::uint16_t indices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11};
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();
  ExpectSamePicture(
      [&] {
        Apply(kStates[0], true);
        device_->SetStreamSource(0, vb, 0, 28);
        device_->SetIndices(ib);
        device_->SetFVF(0x144);
        for (std::uint32_t j = 0; j < 3; ++j) {
          ASSERT_EQ(device_->DrawIndexedPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 4 * j, 4, 4 * j, 2), plat::D3D_OK);
        }
      },
      "three indexed quads");
}

TEST_F(QuadPathsTest, WhatIsKnownOfTexelsFollowsEveryWrite) {
  // The copies trust what they found of a texture's rows; changing the
  // texels, by lock or by drawing into it, must be seen by the next copy.
  const Formats f{"A8R8G8B8 onto the back buffer", plat::D3DFMT_X8R8G8B8, false, plat::D3DFMT_A8R8G8B8};
  ASSERT_NO_FATAL_FAILURE(Open(f, Texels::Opaque));
  const Quad q{"one to one", 10, 20, 64, 16, 0, 0, 64, 16};
  ExpectSamePicture(
      [&] {
        Apply(kStates[0], true);
        Draw(q, 0xFFFFFFFF);
      },
      "an opaque texture");
  // By lock: a clear texel and a half-transparent one.
  plat::D3DLockedRect lock;
  ASSERT_EQ(texture_->LockRect(0, &lock, nullptr, 0), plat::D3D_OK);
  auto* texels = static_cast<std::uint8_t*>(lock.pBits);
  const std::uint32_t clear = 0, half = 0x80FF0000;
  std::memcpy(texels + 4 * 3, &clear, 4);
  std::memcpy(texels + lock.Pitch * 5 + 4 * 7, &half, 4);
  texture_->UnlockRect(0);
  ExpectSamePicture(
      [&] {
        Apply(kStates[0], true);
        Draw(q, 0xFFFFFFFF);
      },
      "after a lock");
  // By drawing into it: the texture as a render target of a clear quad.
  plat::Direct3DTexture* rt = nullptr;
  ASSERT_EQ(device_->CreateTexture(128, 32, 1, plat::D3DUSAGE_RENDERTARGET, plat::D3DFMT_A8R8G8B8,
                                   plat::D3DPOOL_DEFAULT, &rt),
            plat::D3D_OK);
  Own(rt);
  plat::Direct3DSurface* rtSurface = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &rtSurface), plat::D3D_OK);
  Own(rtSurface);
  plat::Direct3DSurface* back = target_;
  auto drawBoth = [&] {
    // Fill the render target opaque, punch a clear hole in it, copy it to the back buffer.
    device_->SetRenderTarget(0, rtSurface);
    Apply(kStates[4], false);
    device_->SetRenderState(plat::D3DRS_TEXTUREFACTOR, 0xFF336699);
    device_->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_TFACTOR);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_TFACTOR);
    Draw(Quad{"all", 0, 0, 128, 32, 0, 0, 0, 0}, 0xFFFFFFFF);
    Apply(kStates[0], true);
    device_->SetTexture(0, rt);
    Draw(q, 0xFFFFFFFF);  // opaque so far
    device_->SetRenderTarget(0, rtSurface);
    device_->Clear(1, std::array<plat::Rect, 1>{plat::Rect{20, 4, 30, 8}}.data(), plat::D3DCLEAR_TARGET, 0, 1, 0);
    device_->SetRenderTarget(0, back);
    Apply(kStates[0], true);
    device_->SetTexture(0, rt);
    Draw(Quad{"again", 40, 50, 64, 16, 0, 0, 64, 16}, 0xFFFFFFFF);
  };
  ExpectSamePicture(drawBoth, "a render target drawn from, drawn into and drawn from again");
}

TEST(ColorFillTest, StoresTheColourInTheRectangleCutToTheSurface) {
  plat::fake::InstallFakes();
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", Proc));
  plat::Handle window = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 526);
  plat::Direct3D* d3d = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
  plat::D3DPresentParameters pp;
  pp.BackBufferFormat = plat::D3DFMT_R5G6B5;
  pp.BackBufferWidth = 32;
  pp.BackBufferHeight = 16;
  plat::Direct3DDevice* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, plat::D3DDEVTYPE_HAL, window, plat::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
            plat::D3D_OK);
  plat::Direct3DSurface* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &back), plat::D3D_OK);
  const plat::Rect r{-4, 10, 6, 30};
  EXPECT_EQ(device->ColorFill(back, &r, 0x80FF0000), plat::D3D_OK);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inside = x < 6 && y >= 10;
      EXPECT_EQ(back->RawAt(x, y), inside ? 0xF800u : 0u) << x << "," << y;
    }
  }
  plat::Direct3DTexture* managed = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, plat::D3DFMT_A8R8G8B8, plat::D3DPOOL_MANAGED, &managed), plat::D3D_OK);
  EXPECT_EQ(device->ColorFill(managed->Level0(), nullptr, 0xFFFFFFFF), plat::D3DERR_INVALIDCALL)
      << "only default-pool surfaces";
  managed->Release();
  back->Release();
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace
