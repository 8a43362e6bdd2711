#pragma once
// The helper library's font and sprite over the software 3-D device: a font
// draws CP932 text through a sprite onto the device's current render target,
// glyph by glyph with the text colour (its alpha blends), and measures text;
// both are told of a lost device and need nothing more after a reset.
#include <cstdint>

#include "platform/d3d_device.hpp"
#include "platform/fonts.hpp"

namespace plat {

// DrawTextA formats.
constexpr std::uint32_t DT_LEFT = 0x0;
constexpr std::uint32_t DT_TOP = 0x0;
constexpr std::uint32_t DT_SINGLELINE = 0x20;
constexpr std::uint32_t DT_NOCLIP = 0x100;
constexpr std::uint32_t DT_CALCRECT = 0x400;
// Sprite Begin flags.
constexpr std::uint32_t D3DXSPRITE_ALPHABLEND = 0x10;
constexpr std::uint32_t D3DXSPRITE_SORT_TEXTURE = 0x80;

class D3DXSprite : public RefCounted {
 public:
  HResult Begin(std::uint32_t flags);
  HResult End();
  HResult OnLostDevice();
  HResult OnResetDevice();
  bool Begun() const { return begun_; }
  int LostNotices() const { return lostNotices_; }

 private:
  friend HResult D3DXCreateSprite(Direct3DDevice* device, D3DXSprite** out);
  explicit D3DXSprite(Direct3DDevice* device);
  ~D3DXSprite() override;
  Direct3DDevice* device_;
  bool begun_ = false;
  int lostNotices_ = 0;
};

class D3DXFont : public RefCounted {
 public:
  // Draws count bytes (-1: up to the NUL) with the rectangle's top-left at
  // the first line's cell; lines break at "\n" unless DT_SINGLELINE. With
  // DT_CALCRECT nothing is drawn and the rectangle's right and bottom are set.
  // Returns the height of the text.
  int DrawTextA(D3DXSprite* sprite, const char* text, int count, Rect* rect, std::uint32_t format,
                std::uint32_t argb);
  HResult OnLostDevice();
  HResult OnResetDevice();
  GdiFont* Font() const { return font_; }
  int LostNotices() const { return lostNotices_; }

 private:
  friend HResult D3DXCreateFontA(Direct3DDevice*, int, std::uint32_t, std::uint32_t, std::uint32_t,
                                 int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                 const char*, D3DXFont**);
  D3DXFont(Direct3DDevice* device, GdiFont* font);
  ~D3DXFont() override;
  void DrawLine(const char* text, int count, int x, int y, const Rect* clip, std::uint32_t argb);
  Direct3DDevice* device_;
  GdiFont* font_;
  int lostNotices_ = 0;
};

HResult D3DXCreateFontA(Direct3DDevice* device, int height, std::uint32_t width,
                        std::uint32_t weight, std::uint32_t mipLevels, int italic,
                        std::uint32_t charSet, std::uint32_t outputPrecision,
                        std::uint32_t quality, std::uint32_t pitchAndFamily, const char* face,
                        D3DXFont** out);
HResult D3DXCreateSprite(Direct3DDevice* device, D3DXSprite** out);

}  // namespace plat
