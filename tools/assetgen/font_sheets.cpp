// The bitmap-font sheets, rasterised from IPA Gothic: 16 x 16 cells where
// byte b sits at column b mod 16, row b / 16. ASCII (rows 2-7) and the
// katakana (rows 10-13, where the half-width katakana bytes point) are drawn
// full-width to fill the square cells; the hiragana the text markup draws
// for bytes 0xA6-0xBF sit in rows 0 and 1, those for 0xC0-0xDD in rows 8
// and 9. The frame-rate sheet holds half-width ASCII in 8 x 16 cells.
#include <cstdio>
#include <string>

#include "pixel_canvas.hpp"
#include "platform/fonts.hpp"
#include "platform/text.hpp"
#include "writers.hpp"

namespace assetgen {
namespace {

// The katakana of the half-width bytes 0xA1-0xDF, full-width, in byte order.
const char* const kKatakana[63] = {
    "。", "「", "」", "、", "・", "ヲ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ャ", "ュ", "ョ", "ッ", "ー",
    "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ", "タ",
    "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ",
    "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ン", "゛", "゜"};
// The hiragana drawn for the bytes 0xA6-0xDD in hiragana mode.
const char* const kHiragana[56] = {
    "を", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ゃ", "ゅ", "ょ", "っ", "ー", "あ", "い", "う",
    "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち",
    "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま",
    "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "ん"};

// The CP932 code of a character literal (this file is compiled to CP932).
unsigned CodeOf(const char* cp932) {
  auto b0 = static_cast<unsigned char>(cp932[0]);
  if (!cp932[1]) return b0;
  return static_cast<unsigned>(b0) << 8 | static_cast<unsigned char>(cp932[1]);
}

// The full-width form of a printable ASCII byte, as a CP932 code.
unsigned FullWidthAscii(unsigned char b) {
  char32_t cp = 0xFF01 + (b - 0x21);
  char utf8[4] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (cp & 0x3F)), 0};
  std::string cp932 = plat::Utf8ToCp932(utf8);
  if (cp932.size() != 2) return b;  // no full-width form: the half-width one
  return CodeOf(cp932.c_str());
}

class SheetWriter {
 public:
  SheetWriter(plat::GdiFont* font, int cellW, int cellH, bool shadow)
      : font_(font), cellW_(cellW), cellH_(cellH), shadow_(shadow), canvas_(16 * cellW, 16 * cellH) {}

  // The glyph of a code in cell (column, row): on the em box's baseline,
  // centred across the cell (or against its left edge), kept inside it.
  void Put(int column, int row, unsigned code, bool left = false) {
    const plat::Glyph& g = font_->GlyphOf(code);
    const int x0 = column * cellW_, y0 = row * cellH_;
    const int penX = left ? x0 - g.left : x0 + (cellW_ - g.advance) / 2;
    auto plot = [&](int dx, int dy, std::uint8_t c) {
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
          if (!g.Covers(x, y)) continue;
          int px = penX + g.left + x + dx, py = y0 + g.top + y + dy;
          if (px < x0 || py < y0 || px >= x0 + cellW_ || py >= y0 + cellH_) continue;
          if (c == kInk && canvas_.Get(px, py) != kClear) continue;
          canvas_.Set(px, py, c);
        }
      }
    };
    if (shadow_) plot(1, 1, kInk);
    plot(0, 0, kPureWhite);
  }

  bool Save(const std::filesystem::path& path) const { return canvas_.Save(path); }

 private:
  plat::GdiFont* font_;
  int cellW_;
  int cellH_;
  bool shadow_;
  Canvas canvas_;
};

// A square sheet: the character height is the cell, so full-width glyphs fill it.
bool WriteKanaSheet(const std::filesystem::path& path, int cell, bool shadow) {
  plat::GdiFont* font = plat::CreateFontA(-cell, 0, 0, 0, 400, 0, 0, 0, plat::SHIFTJIS_CHARSET,
                                          0, 0, 0, 0, "ＭＳ ゴシック");
  if (!font) {
    std::fprintf(stderr, "assetgen: no font for %s\n", path.c_str());
    return false;
  }
  SheetWriter sheet(font, cell, cell, shadow);
  for (int b = 0x21; b < 0x7F; ++b) sheet.Put(b % 16, b / 16, FullWidthAscii(static_cast<unsigned char>(b)));
  // The voiced marks follow the kana before them, so they hug their cell's left edge.
  for (int b = 0xA1; b <= 0xDF; ++b) {
    sheet.Put(b % 16, b / 16, CodeOf(kKatakana[b - 0xA1]), b >= 0xDE);
  }
  for (int b = 0xA6; b <= 0xDD; ++b) {
    int row = b / 16 - (b <= 0xBF ? 10 : 4);
    sheet.Put(b % 16, row, CodeOf(kHiragana[b - 0xA6]));
  }
  bool ok = sheet.Save(path);
  plat::DeleteFont(font);
  return ok;
}

// Half-width ASCII in 8 x 16 cells: a cell height of 16, as GDI means it.
bool WriteFrameRateSheet(const std::filesystem::path& path) {
  plat::GdiFont* font = plat::CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, plat::SHIFTJIS_CHARSET, 0, 0,
                                          0, 0, "ＭＳ ゴシック");
  if (!font) {
    std::fprintf(stderr, "assetgen: no font for %s\n", path.c_str());
    return false;
  }
  SheetWriter sheet(font, 8, 16, true);
  for (int b = 0x21; b < 0x7F; ++b) sheet.Put(b % 16, b / 16, static_cast<unsigned>(b));
  bool ok = sheet.Save(path);
  plat::DeleteFont(font);
  return ok;
}

}  // namespace

bool WriteBitmapFonts(const std::filesystem::path& root) {
  const std::filesystem::path bmp = root / "bmp";
  return WriteKanaSheet(bmp / "Font32.bmp", 32, true) && WriteKanaSheet(bmp / "Font16.bmp", 16, true) &&
         WriteKanaSheet(bmp / "Font10.bmp", 10, false) && WriteFrameRateSheet(bmp / "Debug.bmp");
}

}  // namespace assetgen
