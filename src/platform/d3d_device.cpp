/*
 * Implements a Direct3D 9 style device in software: surfaces keep their pixels in ordinary memory,
 * draws read vertices from the bound stream, and Present converts the back buffer into a
 * fixed-size 32-bit frame for the presenter. Direct3DCreate9 makes the factory, its CreateDevice
 * makes the device, and the device makes textures, buffers and plain surfaces. These report back
 * when destroyed, so that the device can drop its bindings and return video memory. A lost device
 * has to be made resettable before Reset can bring it back, and default-pool objects must be gone
 * by then. Size limits and forced failures come from the shared GetDisplayFaults settings.
 */
#include "platform/d3d_device.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/pixel_rows.hpp"
#include "platform/presenter.hpp"
#include "platform/window.hpp"

namespace plat {
namespace {

// The one vertex layout the draw calls accept: positions already in screen space, a diffuse colour
// and one set of texture coordinates.
constexpr std::uint32_t kTLVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

bool IsColorFormat(D3DFormat f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 ||
         f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5;
}

bool IsBackBufferFormat(D3DFormat f) {
  return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
         f == D3DFMT_A1R5G5B5;
}

// v & (v - 1) clears the lowest set bit, so 64 gives 0 and 96 gives 64. Zero would pass that test
// too and is ruled out first.
bool IsPow2(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Widens by repeating the top bits in the low ones, so both ends of the range are kept: 0 stays 0,
// 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
std::uint32_t Expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }

}  // namespace

// Gives 0xAARRGGBB for a raw stored value. Formats without alpha come out opaque, so 0xF800 in
// R5G6B5 becomes 0xFFFF0000; a format not listed gives 0.
std::uint32_t FormatToArgb(D3DFormat format, std::uint32_t v) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return v;
    case D3DFMT_X8R8G8B8: return 0xFF000000u | (v & 0xFFFFFF);
    case D3DFMT_R5G6B5:
      return 0xFF000000u | Expand5((v >> 11) & 31) << 16 | Expand6((v >> 5) & 63) << 8 |
             Expand5(v & 31);
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5: {
      // X1R5G5B5 is opaque whatever its top bit holds; A1R5G5B5 takes alpha 255 or 0 from that
      // bit.
      std::uint32_t a = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFFu : 0u;
      return a << 24 | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
    }
    default: return 0;
  }
}

// ---- resources

Direct3DResource::Direct3DResource(Direct3DDevice* device, D3DPool pool)
    : device_(device), pool_(pool) {}
Direct3DResource::~Direct3DResource() {
  // Bindings hold no references: what goes away is unbound.
  device_->Forget(this);
  if (countsDefault_) --device_->defaultObjects_;
  // Last, because this may be the final reference and destroy the device that the lines above
  // still use.
  if (holdsDevice_) device_->Release();
}

// Called once after construction. The two flags are remembered so that the destructor undoes just
// what was done here; an object that is not attached, such as the back buffer or a texture's
// level, neither holds the device nor counts against Reset.
void Direct3DResource::Attach(bool holdDevice, bool countDefault) {
  holdsDevice_ = holdDevice;
  countsDefault_ = countDefault;
  if (holdDevice) device_->AddRef();
  if (countDefault) ++device_->defaultObjects_;
}

Direct3DSurface::Direct3DSurface(Direct3DDevice* device, const D3DSurfaceDesc& desc, bool lockable,
                                 Direct3DTexture* container)
    : Direct3DResource(device, desc.Pool), desc_(desc), lockable_(lockable), container_(container) {
  const int bytes = BitsOfFormat(desc.Format) / 8;
  // The pitch can exceed width times pixel size, through alignment or the configured padding, so
  // rows must be stepped by pitch_ and not by width.
  pitch_ = SurfacePitch(static_cast<int>(desc.Width) * bytes, bytes, GetDisplayFaults().pitchPaddingBytes);
  pixels_.assign(static_cast<std::size_t>(pitch_) * desc.Height, 0);
  rowKnown_.assign(desc.Height, 0);
  // Two 64-bit masks per row, one bit for each block of 64 texels: the first marks fully opaque
  // blocks, the second marks blocks without partial alpha.
  rowMasks_.assign(2 * static_cast<std::size_t>(desc.Height), 0);
}

