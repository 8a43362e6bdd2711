/*
 * Rebuilds the caller's palette and its three name tables in place: names are zeroed, every cell
 * is reset and given a character kind, then default parameters and graphics are filled in.
 */
#include "stage/default_palette.hpp"

#include <algorithm>
#include <cstring>

#include "stage/param_info.hpp"

namespace {
constexpr int kLastGraphic = 51;
}  // namespace

void MakeDefaultPalette(CellVector& palette, PaletteNameTable& blockNames,
                        PaletteNameTable& characterNames, PaletteNameTable& itemNames) {
  // Whole names, not only their first bytes: a saved palette writes all 32.
  std::memset(blockNames, 0, sizeof blockNames);
  std::memset(characterNames, 0, sizeof characterNames);
  std::memset(itemNames, 0, sizeof itemNames);

  palette.assign(kPaletteEntries, StageCell{});
  palette[0].Character.Kind = CharacterNone;
  palette[1].Character.Kind = CharacterPlayer;
  for (int i = 2; i < kPaletteEntries; ++i) palette[i].Character.Kind = CharacterOther;
  // Runs before the graphic loop, so the numbers written there stand whatever the defaults set.
  ApplyDefaultParams(palette, 0);
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Entry 10 gets 10 and entry 64 gets 51, which fits in int8_t.
    const auto graphic = static_cast<std::int8_t>(std::min(i, kLastGraphic));
    palette[i].Block.Graphic = graphic;
    palette[i].Character.Graphic = graphic;
    palette[i].Item.Graphic = graphic;
  }
}
