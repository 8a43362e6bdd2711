/*
 * Runs the Direct3D layer on platform fakes and checks texture limits, surface copies,
 * rasterising, texture loading, presenting, device loss and injected failures. The fixture creates
 * a window, and MakeDevice then builds the device on it with alpha blending switched on. Helpers
 * hand the objects they create to Own, and TearDown releases those before the device and the
 * Direct3D object. It then compares the number of live objects with the count taken in SetUp, so a
 * test that forgets a reference fails even if its own checks passed.
 */
#include "platform/d3d_device.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"
#include "support/bitmap_files.hpp"
#include "support/temp_dir.hpp"

namespace {

plat::LResult Proc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

using plat::D3DTLVertex;

// Owns the window, device and helper objects of one test. A test that creates an object directly
// has to pass it to Own or release it itself, but not both, or the reference is dropped twice.
class Direct3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    dir_ = std::make_unique<kztest::TempDir>();
    // The class must be registered before a window of that class can be created.
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", Proc));
    window_ = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 526);
    // The baseline is taken before any Direct3D object exists, so TearDown expects exactly this
    // number again.
    live_ = plat::LiveDisplayObjects();
  }
  void TearDown() override {
    // Releases in reverse order of creation, so a surface goes before the texture it came from.
    // The device and then the Direct3D object follow, and each must report 0, meaning nobody else
    // still holds a reference.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->Release();
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    EXPECT_EQ(plat::LiveDisplayObjects(), live_);
  }

  void MakeDevice(plat::D3DFormat format, bool windowed) {
    d3d_ = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    plat::D3DPresentParameters pp;
    pp.BackBufferFormat = format;
    pp.Windowed = windowed;
    // In windowed mode a size of 0 asks CreateDevice to take it from the window and write it back
    // into pp. Full screen has no such source and must name its size.
    pp.BackBufferWidth = windowed ? 0 : 640;
    pp.BackBufferHeight = windowed ? 0 : 480;
    pp.Flags = plat::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d_->CreateDevice(0, plat::D3DDEVTYPE_HAL, window_,
                                 plat::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              plat::D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 640u) << "a window's size is filled in";
    // Blending gives source * alpha + target * (1 - alpha). With an alpha of 0xFF this simply
    // replaces the target, so opaque quads are unaffected.
    device_->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(plat::D3DRS_SRCBLEND, plat::D3DBLEND_SRCALPHA);
    device_->SetRenderState(plat::D3DRS_DESTBLEND, plat::D3DBLEND_INVSRCALPHA);
  }
  // Takes over the caller's reference and returns the same pointer, so it can wrap a call in
  // place. The pointer must not be null, because TearDown calls Release on each entry.
  template <typename T>
  T* Own(T* p) {
    owned_.push_back(p);
    return p;
  }
  plat::Direct3DTexture* Texture(int w, int h, std::uint32_t usage, plat::D3DPool pool,
                                 plat::D3DFormat f = plat::D3DFMT_A8R8G8B8) {
    plat::Direct3DTexture* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 1,
                                     usage, f, pool, &t),
              plat::D3D_OK);
    return Own(t);
  }
  // Draws one quad as the program does: a strip at pixel - 0.5.
  void DrawQuad(float x, float y, float w, float h, std::uint32_t color, float u0 = 0,
                float v0 = 0, float u1 = 0, float v1 = 0) {
    // The buffer is made on first use and reused by later quads of the test. Its 112 bytes are
    // four vertices of 28: four position floats, a colour, u and v.
    if (!vb_) {
      device_->CreateVertexBuffer(112, plat::D3DUSAGE_WRITEONLY, 0x144, plat::D3DPOOL_MANAGED, &vb_);
      Own(vb_);
    }
    // Direct3D 9 puts pixel centres on whole coordinates, so shifting by half a pixel places the
    // edges between pixels: x = 10 and w = 7 span 9.5 to 16.5 and cover centres 10..16. The order
    // top left, bottom left, top right, bottom right makes a strip of two triangles sharing one
    // diagonal.
    D3DTLVertex q[4] = {{x - 0.5f, y - 0.5f, 0, 1, color, u0, v0},
                        {x - 0.5f, y + h - 0.5f, 0, 1, color, u0, v1},
                        {x + w - 0.5f, y - 0.5f, 0, 1, color, u1, v0},
                        {x + w - 0.5f, y + h - 0.5f, 0, 1, color, u1, v1}};
    void* p = nullptr;
    ASSERT_EQ(vb_->Lock(0, 112, &p, 0), plat::D3D_OK);
    std::memcpy(p, q, sizeof q);
    // The buffer is unlocked before the draw call reads from it.
    vb_->Unlock();
    // The stride of 28 and the vertex format set next must both match the layout of D3DTLVertex.
    device_->SetStreamSource(0, vb_, 0, 28);
    device_->SetFVF(0x144);
    ASSERT_EQ(device_->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2), plat::D3D_OK);
  }
  // GetBackBuffer hands out a new reference on each call, so each call here adds one more entry to
  // owned_.
  plat::Direct3DSurface* Back() {
    plat::Direct3DSurface* s = nullptr;
    device_->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &s);
    return Own(s);
  }
  // Argument 1 is fixed to the texture for both colour and alpha; the caller picks the operations
  // and the second arguments. SELECTARG2 therefore ignores the texture, while MODULATE multiplies
  // it by c2.
  void Ops(std::uint32_t color, std::uint32_t c2, std::uint32_t alpha, std::uint32_t a2) {
    device_->SetTextureStageState(0, plat::D3DTSS_COLOROP, color);
    device_->SetTextureStageState(0, plat::D3DTSS_COLORARG1, plat::D3DTA_TEXTURE);
    device_->SetTextureStageState(0, plat::D3DTSS_COLORARG2, c2);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, alpha);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG1, plat::D3DTA_TEXTURE);
    device_->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, a2);
  }

  std::unique_ptr<kztest::TempDir> dir_;
  plat::Handle window_ = 0;
  plat::Direct3D* d3d_ = nullptr;
  plat::Direct3DDevice* device_ = nullptr;
  // Null until the first DrawQuad. It is released through owned_, so TearDown needs no separate
  // step for it.
  plat::Direct3DVertexBuffer* vb_ = nullptr;
  std::vector<plat::RefCounted*> owned_;
  int live_ = 0;
};

