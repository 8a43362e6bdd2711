/*
 * Builds the display under Direct3D or DirectDraw and takes it down again, keeping its state in
 * globals that the drawing code shares. DDInit releases an existing display, stores the settings
 * and then runs one setup path; the settings must be in place first because the paths read them. A
 * non-null lpDTCon marks Direct3D as the back end in use, and many functions here do nothing
 * without it. Under Direct3D, drawing can be sent to a virtual back buffer, which is copied to the
 * real one when that is switched off. DDRelease frees surfaces before the device that made them.
 */
#include "gfx/display_setup.hpp"

#include <cstring>

#include "core/logs.hpp"
#include "core/system_info.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/surface.hpp"
#include "platform/dialogs.hpp"
#include "platform/input.hpp"
#include "platform/window.hpp"

namespace {

// Masks are given as they stand after shifting down: a 5-bit channel at bit 10 has shift 10 and
// mask 31.
void SetColorFormat(ColorFormat* cf, int sr, int sg, int sb, int sa, int mr, int mg, int mb,
                    int ma) {
  *cf = ColorFormat{sr, sg, sb, sa, mr, mg, mb, ma};
}

const char* FormatName(plat::D3DFormat f) {
  switch (f) {
    case plat::D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case plat::D3DFMT_R5G6B5: return "R5G6B5";
    case plat::D3DFMT_A1R5G5B5: return "A1R5G5B5";
    default: return "";
  }
}

void SetType(SD* sd, const char* type) {
  std::snprintf(sd->szSurfaceType, sizeof sd->szSurfaceType, "%s", type);
}

// Takes the pointer by reference and clears it, so releasing the same global twice does nothing
// the second time.
template <typename T>
void ReleaseObject(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The display's own back buffer record under Direct3D.
bool MakeDirect3DBackBuffer(int width, int height) {
  SD& bb = BackBuffer;
  // Must come first, because the lines below write through lpDT.
  bb.AllocSurfaceRecord();
  bb.width = bb.textureWidth = width;
  bb.height = bb.textureHeight = height;
  bb.ddMemoryType = 0;
  SetType(&bb, "BackBuffer");
  DT* dt = bb.lpDT;
  dt->lpSurface = nullptr;
  dt->lpSystemSurface = nullptr;
  dt->texture = nullptr;
  dt->memoryType = DTMEMORYTYPE_VIDEO_RT;
  dt->colorKey = 0;
  dt->renderTarget = 1;
  // Room for the four corners of one quad. The managed pool lets the buffer survive a device
  // reset, and the fade draws from it too.
  plat::HResult hr = lpDevice->CreateVertexBuffer(kQuadBytes, plat::D3DUSAGE_WRITEONLY, kQuadFvf,
                                                  plat::D3DPOOL_MANAGED, &dt->vertexBuffer);
  if (hr != plat::D3D_OK) {
    ReportAndDebugF("Back CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
    return false;
  }
  // GetBackBuffer adds a reference to the surface, which has to be given up before the device can
  // be reset or fully freed.
  hr = lpDevice->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &dt->lpSurface);
  if (hr != plat::D3D_OK) {
    DebugLogF("GetBackBuffer Err %x", static_cast<unsigned>(hr));
    return false;
  }
  dt->lpSurface->GetDesc(&dt->desc);
  dt->serial = 0;
  lpDTCon->nextSerial = 1;
  lpDTCon->nextFontId = 0;
  return true;
}

// One remaining object is enough, so a display whose setup failed halfway is also cleared by the
// next DDInit.
bool AnyDisplay() { return lpDTCon || lpDDCon || lpD3D || lpDevice || lpDD; }

}  // namespace

// On failure this returns false and leaves what was already created in the globals; DDRelease, or
// the next DDInit, frees it.
bool DDInit(int direct3D, plat::Handle window, int width, int height, int bitsPerPixel, int vsync,
            int windowed, int backBufferFlag, int refreshRate, int refreshRequest, SD* slots,
            BitmapDesc* bitmaps, int count, int) {
  // A display made again replaces the old one, which goes first.
  if (AnyDisplay()) DDRelease();
  // The release above had to run before this block, since it walks the old DDSlots list that is
  // replaced here.
  DDDirect3D = direct3D;
  DDWindow = window;
  DDWidth = width;
  DDHeight = height;
  DDBitsPerPixel = bitsPerPixel;
  DDVSync = vsync;
  DDWindowed = windowed;
  DDRefreshRate = refreshRate;
  DDRefreshRequest = refreshRequest;
  DDSlots = slots;
  DDBitmaps = bitmaps;
  // A null list counts as empty, so the loops in DDRelease never index it.
  DDSlotCount = slots ? count : 0;

  if (direct3D) {
    if (!InitDirect3D(window, width, height, bitsPerPixel)) return false;
  } else {
    lpDDCon = new DDCon();
    if (windowed == 0) {
      if (!ReportDDInitError(
              InitDirectDrawFullScreen(window, width, height, bitsPerPixel, backBufferFlag))) {
        return false;
      }
    } else if (windowed == 1) {
      if (!ReportDDInitError(InitDirectDrawWindowed(window))) return false;
    }
  }
  DDInitialized = 1;
  DDDisplaySetUp = 1;
  return true;
}

// Checks the driver, chooses formats for the colour depth, creates the device, then makes the
// surfaces that need it. DDWindowed and DDVSync must already be set.
bool InitDirect3D(plat::Handle window, int width, int height, int bits) {
  int ddi = GetDdiVersion();
  if (ddi < 9) {
    ReportAndDebugF("ビデオカードのドライバがDirectX9をサポートしていません！ %d", ddi);
    return false;
  }
  lpD3D = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
  if (!lpD3D) {
    ReportAndDebugF("ビデオカードがDirectX9をサポートしていません！");
    return false;
  }
  lpDTCon = new DTCon();
  DTCon& con = *lpDTCon;
  plat::D3DPresentParameters& pp = con.presentParams;
  pp = plat::D3DPresentParameters{};
  // A window takes the desktop's mode as it is; the desktop's refresh rate is
  // not ours to change on this host.
  if (DDWindowed) {
    // With a size of 0, Direct3D takes the client area of the window. A windowed device must also
    // ask for refresh rate 0.
    pp.BackBufferWidth = 0;
    pp.BackBufferHeight = 0;
    pp.FullScreen_RefreshRateInHz = 0;
  } else {
    pp.BackBufferWidth = static_cast<std::uint32_t>(width);
    pp.BackBufferHeight = static_cast<std::uint32_t>(height);
    pp.FullScreen_RefreshRateInHz = 60;
  }
  pp.PresentationInterval =
      DDVSync ? plat::D3DPRESENT_INTERVAL_DEFAULT : plat::D3DPRESENT_INTERVAL_IMMEDIATE;
  con.adapter = 0;
  con.deviceType = plat::D3DDEVTYPE_HAL;
  if (lpD3D->GetDeviceCaps(0, plat::D3DDEVTYPE_HAL, &con.caps) != plat::D3D_OK) {
    DebugLogF("GetDeviceCaps Err");
  }
  // The copy swap effect permits just one back buffer, which agrees with the BackBufferCount of 1
  // set below.
  pp.SwapEffect = (con.caps.Caps3 & plat::D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD)
                      ? plat::D3DSWAPEFFECT_DISCARD
                      : plat::D3DSWAPEFFECT_COPY;
  // These capability bits become plain 0 or 1 flags; AdjustTextureSize later rounds sizes by the
  // first two.
  con.pow2Textures = (con.caps.TextureCaps & plat::D3DPTEXTURECAPS_POW2) ? 1 : 0;
  con.squareTextures = (con.caps.TextureCaps & plat::D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
  con.dynamicTextures = (con.caps.Caps2 & plat::D3DCAPS2_DYNAMICTEXTURES) ? 1 : 0;

  // Textures at 16 bits keep one alpha bit, at shift 15. The full-screen format spends that bit on
  // green instead, so green has mask 63 and red moves from shift 10 to 11.
  if (bits == 16) {
    con.textureFormat = plat::D3DFMT_A1R5G5B5;
    SetColorFormat(&TextureColorFormat, 10, 5, 0, 15, 31, 31, 31, 1);
    if (DDWindowed) {
      con.backBufferFormat = plat::D3DFMT_A1R5G5B5;
      SetColorFormat(&ScreenColorFormat, 10, 5, 0, 15, 31, 31, 31, 1);
    } else {
      con.backBufferFormat = plat::D3DFMT_R5G6B5;
      SetColorFormat(&ScreenColorFormat, 11, 5, 0, 16, 31, 63, 31, 0);
    }
  } else if (bits == 32) {
    // The back buffer has no alpha channel, while textures carry eight bits of alpha at shift 24.
    con.backBufferFormat = plat::D3DFMT_X8R8G8B8;
    con.textureFormat = plat::D3DFMT_A8R8G8B8;
    SetColorFormat(&TextureColorFormat, 16, 8, 0, 24, 255, 255, 255, 255);
  } else {
    // Depths other than 16 and 32 are refused before a device exists.
    return false;
  }

  pp.BackBufferFormat = con.backBufferFormat;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = plat::D3DMULTISAMPLE_NONE;
  pp.MultiSampleQuality = 0;
  pp.hDeviceWindow = 0;
  pp.Windowed = DDWindowed;
  pp.EnableAutoDepthStencil = 0;
  pp.AutoDepthStencilFormat = con.backBufferFormat;
  // Direct3D 9 refuses to lock a back buffer created without this flag.
  pp.Flags = plat::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;

  // CreateDevice may write into the parameters it gets, such as filling in a size of 0. Each
  // attempt therefore works on a copy, and the second starts again from the unchanged request.
  plat::D3DPresentParameters used = pp;
  plat::HResult hr = lpD3D->CreateDevice(0, plat::D3DDEVTYPE_HAL, window,
                                         plat::D3DCREATE_HARDWARE_VERTEXPROCESSING, &used, &lpDevice);
  const char* kind = "Device HAL-HARD";
  if (hr != plat::D3D_OK) {
    used = pp;
    // The second attempt lets the processor transform vertices, for cards that cannot do it in
    // hardware.
    hr = lpD3D->CreateDevice(0, plat::D3DDEVTYPE_HAL, window,
                             plat::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &used, &lpDevice);
    kind = "Device HAL-SOFT";
  }
  // Keeps the values the device was really created with, no longer the zeros that were asked for.
  pp = used;
  if (hr != plat::D3D_OK) {
    DebugLogF("CreateDevice Err");
    return false;
  }
  con.createdBackBufferFormat = con.backBufferFormat;
  ReportAndDebugF("%s", kind);
  ReportAndDebugF("%s", FormatName(con.backBufferFormat));

  SetDefaultRenderStates();
  ResetDrawColor();
  ResetColorOp();
  ResetAlphaOp();

  if (!MakeDirect3DBackBuffer(width, height)) return false;

  VirBackBuffer.AllocSurfaceRecord();
  // The back buffer made above must exist by now: this records it as the current target and binds
  // its surface.
  SetVirtualBackBuffer(0);
  con.presentingVirtual = 0;
  DDCreateSurface(&VirBackBuffer, width, height, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  SetType(&VirBackBuffer, "VirBackBuffer");
  DDCreateSurface(&WorkSD, width, height, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  SetType(&WorkSD, "WorkSD");
  if (DDWindowed) {
    ShowMousePointer();
  } else {
    HideMousePointer();
  }
  return true;
}

// Sets plain 2D drawing: no culling, so a quad shows whichever way its corners run; no depth test,
// so later draws cover earlier ones; and blending by source alpha. A device reset brings back the
// Direct3D defaults, so these states must be set again after one.
void SetDefaultRenderStates() {
  if (!lpDevice) return;
  lpDevice->SetRenderState(plat::D3DRS_CULLMODE, plat::D3DCULL_NONE);
  lpDevice->SetRenderState(plat::D3DRS_ZENABLE, plat::D3DZB_FALSE);
  lpDevice->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 1);
  lpDevice->SetRenderState(plat::D3DRS_SRCBLEND, plat::D3DBLEND_SRCALPHA);
  lpDevice->SetRenderState(plat::D3DRS_DESTBLEND, plat::D3DBLEND_INVSRCALPHA);
  lpDevice->SetRenderState(plat::D3DRS_MULTISAMPLEANTIALIAS, 1);
  lpDevice->SetRenderState(plat::D3DRS_COLORVERTEX, 1);
  for (std::uint32_t s = 0; s < 2; ++s) {
    lpDevice->SetSamplerState(s, plat::D3DSAMP_ADDRESSU, plat::D3DTADDRESS_WRAP);
    lpDevice->SetSamplerState(s, plat::D3DSAMP_ADDRESSV, plat::D3DTADDRESS_WRAP);
    // Point sampling takes one texel unmixed, so a picture drawn at its own size keeps its exact
    // pixels.
    lpDevice->SetSamplerState(s, plat::D3DSAMP_MINFILTER, plat::D3DTEXF_POINT);
    lpDevice->SetSamplerState(s, plat::D3DSAMP_MAGFILTER, plat::D3DTEXF_POINT);
  }
}

// Returns 0, or the code of the step that failed, which ReportDDInitError turns into a name.
// Objects made before the failure stay in the globals.
int InitDirectDrawFullScreen(plat::Handle window, int width, int height, int bits,
                             int backBufferFlag) {
  ScreenCopy.ddMemoryType = 1;
  for (SD* sd : {&PrimarySurface, &BackBuffer, &ScreenCopy}) {
    sd->width = sd->textureWidth = width;
    sd->height = sd->textureHeight = height;
  }
  PrimarySurface.ddMemoryType = 0;
  BackBuffer.ddMemoryType = 0;

  if (plat::DirectDrawCreateEx(&lpDD) != plat::DD_OK) {
    ReportAndDebugF("DirectDrawCreateEx Err");
    return 1;
  }
  // A flipping primary surface needs the exclusive full-screen level, so this comes before the
  // surface is created.
  if (lpDD->SetCooperativeLevel(window, plat::DDSCL_FULLSCREEN | plat::DDSCL_ALLOWREBOOT |
                                            plat::DDSCL_EXCLUSIVE) != plat::DD_OK) {
    ReportAndDebugF("SetCooperativeLevel Err");
    return 2;
  }
  // The wanted refresh rate is tried only on request. If it is refused, the same mode is set with
  // rate 0, which leaves the rate to the driver; code 3 means that this failed as well.
  bool mode = DDRefreshRequest &&
              lpDD->SetDisplayMode(width, height, bits, DDRefreshRate, 0) == plat::DD_OK;
  if (!mode) mode = lpDD->SetDisplayMode(width, height, bits, 0, 0) == plat::DD_OK;
  if (!mode) {
    ReportAndDebugF("SetDisplayMode Err");
    return 3;
  }
  plat::DDSurfaceDesc desc;
  desc.size = 124;
  desc.flags = plat::DDSD_CAPS | plat::DDSD_BACKBUFFERCOUNT;
  desc.caps = plat::DDSCAPS_PRIMARYSURFACE | plat::DDSCAPS_FLIP | plat::DDSCAPS_COMPLEX;
  // A flag of 1 gives one back buffer, so two surfaces take turns; other values give two back
  // buffers, so three do.
  desc.backBufferCount = backBufferFlag == 1 ? 1 : 2;
  PrimarySurface.AllocSurfaceRecord();
  if (lpDD->CreateSurface(&desc, &PrimarySurface.lpDDS->surface) != plat::DD_OK) {
    ReportAndDebugF("Primary CreateSurface Err");
    return 4;
  }
  BackBuffer.AllocSurfaceRecord();
  // The back buffer is not created separately. It came with the primary surface as part of the
  // flip chain and is only fetched here.
  if (PrimarySurface.lpDDS->surface->GetAttachedSurface(plat::DDSCAPS_BACKBUFFER,
                                                        &BackBuffer.lpDDS->surface) != plat::DD_OK) {
    ReportAndDebugF("GetAttachedSurface Err");
    return 5;
  }
  if (!DDCreateSurface(&ScreenCopy, width, height, 0, 1, 0, 0, 0)) return 4;
  plat::PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    // A placeholder ramp: entry 100 becomes red 100, green 100, blue 0. PC_RESERVED marks entries
    // that will change, so that other programs do not map their colours to them.
    entries[i] = plat::PaletteEntry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0,
                                    plat::PC_RESERVED};
  }
  entries[0].peBlue = 255;
  if (lpDD->CreatePalette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256, entries, &DDPalette) !=
      plat::DD_OK) {
    ReportAndDebugF("CreatePalette Err");
    return 6;
  }
  // A palette only works on a primary surface of 8 bits or fewer. At higher depths the palette
  // object stays unattached and the channel layout is read from the surface.
  if (bits <= 8) {
    if (PrimarySurface.lpDDS->surface->SetPalette(DDPalette) != plat::DD_OK) {
      ReportAndDebugF("SetPalette Err");
      return 7;
    }
  } else {
    ReadPixelFormat(&TextureColorFormat);
  }
  HideMousePointer();
  return 0;
}

