/*
 * Draws and measures multi-line text straight on the device's current render target. DrawTextA
 * splits the text into lines and either measures each one or hands it to DrawLine, which clips the
 * glyph runs and fills or blends their pixels. The sprite is only a Begin/End state flag with a
 * count of loss notices: text drawing ignores it, so pixels land at once whether or not a Begin is
 * open. Sprite and font each hold a device reference from construction to destruction.
 */
#include "platform/d3dx_font.hpp"

#include <algorithm>
#include <cstring>

#include "platform/pixel_rows.hpp"

namespace plat {
namespace {

// Adding 127 before dividing by 255 rounds to nearest: white at alpha 128 over black gives
// (255*128+127)/255 = 128. Alpha is weighted like the colours, so 128 over an opaque pixel leaves
// 191.
std::uint32_t Blend(std::uint32_t src, std::uint32_t dst) {
  std::uint32_t a = src >> 24;
  if (a == 255) return src;
  auto mix = [&](int shift) {
    std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    return ((s * a + d * (255 - a) + 127) / 255) << shift;
  };
  std::uint32_t da = dst >> 24;
  std::uint32_t outA = std::min<std::uint32_t>(255, (a * a + da * (255 - a) + 127) / 255);
  return outA << 24 | mix(16) | mix(8) | mix(0);
}

}  // namespace

// ---- sprite

D3DXSprite::D3DXSprite(Direct3DDevice* device) : device_(device) { device_->AddRef(); }
D3DXSprite::~D3DXSprite() { device_->Release(); }

HResult D3DXSprite::Begin(std::uint32_t) {
  if (begun_) return D3DERR_INVALIDCALL;
  begun_ = true;
  return D3D_OK;
}

HResult D3DXSprite::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  begun_ = false;
  return D3D_OK;
}

// A loss also closes an open Begin, so the next Begin succeeds and a late End returns
// D3DERR_INVALIDCALL.
HResult D3DXSprite::OnLostDevice() {
  ++lostNotices_;
  begun_ = false;
  return D3D_OK;
}

HResult D3DXSprite::OnResetDevice() { return D3D_OK; }

HResult D3DXCreateSprite(Direct3DDevice* device, D3DXSprite** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  *out = new D3DXSprite(device);
  return D3D_OK;
}

// ---- font

D3DXFont::D3DXFont(Direct3DDevice* device, GdiFont* font) : device_(device), font_(font) {
  device_->AddRef();
}

D3DXFont::~D3DXFont() {
  // The font object owns its GDI font, so pointers obtained from Font() end with it.
  DeleteFont(font_);
  device_->Release();
}

HResult D3DXFont::OnLostDevice() {
  ++lostNotices_;
  return D3D_OK;
}

HResult D3DXFont::OnResetDevice() { return D3D_OK; }

void D3DXFont::DrawLine(const char* text, int count, int x, int y, const Rect* clip,
                        std::uint32_t argb) {
  Direct3DSurface* target = device_->RenderTarget();
  if (!target) return;
  // Opaque runs are written through a raw row pointer, so the clip rectangle may only shrink the
  // surface bounds, never replace them.
  Rect bounds{0, 0, target->Width(), target->Height()};
  if (clip) {
    bounds.left = std::max(bounds.left, clip->left);
    bounds.top = std::max(bounds.top, clip->top);
    bounds.right = std::min(bounds.right, clip->right);
    bounds.bottom = std::min(bounds.bottom, clip->bottom);
  }
  // An opaque colour blends to itself: its runs are stored as they are.
  const bool opaque = argb >> 24 == 255;
  const std::uint32_t raw = ArgbToFormat(target->Format(), argb);
  const int bytes = BitsOfFormat(target->Format()) / 8;
  ForEachTextRun(*font_, x, y, text, count, [&](int px, int py, int n) {
    if (py < bounds.top || py >= bounds.bottom) return;
    // With left bound 0, a run of 10 pixels at px = -3 becomes x0 = 0, x1 = 7.
    const int x0 = std::max(px, bounds.left), x1 = std::min(px + n, bounds.right);
    if (x0 >= x1) return;
    if (opaque && (bytes == 4 || bytes == 2)) {
      std::uint8_t* row = target->Row(py) + x0 * bytes;
      if (bytes == 4) {
        FillRun<4>(row, x1 - x0, raw);
      } else {
        FillRun<2>(row, x1 - x0, raw);
      }
      return;
    }
    for (int px2 = x0; px2 < x1; ++px2) target->WriteArgb(px2, py, Blend(argb, target->ReadArgb(px2, py)));
  });
}

int D3DXFont::DrawTextA(D3DXSprite*, const char* text, int count, Rect* rect,
                        std::uint32_t format, std::uint32_t argb) {
  if (!text || !rect) return 0;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  const int cell = font_->CellHeight();
  int lines = 0, widest = 0;
  // The test is <= so that empty text still counts as one line, and "A\n" as two: the second pass
  // starts at count with nothing to draw.
  for (int start = 0; start <= count;) {
    int end = start;
    if (format & DT_SINGLELINE) {
      end = count;
    } else {
      while (end < count && text[end] != '\n') ++end;
    }
    int y = rect->top + lines * cell;
    if (format & DT_CALCRECT) {
      // Measuring needs no usable device; on a lost one drawing is skipped, yet the height is
      // still returned.
      widest = std::max(widest, GetTextExtent(font_, text + start, end - start).cx);
    } else if (device_->TestCooperativeLevel() == D3D_OK) {
      DrawLine(text + start, end - start, rect->left, y, (format & DT_NOCLIP) ? nullptr : rect,
               argb);
    }
    ++lines;
    if (end >= count) break;
    start = end + 1;
  }
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + lines * cell;
  }
  return lines * cell;
}

HResult D3DXCreateFontA(Direct3DDevice* device, int height, std::uint32_t width,
                        std::uint32_t weight, std::uint32_t, int italic, std::uint32_t charSet,
                        std::uint32_t outputPrecision, std::uint32_t quality,
                        std::uint32_t pitchAndFamily, const char* face, D3DXFont** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  GdiFont* font = CreateFontA(height, static_cast<int>(width), 0, 0, static_cast<int>(weight),
                              italic ? 1 : 0, 0, 0, charSet, outputPrecision, 0, quality,
                              pitchAndFamily, face);
  // No device reference has been taken yet, so failure leaves nothing to release and *out stays
  // null.
  if (!font) return D3DERR_NOTAVAILABLE;
  *out = new D3DXFont(device, font);
  return D3D_OK;
}

}  // namespace plat
