#pragma once
// The display back end's context records: lpDTCon is set under Direct3D,
// lpDDCon under DirectDraw, neither before the display is set up.

struct DTCon;
struct DDCon;

extern DTCon* lpDTCon;
extern DDCon* lpDDCon;
