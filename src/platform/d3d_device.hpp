#pragma once
// A software 3-D device in the manner of Direct3D 9, as far as a 2-D program
// uses one: textures (render targets in the default pool, managed and
// system-memory ones), offscreen surfaces, vertex and index buffers of
// pre-transformed textured vertices drawn as triangle strips by a software
// rasteriser with the stage-0 colour and alpha operations and alpha blending,
// Clear, and the lost / not-reset / reset states. Present shows the back
// buffer through PresentFrame.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/display_common.hpp"
#include "platform/pixel_rows.hpp"
#include "platform/types.hpp"

namespace plat {

using HResult = std::int32_t;
constexpr HResult D3D_OK = 0;
constexpr HResult D3DERR_INVALIDCALL = static_cast<HResult>(0x88760101u);
constexpr HResult D3DERR_NOTAVAILABLE = static_cast<HResult>(0x88760102u);
constexpr HResult D3DERR_OUTOFVIDEOMEMORY = static_cast<HResult>(0x88760103u);
constexpr HResult D3DERR_DEVICELOST = static_cast<HResult>(0x88760104u);
constexpr HResult D3DERR_DEVICENOTRESET = static_cast<HResult>(0x88760105u);
constexpr HResult D3DERR_DRIVERINTERNALERROR = static_cast<HResult>(0x88760106u);
constexpr HResult D3DXERR_INVALIDDATA = static_cast<HResult>(0x88760107u);
constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);

constexpr std::uint32_t D3D_SDK_VERSION = 32;

enum D3DFormat : std::uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_INDEX16 = 101,
};
// Pixel conversions of the formats above (0xAARRGGBB <-> stored value).
constexpr std::uint32_t ArgbToFormat(D3DFormat format, std::uint32_t argb) {
  const std::uint32_t r = (argb >> 19) & 31, b = (argb >> 3) & 31;
  // The back buffers' formats first: every fill of a screen converts its colour.
  if (format == D3DFMT_X8R8G8B8) return 0xFF000000u | argb;
  if (format == D3DFMT_R5G6B5) return r << 11 | ((argb >> 10) & 63) << 5 | b;
  if (format == D3DFMT_A8R8G8B8) return argb;
  switch (format) {
    case D3DFMT_A1R5G5B5: return (argb >> 31) << 15 | r << 10 | ((argb >> 11) & 31) << 5 | b;
    case D3DFMT_X1R5G5B5: return r << 10 | ((argb >> 11) & 31) << 5 | b;
    default: return 0;
  }
}

constexpr int BitsOfFormat(D3DFormat format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_INDEX16: return 16;
    default: return 0;
  }
}

enum D3DPool : std::uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };
enum D3DResourceType : std::uint32_t { D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3 };
enum D3DDevType : std::uint32_t { D3DDEVTYPE_HAL = 1 };

// Usages (those the start-up report tests, too).
constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr std::uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr std::uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr std::uint32_t D3DUSAGE_DONOTCLIP = 0x20;
constexpr std::uint32_t D3DUSAGE_POINTS = 0x40;
constexpr std::uint32_t D3DUSAGE_RTPATCHES = 0x80;
constexpr std::uint32_t D3DUSAGE_NPATCHES = 0x100;
constexpr std::uint32_t D3DUSAGE_DYNAMIC = 0x200;
constexpr std::uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
constexpr std::uint32_t D3DUSAGE_DMAP = 0x4000;

// Capability bits.
constexpr std::uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
constexpr std::uint32_t D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x20;
constexpr std::uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr std::uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;

// Device creation and presentation.
constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr std::uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
enum D3DSwapEffect : std::uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_COPY = 3 };
enum D3DMultiSample : std::uint32_t { D3DMULTISAMPLE_NONE = 0 };
constexpr std::uint32_t D3DBACKBUFFER_TYPE_MONO = 0;