// Scans the whole row once, fills its two masks and then answers for the span asked about. The
// masks cover 64 blocks of 64 texels, so rows up to 4096 wide can be described; in a row of 100,
// block 1 covers texels 64 to 99.
Direct3DSurface::SpanAlpha Direct3DSurface::WorkOutAlphaOfSpan(int y, int x, int n) const {
  constexpr int kBlock = 64;
  // A locked surface may be written at any time; other formats and wider
  // rows are not known this way.
  if (locked_ || n <= 0) return kSpanMixed;
  const auto row = static_cast<std::size_t>(y);
  std::uint64_t* masks = &rowMasks_[2 * row];
  if (desc_.Format == D3DFMT_A1R5G5B5 && Width() <= 64 * kBlock) {
    // One alpha bit: every texel is opaque or clear.
    const std::uint8_t* p = Row(y);
    masks[0] = 0;
    // No texel here can be partly transparent, so the second mask is full from the start and only
    // opacity needs the scan.
    masks[1] = ~0ull;
    for (int b = 0; b * kBlock < Width(); ++b) {
      const int end = std::min(Width(), (b + 1) * kBlock);
      // ANDing the texels leaves bit 15 set only if each of them has it, which makes the block
      // opaque.
      std::uint32_t all = 0xFFFF;
      for (int i = b * kBlock; i < end; ++i) all &= static_cast<std::uint32_t>(p[2 * i] | p[2 * i + 1] << 8);
      if (all & 0x8000) masks[0] |= 1ull << b;
    }
  } else if (desc_.Format != D3DFMT_A8R8G8B8 || Width() > 64 * kBlock) {
    // Empty masks promise nothing about the row, and marking it known below saves coming back to
    // find that out again.
    masks[0] = masks[1] = 0;
  } else {
    using P = RawPixel<4>::Type;
    const auto* p = reinterpret_cast<const P*>(Row(y));
    masks[0] = masks[1] = 0;
    for (int b = 0; b * kBlock < Width(); ++b) {
      const int end = std::min(Width(), (b + 1) * kBlock);
      // Alpha + 1 is 1 or 256 for clear and opaque texels, 2..255 for the rest.
      std::uint32_t partial = 0, all = 0xFFFFFFFFu;
      for (int i = b * kBlock; i < end; ++i) {
        // The mask 0xFE drops bits 0 and 8, so 1 and 256 both give 0, while 2 to 255 leave at
        // least one bit. Alpha 128 gives 129 & 0xFE = 128, and the block counts as partial.
        partial |= ((p[i] >> 24) + 1) & 0xFE;
        all &= p[i];
      }
      if (partial == 0) {
        masks[1] |= 1ull << b;
        // With no partial alpha in the block, the ANDed alpha is 255 only when all its texels are
        // opaque; a single clear one makes it 0.
        if ((all >> 24) == 255) masks[0] |= 1ull << b;
      }
    }
  }
  // Set before AlphaOfSpan is asked again, so that it can answer from the masks just written.
  rowKnown_[row] = 1;
  someRowKnown_ = true;
  return AlphaOfSpan(y, x, n);
}

// Combines the rows into one answer for the surface. A row that is not opaque replaces the result,
// and a mixed one ends the loop, since no later row could improve on it.
Direct3DSurface::SpanAlpha Direct3DSurface::WorkOutAlphaOfAll() const {
  if (locked_) return kSpanMixed;
  SpanAlpha all = kSpanOpaque;
  for (int y = 0; y < Height() && all != kSpanMixed; ++y) {
    const SpanAlpha row = AlphaOfSpan(y, 0, Width());
    if (row != kSpanOpaque) all = row;
  }
  allAlpha_ = all;
  // Stamps the answer with the write count; UnlockRect raises that count, so an answer from before
  // a lock can be told from a current one.
  allKnownAt_ = writes_;
  return all;
}

Direct3DSurface::~Direct3DSurface() { device_->Refund(videoBytes_); }

// A texture's level shares the texture's count, so holding either keeps both alive. For a
// standalone surface each reference adds one to the device as well, which Release must give back.
std::uint32_t Direct3DSurface::AddRef() {
  if (container_) return container_->AddRef();
  // A surface the program holds keeps its device alive.
  device_->AddRef();
  return RefCounted::AddRef();
}

std::uint32_t Direct3DSurface::Release() {
  if (container_) return container_->Release();
  // Copied first because the release below may destroy this surface, after which device_ can no
  // longer be read.
  Direct3DDevice* device = device_;
  std::uint32_t left = RefCounted::Release();
  device->Release();
  return left;
}

// Hands out a direct pointer into the pixels and marks the surface locked until UnlockRect. One
// lock at a time is allowed, a null rectangle means the whole surface, and an empty one is
// accepted. A refused lock leaves the surface unlocked.
HResult Direct3DSurface::LockRect(D3DLockedRect* out, const Rect* rect, std::uint32_t) {
  if (!out || !lockable_ || locked_) return D3DERR_INVALIDCALL;
  if (TakeFault(GetDisplayFaults().failTextureLocks)) return D3DERR_INVALIDCALL;
  Rect r = rect ? *rect : Rect{0, 0, Width(), Height()};
  if (r.left < 0 || r.top < 0 || r.right > Width() || r.bottom > Height() || r.left > r.right ||
      r.top > r.bottom) {
    return D3DERR_INVALIDCALL;
  }
  out->Pitch = pitch_;
  // The pointer starts at the rectangle's corner, not the surface's: with left = 10 in a 16-bit
  // format it lies 20 bytes into row r.top.
  out->pBits = Row(r.top) + r.left * (BitsOfFormat(desc_.Format) / 8);
  locked_ = true;
  return D3D_OK;
}

HResult Direct3DSurface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Whatever the lock wrote is unknown.
  std::fill(rowKnown_.begin(), rowKnown_.end(), 0);
  ++writes_;
  return D3D_OK;
}

HResult Direct3DSurface::GetDesc(D3DSurfaceDesc* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = desc_;
  return D3D_OK;
}