TEST_F(Direct3DTest, CapsAndTextureSizeRulesFollowTheHardware) {
  plat::GetDisplayFaults().squareTextures = true;
  plat::GetDisplayFaults().maxTextureWidth = 1024;
  MakeDevice(plat::D3DFMT_X8R8G8B8, true);
  plat::D3DCaps caps;
  ASSERT_EQ(d3d_->GetDeviceCaps(0, plat::D3DDEVTYPE_HAL, &caps), plat::D3D_OK);
  EXPECT_TRUE(caps.TextureCaps & plat::D3DPTEXTURECAPS_POW2);
  EXPECT_TRUE(caps.TextureCaps & plat::D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_EQ(caps.MaxTextureWidth, 1024u);
  plat::Direct3DTexture* t = nullptr;
  // Each refused size breaks one rule alone: 640 is not a power of two, 512 x 256 is not square,
  // and 2048 exceeds the limit of 1024. The accepted texture has exactly the largest size.
  EXPECT_EQ(device_->CreateTexture(640, 640, 1, 0, plat::D3DFMT_A8R8G8B8, plat::D3DPOOL_MANAGED, &t),
            plat::D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(512, 256, 1, 0, plat::D3DFMT_A8R8G8B8, plat::D3DPOOL_MANAGED, &t),
            plat::D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(2048, 2048, 1, 0, plat::D3DFMT_A8R8G8B8, plat::D3DPOOL_MANAGED, &t),
            plat::D3DERR_INVALIDCALL);
  EXPECT_NE(Texture(1024, 1024, 0, plat::D3DPOOL_MANAGED), nullptr);
}

TEST_F(Direct3DTest, RenderTargetsCannotBeLockedButHaveShadows) {
  MakeDevice(plat::D3DFMT_X8R8G8B8, true);
  plat::Direct3DTexture* rt = Texture(16, 16, plat::D3DUSAGE_RENDERTARGET, plat::D3DPOOL_DEFAULT);
  plat::D3DLockedRect lock;
  // Pixels of a render target in the default pool are reached through a system memory surface of
  // the same size and format: GetRenderTargetData copies out and UpdateSurface copies back.
  EXPECT_EQ(rt->LockRect(0, &lock, nullptr, 0), plat::D3DERR_INVALIDCALL);
  plat::Direct3DSurface* level = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &level), plat::D3D_OK);
  Own(level);
  plat::Direct3DSurface* shadow = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, plat::D3DFMT_A8R8G8B8, plat::D3DPOOL_SYSTEMMEM, &shadow),
            plat::D3D_OK);
  Own(shadow);
  device_->SetRenderTarget(0, level);
  device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET, 0x80112233u, 1, 0);
  ASSERT_EQ(device_->GetRenderTargetData(level, shadow), plat::D3D_OK);
  ASSERT_EQ(shadow->LockRect(&lock, nullptr, 0), plat::D3D_OK);
  EXPECT_GE(lock.Pitch, 64);
  std::uint32_t v;
  // Row 3, column 5. Rows are stepped by Pitch, which may exceed the 16 * 4 = 64 bytes of pixels.
  std::memcpy(&v, static_cast<std::uint8_t*>(lock.pBits) + 3 * lock.Pitch + 4 * 5, 4);
  EXPECT_EQ(v, 0x80112233u);
  std::uint32_t w = 0xFF00FF00u;
  std::memcpy(lock.pBits, &w, 4);
  // The shadow must be unlocked before UpdateSurface copies from it.
  shadow->UnlockRect();
  ASSERT_EQ(device_->UpdateSurface(shadow, nullptr, level, nullptr), plat::D3D_OK);
  EXPECT_EQ(level->ReadArgb(0, 0), 0xFF00FF00u);
  // Makes the back buffer the target again before TearDown releases the texture's surface.
  device_->SetRenderTarget(0, Back());
}

