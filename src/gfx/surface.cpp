/*
 * Surfaces behind SD records are made, loaded, locked and released here, on Direct3D when lpDTCon
 * is set and on DirectDraw otherwise. Creation gives the record its DT or DDSurfacePart, makes the
 * texture or surface, with system memory as the fallback for video memory, and enters the record
 * in the shared registries. ReleaseSurfaceObjects undoes this, and both Clear and the destructor
 * go through it. SurfaceLock gives the CPU access to the pixels, either directly or, for a video
 * render target, through a system-memory shadow that is copied back on Unlock.
 */
#include "gfx/surface.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/message_box.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/palette.hpp"
#include "gfx/transmit.hpp"
#include "platform/bitmap.hpp"
#include "platform/window.hpp"

namespace {

// Nulling the pointer makes a second release do nothing, which the repeated release calls here
// rely on.
template <typename T>
void ReleaseObject(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Removes every occurrence and does nothing if sd is not listed, so callers need not check first.
void Forget(std::vector<SD*>& list, SD* sd) {
  list.erase(std::remove(list.begin(), list.end(), sd), list.end());
}

// A null text gives an empty string, and anything past 259 characters is cut.
void CopyText(char (&out)[260], const char* text) {
  std::string copy = text ? text : "";  // the text may be the record's own
  std::snprintf(out, sizeof out, "%s", copy.c_str());
}

// A texture that cannot be made at all ends the program, after the box the
// start set up for it.
void TextureFailure() {
  if (lpDTCon && !lpDTCon->textureFailureMessage.empty()) {
    ShowErrorF("%s", lpDTCon->textureFailureMessage.c_str());
  }
  // The close message is posted, not sent, so this returns at once and the caller still has to
  // report its own failure.
  plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
}

// The Direct3D objects of a record, which is made afresh when outside a restore.
void ReleaseDirect3DObjects(DT* dt) {
  ReleaseObject(dt->texture);
  ReleaseObject(dt->vertexBuffer);
  ReleaseObject(dt->lpSystemSurface);
  ReleaseObject(dt->lpSurface);
}

bool HasDirect3DObjects(const DT* dt) {
  return dt && (dt->texture || dt->vertexBuffer || dt->lpSystemSurface || dt->lpSurface);
}

// The record's serial and its own quad buffer.
plat::HResult AttachVertexBuffer(SD* sd) {
  DT* dt = sd->lpDT;
  // Callers skip this on a restore, so a remade record keeps its serial and its buffer, which lies
  // in the managed pool and survives a device reset.
  dt->serial = lpDTCon->nextSerial++;
  return lpDevice->CreateVertexBuffer(kQuadBytes, plat::D3DUSAGE_WRITEONLY, kQuadFvf,
                                      plat::D3DPOOL_MANAGED, &dt->vertexBuffer);
}

bool Direct3DReady() { return lpDTCon && lpDevice; }

bool CreateDirectDrawSurface(SD* sd, int w, int h, int key, int ddMem) {
  if (!lpDD) return false;
  DDSurfacePart* part = sd->lpDDS;
  ReleaseObject(part->surface);
  plat::DDSurfaceDesc desc;
  desc.size = 124;
  desc.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
  desc.width = static_cast<std::uint32_t>(std::max(w, 0));
  desc.height = static_cast<std::uint32_t>(std::max(h, 0));
  // Unless ddMem is 1, no kind of memory is named and DirectDraw picks it; only if that fails is
  // system memory asked for.
  desc.caps = plat::DDSCAPS_OFFSCREENPLAIN | (ddMem == 1 ? plat::DDSCAPS_SYSTEMMEMORY : 0);
  int used = ddMem == 1 ? 1 : 0;
  if (lpDD->CreateSurface(&desc, &part->surface) != plat::DD_OK) {
    if (ddMem == 1) {
      ReportAndDebugF("CreateSurface System Err");
      return false;
    }
    // Video memory ran short: the surface lives in system memory instead.
    desc.caps |= plat::DDSCAPS_SYSTEMMEMORY;
    if (lpDD->CreateSurface(&desc, &part->surface) != plat::DD_OK) {
      ReportAndDebugF("CreateSurface Video -> System Err");
      return false;
    }
    used = 1;
  }
  if (key == 1) {
    // A colour key is a range, so equal ends key exactly one colour. If setting it fails, that is
    // only logged and the surface still counts as made.
    plat::DDColorKey ck{TransmitPixel, TransmitPixel};
    if (part->surface->SetColorKey(plat::DDCKEY_SRCBLT, &ck) != plat::DD_OK) {
      ReportAndDebugF("SetColorKey Err");
    }
  }
  sd->width = sd->textureWidth = w;
  sd->height = sd->textureHeight = h;
  // New surface memory has no defined content, so it is filled with 0.
  DDFillRect(sd, 0, 0, w, h, 0);
  // Records the memory the surface was really made in, which after the fallback differs from the
  // one asked for.
  sd->ddMemoryType = used;
  return true;
}

}  // namespace

// ---- the record

SD::~SD() {
  // A record that goes away while it holds objects gives them back, so no
  // registry points at it and no object outlives it.
  ReleaseSurfaceObjects(this);
}

// The active context decides which part is made; a part that exists is kept. Without a context
// nothing happens, and the record is not listed. Repeated calls list a record only once.
void SD::AllocSurfaceRecord() {
  if (lpDTCon) {
    if (!lpDT) lpDT = new DT();
  } else if (lpDDCon) {
    if (!lpDDS) lpDDS = new DDSurfacePart();
  } else {
    return;
  }
  if (std::find(LiveSurfaceRecords.begin(), LiveSurfaceRecords.end(), this) ==
      LiveSurfaceRecords.end()) {
    LiveSurfaceRecords.push_back(this);
  }
}

void SD::Clear() {
  // This has to come before alias is reset: the release reads it to tell a borrowed texture from
  // an owned one, and would otherwise release the source's objects.
  ReleaseSurfaceObjects(this);
  Forget(SurfaceList, this);
  Forget(LiveSurfaceRecords, this);
  szSurfaceType[0] = 0;
  szFileName[0] = 0;
  width = height = textureWidth = textureHeight = 0;
  ddMemoryType = 0;
  mirrorCellWidth = mirrorCellHeight = 0;
  alias = nullptr;
  contentLost = 0;
}

// ---- making surfaces

bool DDCreateSurface(SD* sd, int w, int h, int key, int ddMem, int dtMem, int alias, int restore) {
  if (!sd) return false;
  if (!lpDTCon) {
    sd->AllocSurfaceRecord();
    if (!sd->lpDDS) return false;
    return CreateDirectDrawSurface(sd, w, h, key, ddMem);
  }
  if (!Direct3DReady()) return false;
  // A record made again without a release first gives its old objects back.
  if (!restore && HasDirect3DObjects(sd->lpDT)) ReleaseSurfaceObjects(sd);
  sd->AllocSurfaceRecord();
  DT* dt = sd->lpDT;
  if (!restore) {
    CopyText(sd->szSurfaceType, "OffScreen");
    CopyText(sd->szFileName, "E");
    dt->memoryType = dtMem;
    dt->lpSurface = nullptr;
    dt->lpSystemSurface = nullptr;
    dt->texture = nullptr;
    dt->colorKey = key == 1 ? 1 : 0;
    if (!alias) {
      if (AttachVertexBuffer(sd) != plat::D3D_OK) {
        ReportAndDebugF("CreateVertexBuffer Err");
        return false;
      }
    }
  }
  // An alias gets only its sizes here: no texture, no quad buffer and no place in SurfaceList.
  if (alias) {
    sd->width = sd->textureWidth = w;
    sd->height = sd->textureHeight = h;
    sd->ddMemoryType = ddMem;
    return true;
  }
  int tw = w, th = h;
  AdjustTextureSize(&tw, &th);
  // A size that fails the check is only reported; creation is still tried.
  if (!CheckTextureSize(static_cast<unsigned>(tw), static_cast<unsigned>(th))) {
    ReportAndDebugF("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");
  }
  int mem = dtMem == DTMEMORYTYPE_VIDEO_NORT ? DTMEMORYTYPE_VIDEO_RT : dtMem;
  const plat::D3DFormat format = lpDTCon->textureFormat;
  if (mem == DTMEMORYTYPE_VIDEO_RT) {
    dt->renderTarget = 1;
    // On a restore the old texture must be gone already, because the new one is written over the
    // pointer. Direct3D 9 itself demands that default-pool objects are released before a device
    // reset.
    plat::HResult hr = plat::D3DXCreateTexture(lpDevice, static_cast<std::uint32_t>(tw),
                                               static_cast<std::uint32_t>(th), 1,
                                               plat::D3DUSAGE_RENDERTARGET, format,
                                               plat::D3DPOOL_DEFAULT, &dt->texture);
    // Only a shortage of video memory leads to the system-memory branch below, and memoryType
    // records the switch. Other errors end the creation.
    if (hr == plat::D3DERR_OUTOFVIDEOMEMORY) {
      ReportAndDebugF("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
      dt->memoryType = mem = DTMEMORYTYPE_SYSTEM;
    } else if (hr != plat::D3D_OK) {
      return false;
    }
  }
  // System-memory textures survive a device reset, so a restore keeps one that exists.
  if (mem == DTMEMORYTYPE_SYSTEM && (!restore || !dt->texture)) {
    dt->renderTarget = 0;
    // The old surface belongs to the previous texture; once it is null, the code below fetches the
    // new texture's level.
    ReleaseObject(dt->lpSurface);
    plat::HResult hr = plat::D3DXCreateTexture(lpDevice, static_cast<std::uint32_t>(tw),
                                               static_cast<std::uint32_t>(th), 1,
                                               plat::D3DUSAGE_DYNAMIC, format,
                                               plat::D3DPOOL_SYSTEMMEM, &dt->texture);
    if (hr != plat::D3D_OK) {
      ReportAndDebugF("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(hr));
      TextureFailure();
      return false;
    }
  }
  // GetSurfaceLevel adds a reference, so lpSurface needs a release of its own beside the
  // texture's.
  if (!dt->lpSurface) {
    plat::HResult hr = dt->texture->GetSurfaceLevel(0, &dt->lpSurface);
    if (hr != plat::D3D_OK) {
      ReportAndDebugF("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(hr));
      return false;
    }
  }
  dt->texture->GetLevelDesc(0, &dt->desc);
  // A video render target keeps a system-memory shadow for CPU access.
  if (mem == DTMEMORYTYPE_VIDEO_RT && !dt->lpSystemSurface) {
    // Size and format are taken from the texture itself, because copies between target and shadow
    // need both to match.
    plat::HResult hr = lpDevice->CreateOffscreenPlainSurface(
        dt->desc.Width, dt->desc.Height, dt->desc.Format, plat::D3DPOOL_SYSTEMMEM,
        &dt->lpSystemSurface);
    if (hr != plat::D3D_OK) {
      ReportAndDebugF("CreateOffscreenPlainSurface Err hr = %x", static_cast<unsigned>(hr));
      TextureFailure();
      return false;
    }
  }
  // The record keeps both sizes: if w = 100 ends up in a texture 128 wide, width is 100 and
  // textureWidth is 128. Texture coordinates are computed from the second.
  sd->width = w;
  sd->height = h;
  sd->textureWidth = static_cast<int>(dt->desc.Width);
  sd->textureHeight = static_cast<int>(dt->desc.Height);
  if (dt->renderTarget) {
    // A fresh render target has undefined content, so it is bound once to be cleared to the
    // transmit colour, and then the current target is bound again.
    lpDevice->SetRenderTarget(0, dt->lpSurface);
    lpDevice->Clear(0, nullptr, plat::D3DCLEAR_TARGET, lpDTCon->backBufferTransmit, 1.0f, 0);
    if (lpDTCon->currentTarget) SetRenderTargetSurface(lpDTCon->currentTarget);
  }
  // A restored record keeps the entry it already has.
  if (!restore) SurfaceList.push_back(sd);
  return true;
}

// Returns 0 on success, 4 if the DirectDraw surface could not be made, 8 for a missing record,
// device or unreadable file, and 1 if only the mirroring failed. Failed Direct3D calls hand back
// their own result code.
int DDCreateSurfaceFromFile(SD* sd, const char* path, int key, int bits, int ddMem, int dtMem,
                            int alias, int mapFlag, int cellW, int cellH, int restore) {
  if (!sd) return 8;
  std::string file = path ? path : "";  // the path may be the record's own name
  if (!lpDTCon) {
    plat::Bitmap bmp;
    if (!plat::LoadBitmapFile(file.c_str(), &bmp)) {
      DebugLog(file.c_str());
      return 8;
    }
    // The bitmap was loaded for its size only; CopyBitmap gets the path and fills the surface.
    if (!DDCreateSurface(sd, bmp.width, bmp.height, key, ddMem, 0, 0, 0)) return 4;
    if (!CopyBitmap(sd, file.c_str(), bits, mapFlag, cellW, cellH)) return 8;
    sd->mirrorCellWidth = cellW;
    sd->mirrorCellHeight = cellH;
    sd->width = sd->textureWidth = bmp.width;
    sd->height = sd->textureHeight = bmp.height;
    CopyText(sd->szFileName, file.c_str());
    // The memory the surface really got stays recorded (video may have run short).
    return 0;
  }
  if (!Direct3DReady()) return 8;
  if (!restore && HasDirect3DObjects(sd->lpDT)) ReleaseSurfaceObjects(sd);
  sd->AllocSurfaceRecord();
  DT* dt = sd->lpDT;
  if (!restore) {
    CopyText(sd->szSurfaceType, "OffScreenFromFile");
    CopyText(sd->szFileName, file.c_str());
    dt->memoryType = dtMem;
    dt->lpSurface = nullptr;
    dt->lpSystemSurface = nullptr;
    dt->texture = nullptr;
    dt->colorKey = key == 1 ? 1 : 0;
    if (!alias) {
      plat::HResult hr = AttachVertexBuffer(sd);
      if (hr != plat::D3D_OK) {
        ReportAndDebugF("CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
        return hr;
      }
    }
  }
  plat::Bitmap bmp;
  if (!plat::LoadBitmapFile(file.c_str(), &bmp)) {
    if (!file.empty()) ReportAndDebugF("LoadImage Err %s", file.c_str());
    return 8;
  }
  int result = 0;
  if (alias) {
    sd->width = sd->textureWidth = bmp.width;
    sd->height = sd->textureHeight = bmp.height;
  } else {
    int tw = bmp.width, th = bmp.height;
    AdjustTextureSize(&tw, &th);
    if (!CheckTextureSize(static_cast<unsigned>(tw), static_cast<unsigned>(th))) {
      ReportAndDebugF("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", file.c_str());
    }
    // Every file texture is keyed with the transmit colour, whatever the key argument says.
    const RgbTriple& c = bits == 32 ? lpDTCon->rgbTransmit : lpDTCon->keyColor16;
    // The key is packed as alpha, red, green, blue with alpha 255, since D3DX compares alpha too:
    // red 255, green 0, blue 255 gives 0xFFFF00FF. Matching pixels become transparent black.
    std::uint32_t colorKey = 0xFF000000u | static_cast<std::uint32_t>(c.rgbtRed) << 16 |
                             static_cast<std::uint32_t>(c.rgbtGreen) << 8 | c.rgbtBlue;
    if (dtMem == DTMEMORYTYPE_VIDEO_NORT) {
      DebugLogF("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
      dtMem = dt->memoryType = DTMEMORYTYPE_VIDEO_RT;
    }
    const plat::D3DFormat format = lpDTCon->textureFormat;
    if (dtMem == DTMEMORYTYPE_VIDEO_RT) {
      // A file texture in video memory is a managed one, not a render target. Direct3D keeps a
      // copy to reload it from, and SurfaceLock can lock it directly without a shadow.
      dt->renderTarget = 0;
      ReleaseObject(dt->lpSurface);
      ReleaseObject(dt->texture);
      plat::HResult hr = plat::D3DXCreateTextureFromFileEx(
          lpDevice, file.c_str(), static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th), 1,
          0, format, plat::D3DPOOL_MANAGED, plat::D3DX_FILTER_NONE, plat::D3DX_DEFAULT, colorKey,
          nullptr, nullptr, &dt->texture);
      if (hr == plat::D3DERR_OUTOFVIDEOMEMORY) {
        ReportAndDebugF("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", file.c_str());
        dtMem = dt->memoryType = DTMEMORYTYPE_SYSTEM;
      } else if (hr != plat::D3D_OK) {
        ReportAndDebugF("テクスチャの作成に失敗。(%s)", file.c_str());
        return hr;
      }
    }
    if (dtMem == DTMEMORYTYPE_SYSTEM && (!restore || !dt->texture)) {
      dt->renderTarget = 0;
      ReleaseObject(dt->lpSurface);
      ReleaseObject(dt->texture);
      plat::HResult hr = plat::D3DXCreateTextureFromFileEx(
          lpDevice, file.c_str(), static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th), 1,
          plat::D3DUSAGE_DYNAMIC, format, plat::D3DPOOL_SYSTEMMEM, plat::D3DX_FILTER_NONE,
          plat::D3DX_DEFAULT, colorKey, nullptr, nullptr, &dt->texture);
      if (hr != plat::D3D_OK) {
        ReportAndDebugF("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(hr),
                        file.c_str());
        TextureFailure();
        return hr;
      }
    }
    if (!dt->texture) return 8;
    if (!dt->lpSurface) dt->texture->GetSurfaceLevel(0, &dt->lpSurface);
    dt->texture->GetLevelDesc(0, &dt->desc);
    // The image is loaded without scaling, so it fills only the top left width by height of a
    // larger texture.
    sd->width = bmp.width;
    sd->height = bmp.height;
    sd->textureWidth = static_cast<int>(dt->desc.Width);
    sd->textureHeight = static_cast<int>(dt->desc.Height);
    if (cellW != 0 || cellH != 0) {
      // CreateMirror reads from an unmirrored copy in a temporary record. That copy is loaded with
      // both cell sizes 0, so it does not come back into this branch and the recursion ends after
      // one level.
      SD plain;
      DDCreateSurfaceFromFile(&plain, file.c_str(), key, bits, ddMem, dtMem, 0, 0, 0, 0, 0);
      if (!CreateMirror(sd, &plain, cellW, cellH)) {
        DebugLogF("CreateMirror Err");
        result = 1;
      }
      DDReleaseSurface(&plain);
    }
    if (!restore && std::find(SurfaceList.begin(), SurfaceList.end(), sd) == SurfaceList.end()) {
      SurfaceList.push_back(sd);
    }
  }
  sd->mirrorCellWidth = cellW;
  sd->mirrorCellHeight = cellH;
  sd->ddMemoryType = ddMem;
  if (mapFlag && bits != 8 && !alias) {
    BuildPaletteIndexMap(&dt->paletteMap, sd);
  } else {
    // Clearing keeps a map of an earlier image from staying with the new one.
    dt->paletteMap.clear();
  }
  return result;
}

// Unlisted codes return true, among them 0 and the 1 of a failed mirroring.
bool ReportSurfaceError(int code) {
  switch (code) {
    case 4: DebugLogF("CREATESURFACE_ERR"); return false;
    case 8: DebugLogF("LOADIMAGE_ERR"); return false;
    case 9: DebugLogF("SETCOLORKEY_ERR"); return false;
    default: return true;
  }
}

// ---- releasing

void DDReleaseSurface(SD* sd) { ReleaseSurfaceObjects(sd); }

// The sizes, names and alias link stay in the record; Clear wipes those as well. A second call
// finds no parts and changes nothing.
void ReleaseSurfaceObjects(SD* sd) {
  if (!sd) return;
  if (DT* dt = sd->lpDT) {
    // An alias only borrows its source's texture.
    if (!sd->alias) ReleaseDirect3DObjects(dt);
    delete dt;
    sd->lpDT = nullptr;
  }
  Forget(SurfaceList, sd);
  if (DDSurfacePart* part = sd->lpDDS) {
    ReleaseObject(part->surface);
    delete part;
    sd->lpDDS = nullptr;
  }
  Forget(LiveSurfaceRecords, sd);
}

// ---- pixel access

bool DDLock(SD* sd, plat::DDSurfaceDesc* desc, void** pixels, int bits) {
  // Cleared first, so every failure below leaves the caller a null pointer.
  if (pixels) *pixels = nullptr;
  if (lpDTCon) {
    DebugLogF("D3DではDDLockは未対応");
    return false;
  }
  if (!sd || !desc || !pixels || !sd->lpDDS || !sd->lpDDS->surface) return false;
  desc->size = 124;
  if (sd->lpDDS->surface->Lock(nullptr, desc, plat::DDLOCK_WAIT) != plat::DD_OK) return false;
  // The depth is checked with the surface already locked, so a refused depth has to unlock it
  // before returning.
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    sd->lpDDS->surface->Unlock(nullptr);
    return false;
  }
  *pixels = desc->surface;
  return true;
}

bool SurfaceLock::Lock(SD* sd) {
  // One object holds one lock at a time; locking again first ends the earlier one, including its
  // copy back.
  Unlock();
  if (lpDTCon) {
    // Both calls may replace sd by another record, so the checks follow them and Unlock later
    // works on the record chosen here.
    ResolveSurfaceAlias(&sd);
    RedirectToVirtualBackBuffer(&sd);
    if (!sd || !sd->lpDT || !sd->lpDT->lpSurface || !lpDevice) return false;
    bitsPerPixel = DDBitsPerPixel;
    // At least 1, because the pitch is divided by it and a depth under 8 would give 0.
    bytesPerPixel = std::max(bitsPerPixel / 8, 1);
    DT* dt = sd->lpDT;
    plat::D3DLockedRect lock;
    // A default-pool render target texture cannot be locked, so its pixels are first copied into
    // the shadow. The back buffer is locked directly.
    if (dt->renderTarget && sd != &BackBuffer) {
      if (!dt->lpSystemSurface ||
          lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface) != plat::D3D_OK) {
        DebugLogF("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
        return false;
      }
      if (dt->lpSystemSurface->LockRect(&lock, nullptr, 0) != plat::D3D_OK) {
        DebugLogF("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
        return false;
      }
      locked_ = Locked::Shadow;
    } else {
      if (dt->lpSurface->LockRect(&lock, nullptr, 0) != plat::D3D_OK) {
        DebugErrorF("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
        return false;
      }
      locked_ = Locked::Surface;
    }
    // Set only once a lock has succeeded, so Unlock after a failed attempt does nothing.
    m_lpSD = sd;
    pixels = lock.pBits;
    // The pitch counts pixels, not bytes: 1280 bytes a row at 16 bits give 640.
    pitch = lock.Pitch / bytesPerPixel;
    return true;
  }
  bitsPerPixel = DDBitsPerPixel;
  bytesPerPixel = std::max(bitsPerPixel / 8, 1);
  plat::DDSurfaceDesc desc;
  void* p = nullptr;
  if (!DDLock(sd, &desc, &p, bitsPerPixel)) return false;
  m_lpSD = sd;
  pixels = p;
  pitch = desc.pitch / bytesPerPixel;
  locked_ = Locked::DirectDraw;
  return true;
}

void SurfaceLock::Unlock() {
  if (!m_lpSD) return;
  SD* sd = m_lpSD;
  DT* dt = sd->lpDT;
  switch (locked_) {
    case Locked::Surface:
      if (dt && dt->lpSurface && dt->lpSurface->UnlockRect() != plat::D3D_OK) {
        DebugLogF(sd == &BackBuffer ? "Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();"
                                    : "D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
      }
      break;
    case Locked::Shadow:
      if (dt && dt->lpSystemSurface) {
        // The shadow is unlocked before the copy, since Direct3D does not copy from a locked
        // surface. The copy back is made even if the caller only read.
        if (dt->lpSystemSurface->UnlockRect() != plat::D3D_OK) {
          DebugLogF("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
        }
        if (!lpDevice || !dt->lpSurface ||
            lpDevice->UpdateSurface(dt->lpSystemSurface, nullptr, dt->lpSurface, nullptr) !=
                plat::D3D_OK) {
          DebugErrorF("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, NULL)");
        }
      }
      break;
    case Locked::DirectDraw:
      if (sd->lpDDS && sd->lpDDS->surface) sd->lpDDS->surface->Unlock(nullptr);
      break;
    default:
      break;
  }
  // The lock is forgotten even if a call above failed, so it is not unlocked twice.
  m_lpSD = nullptr;
  pixels = nullptr;
  locked_ = Locked::None;
}