// The stored value without conversion. 16-bit texels are put together low byte first, the order in
// which WriteArgb stores them.
std::uint32_t Direct3DSurface::RawAt(int x, int y) const {
  const std::uint8_t* p = Row(y);
  if (BitsOfFormat(desc_.Format) == 32) {
    std::uint32_t v;
    std::memcpy(&v, p + 4 * x, 4);
    return v;
  }
  return static_cast<std::uint32_t>(p[2 * x] | p[2 * x + 1] << 8);
}

std::uint32_t Direct3DSurface::ReadArgb(int x, int y) const {
  return FormatToArgb(desc_.Format, RawAt(x, y));
}

void Direct3DSurface::WriteArgb(int x, int y, std::uint32_t argb) {
  std::uint32_t v = ArgbToFormat(desc_.Format, argb);
  std::uint8_t* p = Row(y);
  if (BitsOfFormat(desc_.Format) == 32) {
    std::memcpy(p + 4 * x, &v, 4);
  } else {
    p[2 * x] = static_cast<std::uint8_t>(v);
    p[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
  }
}

// Builds a texture of a single level whose surface forwards its reference counting here. Only the
// texture is attached, so the pair counts as one default-pool object and holds one device
// reference.
Direct3DTexture::Direct3DTexture(Direct3DDevice* device, const D3DSurfaceDesc& desc)
    : Direct3DResource(device, desc.Pool) {
  D3DSurfaceDesc level = desc;
  level.Type = D3DRTYPE_SURFACE;
  // Default-pool textures can be locked only when dynamic, and render targets not at all, whatever
  // their pool.
  bool lockable = desc.Pool != D3DPOOL_DEFAULT || (desc.Usage & D3DUSAGE_DYNAMIC);
  if (desc.Usage & D3DUSAGE_RENDERTARGET) lockable = false;
  level0_ = new Direct3DSurface(device, level, lockable, this);
  Attach(true, pool_ == D3DPOOL_DEFAULT);
}

Direct3DTexture::~Direct3DTexture() {
  device_->Forget(level0_);
  // ReleaseSelf is used because the surface's Release would pass the call back to this texture,
  // which is already being destroyed.
  level0_->ReleaseSelf();
}

HResult Direct3DTexture::GetSurfaceLevel(std::uint32_t level, Direct3DSurface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (level != 0) return D3DERR_INVALIDCALL;
  // Counted on the texture, since the caller's Release on the surface ends up there too.
  AddRef();
  *out = level0_;
  return D3D_OK;
}

HResult Direct3DTexture::GetLevelDesc(std::uint32_t level, D3DSurfaceDesc* out) const {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level0_->GetDesc(out);
}

HResult Direct3DTexture::LockRect(std::uint32_t level, D3DLockedRect* out, const Rect* rect,
                                  std::uint32_t flags) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level0_->LockRect(out, rect, flags);
}

HResult Direct3DTexture::UnlockRect(std::uint32_t level) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level0_->UnlockRect();
}

