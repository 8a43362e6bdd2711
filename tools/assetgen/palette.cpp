// The palette picture: every sheet shares its 256-colour table; pixel (0, 0)
// is the transmit colour and the 16 x 16 block below row 8 shows the entries.
#include <cstdio>

#include "pixel_canvas.hpp"
#include "writers.hpp"

namespace assetgen {

bool WritePalette(const std::filesystem::path& root) {
  Canvas c(16, 24, kClear);
  for (int r = 0; r < 16; ++r) {
    for (int col = 0; col < 16; ++col) c.Set(col, 8 + r, static_cast<std::uint8_t>(16 * r + col));
  }
  return c.Save(root / "bmp" / "Palette.bmp");
}

}  // namespace assetgen
