/*
 * Turns Shift-JIS strings into glyphs on a surface. Create makes the font objects, the work
 * surface and, for fixed cells, two glyph caches; it must succeed before DrawText has anything to
 * draw with. DrawText picks the destination, measures the text when it has to be composed first,
 * and hands over to DrawChars, which copies each glyph from a cache or draws it directly through
 * DrawGlyph; DrawIcons then fills the cells left free for lowercase letters. DrawChars, DrawIcons
 * and the measuring functions walk the string by the same character rules, so their columns agree.
 * After a lost device, Restore redraws the caches from their stored glyph lists.
 */
#include "gfx/font.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/palette.hpp"
#include "gfx/sprite_batch.hpp"
#include "gfx/surface.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace {

// With cellWidth 0 the default layout is proportional, so Create builds no caches for it in spite
// of the non-zero fastMode.
FontDesc MakeDefaultFontDesc() {
  FontDesc d;
  std::snprintf(d.face, sizeof d.face, "%s", "ＭＳ ゴシック");
  d.width = 0;
  d.height = 16;
  d.cellWidth = 0;
  d.cellHeight = 16;
  d.paletteNumber = 255;
  d.slotIndex = 27;
  d.value1 = 1;
  d.value2 = 255;
  d.iconSheetIndex = 0;
  d.fastMode = 2;
  return d;
}

// A lead byte at the very end of a string is followed by the terminator, which is no trail byte,
// so the test fails and a caller stepping two bytes cannot jump over the end.
bool IsDoubleByte(const char* p) {
  return plat::IsLeadByte(static_cast<unsigned char>(p[0])) &&
         plat::IsCp932TrailByte(static_cast<unsigned char>(p[1]));
}

// The lead byte goes in the high half: 0x82 0xA0 gives 0x82A0. FastFont uses this as its lookup
// key.
unsigned CodeOf(const char* twoBytes) {
  return static_cast<unsigned>(static_cast<unsigned char>(twoBytes[0])) << 8 |
         static_cast<unsigned char>(twoBytes[1]);
}

bool IsFullWidthSpace(const char* p) {
  return static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x40;
}

// An index outside the table gives null, which Create accepts as having no icon sheet.
SD* SlotOf(int index) { return index >= 0 && index < kBitmapCount ? &SurfaceSlots[index] : nullptr; }

bool HasSurface(const SD* sd) {
  return sd && ((sd->lpDT && sd->lpDT->lpSurface) || (sd->lpDDS && sd->lpDDS->surface));
}

plat::DirectDrawSurface* DirectDrawOf(SD* sd) {
  return sd && sd->lpDDS ? sd->lpDDS->surface : nullptr;
}

// The text colour of a palette number: ARGB under Direct3D; GDI's value
// under DirectDraw, whose 16-bit entries hold the display's own precision.
std::uint32_t FontColor(int pal) {
  const PaletteEntry& e = BasePalette[std::clamp(pal, 0, 255)];
  if (lpDTCon) {
    return 0xFF000000u | static_cast<std::uint32_t>(e.peRed) << 16 |
           static_cast<std::uint32_t>(e.peGreen) << 8 | e.peBlue;
  }
  // Before a display depth is known there is nothing to scale to, so the colour is black.
  if (DDBitsPerPixel == 0) return 0;
  int r = e.peRed, g = e.peGreen, b = e.peBlue;
  if (DDBitsPerPixel == 16) {
    const ColorFormat& f = TextureColorFormat;
    // Scales a field value to the 0 to 255 that GDI expects: with a mask of 31, 31 becomes 255 and
    // 16 becomes 131. A mask of 0 would divide by zero, so that channel is 0.
    r = f.maskR ? r * 255 / f.maskR : 0;
    g = f.maskG ? g * 255 / f.maskG : 0;
    b = f.maskB ? b * 255 / f.maskB : 0;
  }
  return plat::Rgb(r, g, b);
}