// Reuses the first spare block that is large enough, so that buffers made and dropped repeatedly
// need not allocate each time. The contents start zeroed in either case.
Direct3DBuffer::Direct3DBuffer(Direct3DDevice* device, std::uint32_t length, D3DPool pool)
    : Direct3DResource(device, pool) {
  auto& spare = device->spareStorage_;
  for (std::size_t i = 0; i < spare.size(); ++i) {
    if (spare[i].capacity() >= length) {
      data_ = std::move(spare[i]);
      spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  data_.assign(length, 0);
}

// Hands the storage to the device for a later buffer. This runs before the base destructor, which
// may release the last reference to the device, so the spare list still exists here.
Direct3DBuffer::~Direct3DBuffer() {
  constexpr std::size_t kKept = 4;
  auto& spare = device_->spareStorage_;
  if (data_.capacity() < 4096) return;  // small ones cost nothing to make again
  // At most four blocks are kept; the one that has waited longest makes room.
  if (spare.size() >= kKept) spare.erase(spare.begin());
  spare.push_back(std::move(data_));
}

// ---- the device

Direct3DDevice::Direct3DDevice(Direct3D* d3d, Handle window, const D3DPresentParameters& params)
    : d3d_(d3d), window_(window), params_(params) {
  d3d_->AddRef();
  MakeBackBuffer();
  ResetStates();
  if (!params_.Windowed) SetPresenterFullscreen(true);
}

// The back buffer goes while the device's members still exist, because the surface's destructor
// calls Forget and Refund. The target is cleared first, or Forget would set it to the surface
// being destroyed.
Direct3DDevice::~Direct3DDevice() {
  Unbind();
  target_ = nullptr;
  if (backBuffer_) backBuffer_->ReleaseSelf();
  if (!params_.Windowed) SetPresenterFullscreen(false);
  d3d_->Release();
}

// The new surface is neither attached nor charged to video memory. It therefore does not count
// among the default-pool objects that would make Reset fail.
void Direct3DDevice::MakeBackBuffer() {
  D3DSurfaceDesc desc;
  desc.Format = params_.BackBufferFormat;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.Width = params_.BackBufferWidth;
  desc.Height = params_.BackBufferHeight;
  bool lockable = (params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  // The device's own reference holds no reference on the device.
  backBuffer_ = new Direct3DSurface(this, desc, lockable, nullptr);
  target_ = backBuffer_;
}

// Zeroes the state tables and then writes the defaults that are not zero. Bound textures, buffers
// and the render target are untouched; Unbind deals with those.
void Direct3DDevice::ResetStates() {
  ++stateVersion_;
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
  renderStates_[D3DRS_ZENABLE] = 1;
  renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderStates_[D3DRS_CULLMODE] = 2;  // counter-clockwise; the program turns culling off
  renderStates_[D3DRS_ALPHABLENDENABLE] = 0;
  renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  renderStates_[D3DRS_COLORVERTEX] = 1;
  renderStates_[D3DRS_MULTISAMPLEANTIALIAS] = 1;
  for (auto& stage : stageStates_) std::fill(std::begin(stage), std::end(stage), 0u);
  stageStates_[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
  stageStates_[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  stageStates_[1][D3DTSS_COLOROP] = D3DTOP_DISABLE;
  stageStates_[1][D3DTSS_ALPHAOP] = D3DTOP_DISABLE;
  for (auto& stage : stageStates_) {
    stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  }
  for (auto& sampler : samplerStates_) {
    std::fill(std::begin(sampler), std::end(sampler), 0u);
    sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  }
  // No vertex format is set after this, so draw calls fail until the program chooses one again.
  fvf_ = 0;
}

void Direct3DDevice::Unbind() {
  for (auto*& t : textures_) t = nullptr;
  stream_ = nullptr;
  indices_ = nullptr;
  target_ = backBuffer_;
}

// Called from resource destructors, so the object is compared by address and not used otherwise. A
// lost render target falls back to the back buffer, which leaves later draws and clears something
// to write to.
void Direct3DDevice::Forget(const Direct3DResource* object) {
  for (auto*& t : textures_) {
    if (t && static_cast<const Direct3DResource*>(t) == object) t = nullptr;
  }
  if (stream_ && static_cast<const Direct3DResource*>(stream_) == object) stream_ = nullptr;
  if (indices_ && static_cast<const Direct3DResource*>(indices_) == object) indices_ = nullptr;
  if (target_ && static_cast<const Direct3DResource*>(target_) == object) target_ = backBuffer_;
}

// Refuses without changing the total if the request would pass the limit; filling it exactly is
// allowed.
HResult Direct3DDevice::Charge(std::uint64_t bytes) {
  if (usedVideo_ + bytes > GetDisplayFaults().videoMemoryBytes) return D3DERR_OUTOFVIDEOMEMORY;
  usedVideo_ += bytes;
  return D3D_OK;
}

// Clamped so that the unsigned total cannot wrap below zero.
void Direct3DDevice::Refund(std::uint64_t bytes) { usedVideo_ -= std::min(bytes, usedVideo_); }

std::uint32_t Direct3DDevice::GetAvailableTextureMem() const {
  std::uint64_t all = GetDisplayFaults().videoMemoryBytes;
  // The limit is read afresh and may be lower than what is already in use, in which case nothing
  // is free. The result is also capped to fit 32 bits, so 6 GiB free is reported as 0xFFFFFFFF.
  std::uint64_t free = all > usedVideo_ ? all - usedVideo_ : 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(free, 0xFFFFFFFFu));
}

HResult Direct3DDevice::TestCooperativeLevel() const {
  switch (state_) {
    case State::Lost: return D3DERR_DEVICELOST;
    case State::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
  }
}

// Recovery takes two steps: Lost becomes NotReset through MakeResettable, and a successful Reset
// then returns to Working. While the device is Lost, Reset is refused.
void Direct3DDevice::LoseDevice() { state_ = State::Lost; }
void Direct3DDevice::MakeResettable() {
  if (state_ == State::Lost) state_ = State::NotReset;
}

// Rebuilds the back buffer and default states with new parameters. The bindings are dropped before
// the remaining checks, so a call refused after that point still leaves textures and buffers
// unbound, while the old back buffer and parameters stay in place.
HResult Direct3DDevice::Reset(D3DPresentParameters* params) {
  if (!params) return D3DERR_INVALIDCALL;
  if (state_ == State::Lost) return D3DERR_DEVICELOST;
  if (TakeFault(GetDisplayFaults().failReset)) return D3DERR_DRIVERINTERNALERROR;
  Unbind();
  // Every default-pool object and every reference to the back buffer must be gone.
  if (defaultObjects_ > 0 || backBuffer_->RefCount() > 1) return D3DERR_INVALIDCALL;
  if (!IsBackBufferFormat(params->BackBufferFormat)) return D3DERR_INVALIDCALL;
  D3DPresentParameters p = *params;
  // A windowed size of zero is taken from the client area, with at least one pixel each way, and
  // written back for the caller.
  if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
    Rect client{};
    GetClientRect(p.hDeviceWindow ? p.hDeviceWindow : window_, &client);
    if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<std::uint32_t>(std::max(client.Width(), 1));
    if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<std::uint32_t>(std::max(client.Height(), 1));
  }
  bool wasFull = !params_.Windowed;
  params_ = p;
  *params = p;
  backBuffer_->ReleaseSelf();
  backBuffer_ = nullptr;
  MakeBackBuffer();
  ResetStates();
  inScene_ = false;
  // The presenter is told only when the mode really changes, for example from windowed to full
  // screen.
  if (wasFull != !p.Windowed) SetPresenterFullscreen(!p.Windowed);
  state_ = State::Working;
  return D3D_OK;
}

// Shows the back buffer at its own size from the top left corner: a larger one is cropped, and
// around a smaller one the frame stays black. The rectangles and the window passed in are ignored.
// A device waiting for Reset also answers that it is lost.
HResult Direct3DDevice::Present(const Rect*, const Rect*, Handle, const void*) {
  if (state_ != State::Working) return D3DERR_DEVICELOST;
  if (!backBuffer_) return D3DERR_INVALIDCALL;
  // The default interval waits for the monitor, as vertical sync does.
  if (params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) WaitForNextVerticalBlank();
  frame_.assign(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0);
  int w = std::min(backBuffer_->Width(), kFrameWidth);
  int h = std::min(backBuffer_->Height(), kFrameHeight);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      frame_[static_cast<std::size_t>(y) * kFrameWidth + x] = backBuffer_->ReadArgb(x, y) & 0xFFFFFF;
    }
  }
  PresentFrame(frame_.data(), kFrameWidth * 4);
  ++presents_;
  return D3D_OK;
}

HResult Direct3DDevice::GetBackBuffer(std::uint32_t swapChain, std::uint32_t index,
                                      std::uint32_t type, Direct3DSurface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  if (TakeFault(GetDisplayFaults().failBackBuffer)) return D3DERR_INVALIDCALL;
  // The caller gets its own reference and must release it before Reset, which refuses while the
  // count is above one.
  backBuffer_->AddRef();
  *out = backBuffer_;
  return D3D_OK;
}

// Scenes do not nest: a second begin without an end is refused, as is an end without a begin. A
// forced failure leaves the scene closed.
HResult Direct3DDevice::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  if (TakeFault(GetDisplayFaults().failBeginScene)) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HResult Direct3DDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

// Fills the given rectangles, or the whole target if there are none. Depth and stencil values are
// ignored, so a call without the target flag succeeds and changes nothing.
HResult Direct3DDevice::Clear(std::uint32_t count, const Rect* rects, std::uint32_t flags,
                              std::uint32_t color, float, std::uint32_t) {
  if (!target_) return D3DERR_INVALIDCALL;
  if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
  Rect whole{0, 0, target_->Width(), target_->Height()};
  std::uint32_t n = rects && count ? count : 1;
  for (std::uint32_t i = 0; i < n; ++i) {
    Rect r = rects && count ? rects[i] : whole;
    // Clipped to the target so that the fill stays inside its rows: -10 to 20 becomes 0 to 20. A
    // rectangle wholly outside ends up empty and writes nothing.
    int left = std::max(r.left, 0), top = std::max(r.top, 0);
    int right = std::min(r.right, whole.right), bottom = std::min(r.bottom, whole.bottom);
    if (left >= right) continue;
    // Every pixel takes the same stored value.
    const std::uint32_t raw = ArgbToFormat(target_->Format(), color);
    const int bytes = BitsOfFormat(target_->Format()) / 8;
    for (int y = top; y < bottom; ++y) {
      std::uint8_t* row = target_->Row(y) + left * bytes;
      if (bytes == 4) {
        FillRun<4>(row, right - left, raw);
      } else {
        FillRun<2>(row, right - left, raw);
      }
    }
  }
  return D3D_OK;
}

// Checks the range in the stream, then tries the quad path and falls back to DrawTriangles when
// DrawAxisQuad declines.
HResult Direct3DDevice::DrawPrimitive(D3DPrimitiveType type, std::uint32_t startVertex,
                                      std::uint32_t count) {
  if (!stream_ || fvf_ != kTLVertexFormat || streamStride_ != sizeof(D3DTLVertex) || count == 0) {
    return D3DERR_INVALIDCALL;
  }
  // A strip shares vertices, so two triangles need 4, while a list needs 6. The 64-bit sums keep a
  // large start or count from wrapping past the length check.
  std::uint64_t vertices = type == D3DPT_TRIANGLESTRIP ? count + 2ull : count * 3ull;
  std::uint64_t end = streamOffset_ + (startVertex + vertices) * streamStride_;
  if (end > stream_->Length()) return D3DERR_INVALIDCALL;
  const std::uint8_t* first = stream_->Data() + streamOffset_ + startVertex * streamStride_;
  // The vertices are read where they are, as they were written.
  if (reinterpret_cast<std::uintptr_t>(first) % alignof(D3DTLVertex) == 0) {
    const auto* v = reinterpret_cast<const D3DTLVertex*>(first);
    // The program's draw, a quad, goes to the span loops first.
    if (type == D3DPT_TRIANGLESTRIP && count == 2 && target_ && !generalRaster_ && DrawAxisQuad(v)) {
      return D3D_OK;
    }
    DrawTriangles(type, v, count);
    return D3D_OK;
  }
  // A misaligned start cannot be read through a vertex pointer, so the vertices are copied into
  // aligned storage first.
  std::vector<D3DTLVertex> v(static_cast<std::size_t>(vertices));
  std::memcpy(v.data(), first, v.size() * sizeof(D3DTLVertex));
  DrawTriangles(type, v.data(), count);
  return D3D_OK;
}

// Looks up 16-bit indices, adds baseVertex and draws the vertices they name. A quad with
// consecutive indices is read straight from the stream; otherwise the vertices are gathered into a
// local array in drawing order.
HResult Direct3DDevice::DrawIndexedPrimitive(D3DPrimitiveType type, std::int32_t baseVertex,
                                             std::uint32_t, std::uint32_t,
                                             std::uint32_t startIndex, std::uint32_t count) {
  if (!stream_ || !indices_ || fvf_ != kTLVertexFormat || streamStride_ != sizeof(D3DTLVertex) ||
      count == 0) {
    return D3DERR_INVALIDCALL;
  }
  std::uint64_t n = type == D3DPT_TRIANGLESTRIP ? count + 2ull : count * 3ull;
  if ((startIndex + n) * 2 > indices_->Length()) return D3DERR_INVALIDCALL;
  const std::uint8_t* first = indices_->Data() + startIndex * 2;
  // The batches' indices run 0, 1, 2, ...: a quad of them reads its four
  // vertices where they are.
  if (n == 4 && (streamOffset_ % alignof(D3DTLVertex)) == 0 && type == D3DPT_TRIANGLESTRIP &&
      count == 2 && target_ && !generalRaster_) {
    const std::int64_t index = baseVertex + static_cast<std::int64_t>(first[0] | first[1] << 8);
    bool sequential = index >= 0;
    for (int i = 1; i < 4 && sequential; ++i) {
      // Indices 8, 9, 10, 11 pass and 8, 10, 9, 11 do not: four vertices can be read as one block
      // only if they lie one after another.
      sequential = (first[2 * i] | first[2 * i + 1] << 8) == (first[0] | first[1] << 8) + i;
    }
    const std::int64_t at = streamOffset_ + index * streamStride_;
    // All four vertices must fit in the stream. If they do not, nothing is drawn here and the
    // gathering loop below returns the error.
    if (sequential && at + 4 * static_cast<std::int64_t>(sizeof(D3DTLVertex)) <= stream_->Length() &&
        DrawAxisQuad(reinterpret_cast<const D3DTLVertex*>(stream_->Data() + at))) {
      return D3D_OK;
    }
  }
  // Up to four vertices fit on the stack, so a quad or a single triangle needs no allocation.
  D3DTLVertex quad[4];
  std::vector<D3DTLVertex> many;
  D3DTLVertex* v = quad;
  if (n > 4) {
    many.resize(static_cast<std::size_t>(n));
    v = many.data();
  }
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint8_t* p = indices_->Data() + (startIndex + i) * 2;
    std::int64_t index = baseVertex + static_cast<std::int64_t>(p[0] | p[1] << 8);
    std::int64_t at = streamOffset_ + index * streamStride_;
    // baseVertex may be negative, so the sum is checked at both ends. Drawing starts only after
    // the loop, so one bad index rejects the whole call with nothing drawn.
    if (index < 0 || at + static_cast<std::int64_t>(sizeof(D3DTLVertex)) > stream_->Length()) {
      return D3DERR_INVALIDCALL;
    }
    std::memcpy(&v[i], stream_->Data() + at, sizeof(D3DTLVertex));
  }
  // A quad whose vertices could not be read in place gets its chance at the quad path here, now
  // that they are in order.
  if (type == D3DPT_TRIANGLESTRIP && count == 2 && target_ && !generalRaster_ && DrawAxisQuad(v)) {
    return D3D_OK;
  }
  DrawTriangles(type, v, count);
  return D3D_OK;
}

