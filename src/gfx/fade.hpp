#pragma once
// Screen fades, one step per call: a black quad of changing opacity under
// Direct3D, the hardware palette at 8 bits, a recoloured snapshot of the
// screen at 16 to 32 bits under DirectDraw.
#include "gfx/palette.hpp"

// The angle of each fade, by direction and back end; each rests at its start
// value (90 for fade-outs, 0 for fade-ins) between fades.
extern double D3DFadeOutAngle;
extern double DDFadeOutAngle;
extern double D3DFadeInAngle;
extern double DDFadeInAngle;

bool DDFadeOut(PaletteEntry out[256], int first, int last, int red, int green, int blue,
               double step, const PaletteEntry src[256], bool skip);
bool DDFadeIn(PaletteEntry out[256], int first, int last, int red, int green, int blue,
              double step, const PaletteEntry src[256], bool skip);
int DDFade_UnPal(SD* dst, int weight, int red, int green, int blue, SD* src);

// The weight of an angle: trunc(k x sin(angle)), k 255 under Direct3D, 256 under DirectDraw.
int FadeLevel(double angle, int k);

void ResetFadeState();
