/*
 * Turns CP932 text into cached 1-bit glyphs and paints them on device contexts. CreateFontA maps
 * the face name, asks the current back end for a face and wraps it in a font that the caller hands
 * back through DeleteFont. Measuring and drawing both split the text with NextCp932Char and fetch
 * each code through GlyphOf, so a measured width matches the pen movement when drawn. The back end
 * and the count of live fonts are shared by the whole process and carry no lock.
 */
#include "platform/fonts.hpp"

#include <algorithm>
#include <cstring>

#include "platform/pixel_rows.hpp"
#include "platform/text.hpp"

namespace plat {
namespace {

// Empty until GetFontBackend first needs it, and empty again after a null is set, which makes that
// function build the default anew.
std::unique_ptr<FontBackend>& Backend() {
  static std::unique_ptr<FontBackend> backend;
  return backend;
}

int g_liveFonts = 0;

// Windows' Japanese faces (CP932, as this file is compiled) and the IPA fonts
// that stand in for them.
struct FaceAlias {
  const char* windows;
  const char* family;
};
const FaceAlias kFaceAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},       {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},   {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},    {"MS Mincho", "IPAMincho"},
    {"MS PMincho", "IPAPMincho"},
};

// Reads just the first character and does not check continuation bytes. E3 82 BD gives 0x3000 |
// 0x80 | 0x3D = U+30BD; an empty or cut-off sequence gives '?'.
char32_t DecodeFirstUtf8(const std::string& s) {
  if (s.empty()) return U'?';
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned c = b(0);
  if (c < 0x80) return c;
  if (c >= 0xC0 && c < 0xE0 && s.size() >= 2) return (c & 0x1F) << 6 | (b(1) & 0x3F);
  if (c >= 0xE0 && c < 0xF0 && s.size() >= 3) {
    return (c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  }
  if (c >= 0xF0 && s.size() >= 4) {
    return (c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
  return U'?';
}

}  // namespace

// Fonts already made own their faces, so a change reaches only later CreateFontA calls.
void SetFontBackend(std::unique_ptr<FontBackend> backend) { Backend() = std::move(backend); }

FontBackend& GetFontBackend() {
  if (!Backend()) Backend() = MakeFreeTypeFonts();
  return *Backend();
}

std::string MapFaceName(std::string_view cp932Face) {
  // Names are compared byte for byte, so another letter case misses the table and is passed on as
  // an ordinary family name.
  for (const FaceAlias& a : kFaceAliases) {
    if (cp932Face == a.windows) return a.family;
  }
  return cp932Face.empty() ? kFallbackFamily : Cp932ToUtf8(cp932Face);
}

Cp932Char NextCp932Char(const char* text, int count, int at) {
  auto lead = static_cast<unsigned char>(text[at]);
  if (IsLeadByte(lead) && at + 1 < count) {
    auto trail = static_cast<unsigned char>(text[at + 1]);
    if (IsCp932TrailByte(trail)) return Cp932Char{static_cast<unsigned>(lead) << 8 | trail, 2};
  }
  return Cp932Char{lead, 1};
}

char32_t Cp932CodeToUnicode(unsigned code) {
  if (code < 0x80) return code;
  char bytes[2];
  std::size_t n = 0;
  // Codes up to 0xFF go as one byte; a leading zero byte would otherwise be decoded as the first
  // character.
  if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
  bytes[n++] = static_cast<char>(code & 0xFF);
  return DecodeFirstUtf8(Cp932ToUtf8(std::string_view(bytes, n)));
}

void Glyph::MakeRuns() {
  runs.clear();
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width;) {
      if (!Covers(col, row)) {
        ++col;
        continue;
      }
      // Each run stays within one row: the inner loop stops at the mask's right edge even if the
      // next row starts covered.
      const int start = col;
      while (col < width && Covers(col, row)) ++col;
      runs.push_back(Run{start, row, col - start});
    }
  }
}

// ---- the font object