// Vertex format of the pre-transformed vertex: position with rhw, diffuse, one texture pair.
constexpr std::uint32_t D3DFVF_XYZRHW = 0x4;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x40;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;

enum D3DPrimitiveType : std::uint32_t { D3DPT_TRIANGLELIST = 4, D3DPT_TRIANGLESTRIP = 5 };
constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;

enum D3DRenderState : std::uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_COLORVERTEX = 141,
  D3DRS_MULTISAMPLEANTIALIAS = 161,
};
constexpr std::uint32_t D3DZB_FALSE = 0;
constexpr std::uint32_t D3DCULL_NONE = 1;
enum D3DBlend : std::uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
};

enum D3DTextureStageState : std::uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
};
enum D3DTextureOp : std::uint32_t {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  D3DTOP_SUBTRACT = 10,
};
constexpr std::uint32_t D3DTA_DIFFUSE = 0;
constexpr std::uint32_t D3DTA_CURRENT = 1;
constexpr std::uint32_t D3DTA_TEXTURE = 2;
constexpr std::uint32_t D3DTA_TFACTOR = 3;

enum D3DSamplerState : std::uint32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
};
constexpr std::uint32_t D3DTADDRESS_WRAP = 1;
constexpr std::uint32_t D3DTADDRESS_CLAMP = 3;
constexpr std::uint32_t D3DTEXF_NONE = 0;
constexpr std::uint32_t D3DTEXF_POINT = 1;

struct D3DCaps {
  D3DDevType DeviceType = D3DDEVTYPE_HAL;
  std::uint32_t Caps2 = 0;
  std::uint32_t Caps3 = 0;
  std::uint32_t TextureCaps = 0;
  std::uint32_t MaxTextureWidth = 0;
  std::uint32_t MaxTextureHeight = 0;
  std::uint32_t MaxTextureBlendStages = 0;
  std::uint32_t MaxSimultaneousTextures = 0;
};

struct D3DPresentParameters {
  std::uint32_t BackBufferWidth = 0;
  std::uint32_t BackBufferHeight = 0;
  D3DFormat BackBufferFormat = D3DFMT_UNKNOWN;
  std::uint32_t BackBufferCount = 0;
  D3DMultiSample MultiSampleType = D3DMULTISAMPLE_NONE;
  std::uint32_t MultiSampleQuality = 0;
  D3DSwapEffect SwapEffect = D3DSWAPEFFECT_DISCARD;
  Handle hDeviceWindow = 0;
  int Windowed = 0;
  int EnableAutoDepthStencil = 0;
  D3DFormat AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  std::uint32_t Flags = 0;
  std::uint32_t FullScreen_RefreshRateInHz = 0;
  std::uint32_t PresentationInterval = 0;
};

struct D3DSurfaceDesc {
  D3DFormat Format = D3DFMT_UNKNOWN;
  D3DResourceType Type = D3DRTYPE_SURFACE;
  std::uint32_t Usage = 0;
  D3DPool Pool = D3DPOOL_DEFAULT;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
};

struct D3DLockedRect {
  int Pitch = 0;
  void* pBits = nullptr;
};

struct D3DAdapterIdentifier {
  char Driver[512] = {};
  char Description[512] = {};
  std::int64_t DriverVersion = 0;
};

// The pre-transformed vertex every quad is made of (28 bytes).
struct D3DTLVertex {
  float x, y, z, rhw;
  std::uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(D3DTLVertex) == 28);

class Direct3DDevice;
class Direct3DTexture;
struct CopyQuad;  // d3d_quad_rows.hpp

// A device resource: holds a reference on its device, as the program's
// release order expects. The device's bindings hold none on the resource; a
// resource that goes away is unbound.
class Direct3DResource : public RefCounted {
 public:
  D3DPool Pool() const { return pool_; }