// Applies the same settings that GetDeviceCaps reports, so a program that follows the caps passes.
// With both flags set, 256 by 256 is accepted, while 256 by 128 and 300 by 300 are not.
HResult Direct3DDevice::CheckTextureSize(std::uint32_t width, std::uint32_t height) const {
  const DisplayFaults& f = GetDisplayFaults();
  if (width == 0 || height == 0 || width > f.maxTextureWidth || height > f.maxTextureHeight) {
    return D3DERR_INVALIDCALL;
  }
  if (f.pow2Textures && (!IsPow2(width) || !IsPow2(height))) return D3DERR_INVALIDCALL;
  if (f.squareTextures && width != height) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HResult Direct3DDevice::CreateTexture(std::uint32_t width, std::uint32_t height,
                                      std::uint32_t levels, std::uint32_t usage, D3DFormat format,
                                      D3DPool pool, Direct3DTexture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  DisplayFaults& faults = GetDisplayFaults();
  if (TakeFault(faults.failTextures)) return D3DERR_INVALIDCALL;
  if (pool == D3DPOOL_SYSTEMMEM && TakeFault(faults.failSystemTextures)) return E_OUTOFMEMORY;
  // Zero levels is accepted like one; both give a single level.
  if (levels > 1 || !IsColorFormat(format)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  if (HResult hr = CheckTextureSize(width, height); hr != D3D_OK) return hr;
  D3DSurfaceDesc desc;
  desc.Format = format;
  desc.Type = D3DRTYPE_TEXTURE;
  desc.Usage = usage;
  desc.Pool = pool;
  desc.Width = width;
  desc.Height = height;
  auto* texture = new Direct3DTexture(this, desc);
  if (pool != D3DPOOL_SYSTEMMEM) {
    // Charged by pitch, so row padding counts: a pitch of 1024 and 256 rows cost 262144 bytes.
    // System-memory textures are free.
    std::uint64_t bytes = static_cast<std::uint64_t>(texture->level0_->pitch_) * height;
    if (Charge(bytes) != D3D_OK) {
      // Dropping the only reference destroys the texture and gives back the device reference it
      // took.
      texture->Release();
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Recorded only once the charge has succeeded; the surface's destructor refunds this amount.
    texture->level0_->videoBytes_ = bytes;
  }
  *out = texture;
  return D3D_OK;
}

// The usage and vertex format arguments are ignored, because draws check the format set on the
// device instead. Buffers are not charged to video memory.
HResult Direct3DDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t, std::uint32_t,
                                           D3DPool pool, Direct3DVertexBuffer** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failVertexBuffers)) return D3DERR_OUTOFVIDEOMEMORY;
  if (length == 0) return D3DERR_INVALIDCALL;
  auto* vb = new Direct3DVertexBuffer(this, length, pool);
  vb->Attach(true, pool == D3DPOOL_DEFAULT);
  *out = vb;
  return D3D_OK;
}

