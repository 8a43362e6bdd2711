#pragma once
// The display back end's context records and the display's globals: lpDTCon
// is set under Direct3D, lpDDCon under DirectDraw, neither before the display
// is set up. Every operation tests lpDTCon first.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/display_types.hpp"
#include "platform/types.hpp"

// The Direct3D context.
struct DTCon {
  plat::D3DFormat backBufferFormat = plat::D3DFMT_UNKNOWN;
  plat::D3DFormat textureFormat = plat::D3DFMT_UNKNOWN;
  plat::D3DPresentParameters presentParams;
  std::uint32_t adapter = 0;
  plat::D3DDevType deviceType = plat::D3DDEVTYPE_HAL;
  plat::D3DFormat createdBackBufferFormat = plat::D3DFMT_UNKNOWN;
  plat::D3DCaps caps;
  int pow2Textures = 0;
  int squareTextures = 0;
  int dynamicTextures = 0;
  int virtualBackBuffer = 0;
  SD* currentTarget = nullptr;
  int presentingVirtual = 0;
  RgbTriple rgbTransmit;
  RgbTriple keyColor16;  // the colour key of 16-bit file textures
  std::uint32_t textureTransmit = 0;
  std::uint32_t backBufferTransmit = 0;
  std::uint16_t wTransmit_16 = 0;
  std::uint16_t opaqueTransmit16 = 0;
  int inScene = 0;
  std::uint32_t vertexColor = 0xFFFFFFFFu;
  std::uint32_t colorOp = plat::D3DTOP_MODULATE;
  std::uint32_t alphaOp = plat::D3DTOP_MODULATE;
  int nextSerial = 0;
  int nextFontId = 0;
  std::string textureFailureMessage;
};

// The DirectDraw context.
struct DDCon {
  RgbTriple transmit;  // the transmit colour as source bytes
  int nextFontId = 0;
};

extern DTCon* lpDTCon;
extern DDCon* lpDDCon;
extern plat::Direct3D* lpD3D;
extern plat::Direct3DDevice* lpDevice;
extern plat::DirectDraw* lpDD;
extern plat::DirectDrawClipper* DDClipper;
extern plat::DirectDrawPalette* DDPalette;

// 1 once a DDInit has succeeded.
extern int DDInitialized;
// Set with it: a display has been set up.
extern std::uint8_t DDDisplaySetUp;

// The display mode the start settled on (the shell's choice, before DDInit
// is given it) and the window's client rectangle on the screen.
extern int WindowedMode;
extern int ScreenBits;
extern plat::Rect ClientScreenRect;

// What DDInit was given.
extern int DDDirect3D;
extern plat::Handle DDWindow;
extern int DDWidth;
extern int DDHeight;
extern int DDBitsPerPixel;
extern int DDVSync;
extern int DDWindowed;
extern int DDRefreshRate;
extern int DDRefreshRequest;
extern SD* DDSlots;
extern BitmapDesc* DDBitmaps;
extern int DDSlotCount;

// The display's fixed surfaces.
extern SD BackBuffer;
extern SD VirBackBuffer;
extern SD WorkSD;
extern SD PrimarySurface;
extern SD ScreenCopy;

// The Direct3D back buffer's 16-bit format; and the texture format under
// Direct3D, the display's format under DirectDraw.
extern ColorFormat ScreenColorFormat;
extern ColorFormat TextureColorFormat;
// The transmit colour as a raw pixel value.
extern std::uint32_t TransmitPixel;

// Every Direct3D surface the layer made, in creation order, for restoring.
extern std::vector<SD*>& SurfaceList;
// Every record that holds back-end objects (both back ends), so that the
// release of the display leaves none behind.
extern std::vector<SD*>& LiveSurfaceRecords;

// Releases whatever display exists and puts every global of the drawing
// interface back to its program-start state (tests).
void ResetDisplayState();