 protected:
  Direct3DResource(Direct3DDevice* device, D3DPool pool);
  ~Direct3DResource() override;
  // Takes the device reference the object keeps for its lifetime, and counts
  // it among the default-pool objects that stop a reset.
  void Attach(bool holdDevice, bool countDefault);
  Direct3DDevice* device_;
  D3DPool pool_;
  bool holdsDevice_ = false;
  bool countsDefault_ = false;
};

class Direct3DSurface : public Direct3DResource {
 public:
  // A texture level shares its texture's references.
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HResult LockRect(D3DLockedRect* out, const Rect* rect, std::uint32_t flags);
  HResult UnlockRect();
  HResult GetDesc(D3DSurfaceDesc* out) const;

  // For the device and tests.
  int Width() const { return static_cast<int>(desc_.Width); }
  int Height() const { return static_cast<int>(desc_.Height); }
  int Pitch() const { return pitch_; }
  D3DFormat Format() const { return desc_.Format; }
  // Writing goes through the non-const row, which forgets what AlphaOfSpan knew.
  std::uint8_t* Row(int y) {
    rowKnown_[static_cast<std::size_t>(y)] = 0;
    ++writes_;
    return pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
  }
  const std::uint8_t* Row(int y) const {
    return pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
  }
  // Row y0 for writing rows [y0, y1) at once.
  std::uint8_t* RowsToWrite(int y0, int y1) {
    // Surfaces never read by a blit (a back buffer) have no known row to forget.
    if (someRowKnown_ && y1 > y0) {
      std::memset(rowKnown_.data() + y0, 0, static_cast<std::size_t>(y1 - y0));
    }
    ++writes_;
    return pixels_.data() + static_cast<std::ptrdiff_t>(y0) * pitch_;
  }
  // Of n texels of an A8R8G8B8 or A1R5G5B5 row from column x on: whether all are
  // opaque, or opaque or clear (alpha 0), as the blits that read them ask.
  // Known by blocks of 64 texels, worked out once after each write to the
  // row; kSpanMixed when not known that way, and for other formats.
  enum SpanAlpha : std::uint8_t { kSpanMixed, kSpanOpaque, kSpanOpaqueOrClear };
  // The same of every texel of the surface, kept until the next write.
  SpanAlpha AlphaOfAll() const {
    if (allKnownAt_ == writes_ && !locked_) return allAlpha_;
    return WorkOutAlphaOfAll();
  }
  SpanAlpha AlphaOfSpan(int y, int x, int n) const {
    const auto row = static_cast<std::size_t>(y);
    if (!rowKnown_[row] || locked_ || n <= 0) return WorkOutAlphaOfSpan(y, x, n);
    const int first = x >> 6, last = (x + n - 1) >> 6;
    const std::uint64_t span =
        (last - first == 63 ? ~0ull : ((1ull << (last - first + 1)) - 1)) << first;
    const std::uint64_t* masks = &rowMasks_[2 * row];
    if ((masks[0] & span) == span) return kSpanOpaque;
    if ((masks[1] & span) == span) return kSpanOpaqueOrClear;
    return kSpanMixed;
  }
  std::uint32_t ReadArgb(int x, int y) const;  // as 0xAARRGGBB
  void WriteArgb(int x, int y, std::uint32_t argb);
  std::uint32_t RawAt(int x, int y) const;     // the stored value
  bool Lockable() const { return lockable_; }
  bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }

 private:
  friend class Direct3DDevice;
  friend class Direct3DTexture;
  Direct3DSurface(Direct3DDevice* device, const D3DSurfaceDesc& desc, bool lockable,
                  Direct3DTexture* container);
  ~Direct3DSurface() override;
  std::uint32_t ReleaseSelf() { return RefCounted::Release(); }
  SpanAlpha WorkOutAlphaOfSpan(int y, int x, int n) const;
  SpanAlpha WorkOutAlphaOfAll() const;

  D3DSurfaceDesc desc_;
  bool lockable_;
  Direct3DTexture* container_;
  int pitch_ = 0;
  PixelStore pixels_;
  // Per row, whether the masks are known, and per block of 64 texels a bit:
  // all opaque, all opaque or clear.
  mutable std::vector<std::uint8_t> rowKnown_;
  mutable bool someRowKnown_ = false;  // whether any row has been worked out
  mutable std::vector<std::uint64_t> rowMasks_;
  std::uint64_t writes_ = 1;  // rows handed out for writing, so far
  mutable std::uint64_t allKnownAt_ = 0;
  mutable SpanAlpha allAlpha_ = kSpanMixed;
  bool locked_ = false;
  std::uint64_t videoBytes_ = 0;
};