HResult Direct3DDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t, D3DFormat format,
                                          D3DPool pool, Direct3DIndexBuffer** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failIndexBuffers)) return D3DERR_OUTOFVIDEOMEMORY;
  // Only 16-bit indices exist here, which is why the indexed draw steps two bytes per index.
  if (length == 0 || format != D3DFMT_INDEX16) return D3DERR_INVALIDCALL;
  auto* ib = new Direct3DIndexBuffer(this, length, pool);
  ib->Attach(true, pool == D3DPOOL_DEFAULT);
  *out = ib;
  return D3D_OK;
}

HResult Direct3DDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height,
                                                    D3DFormat format, D3DPool pool,
                                                    Direct3DSurface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (TakeFault(GetDisplayFaults().failOffscreenPlain)) return E_OUTOFMEMORY;
  if (!IsColorFormat(format) || width == 0 || height == 0 || width > 16384 || height > 16384 ||
      pool == D3DPOOL_MANAGED) {
    return D3DERR_INVALIDCALL;
  }
  D3DSurfaceDesc desc;
  desc.Format = format;
  desc.Pool = pool;
  desc.Width = width;
  desc.Height = height;
  // Each reference to a standalone surface is a reference to the device too.
  auto* s = new Direct3DSurface(this, desc, true, nullptr);
  // Covers the caller's first reference, which Release will later take off the device. Attach is
  // therefore told not to hold the device again, or it would be counted twice.
  AddRef();
  s->Attach(false, pool == D3DPOOL_DEFAULT);
  *out = s;
  return D3D_OK;
}

