#include "gfx/display_context.hpp"

#include <algorithm>

#include "core/display_hooks.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/display_present.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/fade.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"
#include "platform/ddraw_device.hpp"

namespace {

bool ShowBoxOverDisplay(const char* text, const char* caption, unsigned type, int* result) {
  if (!DDInitialized || DDWindowed) return false;
  *result = DDMesBox(text, caption, type);
  return true;
}

// An 8-bit DirectDraw display shows palette entry 0, the transmit colour, as
// black while a chooser is up, so the chooser's frame is not drawn in it.
void BlackTransmitColour() {
  if (!DDPalette) return;
  const plat::PaletteEntry black{};
  DDPalette->SetEntries(0, 0, 1, &black);
}

void RestoreTransmitColour() {
  if (DDPalette) DDPalette->SetEntries(0, 0, 1, &ScreenPalette[0]);
}

bool Direct3DPacesFrames() { return lpDTCon != nullptr; }

// The services learn how to behave over a display as the program loads.
[[maybe_unused]] const bool kHooksInstalled = [] {
  InstallDisplayHooks(DisplayHooks{ShowBoxOverDisplay, BlackTransmitColour, RestoreTransmitColour,
                                   Direct3DPacesFrames});
  return true;
}();

}  // namespace

DTCon* lpDTCon = nullptr;
DDCon* lpDDCon = nullptr;
plat::Direct3D* lpD3D = nullptr;
plat::Direct3DDevice* lpDevice = nullptr;
plat::DirectDraw* lpDD = nullptr;
plat::DirectDrawClipper* DDClipper = nullptr;
plat::DirectDrawPalette* DDPalette = nullptr;

int WindowedMode = 0;
int ScreenBits = 0;
plat::Rect ClientScreenRect{};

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
  WindowedMode = 0;
  ScreenBits = 0;
  ClientScreenRect = plat::Rect{};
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