// Uses the same return codes as the full-screen setup, plus 10 to 12 for the clipper. The display
// mode is left alone, so the desktop's depth counts here.
int InitDirectDrawWindowed(plat::Handle window) {
  plat::Rect client{};
  plat::GetClientRect(window, &client);
  // The primary surface spans the desktop, so the client area is needed in screen coordinates. A
  // 640 by 480 client area whose corner lies at (100, 130) gives (100, 130, 740, 610).
  plat::Point topLeft = plat::ClientToScreen(window, {client.left, client.top});
  plat::Point bottomRight = plat::ClientToScreen(window, {client.right, client.bottom});
  ClientScreenRect = plat::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  int width = ClientScreenRect.Width(), height = ClientScreenRect.Height();
  for (SD* sd : {&PrimarySurface, &BackBuffer, &ScreenCopy}) {
    sd->width = sd->textureWidth = width;
    sd->height = sd->textureHeight = height;
  }
  ScreenCopy.ddMemoryType = 1;
  PrimarySurface.ddMemoryType = 0;
  BackBuffer.ddMemoryType = 0;
  int desktopBits = plat::GetDesktopBitsPerPixel();

  if (plat::DirectDrawCreateEx(&lpDD) != plat::DD_OK) {
    ReportAndDebugF("DirectDrawCreateEx Err");
    return 1;
  }
  if (lpDD->SetCooperativeLevel(window, plat::DDSCL_NORMAL) != plat::DD_OK) {
    ReportAndDebugF("SetCooperativeLevel Err");
    return 2;
  }
  plat::DDSurfaceDesc desc;
  desc.size = 124;
  desc.flags = plat::DDSD_CAPS;
  desc.caps = plat::DDSCAPS_PRIMARYSURFACE;
  PrimarySurface.AllocSurfaceRecord();
  if (lpDD->CreateSurface(&desc, &PrimarySurface.lpDDS->surface) != plat::DD_OK) {
    ReportAndDebugF("Primary CreateSurface Err");
    return 4;
  }
  // A window cannot flip, so its back buffer is a separate surface of the client area's size.
  if (!DDCreateSurface(&BackBuffer, width, height, 0, 0, 0, 0, 0)) return 4;
  if (!DDCreateSurface(&ScreenCopy, width, height, 0, 1, 0, 0, 0)) return 4;
  plat::PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<std::uint8_t>(i);
    // Windows keeps the first and last ten palette entries for itself. PC_EXPLICIT makes entries 0
    // to 9 and 246 to 255 stand for the hardware entries of the same number, which leaves 236 for
    // the game.
    bool system = i < 10 || i > 245;
    entries[i] = system ? plat::PaletteEntry{v, 0, 0, plat::PC_EXPLICIT}
                        : plat::PaletteEntry{v, v, 0, plat::PC_RESERVED};
  }
  if (lpDD->CreatePalette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256, entries, &DDPalette) !=
      plat::DD_OK) {
    ReportAndDebugF("CreatePalette Err");
    return 6;
  }
  if (desktopBits <= 8) {
    if (PrimarySurface.lpDDS->surface->SetPalette(DDPalette) != plat::DD_OK) {
      ReportAndDebugF("SetPalette Err");
      return 7;
    }
  } else {
    ReadPixelFormat(&TextureColorFormat);
  }
  // The clipper follows the window, so blits to the primary surface do not paint over other
  // windows lying on top.
  if (lpDD->CreateClipper(0, &DDClipper) != plat::DD_OK) {
    ReportAndDebugF("CreateClipper Err");
    return 10;
  }
  if (DDClipper->SetHWnd(0, window) != plat::DD_OK) {
    ReportAndDebugF("SetHWnd Err");
    return 11;
  }
  if (PrimarySurface.lpDDS->surface->SetClipper(DDClipper) != plat::DD_OK) {
    ReportAndDebugF("SetClipper Err");
    return 12;
  }
  ShowMousePointer();
  return 0;
}

