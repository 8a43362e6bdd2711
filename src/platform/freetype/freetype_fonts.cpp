// Faces found by fontconfig and drawn by FreeType in its monochrome mode:
// hinted outlines rendered to 1-bit masks, as GDI draws non-antialiased text.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <mutex>
#include <string>

#include "platform/fonts.hpp"

namespace plat {
namespace {

// The library lives as long as the program; faces come and go.
FT_Library Library() {
  // Tried once per process; after a failure the null is kept and each later Open returns null.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

bool SameFamily(const char* a, const std::string& b) {
  return a && strcasecmp(a, b.c_str()) == 0;
}

// The file of a family, when fontconfig knows that family itself (its best
// match for an unknown name is some other face, which is not wanted here).
std::string FindFamilyFile(const std::string& family, bool exact) {
  static std::mutex lock;
  // Misses are stored too, as empty strings, so an absent family costs one search. The flag is
  // part of the key because the same name can succeed loosely and fail exactly.
  static std::map<std::pair<std::string, bool>, std::string> found;
  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_pair(family, exact);
  if (auto it = found.find(key); it != found.end()) return it->second;
  std::string file;
  static bool up = [] {
    if (!FcInit()) return false;
    // Fontconfig's caches go at exit, so that leak checks see none of them.
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (up) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The loose search adds Japanese as a wanted language, so that a generic family leans towards
    // a face with Japanese glyphs.
    if (!exact) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Both substitutions must come before FcFontMatch, which expects a pattern already filled in
    // by the configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
      bool ok = !exact;
      FcChar8* name = nullptr;
      // A font can carry several family names, for instance one per language, so each is tried
      // until one fits. A loose search starts with ok true and skips the loop.
      for (int i = 0; !ok && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        ok = SameFamily(reinterpret_cast<const char*>(name), family);
      }
      FcChar8* path = nullptr;
      if (ok && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  found[key] = file;
  return file;
}

class FreeTypeFace : public FontFace {
 public:
  // Takes over the FT_Face and fixes its size for good. All metrics start in font units and are
  // scaled to pixels by the em size.
  FreeTypeFace(FT_Face face, const FaceRequest& request) : face_(face) {
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    // FreeType gives the descender as a negative number below the baseline; here it is counted as
    // positive rows.
    double asc = face->ascender, desc = -face->descender;
    // The OS/2 table's Windows ascent and descent are preferred because GDI builds its cell from
    // them. Fonts without the table keep the general values.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      if (os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
      }
      avgWidth_ = os2->xAvgCharWidth;
    }
    // Keeps the divisions below from dividing by zero when the font gives no usable heights.
    if (asc + desc <= 0) asc = em, desc = 0;
    double ppem;
    if (request.height > 0) {
      // GDI: a positive height is the cell, ascent plus descent, in pixels.
      ppem = request.height * em / (asc + desc);
      ascent_ = static_cast<int>(std::lround(asc * request.height / (asc + desc)));
      // Subtracting keeps the sum exact. With ascent 1500, descent 500 and height 10, the ascent
      // 7.5 rounds to 8 and the descent becomes 2; rounding 2.5 separately would give a cell of
      // 11.
      descent_ = request.height - ascent_;
    } else {
      // The em size is set directly here: -16 gives 16 pixels and 0 gives 12. The cell comes out
      // as tall as the face's own proportions make it.
      ppem = request.height < 0 ? -request.height : 12;
      ascent_ = static_cast<int>(std::lround(asc * ppem / em));
      descent_ = static_cast<int>(std::lround(desc * ppem / em));
    }
    double ppemX = ppem;
    // Stretches only horizontally: width 8 with an average of 1024 units in an em of 2048 gives 16
    // pixels per em across.
    if (request.width > 0 && avgWidth_ > 0) ppemX = request.width * em / avgWidth_;
    // Sizes are in 64ths of a point, and at 72 dpi a point is one pixel, so pixel sizes pass
    // straight through.
    FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(std::lround(ppemX * 64)),
                     static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
    bold_ = request.weight >= 600;
    // One 24th of the em in 64ths of a pixel: at 24 pixels per em this is 64, one whole pixel.
    strength_ = static_cast<FT_Pos>(std::lround(ppem * 64 / 24));
  }
  ~FreeTypeFace() override { FT_Done_Face(face_); }

  int Ascent() const override { return ascent_; }
  int Descent() const override { return descent_; }

  Glyph Render(char32_t cp) override {
    Glyph g;
    // A missing code point gives index 0, which is the font's missing-glyph shape, so loading
    // simply goes on.
    FT_UInt index = FT_Get_Char_Index(face_, cp);
    // Embedded bitmaps are refused so that outlines are used, which the emboldening below needs. A
    // failed load returns an empty glyph with no advance.
    if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot slot = face_->glyph;
    if (bold_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Thickens sideways only, so bold text keeps its rows; the advance grows by the same amount
      // to keep letters from closing up.
      FT_Outline_EmboldenXY(&slot->outline, strength_, 0);
      slot->advance.x += strength_;
    }
    // Rounds 64ths to whole pixels: 500 becomes 532 >> 6 = 8. Set before rendering, so a glyph
    // that fails to render still moves the pen.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
    const FT_Bitmap& b = slot->bitmap;
    g.left = slot->bitmap_left;
    // bitmap_top counts upwards from the baseline, while the mask is placed downwards from the
    // cell's top: ascent 14 and bitmap_top 12 give row 2.
    g.top = ascent_ - slot->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    g.mask.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      // Rows are stepped by pitch, not width, since FreeType may pad them.
      const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
      for (int x = 0; x < g.width; ++x) {
        // Mono rows hold eight pixels a byte, leftmost in the highest bit: x = 10 is byte 1,
        // shifted right by 5.
        bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                     : row[x] >= 128;
        g.mask[static_cast<std::size_t>(y) * g.width + x] = on ? 1 : 0;
      }
    }
    return g;
  }

 private:
  FT_Face face_;
  int ascent_ = 0;
  int descent_ = 0;
  int avgWidth_ = 0;
  bool bold_ = false;
  FT_Pos strength_ = 0;
};

class FreeTypeFonts : public FontBackend {
 public:
  std::unique_ptr<FontFace> Open(const FaceRequest& request) override {
    if (!Library()) return nullptr;
    // Tries the asked family, then the fallback family, then whatever fontconfig offers for
    // sans-serif, so null is left for when none of them yields a file or the file cannot be
    // opened.
    std::string file = FindFamilyFile(request.family, true);
    if (file.empty()) file = FindFamilyFile(kFallbackFamily, true);
    if (file.empty()) file = FindFamilyFile("sans-serif", false);
    if (file.empty()) return nullptr;
    FT_Face face = nullptr;
    // Index 0 takes the first face when the file is a collection. The new FreeTypeFace then owns
    // it and releases it in its destructor.
    if (FT_New_Face(Library(), file.c_str(), 0, &face) != 0) return nullptr;
    return std::make_unique<FreeTypeFace>(face, request);
  }
};

}  // namespace

std::unique_ptr<FontBackend> MakeFreeTypeFonts() { return std::make_unique<FreeTypeFonts>(); }

}  // namespace plat
