#pragma once
// Fonts for tests: every face exists unless told otherwise, and glyphs are
// boxes of a fixed size with the code point's bits as rows inside, so that
// tests can tell characters apart and know every extent in advance. A
// half-width character (code points below 0x100 and the half-width katakana)
// is half a cell wide, any other a whole cell; spaces are blank.
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts.hpp"

namespace plat::fake {

class FakeFonts : public FontBackend {
 public:
  std::unique_ptr<FontFace> Open(const FaceRequest& request) override;

  bool missing = false;                 // no face can be had
  std::vector<FaceRequest> requests;    // every open, in order
};

// Installs a new fake font back end and returns it; SetFontBackend(nullptr)
// puts the real one back.
FakeFonts& InstallFakeFonts();
FakeFonts& Fonts();

// The glyph the fake draws, for tests that compare pixels with it: the cell
// size is the request's height as GDI means it.
Glyph FakeGlyph(char32_t codePoint, int cellHeight);
int FakeAscent(int cellHeight);

}  // namespace plat::fake