// Returns true for 0 and for codes not listed; a listed code is logged by name and gives false.
bool ReportDDInitError(int code) {
  const char* name = nullptr;
  switch (code) {
    case 1: name = "CREATEEX_ERR"; break;
    case 2: name = "SETCOOPLEVEL_ERR"; break;
    case 3: name = "SETDISPLAYMODE_ERR"; break;
    case 4: name = "CREATESURFACE_ERR"; break;
    case 5: name = "GETATTACHEDSURFACE_ERR"; break;
    case 6: name = "CREATEPALETTE_ERR"; break;
    case 7: name = "SETPALETTE_ERR"; break;
    case 10: name = "CLIPPER_ERR"; break;
    case 11: name = "SETHWND_ERR"; break;
    case 12: name = "SETCLIPPER_ERR"; break;
    default: return true;
  }
  DebugLogF("%s", name);
  return false;
}

// Also works on a partly built display, because each half checks its own pointers. The slot
// records belong to the caller; only what they hold is released.
void DDRelease() {
  if (lpDD) {
    for (int i = 0; i < DDSlotCount; ++i) DDReleaseSurface(&DDSlots[i]);
    ReleaseObject(DDClipper);
    ReleaseObject(DDPalette);
    DDReleaseSurface(&BackBuffer);
    DDReleaseSurface(&PrimarySurface);
    DDReleaseSurface(&ScreenCopy);
    // Records other owners forgot go too, so that nothing outlives the device.
    std::vector<SD*> left = LiveSurfaceRecords;
    // Walks a copy of the live list, so the loop stays valid even if a release changes the list.
    for (SD* sd : left) ReleaseSurfaceObjects(sd);
    // Release returns the references that remain; a count above 0 means something still holds the
    // device, and a message box says so.
    if (lpDD->Release() > 0) {
      plat::MessageBox(0, "解放漏れがあります", "DirectDraw", plat::MB_ICONERROR);
    }
    lpDD = nullptr;
  }
  delete lpDDCon;
  lpDDCon = nullptr;
  // Testing these two and not lpDevice also cleans up after a setup that stopped before the device
  // was created.
  if (lpD3D || lpDTCon) {
    for (int i = 0; i < DDSlotCount; ++i) DDReleaseSurface(&DDSlots[i]);
    DDReleaseSurface(&WorkSD);
    DDReleaseSurface(&VirBackBuffer);
    DDReleaseSurface(&BackBuffer);
    std::vector<SD*> left = LiveSurfaceRecords;
    for (SD* sd : left) ReleaseSurfaceObjects(sd);
    // Direct3D resources hold references to their device, and the device to the Direct3D object,
    // so the release runs in that order.
    ReleaseObject(lpDevice);
    ReleaseObject(lpD3D);
    delete lpDTCon;
    lpDTCon = nullptr;
  }
}