// Takes the pointer by reference and clears it, so a second release of the same member does
// nothing.
template <typename T>
void ReleaseObject(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

FontDesc DefaultFontDesc = MakeDefaultFontDesc();

// RenderFullCache steps through this two bytes at a time, so each entry must be a double-byte
// character; a single-byte one would shift all that follow.
const char FullWidthGlyphList[] =
    "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×"
    "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ガギグゲゴザジズゼゾダヂヅデトバビブベボヴパピプペポァィゥェォッャュョ"
    "□■☆★％＆＜＞：";

// The vector is allocated and not deleted, so a font destroyed at program exit can still take
// itself off a live list.
std::vector<Font*>& FontList = *new std::vector<Font*>;
Font MainFont;

// ---- the glyph caches

FastFont::FastFont(int type, int cellWidth, int cellHeight, int columns, int rows)
    : type(type),
      cellWidth(cellWidth),
      cellHeight(cellHeight),
      columns(columns),
      rows(rows),
      capacity(columns * rows) {}

FastFont::~FastFont() { DDReleaseSurface(&surface); }

bool FastFont::CreateSurface() {
  return DDCreateSurface(&surface, columns * cellWidth, rows * cellHeight, 1, 0, 0, 0, 0);
}

// Only reserves a cell and records it; the caller must draw the glyph there. Cells fill row by
// row: with 32 columns of 16 by 16 cells, entry 33 lies at (16, 16). A character added twice takes
// two cells, but emplace keeps the first, so Find goes on returning that one.
bool FastFont::AddGlyph(const char* twoBytes) {
  if (count >= capacity) return false;
  GlyphEntry e;
  e.code[0] = static_cast<unsigned char>(twoBytes[0]);
  e.code[1] = static_cast<unsigned char>(twoBytes[1]);
  e.index = count;
  e.x = (count % columns) * cellWidth;
  e.y = (count / columns) * cellHeight;
  glyphs.push_back(e);
  first_.emplace(CodeOf(twoBytes), count);
  ++count;
  return true;
}

// The pointer refers into the glyphs vector, so it holds only until the next AddGlyph, which may
// move the entries.
const FastFont::GlyphEntry* FastFont::Find(const char* twoBytes) const {
  auto it = first_.find(CodeOf(twoBytes));
  return it == first_.end() ? nullptr : &glyphs[static_cast<std::size_t>(it->second)];
}

// The byte itself is the cell number, so no lookup is needed: in a sheet of 16 columns, 'A' (65)
// is at column 1, row 4.
void FastFont::DrawCode(SD* dst, int x, int y, unsigned char code, int transparent) {
  if (columns <= 0) return;
  DDBlt(dst, x, y, cellWidth, cellHeight, &surface, (code % columns) * cellWidth,
        (code / columns) * cellHeight, transparent);
}

bool FastFont::DrawCached(SD* dst, int x, int y, const char* twoBytes, int transparent) {
  const GlyphEntry* e = Find(twoBytes);
  if (!e) return false;
  DDBlt(dst, x, y, cellWidth, cellHeight, &surface, e->x, e->y, transparent);
  return true;
}

// ---- the font

Font::Font() = default;

Font::~Font() {
  Release();
  FontList.erase(std::remove(FontList.begin(), FontList.end(), this), FontList.end());
}

bool Font::HasIconSheet() const { return HasSurface(iconSheet); }

// GDI needs a different form of colour at 8 bits than at the deeper modes, where the value worked
// out in Create serves.
std::uint32_t Font::GdiDrawColor() const {
  // An 8-bit surface takes the palette entry itself, which the hardware
  // palette holds in the font's colour while a cache is drawn.
  if (DDBitsPerPixel == 8) return plat::PaletteIndex(std::clamp(paletteNumber, 0, 255));
  return color;
}

// May be called again on a live font: the font objects and caches are replaced, while an existing
// work surface is kept. Without a display context it returns false before changing anything.
bool Font::Create(const char* face, int w, int h, int cw, int ch, int pal, SD* slotSd, int v1,
                  int v2, SD* icon, int fast) {
  if (!lpDTCon && !lpDDCon) return false;
  const char* name = face ? face : "";
  width = w;
  height = h;
  cellWidth = cw;
  cellHeight = ch;
  paletteNumber = pal;
  slot = slotSd;
  value1 = v1;
  value2 = v2;
  iconSheet = icon;
  icons = icon != nullptr ? 1 : 0;
  fastMode = fast;
  color = FontColor(pal);

  // A font made again gives its old objects back first.
  ReleaseObject(d3dFont);
  ReleaseObject(sprite);
  plat::DeleteFont(gdiFont);
  gdiFont = nullptr;

  // Made under both back ends, because MeasureText takes its widths from the GDI font even when
  // Direct3D draws the text.
  gdiFont = plat::CreateFontA(h, w, 0, 0, 400, 0, 0, 0, plat::SHIFTJIS_CHARSET, 0, 0, 0, 0, name);
  if (lpDTCon) {
    // At most 32 bytes are copied into 33 zeroed ones, so the name stays terminated however long
    // it was.
    char face32[33] = {};
    std::memcpy(face32, name, strnlen(name, 32));
    if (plat::D3DXCreateFontA(lpDevice, h, 0, 400, 0, 0, plat::SHIFTJIS_CHARSET, 0, 0, 0, face32,
                              &d3dFont) != plat::D3D_OK) {
      d3dFont = nullptr;
      DebugLogF("D3DXCreateFont Err");
    }
    if (plat::D3DXCreateSprite(lpDevice, &sprite) != plat::D3D_OK) sprite = nullptr;
  }
  // The work surface has the size of the back buffer and is made only when absent. Without it text
  // cannot be composed, so failure closes the program and leaves a new font off the list.
  if (!HasSurface(&Work) &&
      !DDCreateSurface(&Work, BackBuffer.width, BackBuffer.height, 1, 0, 0, 0, 0)) {
    DebugLogF("DDCreateSurface Font::Work");
    plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
    return false;
  }

  // A font made again takes a new id, but the search keeps it from being listed twice, which would
  // have it restored twice.
  id = lpDTCon ? lpDTCon->nextFontId++ : lpDDCon->nextFontId++;
  if (std::find(FontList.begin(), FontList.end(), this) == FontList.end()) FontList.push_back(this);

  m_lpFastFont_Half.reset();
  m_lpFastFont_FullAdd.reset();
  if (fastMode == 0) return true;
  // The caches are grids of equal cells, so they need both cell sizes. The font still counts as
  // created without them.
  if (cellWidth <= 0 || cellHeight <= 0) {
    DebugLogF("※フォントクラスで文字間が未設定！");
    return true;
  }
  // 16 by 16 cells hold one for each of the 256 byte values; with 8 by 16 cells the sheet is 128
  // by 256 pixels.
  m_lpFastFont_Half = std::make_unique<FastFont>(0, cellWidth, cellHeight, 16, 16);
  if (!m_lpFastFont_Half->CreateSurface()) {
    DebugLogF("m_lpFastFont_Half Err");
    plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
    m_lpFastFont_Half.reset();
  }
  int columns, rows;
  // The grid is bounded by the surface size and by a fixed number of cells. With 16 by 16 cells
  // Direct3D gets 32 by 32, or 1024 glyphs; DirectDraw on a 640 by 480 back buffer gets 32 by 30,
  // or 960.
  if (lpDTCon) {
    columns = std::min(1024 / cellWidth, 32);
    rows = std::min(1024 / cellHeight, 32);
  } else {
    columns = std::min(BackBuffer.width / cellWidth, 32);
    rows = std::min(BackBuffer.height / cellHeight, 30);
  }
  m_lpFastFont_FullAdd = std::make_unique<FastFont>(1, cellWidth, cellHeight, columns, rows);
  // A cell larger than the limit gives 0 columns or rows, which is caught before a surface of no
  // size is asked for. The reset pointer makes later code treat the cache as absent.
  if (columns <= 0 || rows <= 0 || !m_lpFastFont_FullAdd->CreateSurface()) {
    DebugLogF("m_lpFastFont_FullAdd Err");
    plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
    m_lpFastFont_FullAdd.reset();
  }
  // Both return at once when their cache could not be made.
  RenderHalfCache();
  RenderFullCache(false);
  return true;
}

template <typename Draw>
void Font::DrawIntoSurface(SD* surface, Draw&& draw) {
  // The sprite is ended before the old render target returns, since ending it is what sends its
  // batched glyphs to the bound surface. If the scene or target cannot be set, draw is not called.
  if (lpDTCon) {
    if (!BeginSceneOnce() || !SetRenderTargetSurface(surface)) return;
    bool begun = sprite && sprite->Begin(plat::D3DXSPRITE_ALPHABLEND) == plat::D3D_OK;
    draw(nullptr);
    if (begun) sprite->End();
    RestoreCurrentRenderTarget();
    return;
  }
  plat::DirectDrawSurface* dds = DirectDrawOf(surface);
  plat::DeviceContext* dc = nullptr;
  if (!dds || dds->GetDC(&dc) != plat::DD_OK) return;
  const int pal = std::clamp(paletteNumber, 0, 255);
  // At 8 bits the font's palette entry may hold another colour for the moment, as during a fade.
  // It is set to the base colour while GDI draws and put back to the screen's colour afterwards.
  const bool setEntry = DDBitsPerPixel == 8 && DDPalette;
  if (setEntry) DDPalette->SetEntries(0, static_cast<std::uint32_t>(pal), 1, &BasePalette[pal]);
  draw(dc);
  if (setEntry) DDPalette->SetEntries(0, static_cast<std::uint32_t>(pal), 1, &ScreenPalette[pal]);
  dds->ReleaseDC(dc);
}

// The count is in bytes, so a full-width character is 2. Under Direct3D dc is not used and may be
// null; under DirectDraw it must be a live device context.
void Font::DrawLineText(plat::DeviceContext* dc, int x, int y, const char* text, int count) {
  if (lpDTCon) {
    if (!d3dFont) return;
    // The rectangle has no size and only gives the starting point; DT_NOCLIP lets the text run
    // beyond it.
    plat::Rect r{x, y, x, y};
    d3dFont->DrawTextA(sprite, text, count, &r, plat::DT_NOCLIP | plat::DT_SINGLELINE, color);
  } else {
    plat::TextOut(dc, gdiFont, x, y, text, count, GdiDrawColor());
  }
}

// Binds and frees the cache surface around this one glyph, so that the caller can copy from the
// cell as soon as this returns.
void Font::DrawCacheCell(FastFont* cache, int x, int y, const char* bytes, int count) {
  DrawIntoSurface(&cache->surface, [&](plat::DeviceContext* dc) {
    // A half-width glyph sits inset in its cell, as DrawGlyph places it.
    int gx = count == 1 ? x + (cellWidth >> 3) : x;
    int gy = count == 1 ? y + (cellHeight >> 4) - 1 : y;
    DrawLineText(dc, gx, gy, bytes, count);
  });
}

// Also serves to redraw a lost sheet, as it needs nothing but the font. The glyphs share one
// DrawIntoSurface call, so the surface is bound once and not per byte.
void Font::RenderHalfCache() {
  FastFont* cache = m_lpFastFont_Half.get();
  if (!cache) return;
  DDFillSurface(&cache->surface, 0);
  // Every byte code alone in its cell: byte b at column b mod 16, row b / 16.
  // Row 0, the control codes, stays empty.
  DrawIntoSurface(&cache->surface, [&](plat::DeviceContext* dc) {
    for (int b = 16; b < 256; ++b) {
      if (b == ' ') continue;
      const char c = static_cast<char>(b);
      int x = (b % 16) * cellWidth + (cellWidth >> 3);
      int y = (b / 16) * cellHeight + (cellHeight >> 4) - 1;
      DrawLineText(dc, x, y, &c, 1);
    }
  });
}

// With rebuild false the cache must be new, since the starting characters are added to its list.
// With rebuild true the list is kept, including characters added while drawing, and each glyph
// returns to the cell its entry names.
void Font::RenderFullCache(bool rebuild) {
  FastFont* cache = m_lpFastFont_FullAdd.get();
  if (!cache) return;
  if (!rebuild) {
    for (const char* p = FullWidthGlyphList; p[0] && p[1]; p += 2) {
      if (!cache->AddGlyph(p)) break;
    }
  }
  DDFillSurface(&cache->surface, 0);
  DrawIntoSurface(&cache->surface, [&](plat::DeviceContext* dc) {
    for (const FastFont::GlyphEntry& e : cache->glyphs) {
      DrawLineText(dc, e.x, e.y, reinterpret_cast<const char*>(e.code), 2);
    }
  });
}

void Font::DrawGlyph(SD* surface, plat::DeviceContext* dc, int x, int y, const char* chars,
                     int count) {
  // A half-width glyph is moved in by an eighth of the cell width and down by a sixteenth of its
  // height less one: a 16 by 32 cell gives 2 and 1. The caches use the same inset, so cached and
  // direct glyphs line up.
  const int gx = count == 1 ? x + (cellWidth >> 3) : x;
  const int gy = count == 1 ? y + (cellHeight >> 4) - 1 : y;
  if (lpDTCon && fastMode) {
    // Outside DrawText's own set-up: the glyph binds its surface itself.
    DrawIntoSurface(surface, [&](plat::DeviceContext*) { DrawLineText(nullptr, gx, gy, chars, count); });
    return;
  }
  DrawLineText(dc, gx, gy, chars, count);
}

// Works with two positions: direct glyphs go to surface at (x, y), cached ones to finalDst at (fx,
// fy). When text is composed on the work surface these differ, and the later copy of that surface
// brings the direct glyphs to their place among the cached ones.
void Font::DrawChars(SD* surface, plat::DeviceContext* dc, int x, int y, SD* finalDst, int fx,
                     int fy, const char* text, int iconsOn) {
  if (!text) return;
  BeginSpriteBatch(1);
  // Proportional text goes out a whole line at a time, leaving the spacing to the font; the caches
  // and icons take no part.
  if (cellWidth == 0) {
    int lineY = y;
    for (const char* p = text;;) {
      int n = LineLength(p);
      DrawLineText(dc, x, lineY, p, n);
      lineY += cellHeight;
      p += n;
      if (*p != '\n') break;
      ++p;
    }
    FlushSpriteBatch();
    return;
  }
  FastFont* full = m_lpFastFont_FullAdd.get();
  FastFont* half = m_lpFastFont_Half.get();
  const bool cached = fastMode && finalDst;
  int col = 0, row = 0;
  for (const char* p = text; *p;) {
    if (IsDoubleByte(p)) {
      if (IsFullWidthSpace(p)) {
        // advances, draws nothing
      } else if (!cached || !full) {
        DrawGlyph(surface, dc, x + col, y + row, p, 2);
      } else if (full->DrawCached(finalDst, fx + col, fy + row, p, 1)) {
        // from the cache
      } else if (full->AddGlyph(p)) {
        const FastFont::GlyphEntry& e = full->glyphs.back();
        DrawCacheCell(full, e.x, e.y, p, 2);
        full->DrawCached(finalDst, fx + col, fy + row, p, 1);
      } else {
        // The cache is full: drawn directly, not cached.
        DrawGlyph(surface, dc, x + col, y + row, p, 2);
      }
      // A full-width character advances one cell, just as a half-width one does, which is why
      // MeasureTextFixed can multiply a character count by the cell width.
      col += cellWidth;
      p += 2;
      continue;
    }
    const auto b = static_cast<unsigned char>(*p++);
    if (b == ' ') {
      col += cellWidth;
    } else if (iconsOn && HasIconSheet() && b >= 'a' && b <= 'z') {
      col += cellWidth;  // DrawIcons draws it
    } else if (b == '\n') {
      row += cellHeight;
      col = 0;
    } else {
      if (cached && half) {
        // A byte below 16 copies a cell of the empty first row: it takes up a place and shows
        // nothing.
        half->DrawCode(finalDst, fx + col, fy + row, b, 1);
      } else {
        const char c = static_cast<char>(b);
        DrawGlyph(surface, dc, x + col, y + row, &c, 1);
      }
      col += cellWidth;
    }
  }
  FlushSpriteBatch();
}

void Font::DrawIcons(SD* dst, int x, int y, const char* text) {
  // Icons need fixed cells, since in proportional text no gap is left for them.
  if (!icons || !HasIconSheet() || cellWidth == 0 || !text) return;
  BeginSpriteBatch(0);
  int col = 0, row = 0;
  for (const char* p = text; *p;) {
    if (IsDoubleByte(p)) {
      col += cellWidth;
      p += 2;
      continue;
    }
    const auto b = static_cast<unsigned char>(*p++);
    if (b == '\n') {
      row += cellHeight;
      col = 0;
      continue;
    }
    if (b >= 'a' && b <= 'z') {
      // The sheet is one row of cells in alphabetical order: 'c' with 16-pixel cells is taken from
      // x = 32.
      DDBlt(dst, x + col, y + row, cellWidth, cellHeight, iconSheet, cellWidth * (b - 'a'), 0, 1);
    }
    col += cellWidth;
  }
  FlushSpriteBatch();
}

void Font::DrawOnRenderTarget(SD* surface, int x, int y, SD* finalDst, int fx, int fy,
                              const char* text, int noIcons) {
  bool begun = false;
  // Without the caches a single scene, target and sprite serve the whole text. In fast mode this
  // is skipped, because glyphs may have to go into a cache surface between two copies, and each
  // direct glyph binds its own target.
  if (!fastMode) {
    if (!BeginSceneOnce() || !SetRenderTargetSurface(surface)) return;
    begun = sprite && sprite->Begin(plat::D3DXSPRITE_ALPHABLEND | plat::D3DXSPRITE_SORT_TEXTURE) ==
                          plat::D3D_OK;
  }
  DrawChars(surface, nullptr, x, y, finalDst, fx, fy, text, noIcons ? 0 : icons);
  if (begun) sprite->End();
  // Icons are blits and not sprite text, so they wait until the sprite has ended. They go to the
  // same surface as the direct glyphs, so text composed on the work surface carries them along in
  // its copy.
  if (!noIcons) DrawIcons(surface, x, y, text);
  if (!fastMode) RestoreCurrentRenderTarget();
}

void Font::DrawText(SD* dst, int x, int y, const char* text, int noIcons) {
  if (!dst || !text) return;
  if (lpDTCon) {
    // What is drawn on the back buffer goes where the fills and blits go.
    SD* target = dst;
    RedirectToVirtualBackBuffer(&target);
    ResolveSurfaceAlias(&target);
    if (!target->lpDT) return;
    if (target->lpDT->renderTarget) {
      DrawOnRenderTarget(target, x, y, target, x, y, text, noIcons);
      return;
    }
    TextExtent e = cellWidth ? MeasureTextFixed(text) : MeasureText(nullptr, text);
    // Only the area of this text is cleared, as only that area is copied; leftovers of an earlier
    // text would otherwise show through.
    DDFillRect(&Work, 0, 0, e.width, e.height, 0);
    DrawOnRenderTarget(&Work, 0, 0, dst, x, y, text, noIcons);
    DDBlt(dst, x, y, e.width, e.height, &Work, 0, 0, 1);
    return;
  }
  if (!lpDDCon) return;
  TextExtent e = cellWidth ? MeasureTextFixed(text) : MeasureText(nullptr, text);
  DDFillRect(&Work, 0, 0, e.width, e.height, 0);
  plat::DirectDrawSurface* work = DirectDrawOf(&Work);
  plat::DeviceContext* dc = nullptr;
  if (!work || work->GetDC(&dc) != plat::DD_OK) return;
  DrawChars(&Work, dc, 0, 0, dst, x, y, text, noIcons ? 0 : icons);
  // The device context must be given back before the blit, as DirectDraw does not copy from a
  // surface whose context is still out.
  work->ReleaseDC(dc);
  DDBlt(dst, x, y, e.width, e.height, &Work, 0, 0, 1);
  if (!noIcons) DrawIcons(dst, x, y, text);
}

// The width is that of the widest line and the height counts lines: an empty text is one line, and
// "A\n" is two. The device context is not used.
TextExtent Font::MeasureText(plat::DeviceContext*, const char* text) {
  TextExtent e;
  if (!text) return e;
  int lines = 0;
  for (const char* p = text;;) {
    int n = LineLength(p);
    e.width = std::max(e.width, plat::GetTextExtent(gdiFont, p, n).cx);
    ++lines;
    p += n;
    if (*p != '\n') break;
    ++p;
  }
  e.height = lines * cellHeight;
  return e;
}

TextExtent Font::MeasureTextFixed(const char* text) {
  TextExtent e;
  if (!text) return e;
  int lines = 0, widest = 0;
  std::string line;
  for (const char* p = text;;) {
    int n = LineLength(p);
    // CountDisplayChars runs to the terminator, so each line is copied out first. "AB\nC" in 8 by
    // 16 cells gives 2 characters at the widest and 2 lines, so 16 by 32.
    line.assign(p, static_cast<std::size_t>(n));
    widest = std::max(widest, CountDisplayChars(line.c_str()));
    ++lines;
    p += n;
    if (*p != '\n') break;
    ++p;
  }
  e.width = widest * cellWidth;
  e.height = lines * cellHeight;
  return e;
}

// Under Direct3D only a cache marked as lost is redrawn, and its mark is cleared afterwards. Under
// DirectDraw, restoring a surface returns its memory but not its picture, so both caches are
// redrawn; the work surface needs no redrawing because DrawText clears what it uses.
void Font::Restore() {
  if (lpDTCon) {
    if (m_lpFastFont_Half && m_lpFastFont_Half->surface.contentLost) {
      RenderHalfCache();
      m_lpFastFont_Half->surface.contentLost = 0;
    }
    if (m_lpFastFont_FullAdd && m_lpFastFont_FullAdd->surface.contentLost) {
      RenderFullCache(true);
      m_lpFastFont_FullAdd->surface.contentLost = 0;
    }
    return;
  }
  if (!lpDDCon) return;
  if (plat::DirectDrawSurface* work = DirectDrawOf(&Work)) {
    if (work->IsLost() == plat::DDERR_SURFACELOST) work->Restore();
  }
  for (FastFont* cache : {m_lpFastFont_Half.get(), m_lpFastFont_FullAdd.get()}) {
    if (!cache) continue;
    plat::DirectDrawSurface* s = DirectDrawOf(&cache->surface);
    if (s && s->IsLost() == plat::DDERR_SURFACELOST) s->Restore();
  }
  RenderHalfCache();
  RenderFullCache(true);
}

// Leaves the font on the list and its settings in place. The work surface goes too, so a later
// Create makes a new one.
void Font::Release() {
  ReleaseObject(d3dFont);
  ReleaseObject(sprite);
  plat::DeleteFont(gdiFont);
  gdiFont = nullptr;
  m_lpFastFont_Half.reset();
  m_lpFastFont_FullAdd.reset();
  DDReleaseSurface(&Work);
}

// The index serves only the log. Under DirectDraw both pointers are null and nothing is told.
void Font::NotifyLostDevice(int index) {
  DebugLogF("Font i = %d", index);
  if (d3dFont) {
    plat::HResult hr = d3dFont->OnLostDevice();
    if (hr != plat::D3D_OK) DebugLogF("lpFont->OnLostDevice hr = %d", static_cast<int>(hr));
  }
  if (sprite) {
    plat::HResult hr = sprite->OnLostDevice();
    if (hr != plat::D3D_OK) DebugLogF("lpFont->OnLostDevice hr = %d", static_cast<int>(hr));
  }
}

// ---- the font list and helpers

bool CreateFonts(Font fonts[], FontDesc descs[], int count) {
  for (int i = 0; i < count; ++i) {
    const FontDesc& d = descs[i];
    fonts[i].Create(d.face, d.width, d.height, d.cellWidth, d.cellHeight, d.paletteNumber,
                    SlotOf(d.slotIndex), d.value1, d.value2, SlotOf(d.iconSheetIndex), d.fastMode);
  }
  return true;
}

int CountDisplayChars(const char* text) {
  if (!text) return 0;
  int n = 0;
  for (const char* p = text; *p;) {
    if (IsDoubleByte(p)) {
      p += 2;
      ++n;
    } else {
      n += *p != '\n';
      ++p;
    }
  }
  return n;
}

// Searching byte by byte cannot split a character, because the trail bytes of Shift-JIS start at
// 0x40, well above "\n".
int LineLength(const char* text) {
  if (!text) return 0;
  const char* end = std::strchr(text, '\n');
  return static_cast<int>(end ? end - text : std::strlen(text));
}

void NotifyFontsLostDevice() {
  int i = 0;
  for (Font* f : FontList) f->NotifyLostDevice(i++);
}

void RestoreFonts() {
  for (Font* f : FontList) f->Restore();
}

void ResetFontState() {
  for (Font* f : FontList) f->Release();
  // MainFont is on the list only once Create has put it there, so it is released by name as well.
  MainFont.Release();
  FontList.clear();
  DefaultFontDesc = MakeDefaultFontDesc();
}
