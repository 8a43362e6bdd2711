#pragma once
// The 256 palette numbers every colour is given by: the base palette read
// from the palette bitmap, its working copy that fades and cycling change,
// the palette range operations and the per-pixel palette-index map.
#include <cstdint>
#include <vector>

#include "gfx/display_context.hpp"
#include "platform/display_common.hpp"

using PaletteEntry = plat::PaletteEntry;

extern PaletteEntry BasePalette[256];
extern PaletteEntry ScreenPalette[256];

bool DDLoadPaletteFromFile(PaletteEntry out[256], const char* path, int windowed);
int DDSetPalette_UnPal(PaletteEntry out[256], SD* sd);
std::uint16_t DDPalToRGB16(const PaletteEntry* entry);
void BlendPaletteRange(PaletteEntry out[256], int first, int last, int weight, int red, int green,
                       int blue, const PaletteEntry src[256]);
void RotatePaletteRange(PaletteEntry out[256], int first, int last, int count, int direction,
                        const PaletteEntry src[256]);
int BuildPaletteIndexMap(std::vector<std::uint8_t>* map, SD* sd);

void ResetPalettes();