void DDEnd() { DDRelease(); }

// ---- the virtual back buffer

void SetVirtualBackBuffer(int on) {
  if (!lpDTCon) return;
  // Switching off first copies what was drawn to the real back buffer, or that picture would not
  // be shown. During setup there is no virtual surface yet, so the copy is skipped.
  if (lpDTCon->virtualBackBuffer && !on && VirBackBuffer.lpDT && VirBackBuffer.lpDT->lpSurface) {
    PresentVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
  }
  lpDTCon->virtualBackBuffer = on;
  SD* target = on ? &VirBackBuffer : &BackBuffer;
  lpDTCon->currentTarget = target;
  // A target without a surface is still recorded as current but cannot be bound yet.
  if (target->lpDT && target->lpDT->lpSurface) SetRenderTargetSurface(target);
}

void PresentVirtualBackBuffer(SD* dst, SD* src) {
  if (!lpDTCon || !dst || !src) return;
  // The flag is up only while this blit runs and sets it apart from ordinary drawing to
  // BackBuffer, which RedirectToVirtualBackBuffer would send to the virtual buffer.
  lpDTCon->presentingVirtual = 1;
  SetAlphaOp(plat::D3DTOP_DISABLE);
  DDBlt(dst, 0, 0, src->width, src->height, src, 0, 0, 0);
  // Goes back to the default alpha operation, not to the one set before the call.
  ResetAlphaOp();
  lpDTCon->presentingVirtual = 0;
}