TEST_F(Direct3DTest, QuadsCoverTheirPixelsOnceEach) {
  MakeDevice(plat::D3DFMT_X8R8G8B8, true);
  plat::Direct3DSurface* back = Back();
  device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  // Selecting the diffuse argument for colour and alpha lets the quad draw without a texture.
  Ops(plat::D3DTOP_SELECTARG2, plat::D3DTA_DIFFUSE, plat::D3DTOP_SELECTARG2, plat::D3DTA_DIFFUSE);
  DrawQuad(10, 20, 7, 5, 0x80FFFFFFu);
  // Blended once: half white over black everywhere, the diagonal included.
  for (int y = 19; y <= 25; ++y) {
    // The loop includes a border one pixel wide around the 7 x 5 quad. White at alpha 0x80 over
    // black gives 0x80; a pixel covered by both triangles would be blended twice and come out near
    // 0xC0.
    for (int x = 9; x <= 17; ++x) {
      bool inside = x >= 10 && x < 17 && y >= 20 && y < 25;
      EXPECT_EQ(back->ReadArgb(x, y), inside ? 0xFF808080u : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(Direct3DTest, TexturesAreSampledPointWiseMirroredAndModulated) {
  MakeDevice(plat::D3DFMT_X8R8G8B8, true);
  plat::Direct3DTexture* tex = Texture(8, 8, 0, plat::D3DPOOL_MANAGED);
  plat::D3DLockedRect lock;
  ASSERT_EQ(tex->LockRect(0, &lock, nullptr, 0), plat::D3D_OK);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Red encodes the column and blue the row, in steps of 30. The largest value, 7 * 30 = 210,
      // still fits a byte.
      std::uint32_t v = 0xFF000000u | static_cast<std::uint32_t>(x * 30) << 16 | static_cast<std::uint32_t>(y * 30);
      std::memcpy(static_cast<std::uint8_t*>(lock.pBits) + y * lock.Pitch + 4 * x, &v, 4);
    }
  }
  tex->UnlockRect(0);
  plat::Direct3DSurface* back = Back();
  device_->SetTexture(0, tex);
  Ops(plat::D3DTOP_MODULATE, plat::D3DTA_DIFFUSE, plat::D3DTOP_SELECTARG1, plat::D3DTA_DIFFUSE);
  // Texels 2..5 of row 1, then mirrored (u running backwards), then at double size.
  DrawQuad(0, 0, 4, 1, 0xFFFFFFFFu, 2 / 8.f, 1 / 8.f, 6 / 8.f, 2 / 8.f);
  // Swapping u0 and u1 reverses the columns, so pixel j shows texel 5 - j. In the third quad eight
  // pixels share four texels, so pixel j shows texel 2 + j / 2.
  DrawQuad(0, 1, 4, 1, 0xFFFFFFFFu, 6 / 8.f, 1 / 8.f, 2 / 8.f, 2 / 8.f);
  DrawQuad(0, 2, 8, 1, 0xFFFFFFFFu, 2 / 8.f, 1 / 8.f, 6 / 8.f, 2 / 8.f);
  DrawQuad(0, 3, 1, 1, 0xFF808080u, 2 / 8.f, 1 / 8.f, 3 / 8.f, 2 / 8.f);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ((back->ReadArgb(j, 0) >> 16) & 0xFF, static_cast<std::uint32_t>((2 + j) * 30));
    EXPECT_EQ((back->ReadArgb(j, 1) >> 16) & 0xFF, static_cast<std::uint32_t>((5 - j) * 30));
  }
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ((back->ReadArgb(j, 2) >> 16) & 0xFF, static_cast<std::uint32_t>((2 + j / 2) * 30)) << j;
  }
  // Texel (2, 1) has red 60 and blue 30. Multiplied by 128 / 255 and rounded to nearest, they
  // become 30 and 15.
  EXPECT_EQ(back->ReadArgb(0, 3), 0xFF000000u | (60u * 128 + 127) / 255 << 16 | (30u * 128 + 127) / 255);
  // The texture is unbound before TearDown releases it.
  device_->SetTexture(0, nullptr);
}