class Direct3DTexture : public Direct3DResource {
 public:
  HResult GetSurfaceLevel(std::uint32_t level, Direct3DSurface** out);
  HResult GetLevelDesc(std::uint32_t level, D3DSurfaceDesc* out) const;
  HResult LockRect(std::uint32_t level, D3DLockedRect* out, const Rect* rect, std::uint32_t flags);
  HResult UnlockRect(std::uint32_t level);
  Direct3DSurface* Level0() const { return level0_; }

 private:
  friend class Direct3DDevice;
  Direct3DTexture(Direct3DDevice* device, const D3DSurfaceDesc& desc);
  ~Direct3DTexture() override;
  Direct3DSurface* level0_;
};

class Direct3DBuffer : public Direct3DResource {
 public:
  // Inline, as are the device's state setters below: a single fill or blit
  // makes a dozen of these calls.
  HResult Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t) {
    if (!data || locked_) return D3DERR_INVALIDCALL;
    if (size == 0) size = Length() > offset ? Length() - offset : 0;
    if (offset > Length() || size > Length() - offset) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    locked_ = true;
    return D3D_OK;
  }
  HResult Unlock() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
  }
  std::uint32_t Length() const { return static_cast<std::uint32_t>(data_.size()); }
  const std::uint8_t* Data() const { return data_.data(); }

 protected:
  Direct3DBuffer(Direct3DDevice* device, std::uint32_t length, D3DPool pool);
  ~Direct3DBuffer() override;
  std::vector<std::uint8_t> data_;
  bool locked_ = false;
};

class Direct3DVertexBuffer : public Direct3DBuffer {
 private:
  friend class Direct3DDevice;
  using Direct3DBuffer::Direct3DBuffer;
};

class Direct3DIndexBuffer : public Direct3DBuffer {
 private:
  friend class Direct3DDevice;
  using Direct3DBuffer::Direct3DBuffer;
};

class Direct3D;

