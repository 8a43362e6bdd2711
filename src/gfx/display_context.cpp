#include "gfx/display_context.hpp"

#include <algorithm>

#include "gfx/bitmap_list.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/fade.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"

DTCon* lpDTCon = nullptr;
DDCon* lpDDCon = nullptr;
plat::Direct3D* lpD3D = nullptr;
plat::Direct3DDevice* lpDevice = nullptr;
plat::DirectDraw* lpDD = nullptr;
plat::DirectDrawClipper* DDClipper = nullptr;
plat::DirectDrawPalette* DDPalette = nullptr;

int DDInitialized = 0;
std::uint8_t DDDisplaySetUp = 0;

int DDDirect3D = 0;
plat::Handle DDWindow = 0;
int DDWidth = 0;
int DDHeight = 0;
int DDBitsPerPixel = 0;
int DDVSync = 0;
int DDWindowed = 0;
int DDRefreshRate = 0;
int DDRefreshRequest = 0;
SD* DDSlots = nullptr;
BitmapDesc* DDBitmaps = nullptr;
int DDSlotCount = 0;

// The registries are never destroyed, so records that die at exit can still
// take themselves out.
std::vector<SD*>& SurfaceList = *new std::vector<SD*>;
std::vector<SD*>& LiveSurfaceRecords = *new std::vector<SD*>;

SD BackBuffer;
SD VirBackBuffer;
SD WorkSD;
SD PrimarySurface;
SD ScreenCopy;

ColorFormat ScreenColorFormat;
ColorFormat TextureColorFormat;
std::uint32_t TransmitPixel = 0;

void ResetDisplayState() {
  // Fonts hold device objects: they go before the device does.
  ResetFontState();
  DDRelease();
  DDInitialized = 0;
  DDDisplaySetUp = 0;
  DDDirect3D = 0;
  DDWindow = 0;
  DDWidth = 0;
  DDHeight = 0;
  DDBitsPerPixel = 0;
  DDVSync = 0;
  DDWindowed = 0;
  DDRefreshRate = 0;
  DDRefreshRequest = 0;
  DDSlots = nullptr;
  DDBitmaps = nullptr;
  DDSlotCount = 0;
  for (SD* sd : {&BackBuffer, &VirBackBuffer, &WorkSD, &PrimarySurface, &ScreenCopy}) sd->Clear();
  for (SD& sd : SurfaceSlots) sd.Clear();
  SurfaceList.clear();
  LiveSurfaceRecords.clear();
  ScreenColorFormat = ColorFormat{};
  TextureColorFormat = ColorFormat{};
  TransmitPixel = 0;
  ResetPalettes();
  ResetFadeState();
  ResetBitmapList();
}
