// The surfaces the play draws from: the 26 sheets made when the scene is
// entered, and the darkness overlay with its light made for a dark player.
#include <cstring>

#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/message_box.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/surface.hpp"
#include "gfx/widgets.hpp"
#include "platform/window.hpp"

namespace {

constexpr int kOverlaySlot = 31;
constexpr int kCircleSlot = 32;
constexpr int kDark = 16;  // the palette number of the darkness
constexpr int kClear = 0;  // the transmit colour: the light
// Light types whose light is a disc; the others light a square.
constexpr int kDiscLightA = 3;
constexpr int kDiscLightB = 5;

bool DisplayIsUp() { return lpDTCon != nullptr || lpDDCon != nullptr; }

// A blank surface of the list entry's options at the given size; false,
// with the program closing, when it cannot be made.
bool MakeBlank(SD* sd, int slot, int width, int height) {
  BitmapDesc& d = BitmapList[slot];
  d.blankWidth = width;
  d.blankHeight = height;
  if (DDCreateSurface(sd, width, height, d.colorKey, d.ddMemoryType, d.d3dMemoryType, d.derived,
                      0)) {
    return true;
  }
  FatalOutOfMemory();
  plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
  return false;
}

}  // namespace

bool PlayScene::LoadPlaySurfaces(SD* slots, const int* ids, int count, int) {
  SurfaceFileFailed = false;
  // Without a display nothing is made or drawn; the play runs on headless.
  if (!DisplayIsUp()) return true;
  if (!slots || !ids) return false;
  for (int i = 0; i < count; ++i) {
    const int id = ids[i];
    if (id < 0 || id >= kBitmapCount) continue;
    SD* sd = &slots[id];
    const BitmapDesc& d = BitmapList[id];
    DDReleaseSurface(sd);
    if (std::strcmp(d.path, "E") == 0) {
      if (!DDCreateSurface(sd, d.blankWidth, d.blankHeight, d.colorKey, d.ddMemoryType,
                           d.d3dMemoryType, d.derived, 0)) {
        DebugLog("DDCreateSurface失敗！");
        return false;
      }
      continue;
    }
    const int result = DDCreateSurfaceFromFile(
        sd, d.path, d.colorKey, DDBitsPerPixel, d.ddMemoryType, d.d3dMemoryType, d.derived,
        d.paletteMap, d.mirrorCellWidth, d.mirrorCellHeight, 0);
    // A sheet that did not load would leave the play without its pictures:
    // say which, and stop.
    if (!ReportSurfaceError(result) && !d.optional) {
      ShowErrorF("%s の読み込みに失敗！", d.path);
      SurfaceFileFailed = true;
      return false;
    }
  }
  return true;
}

void PlayScene::BuildLightMask(SD* overlay, SD* circle) {
  if (!DisplayIsUp() || !overlay || !circle) return;
  const int r = ThePlayer.LightRange;
  // Larger than the screen by the light's reach on every side, so a 640 x 480
  // window can be cut out wherever the player stands.
  const int width = 2 * r + 1280;
  const int height = 2 * r + 960;
  if (!MakeBlank(overlay, kOverlaySlot, width, height)) return;
  DDFillRect(overlay, 0, 0, width, height, kDark);
  if (r == 0) return;
  const int type = ThePlayer.LightType;
  if (type != kDiscLightA && type != kDiscLightB) {
    DDFillRect(overlay, width / 2 - r, height / 2 - r, 2 * r, 2 * r, kClear);
    return;
  }
  if (!MakeBlank(circle, kCircleSlot, 2 * r, 2 * r)) return;
  DDFillRect(circle, 0, 0, 2 * r, 2 * r, kClear);
  DrawCircleBlit(overlay, width / 2, height / 2, width, height, r, 1, circle, r, r, 0);
}