GdiFont::GdiFont(std::unique_ptr<FontFace> face, const FaceRequest& request)
    : face_(std::move(face)),
      request_(request),
      ascent_(face_->Ascent()),
      descent_(face_->Descent()),
      single_(256),
      singleDone_(256, false) {}

// The returned reference stays good for the font's life: single_ is never resized after
// construction, and an unordered_map does not move its elements when it grows.
const Glyph& GdiFont::GlyphOf(unsigned code) {
  if (code < 256) {
    // A separate flag is needed because a blank glyph, such as a space, has an empty mask just
    // like one not yet rendered.
    if (!singleDone_[code]) {
      single_[code] = face_->Render(Cp932CodeToUnicode(code));
      single_[code].MakeRuns();
      singleDone_[code] = true;
    }
    return single_[code];
  }
  auto it = double_.find(code);
  if (it == double_.end()) {
    it = double_.emplace(code, face_->Render(Cp932CodeToUnicode(code))).first;
    it->second.MakeRuns();
  }
  return it->second;
}

GdiFont* CreateFontA(int height, int width, int, int, int weight, std::uint32_t, std::uint32_t,
                     std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t, const char* face) {
  FaceRequest request;
  // At most 32 bytes are read, so a name filling a fixed-size field needs no terminator. A null
  // face becomes an empty name and gets the fallback family.
  request.family = MapFaceName(face ? std::string_view(face, strnlen(face, 32)) : "");
  request.height = height;
  request.width = width;
  request.weight = weight > 0 ? weight : 400;
  std::unique_ptr<FontFace> opened = GetFontBackend().Open(request);
  if (!opened) return nullptr;
  ++g_liveFonts;
  return new GdiFont(std::move(opened), request);
}

void DeleteFont(GdiFont* font) {
  if (!font) return;
  --g_liveFonts;
  delete font;
}

int LiveFonts() { return g_liveFonts; }

TextSize GetTextExtent(GdiFont* font, const char* text, int count) {
  TextSize size;
  if (!font) return size;
  size.cy = font->CellHeight();
  if (!text) return size;
  for (int at = 0; at < count;) {
    Cp932Char c = NextCp932Char(text, count, at);
    at += c.bytes;
    size.cx += font->GlyphOf(c.code).advance;
  }
  return size;
}

bool TextOut(DeviceContext* dc, GdiFont* font, int x, int y, const char* text, int count,
             std::uint32_t colorRef) {
  if (!dc || !font || !text || count < 0) return false;
  const PixelTarget& t = dc->Target();
  if (!t.pixels) return false;
  std::uint32_t value;
  // A palette index is honoured on 8-bit targets alone; at other depths the top byte is dropped
  // and the rest is read as a colour.
  if ((colorRef >> 24) == 0x01 && t.bitsPerPixel == 8) {
    value = colorRef & 0xFF;
  } else {
    // Swaps red and blue: 0x00563412 (red 0x12, green 0x34, blue 0x56) becomes 0x123456 for
    // PackColor.
    std::uint32_t rgb = (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
    value = PackColor(t, rgb);
  }
  const int bytes = t.bitsPerPixel / 8;
  ForEachTextRun(*font, x, y, text, count, [&](int px, int py, int n) {
    if (py < 0 || py >= t.height) return;
    // Clips the run to the row: px = -3 with n = 8 leaves columns 0 to 4. Without this the write
    // would land in a neighbouring row or outside the pixels.
    const int x0 = std::max(px, 0), x1 = std::min(px + n, t.width);
    if (x0 >= x1) return;
    std::uint8_t* p = t.pixels + static_cast<std::ptrdiff_t>(py) * t.pitch + x0 * bytes;
    switch (bytes) {
      case 1: FillRun<1>(p, x1 - x0, value); break;
      case 2: FillRun<2>(p, x1 - x0, value); break;
      case 4: FillRun<4>(p, x1 - x0, value); break;
      default:
        // Three-byte pixels come here, lowest byte first: a value of 0x123456 is stored as 56 34
        // 12 for each pixel.
        for (int i = 0; i < (x1 - x0) * bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * (i % bytes)));
        break;
    }
  });
  return true;
}

}  // namespace plat