class Direct3DDevice : public RefCounted {
 public:
  HResult TestCooperativeLevel() const;
  HResult Reset(D3DPresentParameters* params);
  HResult Present(const Rect* src, const Rect* dst, Handle window, const void* dirty);
  HResult GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, std::uint32_t type,
                        Direct3DSurface** out);
  HResult BeginScene();
  HResult EndScene();
  HResult Clear(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t color,
                float z, std::uint32_t stencil);
  // Stores the colour in every pixel of the rectangle (null: the whole
  // surface), cut to the surface, without blending; the surface must be in
  // the default pool. Inline: the program's fills of a dot or a line are most
  // of what it costs.
  HResult ColorFill(Direct3DSurface* surface, const Rect* rect, std::uint32_t argb) {
    if (!surface || surface->Pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    const int left = rect ? std::max(rect->left, 0) : 0, top = rect ? std::max(rect->top, 0) : 0;
    const int right = rect ? std::min(rect->right, surface->Width()) : surface->Width();
    const int bottom = rect ? std::min(rect->bottom, surface->Height()) : surface->Height();
    if (left >= right || top >= bottom) return D3D_OK;
    const D3DFormat format = surface->Format();
    const std::uint32_t raw = ArgbToFormat(format, argb);
    const int n = right - left, pitch = surface->Pitch();
    std::uint8_t* row = surface->RowsToWrite(top, bottom);
    if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8) {
      for (int y = top; y < bottom; ++y, row += pitch) FillRun<4>(row + left * 4, n, raw);
    } else {
      for (int y = top; y < bottom; ++y, row += pitch) FillRun<2>(row + left * 2, n, raw);
    }
    return D3D_OK;
  }
  HResult SetRenderTarget(std::uint32_t index, Direct3DSurface* surface) {
    if (index != 0 || !surface || !surface->IsRenderTarget()) return D3DERR_INVALIDCALL;
    if (TakeFault(GetDisplayFaults().failSetRenderTarget)) return D3DERR_INVALIDCALL;
    target_ = surface;
    return D3D_OK;
  }
  HResult SetRenderState(D3DRenderState state, std::uint32_t value) {
    if (state > 255) return D3DERR_INVALIDCALL;
    if (renderStates_[state] != value) ++stateVersion_;
    renderStates_[state] = value;
    return D3D_OK;
  }
  HResult SetTextureStageState(std::uint32_t stage, D3DTextureStageState state, std::uint32_t value) {
    if (stage >= 2 || state >= 32) return D3DERR_INVALIDCALL;
    if (stageStates_[stage][state] != value) ++stateVersion_;
    stageStates_[stage][state] = value;
    return D3D_OK;
  }
  HResult SetSamplerState(std::uint32_t sampler, D3DSamplerState state, std::uint32_t value) {
    if (sampler >= 2 || state >= 16) return D3DERR_INVALIDCALL;
    samplerStates_[sampler][state] = value;
    return D3D_OK;
  }
  HResult SetTexture(std::uint32_t stage, Direct3DTexture* texture) {
    if (stage >= 2) return D3DERR_INVALIDCALL;
    textures_[stage] = texture;
    return D3D_OK;
  }
  HResult SetStreamSource(std::uint32_t stream, Direct3DVertexBuffer* buffer, std::uint32_t offset,
                          std::uint32_t stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;
    stream_ = buffer;
    streamOffset_ = offset;
    streamStride_ = stride;
    return D3D_OK;
  }
  HResult SetIndices(Direct3DIndexBuffer* buffer) {
    indices_ = buffer;
    return D3D_OK;
  }
  HResult SetFVF(std::uint32_t fvf) {
    fvf_ = fvf;
    return D3D_OK;
  }
  HResult DrawPrimitive(D3DPrimitiveType type, std::uint32_t startVertex, std::uint32_t count);
  HResult DrawIndexedPrimitive(D3DPrimitiveType type, std::int32_t baseVertex,
                               std::uint32_t minIndex, std::uint32_t vertices,
                               std::uint32_t startIndex, std::uint32_t count);
  HResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                        std::uint32_t usage, D3DFormat format, D3DPool pool, Direct3DTexture** out);
  HResult CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                             D3DPool pool, Direct3DVertexBuffer** out);
  HResult CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFormat format,
                            D3DPool pool, Direct3DIndexBuffer** out);
  HResult CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFormat format,
                                      D3DPool pool, Direct3DSurface** out);
  HResult GetRenderTargetData(Direct3DSurface* renderTarget, Direct3DSurface* system);
  HResult UpdateSurface(Direct3DSurface* src, const Rect* srcRect, Direct3DSurface* dst,
                        const Point* dstPoint);
  HResult SetDialogBoxMode(bool on);
  std::uint32_t GetAvailableTextureMem() const;

  // Faults: the device is lost (Present and TestCooperativeLevel report it)
  // until MakeResettable, after which it reports not-reset until a Reset.
  void LoseDevice();
  void MakeResettable();

  // For tests and the rasteriser.
  bool InScene() const { return inScene_; }
  Direct3DSurface* RenderTarget() const { return target_; }
  Direct3DTexture* Texture(std::uint32_t stage) const { return stage < 2 ? textures_[stage] : nullptr; }
  std::uint32_t RenderState(D3DRenderState state) const { return renderStates_[state & 255]; }
  std::uint32_t StageState(std::uint32_t stage, D3DTextureStageState state) const {
    return stage < 2 && state < 32 ? stageStates_[stage][state] : 0;
  }
  std::uint32_t SamplerState(std::uint32_t sampler, D3DSamplerState state) const {
    return sampler < 2 && state < 16 ? samplerStates_[sampler][state] : 0;
  }
  const D3DPresentParameters& Parameters() const { return params_; }
  int Presents() const { return presents_; }
  bool DialogBoxMode() const { return dialogMode_; }
  // Default-pool resources other than the back buffer that are alive.
  int DefaultPoolObjects() const { return defaultObjects_; }
  // Shades every pixel of a quad through the general per-pixel code instead
  // of the specialised span loops, so tests can compare the two.
  void ForceGeneralRaster(bool on) { generalRaster_ = on; }
  bool GeneralRaster() const { return generalRaster_; }

 private:
  friend class Direct3D;
  friend class Direct3DResource;
  friend class Direct3DSurface;
  friend class Direct3DTexture;
  friend class Direct3DBuffer;
  friend HResult D3DXCreateTextureFromFileEx(Direct3DDevice*, const char*, std::uint32_t,
                                             std::uint32_t, std::uint32_t, std::uint32_t,
                                             D3DFormat, D3DPool, std::uint32_t, std::uint32_t,
                                             std::uint32_t, void*, void*, Direct3DTexture**);
  enum class State { Working, Lost, NotReset };
  Direct3DDevice(Direct3D* d3d, Handle window, const D3DPresentParameters& params);
  ~Direct3DDevice() override;
  void MakeBackBuffer();
  void ResetStates();
  void Unbind();
  void Forget(const Direct3DResource* object);
  HResult Charge(std::uint64_t bytes);
  void Refund(std::uint64_t bytes);
  HResult CheckTextureSize(std::uint32_t width, std::uint32_t height) const;
  // vertices holds what count triangles of the type need.
  void DrawTriangles(D3DPrimitiveType type, const D3DTLVertex* vertices, std::uint32_t count);
  bool DrawAxisQuad(const D3DTLVertex* vertices);
  std::uint32_t QuadColor(std::uint32_t diffuseArgb) const;
  bool DrawQuadSpans(int x0, int x1, int y0, int y1, std::uint32_t diffuse, const int* columns,
                     const int* rows, bool sample);
  // What quads of the current states do (see PlanQuad).
  struct QuadPlan {
    std::uint64_t stateVersion = 0;
    std::uint32_t diffuse = 0;
    D3DFormat textureFormat = D3DFMT_UNKNOWN, targetFormat = D3DFMT_UNKNOWN;
    const void* texture = nullptr;
    const void* target = nullptr;
    bool valid = false;
    bool sample = false;
    // The copy loops of quads that read one texel per pixel, or null.
    void (*copyForward)(const CopyQuad&) = nullptr;
    void (*copyBackward)(const CopyQuad&) = nullptr;
  };
  const QuadPlan& PlanQuad(std::uint32_t diffuseArgb) {
    const Direct3DSurface* tex = textures_[0] ? textures_[0]->Level0() : nullptr;
    const QuadPlan& plan = plan_;
    if (plan.valid && plan.stateVersion == stateVersion_ && plan.diffuse == diffuseArgb &&
        plan.texture == tex && plan.target == target_ &&
        plan.textureFormat == (tex ? tex->Format() : D3DFMT_UNKNOWN) &&
        plan.targetFormat == target_->Format()) {
      return plan;
    }
    return MakeQuadPlan(diffuseArgb);
  }
  const QuadPlan& MakeQuadPlan(std::uint32_t diffuseArgb);
  void CopyQuadAsItIs(void (*copy)(const CopyQuad&), int x0, int x1, int y0, int y1, int c0,
                      int columnStep, int r0, int rowStep);
  bool FillQuadColor(int x0, int x1, int y0, int y1, std::uint32_t argb);
  bool UsualBlend() const;
  void UpdateShadeTable(std::uint32_t diffuseArgb);

  Direct3D* d3d_;
  Handle window_;
  D3DPresentParameters params_;
  State state_ = State::Working;
  Direct3DSurface* backBuffer_ = nullptr;
  Direct3DSurface* target_ = nullptr;
  Direct3DTexture* textures_[2] = {};
  Direct3DVertexBuffer* stream_ = nullptr;
  std::uint32_t streamOffset_ = 0;
  std::uint32_t streamStride_ = 0;
  Direct3DIndexBuffer* indices_ = nullptr;
  std::uint32_t fvf_ = 0;
  std::uint32_t renderStates_[256] = {};
  std::uint32_t stageStates_[2][32] = {};
  std::uint32_t samplerStates_[2][16] = {};
  bool inScene_ = false;
  bool dialogMode_ = false;
  int presents_ = 0;
  int defaultObjects_ = 0;
  std::uint64_t usedVideo_ = 0;
  std::vector<std::uint32_t> frame_;
  bool generalRaster_ = false;
  // The stage-0 operations on a quad of one diffuse colour as a table per
  // channel, kept while the states that made it stay the same.
  std::uint32_t shadeKey_[8] = {};
  bool shadeValid_ = false;
  bool shadeIdentity_ = false;
  std::uint8_t shadeTable_[4][256] = {};
  QuadPlan plan_;
  // Counts the changes of the render and stage states, so that what was
  // worked out of them is known to hold while it stays.
  std::uint64_t stateVersion_ = 1;
  // Scratch of the quad path, kept so that a quad allocates nothing.
  std::vector<int> columns_;
  std::vector<int> rows_;
  std::vector<std::uint32_t> span_;
  // The storage of buffers gone, for the next ones: the batches make and
  // drop a buffer of each kind for every run they draw.
  std::vector<std::vector<std::uint8_t>> spareStorage_;
};

