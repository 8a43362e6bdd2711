#pragma once
// The built-in palette, used when no palette file can be read.
#include "stage/stage_model.hpp"

using PaletteNameTable = char[kPaletteEntries][kPaletteNameBytes];

// 65 entries with default parameters: entry 0 holds nothing, entry 1 is the
// player, 2..64 other characters; entry i shows graphic i (51 from 51 on) in
// all three parts. Every name is cleared. The caller has released the old
// palette's texts.
void MakeDefaultPalette(CellVector& palette, PaletteNameTable& blockNames,
                        PaletteNameTable& characterNames, PaletteNameTable& itemNames);