// ---- draw state

void ResetDrawColor() {
  // White leaves texture colours unchanged when the two are multiplied, as the default colour
  // operation does. This function and the three below only store values in lpDTCon and make no
  // device call.
  if (lpDTCon) lpDTCon->vertexColor = 0xFFFFFFFFu;
}
void ResetColorOp() {
  if (lpDTCon) lpDTCon->colorOp = plat::D3DTOP_MODULATE;
}
void SetAlphaOp(std::uint32_t op) {
  if (lpDTCon) lpDTCon->alphaOp = op;
}
void ResetAlphaOp() {
  if (lpDTCon) lpDTCon->alphaOp = plat::D3DTOP_SELECTARG1;
}

// ---- texture sizes

namespace {
// Rounds up to a power of two: 256 has a single bit set and is returned as it is, while the
// highest bit of 300 is bit 8, giving 1 << 9 = 512.
int NextPowerOfTwo(int v) {
  if (v <= 0) return v;
  auto u = static_cast<std::uint32_t>(v);
  if ((u & (u - 1)) == 0) return v;
  int top = 31;
  while (top >= 0 && !(u & (1u << top))) --top;
  // From bit 30 up the next power would not fit an int, so the value is returned unchanged.
  return top >= 30 ? v : 1 << (top + 1);
}
}  // namespace

