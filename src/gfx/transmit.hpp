#pragma once
// The transmit colour (the colour key), taken from the palette bitmap's
// top-left pixel, and the copies of bitmap files into surfaces.
#include <cstdint>

#include "gfx/display_context.hpp"

int DDSetTransmit(const char* path);
void DDSetTransmit(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
bool CopyBitmap(SD* sd, const char* path, int bitsPerPixel, int paletteMap, int mirrorCellWidth,
                int mirrorCellHeight);
bool CreateMirror(SD* dst, SD* src, int mirrorCellWidth, int mirrorCellHeight);
bool RestoreSurfaceBitmap(SD* sd, int bitsPerPixel);