TEST_F(Direct3DTest, FileTexturesTurnTheColourKeyTransparent) {
  kztest::SaveBitmap("bmp/Keyed.bmp", kztest::IndexedBitmap(3, 2, [](int x, int) { return x; }));
  MakeDevice(plat::D3DFMT_R5G6B5, false);
  plat::RgbQuad key = kztest::TestColor(0);
  // The key is compared as a full colour with alpha, so the opaque 0xFF has to be part of it.
  std::uint32_t colorKey = 0xFF000000u | key.rgbRed << 16 | key.rgbGreen << 8 | key.rgbBlue;
  plat::Direct3DTexture* t = nullptr;
  ASSERT_EQ(plat::D3DXCreateTextureFromFileEx(device_, "bmp\\Keyed.bmp", 4, 4, 1, 0,
                                              plat::D3DFMT_A1R5G5B5, plat::D3DPOOL_MANAGED,
                                              plat::D3DX_FILTER_NONE, plat::D3DX_DEFAULT, colorKey,
                                              nullptr, nullptr, &t),
            plat::D3D_OK);
  Own(t);
  // Level0 is used without Own or Release, so it adds no reference for the test to give back.
  plat::Direct3DSurface* level = t->Level0();
  EXPECT_EQ(level->RawAt(0, 0), 0u) << "the key colour is transparent black";
  plat::RgbQuad c = kztest::TestColor(2);
  // The top bit is the one-bit alpha, set for a visible pixel, followed by five bits per channel.
  // The 3 x 2 picture is not stretched to 4 x 4, which is why (3, 3) below stays empty.
  EXPECT_EQ(level->RawAt(2, 1), 0x8000u | (c.rgbRed >> 3) << 10 | (c.rgbGreen >> 3) << 5 | (c.rgbBlue >> 3));
  EXPECT_EQ(level->RawAt(3, 3), 0u) << "outside the picture";
  plat::Direct3DTexture* none = nullptr;
  EXPECT_EQ(plat::D3DXCreateTextureFromFileEx(device_, "bmp\\Missing.bmp", 4, 4, 1, 0,
                                              plat::D3DFMT_A1R5G5B5, plat::D3DPOOL_MANAGED, 1, 0, 0,
                                              nullptr, nullptr, &none),
            plat::D3DXERR_INVALIDDATA);
  // The file is known to load, so with no video memory left the failure comes from creating the
  // texture, and the error code differs from that of a missing file.
  plat::GetDisplayFaults().videoMemoryBytes = 0;
  EXPECT_EQ(plat::D3DXCreateTextureFromFileEx(device_, "bmp\\Keyed.bmp", 4, 4, 1, 0,
                                              plat::D3DFMT_A1R5G5B5, plat::D3DPOOL_MANAGED, 1, 0, 0,
                                              nullptr, nullptr, &none),
            plat::D3DERR_OUTOFVIDEOMEMORY);
}

TEST_F(Direct3DTest, PresentShowsTheBackBufferInAnyFormat) {
  for (plat::D3DFormat f : {plat::D3DFMT_R5G6B5, plat::D3DFMT_A1R5G5B5, plat::D3DFMT_X8R8G8B8}) {
    SCOPED_TRACE(static_cast<int>(f));
    // The 565 format runs full screen and the other two in a window, so both ways of presenting
    // are covered.
    MakeDevice(f, f != plat::D3DFMT_R5G6B5);
    EXPECT_EQ(plat::fake::Presenter().fullscreen, f == plat::D3DFMT_R5G6B5);
    plat::Rect r{1, 0, 2, 1};
    // Only pixel (1, 0) is cleared. Pure red is exact in each of the three formats, as a full
    // five-bit channel widens to 0xFF.
    device_->Clear(1, &r, plat::D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), plat::D3D_OK);
    EXPECT_EQ(plat::fake::Presenter().frame[1], 0xFF0000u);
    EXPECT_EQ(plat::fake::Presenter().frame[0], 0u);
    EXPECT_EQ(device_->Release(), 0u);
    EXPECT_EQ(d3d_->Release(), 0u);
    // The test has released both objects itself, so the pointers are reset to keep TearDown from
    // releasing them again.
    device_ = nullptr;
    d3d_ = nullptr;
  }
}

