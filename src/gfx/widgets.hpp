#pragma once
// The small pictures the scenes share, built on fills and blits: frames,
// windows with a background and a text, numbers from a strip of digits, and
// three effects: the spinning card, the four-quarter burst and the disc.
#include <cstdint>

#include "gfx/display_context.hpp"

// The outline lies inside the rectangle; a frame as thick as half the
// rectangle or more fills it.
void DrawFrameRect(SD* dst, int x, int y, int w, int h, int thickness, std::uint32_t paletteNumber);
// The background's top-left w x h in the rectangle, the frame around it outside.
void DrawWindow(SD* dst, int x, int y, int w, int h, SD* background, int border,
                std::uint32_t paletteNumber);
void DrawWindowText(SD* dst, int x, int y, int w, int h, SD* background, int border,
                    std::uint32_t paletteNumber, SD* font, int cellWidth, int cellHeight,
                    const char* text, int textOffset);
// No leading zeros: right-aligned in a field of minDigits digits, or centred
// in it; a longer number starts at x. A negative value draws its magnitude,
// as the strip has no minus sign.
void DrawNumber(SD* dst, int x, int y, int digitWidth, int digitHeight, SD* sheet, int sx, int sy,
                int transparent, int value, int minDigits, int centre);
// A card turning about its vertical axis (axis 0) or its horizontal axis (1).
void DrawSpinBlit(SD* dst, int x, int y, int w, int h, SD* front, int frontX, int frontY, SD* back,
                  int backX, int backY, int srcWidth, int srcHeight, int transparent, int time,
                  int axis);
void DrawSplitBlit(SD* dst, int x, int y, int w, int h, SD* src, int sx, int sy, int spread,
                   int transparent);
void DrawCircleBlit(SD* dst, int centreX, int centreY, int limitWidth, int limitHeight, int radius,
                    int bandHeight, SD* src, int srcCentreX, int srcCentreY, int transparent);
