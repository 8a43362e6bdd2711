/*
 * Shows finished frames, switches a full-screen display in and out of dialog mode, and rebuilds
 * surfaces after the display has been lost. PresentFrame goes through DDFlip under Direct3D and
 * blits or flips the primary surface under DirectDraw. When DDFlip finds the device lost,
 * PresentFrame sends WM_DDRESTORE to the main window. Recovery has one function for each back end:
 * DDRestoreSurface releases, resets and recreates for Direct3D, while DDRestore restores lost
 * DirectDraw surfaces in place.
 */
#include "gfx/display_present.hpp"

#include <cstring>

#include "core/frame_timing.hpp"
#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "gfx/transmit.hpp"
#include "platform/clock.hpp"
#include "platform/dialogs.hpp"
#include "platform/input.hpp"
#include "platform/window.hpp"

namespace {

// Tells surfaces that can be reloaded from those whose pixels are gone: an empty name or "E" means
// there is no file to read.
bool MadeFromFile(const SD* sd) {
  return sd->szFileName[0] != 0 && std::strcmp(sd->szFileName, "E") != 0;
}

template <typename T>
void ReleaseObject(T*& p) {
  // Nulling the pointer makes a second release harmless.
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

// Returns 0 only for a lost device. A missing device or another Present error gives 1, so neither
// starts a restore.
int DDFlip(int fps, int a, int b) {
  if (!lpDTCon || !lpDevice) return 1;
  // The copy draws inside the scene, so it comes before EndSceneIfBegun.
  if (lpDTCon->virtualBackBuffer) PresentVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
  // With vertical sync the presentation interval paces the frames.
  if (!DDVSync) {
    while (!PacedFrameGate(fps, a, b)) plat::SleepMs(1);
  }
  // Present has to be called outside a scene; the next drawing operation begins a new one.
  EndSceneIfBegun();
  plat::HResult hr = lpDevice->Present(nullptr, nullptr, 0, nullptr);
  if (hr == plat::D3DERR_DEVICELOST) {
    if (!DDWindowed) plat::ShowWindow(DDWindow, plat::SW_MINIMIZE);
    return 0;
  }
  return 1;
}

void PresentFrame() {
  if (lpDTCon) {
    // A lost device is repaired by the window procedure before the frame goes on.
    if (DDFlip(FrameRate, 0, 0) == 0) plat::SendMessage(MainWindowLive, WM_DDRESTORE, 0, 0);
    return;
  }
  if (!lpDDCon || !lpDD || !PrimarySurface.lpDDS || !BackBuffer.lpDDS) return;
  plat::DirectDrawSurface* primary = PrimarySurface.lpDDS->surface;
  plat::DirectDrawSurface* back = BackBuffer.lpDDS->surface;
  if (!primary || !back) return;
  if (WindowedMode) {
    // Waiting for the blank reduces tearing, but would hold back a rate above 60, so faster
    // settings skip it.
    if (FrameRate <= 60) lpDD->WaitForVerticalBlank(plat::DDWAITVB_BLOCKBEGIN);
    primary->Blt(&ClientScreenRect, back, nullptr, plat::DDBLT_WAIT, nullptr);
  } else if (UseTimerPacing == 0 && FrameRate <= 60) {
    primary->Flip(nullptr, plat::DDFLIP_WAIT);
  } else {
    DDBlt(&PrimarySurface, 0, 0, 640, 480, &BackBuffer, 0, 0, 0);
  }
}

int DDSetDialogMode(int on) {
  // A windowed display, or none at all, needs no switch and counts as success.
  if (DDWindowed || (!lpDTCon && !lpDDCon)) return 1;
  if (lpDTCon) {
    if (!lpDevice) return 0;
    if (on) {
      EndSceneIfBegun();
      if (lpDevice->SetDialogBoxMode(true) != plat::D3D_OK) {
        DebugLogF("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
        return 0;
      }
      plat::ShowCursor(true);
      return 1;
    }
    HideMousePointer();
    return lpDevice->SetDialogBoxMode(false) == plat::D3D_OK ? 1 : 0;
  }
  if (on) {
    // Brings the surface GDI draws on to the front, without which a dialog could stay hidden
    // behind the flipped one.
    if (!lpDD || lpDD->FlipToGDISurface() != plat::DD_OK) return 0;
    plat::ShowCursor(true);
    return 1;
  }
  HideMousePointer();
  return 1;
}

// Returns the button chosen, or 0 without showing a box when dialog mode is refused. Null texts
// are shown as empty.
int DDMesBox(const char* text, const char* caption, unsigned type) {
  if (!DDSetDialogMode(1)) {
    DebugLogF("DDMesBox 失敗! %s, %s", text ? text : "", caption ? caption : "");
    return 0;
  }
  int result = plat::MessageBox(DDWindow, text ? text : "", caption ? caption : "", type);
  DDSetDialogMode(0);
  return result;
}

int DDRestoreSurface() {
  DebugLogF("Restore In");
  if (!lpDTCon) {
    DebugLogF("DDではDDRestoreSurfaceは未対応");
    return 1;
  }
  if (!lpDevice) return 0;
  // The list is walked as it stands now: restoring may change it.
  std::vector<SD*> surfaces = SurfaceList;
  // Reset fails while objects in video memory are still held, so they are all released first.
  // System-memory surfaces survive a reset and keep theirs.
  for (SD* sd : surfaces) {
    if (sd->lpDT && sd->lpDT->memoryType != DTMEMORYTYPE_SYSTEM) {
      ReleaseObject(sd->lpDT->texture);
      ReleaseObject(sd->lpDT->lpSurface);
    }
  }
  NotifyFontsLostDevice();
  if (BackBuffer.lpDT) ReleaseObject(BackBuffer.lpDT->lpSurface);
  DebugLogF("a-");
  // A device that works is reset too: everything above has been let go.
  plat::HResult state = lpDevice->TestCooperativeLevel();
  // On this way out the objects are already released and their pointers null, so drawing on them
  // stays impossible until a later call succeeds.
  if (state != plat::D3DERR_DEVICENOTRESET && state != plat::D3D_OK) {
    DebugLogF("復旧失敗…リセット可能な状態ではありません…");
    return 0;
  }
  DebugLogF("a");
  if (lpDevice->Reset(&lpDTCon->presentParams) != plat::D3D_OK) return 0;
  // A reset drops the open scene and the render states, so the flag is cleared and the states are
  // set again.
  lpDTCon->inScene = 0;
  SetDefaultRenderStates();
  if (BackBuffer.lpDT) {
    lpDevice->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &BackBuffer.lpDT->lpSurface);
  }
  surfaces = SurfaceList;
  int i = 0;
  for (SD* sd : surfaces) {
    DebugLogF("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", i++,
              sd->szSurfaceType, sd->szFileName, sd->width, sd->height);
    DT* dt = sd->lpDT;
    if (!dt) continue;
    bool ok;
    // Surfaces with a file are loaded again. The others come back without their pixels, and
    // contentLost marks them for redrawing.
    if (MadeFromFile(sd)) {
      ok = DDCreateSurfaceFromFile(sd, sd->szFileName, dt->colorKey, DDBitsPerPixel,
                                   sd->ddMemoryType, dt->memoryType, sd->alias ? 1 : 0,
                                   dt->paletteMap.empty() ? 0 : 1, sd->mirrorCellWidth,
                                   sd->mirrorCellHeight, 1) == 0;
    } else {
      ok = DDCreateSurface(sd, sd->width, sd->height, dt->colorKey, sd->ddMemoryType,
                           dt->memoryType, sd->alias ? 1 : 0, 1);
      sd->contentLost = 1;
    }
    // One failure is logged and the rest are still rebuilt, so a return of 1 does not prove that
    // every surface came back.
    if (!ok) DebugLogF("Err");
  }
  RestoreFonts();
  // The reset made the back buffer the target, so the surface in use before is bound again.
  if (lpDTCon->currentTarget) SetRenderTargetSurface(lpDTCon->currentTarget);
  if (!DDWindowed) plat::ShowWindow(DDWindow, plat::SW_SHOWNORMAL);
  DebugLogF("Restore Out");
  return 1;
}

bool DDRestore() {
  if (lpDTCon) {
    DebugLogF("D3DではDDRestoreは未対応");
    return true;
  }
  plat::DirectDrawSurface* primary = PrimarySurface.lpDDS ? PrimarySurface.lpDDS->surface : nullptr;
  // The primary surface decides: unless it is lost, the other surfaces are not examined.
  if (!lpDD || !primary || primary->IsLost() != plat::DDERR_SURFACELOST) return true;
  primary->Restore();
  if (BackBuffer.lpDDS && BackBuffer.lpDDS->surface &&
      BackBuffer.lpDDS->surface->IsLost() == plat::DDERR_SURFACELOST) {
    BackBuffer.lpDDS->surface->Restore();
  }
  for (int i = 0; i < DDSlotCount; ++i) {
    SD* sd = &DDSlots[i];
    if (!sd->lpDDS || !sd->lpDDS->surface || sd->lpDDS->surface->IsLost() != plat::DDERR_SURFACELOST) {
      continue;
    }
    // Restore gives back the memory but not the pixels, so surfaces of ddMemoryType 0 are reloaded
    // from their file or marked as lost.
    sd->lpDDS->surface->Restore();
    if (sd->ddMemoryType == 0) {
      if (MadeFromFile(sd)) {
        RestoreSurfaceBitmap(sd, DDBitsPerPixel);
      } else {
        sd->contentLost = 1;
      }
    }
  }
  if (DDBitsPerPixel == 8 && DDPalette) DDPalette->SetEntries(0, 0, 256, ScreenPalette);
  RestoreFonts();
  return true;
}

// Does nothing under Direct3D, or while the palette or the primary surface is missing.
void AttachDisplayPalette() {
  if (lpDTCon || !DDPalette || !PrimarySurface.lpDDS || !PrimarySurface.lpDDS->surface) return;
  PrimarySurface.lpDDS->surface->SetPalette(DDPalette);
}