TEST_F(Direct3DTest, ALostDeviceResetsOnlyWithoutDefaultPoolObjects) {
  MakeDevice(plat::D3DFMT_X8R8G8B8, false);
  plat::Direct3DTexture* rt = nullptr;
  // Created directly and not through Texture, because the test gives up this reference halfway and
  // TearDown must not release it as well.
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, plat::D3DUSAGE_RENDERTARGET, plat::D3DFMT_A8R8G8B8,
                                   plat::D3DPOOL_DEFAULT, &rt),
            plat::D3D_OK);
  plat::Direct3DTexture* managed = Texture(8, 8, 0, plat::D3DPOOL_MANAGED);
  device_->SetTexture(0, rt);
  device_->LoseDevice();
  EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), plat::D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), plat::D3DERR_DEVICELOST);
  plat::D3DPresentParameters pp = device_->Parameters();
  // A lost device cannot be reset at once. Only after MakeResettable does TestCooperativeLevel
  // change to DEVICENOTRESET, while Present keeps reporting the loss until a Reset succeeds.
  EXPECT_EQ(device_->Reset(&pp), plat::D3DERR_DEVICELOST);
  device_->MakeResettable();
  EXPECT_EQ(device_->TestCooperativeLevel(), plat::D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), plat::D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Reset(&pp), plat::D3DERR_INVALIDCALL) << "a render target is alive";
  // Both obstacles give the same error, so they are tested one at a time: the render target goes
  // before the back buffer is fetched. rt is not unbound from stage 0, so the later success also
  // shows that a binding alone does not block Reset.
  rt->Release();
  plat::Direct3DSurface* back = nullptr;
  device_->GetBackBuffer(0, 0, 0, &back);
  EXPECT_EQ(device_->Reset(&pp), plat::D3DERR_INVALIDCALL) << "the back buffer is held";
  back->Release();
  EXPECT_EQ(device_->Reset(&pp), plat::D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), plat::D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), plat::D3D_OK);
  // MakeDevice had set this state to 1, so a caller has to set its render states again after each
  // Reset.
  EXPECT_EQ(device_->RenderState(plat::D3DRS_ALPHABLENDENABLE), 0u) << "states start afresh";
  // Managed textures need not be released for a Reset and are still usable afterwards.
  EXPECT_NE(managed->Level0(), nullptr);
}

TEST_F(Direct3DTest, InjectedFailuresReachEveryCall) {
  // A reference, so each value set through f takes effect on the next call. The faults are armed
  // just before the call they concern, to leave the other steps unaffected.
  plat::DisplayFaults& f = plat::GetDisplayFaults();
  f.failDirect3DCreate = 1;
  EXPECT_EQ(plat::Direct3DCreate9(plat::D3D_SDK_VERSION), nullptr);
  f.failHardwareDevice = 1;
  d3d_ = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
  plat::D3DPresentParameters pp;
  pp.BackBufferFormat = plat::D3DFMT_X8R8G8B8;
  pp.Windowed = 1;
  EXPECT_NE(d3d_->CreateDevice(0, plat::D3DDEVTYPE_HAL, window_, plat::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
            plat::D3D_OK);
  // Only hardware vertex processing was made to fail, so the same request with software processing
  // succeeds, the usual fallback on such hardware.
  ASSERT_EQ(d3d_->CreateDevice(0, plat::D3DDEVTYPE_HAL, window_, plat::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_),
            plat::D3D_OK);
  f.failVertexBuffers = 1;
  plat::Direct3DVertexBuffer* vb = nullptr;
  EXPECT_NE(device_->CreateVertexBuffer(112, 0, 0x144, plat::D3DPOOL_MANAGED, &vb), plat::D3D_OK);
  f.failBeginScene = 1;
  EXPECT_NE(device_->BeginScene(), plat::D3D_OK);
  // A count of 1 is used up by the failed call before, so this one opens the scene. A second
  // BeginScene is then refused until EndScene closes it.
  EXPECT_EQ(device_->BeginScene(), plat::D3D_OK);
  EXPECT_EQ(device_->BeginScene(), plat::D3DERR_INVALIDCALL) << "one scene at a time";
  EXPECT_EQ(device_->EndScene(), plat::D3D_OK);
  f.failDialogBoxMode = 1;
  EXPECT_NE(device_->SetDialogBoxMode(true), plat::D3D_OK);
}

}  // namespace