// Copies a render target into system memory row by row. Size and format must match exactly, since
// nothing is scaled or converted, and padding at the row ends is not copied.
HResult Direct3DDevice::GetRenderTargetData(Direct3DSurface* rt, Direct3DSurface* system) {
  if (!rt || !system || !rt->IsRenderTarget() || system->Pool() != D3DPOOL_SYSTEMMEM ||
      rt->Width() != system->Width() || rt->Height() != system->Height() ||
      rt->Format() != system->Format()) {
    return D3DERR_INVALIDCALL;
  }
  if (TakeFault(GetDisplayFaults().failRenderTargetData)) return D3DERR_DRIVERINTERNALERROR;
  int bytes = BitsOfFormat(rt->Format()) / 8 * rt->Width();
  const Direct3DSurface* from = rt;
  for (int y = 0; y < rt->Height(); ++y) std::memcpy(system->Row(y), from->Row(y), static_cast<std::size_t>(bytes));
  return D3D_OK;
}

// Copies system-memory pixels into a default-pool surface of the same format. A rectangle that is
// empty or does not fit is refused, not clipped.
HResult Direct3DDevice::UpdateSurface(Direct3DSurface* src, const Rect* srcRect,
                                      Direct3DSurface* dst, const Point* dstPoint) {
  if (!src || !dst || src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT ||
      src->Format() != dst->Format()) {
    return D3DERR_INVALIDCALL;
  }
  Rect s = srcRect ? *srcRect : Rect{0, 0, src->Width(), src->Height()};
  // Without a point the pixels keep their position: a source rectangle at (32, 16) lands at (32,
  // 16).
  Point d = dstPoint ? *dstPoint : Point{s.left, s.top};
  if (s.left < 0 || s.top < 0 || s.right > src->Width() || s.bottom > src->Height() ||
      s.left >= s.right || s.top >= s.bottom || d.x < 0 || d.y < 0 ||
      d.x + s.Width() > dst->Width() || d.y + s.Height() > dst->Height()) {
    return D3DERR_INVALIDCALL;
  }
  int bpp = BitsOfFormat(src->Format()) / 8;
  for (int y = 0; y < s.Height(); ++y) {
    std::memcpy(dst->Row(d.y + y) + d.x * bpp, std::as_const(*src).Row(s.top + y) + s.left * bpp,
                static_cast<std::size_t>(s.Width() * bpp));
  }
  return D3D_OK;
}

