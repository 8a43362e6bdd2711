#pragma once
// Text in any Shift-JIS character, drawn with a Windows font: through GDI
// under DirectDraw, through the helper library's font and sprite under
// Direct3D (with a GDI font beside them for measuring). Proportional layout,
// or fixed cells that may keep their glyphs in two caches: a sheet of the 256
// byte codes and a full-width cache that grows with every character drawn.
// Text for a surface that is not a render target is composed on the font's
// own work surface and copied with the colour key.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gfx/display_context.hpp"
#include "platform/d3dx_font.hpp"
#include "platform/fonts.hpp"

struct FontDesc {
  char face[256] = {};
  int width = 0;
  int height = 0;
  int cellWidth = 0;   // 0: proportional
  int cellHeight = 0;  // the line height in both layouts
  int paletteNumber = 0;
  int slotIndex = 0;  // recorded, read by no drawing
  int value1 = 0;
  int value2 = 0;
  int iconSheetIndex = 0;
  int fastMode = 0;  // 0 off, 1 on, 2 automatic
};

extern FontDesc DefaultFontDesc;
// The 256 characters every new full-width cache starts with.
extern const char FullWidthGlyphList[];

class FastFont {
 public:
  struct GlyphEntry {
    unsigned char code[2] = {};
    int index = 0;
    int x = 0;
    int y = 0;
  };

  FastFont(int type, int cellWidth, int cellHeight, int columns, int rows);
  ~FastFont();
  FastFont(const FastFont&) = delete;
  FastFont& operator=(const FastFont&) = delete;

  // The cache surface, keyed with the transmit colour; false when it cannot be made.
  bool CreateSurface();
  // False when the cache is full.
  bool AddGlyph(const char* twoBytes);
  void DrawCode(SD* dst, int x, int y, unsigned char code, int transparent);
  // False when the character is not cached.
  bool DrawCached(SD* dst, int x, int y, const char* twoBytes, int transparent);
  const GlyphEntry* Find(const char* twoBytes) const;

  int type;
  int cellWidth;
  int cellHeight;
  int columns;
  int rows;
  int capacity;
  SD surface;
  std::vector<GlyphEntry> glyphs;
  int count = 0;

 private:
  std::unordered_map<unsigned, int> first_;  // code -> first entry with it
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

class Font {
 public:
  Font();
  // Released, and taken off the font list, so that the list never points at
  // a font that is gone.
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Create(const char* face, int width, int height, int cellWidth, int cellHeight,
              int paletteNumber, SD* slot, int value1, int value2, SD* iconSheet, int fastMode);
  void DrawText(SD* dst, int x, int y, const char* text, int noIcons);
  void DrawChars(SD* surface, plat::DeviceContext* dc, int x, int y, SD* finalDst, int finalX,
                 int finalY, const char* text, int icons);
  void DrawGlyph(SD* surface, plat::DeviceContext* dc, int x, int y, const char* chars, int count);
  void DrawIcons(SD* dst, int x, int y, const char* text);
  TextExtent MeasureText(plat::DeviceContext* dc, const char* text);
  TextExtent MeasureTextFixed(const char* text);
  void Restore();
  void Release();
  void RenderHalfCache();
  void RenderFullCache(bool rebuild);
  // Tells the helper library's objects that the device is lost.
  void NotifyLostDevice(int index);

  int id = 0;
  plat::GdiFont* gdiFont = nullptr;
  plat::D3DXFont* d3dFont = nullptr;
  plat::D3DXSprite* sprite = nullptr;
  int width = 0;
  int height = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  int paletteNumber = 0;
  // 0xFFRRGGBB under Direct3D, GDI's 0x00BBGGRR under DirectDraw.
  std::uint32_t color = 0;
  SD Work;
  SD* slot = nullptr;
  int value1 = 0;
  int value2 = 0;
  SD* iconSheet = nullptr;
  int icons = 0;
  int fastMode = 0;
  std::unique_ptr<FastFont> m_lpFastFont_Half;
  std::unique_ptr<FastFont> m_lpFastFont_FullAdd;

 private:
  void DrawOnRenderTarget(SD* surface, int x, int y, SD* finalDst, int finalX, int finalY,
                          const char* text, int noIcons);
  // Runs draw with the surface ready for glyphs: bound as render target under
  // Direct3D, a device context of it under DirectDraw.
  template <typename Draw>
  void DrawIntoSurface(SD* surface, Draw&& draw);
  void DrawCacheCell(FastFont* cache, int x, int y, const char* bytes, int count);
  void DrawLineText(plat::DeviceContext* dc, int x, int y, const char* text, int count);
  std::uint32_t GdiDrawColor() const;
  bool HasIconSheet() const;
};

// Every created font, for device loss.
extern std::vector<Font*>& FontList;
extern Font MainFont;

bool CreateFonts(Font fonts[], FontDesc descs[], int count);
// A lead byte with a trail byte counts once, "\n" not at all, any other byte once.
int CountDisplayChars(const char* text);
// The bytes before the first "\n" or the end.
int LineLength(const char* text);

// What the display's restore steps do for the fonts: tell every font's
// helper objects of the lost device (before the reset), and bring back
// what every font lost (after it).
void NotifyFontsLostDevice();
void RestoreFonts();

// Every font of the list released, the list emptied, the default
// description back (tests).
void ResetFontState();
