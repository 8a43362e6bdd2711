/*
 * Makes glyphs whose every measure follows from the cell size. FakeFonts::Open turns the requested
 * height into a cell size and returns a face, which leaves the work to FakeAscent and FakeGlyph,
 * the same functions tests call for the expected result.
 */
#include "platform/fake/fake_fonts.hpp"

namespace plat::fake {
namespace {

bool HalfWidth(char32_t cp) { return cp < 0x100 || (cp >= 0xFF61 && cp <= 0xFF9F); }

class FakeFace : public FontFace {
 public:
  explicit FakeFace(int cell) : cell_(cell) {}
  int Ascent() const override { return FakeAscent(cell_); }
  int Descent() const override { return cell_ - FakeAscent(cell_); }
  Glyph Render(char32_t cp) override { return FakeGlyph(cp, cell_); }

 private:
  int cell_;
};

}  // namespace

int FakeAscent(int cellHeight) { return cellHeight - cellHeight / 8; }

Glyph FakeGlyph(char32_t cp, int cell) {
  Glyph g;
  g.advance = HalfWidth(cp) ? cell / 2 : cell;
  // Blanks keep their advance but get no mask. In cells this small, the one-pixel margin on both
  // sides would leave no width or height.
  if (cp == U' ' || cp == U'\u3000' || g.advance < 3 || cell < 3) return g;
  g.left = 1;
  g.top = 1;
  g.width = g.advance - 2;
  g.height = cell - 2;
  g.mask.assign(static_cast<std::size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      bool edge = x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1;
      // The row number picks the bit: for 'A' (0x41), bits 0 and 6 make rows 0, 6, 16 and 22
      // solid, as far as the glyph reaches.
      bool bit = ((cp >> (y % 16)) & 1) != 0;
      g.mask[static_cast<std::size_t>(y) * g.width + x] = edge || bit ? 1 : 0;
    }
  }
  return g;
}

std::unique_ptr<FontFace> FakeFonts::Open(const FaceRequest& request) {
  requests.push_back(request);
  if (missing) return nullptr;
  // Heights 16 and -16 both give a cell of 16; zero gives 12.
  int cell = request.height > 0 ? request.height : request.height < 0 ? -request.height : 12;
  return std::make_unique<FakeFace>(cell);
}

FakeFonts& InstallFakeFonts() {
  auto fonts = std::make_unique<FakeFonts>();
  FakeFonts& ref = *fonts;
  SetFontBackend(std::move(fonts));
  return ref;
}

FakeFonts& Fonts() { return dynamic_cast<FakeFonts&>(GetFontBackend()); }

}  // namespace plat::fake
