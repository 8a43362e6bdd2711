#pragma once
// Windows fonts by face name, as GDI makes them: CreateFontA with GDI's
// height rule (a positive height is the cell height, ascent plus descent; a
// negative one the character height, the em size), text extents and text
// output onto device contexts, all on CP932 text. Glyphs are drawn without
// anti-aliasing, so a colour-keyed copy of drawn text never keeps a fringe of
// half-blended pixels. The faces come from a back end: FreeType with
// fontconfig for the program, a fake with block glyphs for tests.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bitmap.hpp"

namespace plat {

// One glyph as a 1-bit mask placed from the pen position on the cell's top edge.
struct Glyph {
  int advance = 0;  // pixels to the next pen position
  int left = 0;     // from the pen to the mask's first column
  int top = 0;      // from the cell's top to the mask's first row
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> mask;  // width x height, 1 where the glyph covers
  bool Covers(int x, int y) const { return mask[static_cast<std::size_t>(y) * width + x] != 0; }
  // The mask as runs of covered pixels in a row, for drawing a run at a time.
  struct Run {
    int x, y, length;  // in the mask
  };
  std::vector<Run> runs;
  void MakeRuns();
};

// What a font is made from, after the face name has been mapped.
struct FaceRequest {
  std::string family;  // fontconfig family, UTF-8
  int height = 0;      // GDI's rule: > 0 cell height, < 0 character height, 0 a default
  int width = 0;       // average character width; 0 the face's own
  int weight = 400;
};

// A face at one size.
class FontFace {
 public:
  virtual ~FontFace() = default;
  virtual int Ascent() const = 0;   // rows above the baseline, internal leading included
  virtual int Descent() const = 0;  // rows below it
  // A code point the face lacks gives its missing-glyph shape.
  virtual Glyph Render(char32_t codePoint) = 0;
};

class FontBackend {
 public:
  virtual ~FontBackend() = default;
  // Null when no face at all can be had for the request.
  virtual std::unique_ptr<FontFace> Open(const FaceRequest& request) = 0;
};

// Null puts the FreeType back end back, which is also the default.
void SetFontBackend(std::unique_ptr<FontBackend> backend);
FontBackend& GetFontBackend();
std::unique_ptr<FontBackend> MakeFreeTypeFonts();

// The family a Windows face name (CP932) is drawn with: the Windows Japanese
// faces map to the IPA fonts; any other name is asked of fontconfig as it is.
std::string MapFaceName(std::string_view cp932Face);
// The family used when a face cannot be found.
constexpr const char* kFallbackFamily = "IPAGothic";

// Second byte of a two-byte CP932 character: 0x40-0x7E and 0x80-0xFC.
constexpr bool IsCp932TrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// CP932 text, character by character: a lead byte with a trail byte after it
// is one code, lead << 8 | trail; any other byte is a code of its own. A lead
// byte at the end stands alone, so no text is read past its end.
struct Cp932Char {
  unsigned code = 0;
  int bytes = 1;
};
Cp932Char NextCp932Char(const char* text, int count, int at);
// The Unicode code point of a code; '?' when it has none.
char32_t Cp932CodeToUnicode(unsigned code);

// GDI's colour value 0x00BBGGRR; PALETTEINDEX(i) names a palette entry of an
// 8-bit target directly.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r & 0xFF) | static_cast<std::uint32_t>(g & 0xFF) << 8 |
         static_cast<std::uint32_t>(b & 0xFF) << 16;
}
constexpr std::uint32_t PaletteIndex(int i) { return 0x01000000u | static_cast<std::uint32_t>(i & 0xFF); }

constexpr std::uint32_t FW_NORMAL = 400;
constexpr std::uint32_t SHIFTJIS_CHARSET = 128;

// A font made by CreateFontA; its glyphs are rendered once and kept.
class GdiFont {
 public:
  GdiFont(std::unique_ptr<FontFace> face, const FaceRequest& request);
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;

  int CellHeight() const { return ascent_ + descent_; }
  int Ascent() const { return ascent_; }
  const FaceRequest& Request() const { return request_; }
  const Glyph& GlyphOf(unsigned cp932Code);

 private:
  std::unique_ptr<FontFace> face_;
  FaceRequest request_;
  int ascent_;
  int descent_;
  std::vector<Glyph> single_;  // byte codes, rendered on first use
  std::vector<bool> singleDone_;
  std::unordered_map<unsigned, Glyph> double_;
};

// Null only when no face at all is installed. Escapement, orientation,
// precisions, quality and pitch are taken and have no effect: the program
// asks for none of them.
GdiFont* CreateFontA(int height, int width, int escapement, int orientation, int weight,
                     std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut,
                     std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                     std::uint32_t quality, std::uint32_t pitchAndFamily, const char* face);
void DeleteFont(GdiFont* font);
int LiveFonts();  // fonts made and not deleted (tests check for leaks)

struct TextSize {
  int cx = 0;
  int cy = 0;
};
// GetTextExtentPoint32: the advance of count bytes of text, by the cell height.
TextSize GetTextExtent(GdiFont* font, const char* text, int count);

// Calls run(x, y, length) for every run of pixels of a row that the text
// covers, with its cell's top-left corner at (x, y); lines are not broken.
template <typename RunFn>
void ForEachTextRun(GdiFont& font, int x, int y, const char* text, int count, RunFn&& run) {
  int pen = x;
  for (int at = 0; at < count;) {
    Cp932Char c = NextCp932Char(text, count, at);
    at += c.bytes;
    const Glyph& g = font.GlyphOf(c.code);
    for (const Glyph::Run& r : g.runs) run(pen + g.left + r.x, y + g.top + r.y, r.length);
    pen += g.advance;
  }
}

// TextOut with a transparent background: covered pixels inside the target
// take the colour; nothing else changes.
bool TextOut(DeviceContext* dc, GdiFont* font, int x, int y, const char* text, int count,
             std::uint32_t colorRef);

}  // namespace plat
