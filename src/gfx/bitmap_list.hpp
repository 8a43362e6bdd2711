#pragma once
// The application's 33 numbered bitmaps and the surface slots they are made
// into; derived slots (mirrored and system-memory copies) share their source
// slot's texture under Direct3D.
#include "gfx/display_context.hpp"

constexpr int kBitmapCount = 33;

extern BitmapDesc BitmapList[kBitmapCount];
extern SD SurfaceSlots[kBitmapCount];

void LinkDerivedSlots();
bool DDCreateSurfaceFromBitmapList(SD slots[], const int ids[], int count);

// The list as the program starts with it (scenes change some entries).
void ResetBitmapList();