class Direct3D : public RefCounted {
 public:
  HResult GetDeviceCaps(std::uint32_t adapter, D3DDevType type, D3DCaps* caps) const;
  HResult CreateDevice(std::uint32_t adapter, D3DDevType type, Handle focusWindow,
                       std::uint32_t behaviour, D3DPresentParameters* params, Direct3DDevice** out);
  HResult CheckDeviceFormat(std::uint32_t adapter, D3DDevType type, D3DFormat adapterFormat,
                            std::uint32_t usage, D3DResourceType resource, D3DFormat format) const;
  std::uint32_t GetAdapterCount() const { return 1; }
  HResult GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags,
                               D3DAdapterIdentifier* out) const;

 private:
  friend Direct3D* Direct3DCreate9(std::uint32_t sdkVersion);
  Direct3D() = default;
  ~Direct3D() override = default;
};

// Null when the fault says so (a machine without Direct3D 9).
Direct3D* Direct3DCreate9(std::uint32_t sdkVersion);

// The helper library's texture makers.
constexpr std::uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr std::uint32_t D3DX_FILTER_NONE = 1;
HResult D3DXCreateTexture(Direct3DDevice* device, std::uint32_t width, std::uint32_t height,
                          std::uint32_t levels, std::uint32_t usage, D3DFormat format, D3DPool pool,
                          Direct3DTexture** out);
// Loads a BMP file into a new texture of the given size (the picture at the
// top left, the rest transparent black); texels whose colour, as opaque
// 0xFFRRGGBB, equals the colour key become transparent black.
HResult D3DXCreateTextureFromFileEx(Direct3DDevice* device, const char* path, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t levels,
                                    std::uint32_t usage, D3DFormat format, D3DPool pool,
                                    std::uint32_t filter, std::uint32_t mipFilter,
                                    std::uint32_t colorKey, void* srcInfo, void* palette,
                                    Direct3DTexture** out);

std::uint32_t FormatToArgb(D3DFormat format, std::uint32_t value);

}  // namespace plat