// Rounding comes before squaring, so the square's side is still a power of two: 300 by 100 becomes
// 512 by 128, then 512 by 512.
void AdjustTextureSize(int* width, int* height) {
  if (!lpDTCon || !width || !height) return;
  if (lpDTCon->pow2Textures) {
    *width = NextPowerOfTwo(*width);
    *height = NextPowerOfTwo(*height);
  }
  if (lpDTCon->squareTextures) {
    if (*width < *height) *width = *height;
    if (*height < *width) *height = *width;
  }
}

// A size equal to the limit fits. Both sides are checked even if the first fails, so each one over
// the limit is reported. Without Direct3D the answer is 1.
int CheckTextureSize(unsigned width, unsigned height) {
  if (!lpDTCon) return 1;
  int fits = 1;
  if (width > lpDTCon->caps.MaxTextureWidth) {
    ReportAndDebugF("このビデオカードでは横幅%dを超える画像はサポートされていません！",
                    static_cast<int>(lpDTCon->caps.MaxTextureWidth));
    fits = 0;
  }
  if (height > lpDTCon->caps.MaxTextureHeight) {
    ReportAndDebugF("このビデオカードでは縦幅%dを超える画像はサポートされていません！",
                    static_cast<int>(lpDTCon->caps.MaxTextureHeight));
    fits = 0;
  }
  return fits;
}