HResult Direct3DDevice::SetDialogBoxMode(bool on) {
  if (TakeFault(GetDisplayFaults().failDialogBoxMode)) return D3DERR_INVALIDCALL;
  // Turning the mode on needs a lockable back buffer; turning it off does not.
  if (on && !(params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) return D3DERR_INVALIDCALL;
  dialogMode_ = on;
  return D3D_OK;
}

// ---- the factory object

Direct3D* Direct3DCreate9(std::uint32_t sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  if (TakeFault(GetDisplayFaults().failDirect3DCreate)) return nullptr;
  return new Direct3D();
}

// Fills the caps from the current settings. The structure is cleared first, so capabilities not
// set here read as absent.
HResult Direct3D::GetDeviceCaps(std::uint32_t adapter, D3DDevType type, D3DCaps* caps) const {
  if (!caps || adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  const DisplayFaults& f = GetDisplayFaults();
  if (TakeFault(GetDisplayFaults().failDeviceCaps)) return D3DERR_NOTAVAILABLE;
  *caps = D3DCaps{};
  caps->DeviceType = type;
  caps->Caps2 = f.dynamicTextures ? D3DCAPS2_DYNAMICTEXTURES : 0;
  caps->Caps3 = f.alphaFlipOrDiscard ? D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD : 0;
  caps->TextureCaps = (f.pow2Textures ? D3DPTEXTURECAPS_POW2 : 0) |
                      (f.squareTextures ? D3DPTEXTURECAPS_SQUAREONLY : 0);
  caps->MaxTextureWidth = f.maxTextureWidth;
  caps->MaxTextureHeight = f.maxTextureHeight;
  caps->MaxTextureBlendStages = 8;
  caps->MaxSimultaneousTextures = 8;
  return D3D_OK;
}

// Makes a device for one window, the device window if given and else the focus window. Forced
// failures are tested by vertex processing kind, so a hardware request can fail while a later
// software one succeeds.
HResult Direct3D::CreateDevice(std::uint32_t adapter, D3DDevType type, Handle focusWindow,
                               std::uint32_t behaviour, D3DPresentParameters* params,
                               Direct3DDevice** out) {
  if (!out || !params) return D3DERR_INVALIDCALL;
  *out = nullptr;
  DisplayFaults& faults = GetDisplayFaults();
  if ((behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING) && TakeFault(faults.failHardwareDevice)) {
    return D3DERR_NOTAVAILABLE;
  }
  if ((behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) && TakeFault(faults.failSoftwareDevice)) {
    return D3DERR_NOTAVAILABLE;
  }
  if (adapter != 0 || type != D3DDEVTYPE_HAL || !IsBackBufferFormat(params->BackBufferFormat)) {
    return D3DERR_INVALIDCALL;
  }
  Handle window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
  if (!IsWindow(window)) return D3DERR_INVALIDCALL;
  if (params->Windowed) {
    Rect client{};
    GetClientRect(window, &client);
    // A missing windowed size is filled in for the caller, and an empty client area still gives
    // one pixel. In full screen there is no such default, and a zero size is refused.
    if (params->BackBufferWidth == 0) params->BackBufferWidth = static_cast<std::uint32_t>(std::max(client.Width(), 1));
    if (params->BackBufferHeight == 0) params->BackBufferHeight = static_cast<std::uint32_t>(std::max(client.Height(), 1));
  } else if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0) {
    return D3DERR_INVALIDCALL;
  }
  if (params->BackBufferWidth > 16384 || params->BackBufferHeight > 16384) return D3DERR_INVALIDCALL;
  *out = new Direct3DDevice(const_cast<Direct3D*>(this), window, *params);
  return D3D_OK;
}

// Tells two kinds of refusal apart: a question that makes no sense is an invalid call, while a
// sensible one that this adapter cannot meet is answered as not available.
HResult Direct3D::CheckDeviceFormat(std::uint32_t adapter, D3DDevType type, D3DFormat adapterFormat,
                                    std::uint32_t usage, D3DResourceType resource,
                                    D3DFormat format) const {
  if (adapter != 0 || type != D3DDEVTYPE_HAL || !IsBackBufferFormat(adapterFormat)) {
    return D3DERR_INVALIDCALL;
  }
  // Usages that belong to buffers make no sense for a picture.
  constexpr std::uint32_t kBufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
                                          D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES;
  if (usage & kBufferUsages) return D3DERR_INVALIDCALL;
  if (!IsColorFormat(format)) return D3DERR_NOTAVAILABLE;
  if (usage & (D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DMAP | D3DUSAGE_AUTOGENMIPMAP)) {
    return D3DERR_NOTAVAILABLE;
  }
  if ((usage & D3DUSAGE_DYNAMIC) && resource != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HResult Direct3D::GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t,
                                       D3DAdapterIdentifier* out) const {
  if (!out || adapter != 0) return D3DERR_INVALIDCALL;
  *out = D3DAdapterIdentifier{};
  std::snprintf(out->Description, sizeof out->Description, "Software 2D adapter");
  std::snprintf(out->Driver, sizeof out->Driver, "softraster");
  // The version packs four 16-bit parts, highest first, so this reads as 9.0.0.1.
  out->DriverVersion = (9ll << 48) | 1;
  return D3D_OK;
}

}  // namespace plat