void HideMousePointer() {
  // ShowCursor returns the new count, so even an already hidden pointer goes one lower per call;
  // ShowMousePointer loops until that is made up.
  while (plat::ShowCursor(false) >= 0) {
  }
}

void ShowMousePointer() {
  while (plat::ShowCursor(true) < 0) {
  }
}

// Fills in red, green and blue only; the alpha shift and mask keep their values.
void ReadPixelFormat(ColorFormat* cf) {
  if (lpDTCon || !cf || !PrimarySurface.lpDDS || !PrimarySurface.lpDDS->surface) return;
  plat::DDPixelFormat pf;
  PrimarySurface.lpDDS->surface->GetPixelFormat(&pf);
  // Counts the zero bits below the mask: 0x7E0 gives shift 5 and mask 63. An empty mask runs on to
  // the bit count and gives mask 0; the test against 32 avoids an undefined shift at 32 bits.
  auto channel = [&](std::uint32_t mask, int* shift, int* out) {
    int s = 0;
    while (s < static_cast<int>(pf.bitCount) && !((mask >> s) & 1)) ++s;
    *shift = s;
    *out = s < 32 ? static_cast<int>(mask >> s) : 0;
  };
  channel(pf.redMask, &cf->shiftR, &cf->maskR);
  channel(pf.greenMask, &cf->shiftG, &cf->maskG);
  channel(pf.blueMask, &cf->shiftB, &cf->maskB);
}
