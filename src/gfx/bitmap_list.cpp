/*
 * Turns numbered bitmap descriptions into surfaces. ResetBitmapList copies the compact table into
 * BitmapList before main, where entries can be changed, and DDCreateSurfaceFromBitmapList then
 * makes the slots a scene asks for. One number names the same bitmap in the table, the list and
 * the slots, so inserting an entry shifts the later ones and breaks the numbers in kLinks and the
 * scenes.
 */
#include "gfx/bitmap_list.hpp"

#include <cstdio>
#include <cstring>

#include "core/message_box.hpp"
#include "gfx/surface.hpp"

// Must stay above kListReady: objects in one source file are initialised in the order they are
// defined, and the list has to exist before it is filled.
BitmapDesc BitmapList[kBitmapCount];
SD SurfaceSlots[kBitmapCount];

BitmapDesc& BitmapDesc::Set(const char* p, int key, int dd, int d3d, int der, int map, int opt,
                            int cw, int ch, int bw, int bh) {
  std::snprintf(path, sizeof path, "%s", p ? p : "");
  colorKey = key;
  ddMemoryType = dd;
  d3dMemoryType = d3d;
  derived = der;
  paletteMap = map;
  optional = opt;
  mirrorCellWidth = cw;
  mirrorCellHeight = ch;
  blankWidth = bw;
  blankHeight = bh;
  return *this;
}

namespace {

// Holds just the fields that differ between entries; ResetBitmapList passes 0 for the others.
struct Entry {
  const char* path;
  int key, dd, d3d, derived, cellW;
};

// Derived entries copy the sheet one place (mirrored) or nine places
// (system memory) below them.
constexpr Entry kEntries[kBitmapCount] = {
    {"bmp\\Palette.bmp", 0, 0, 0, 0, 0},     {"bmp\\Debug.bmp", 1, 0, 0, 0, 0},
    {"bmp\\Font32.bmp", 1, 0, 0, 0, 0},      {"bmp\\Font16.bmp", 1, 0, 0, 0, 0},
    {"bmp\\Font10.bmp", 1, 0, 0, 0, 0},      {"bmp\\Block.bmp", 1, 0, 0, 0, 0},
    {"bmp\\Character1.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character1.bmp", 1, 0, 0, 1, 32},
    {"bmp\\Character2.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character2.bmp", 1, 0, 0, 1, 32},
    {"bmp\\Character3.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character3.bmp", 1, 0, 0, 1, 32},
    {"bmp\\Character4.bmp", 1, 0, 0, 0, 0},  {"bmp\\Character4.bmp", 1, 0, 0, 1, 32},
    {"bmp\\Shot.bmp", 1, 0, 0, 0, 0},        {"bmp\\Character1.bmp", 1, 1, 0, 1, 0},
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 32}, {"bmp\\Character2.bmp", 1, 1, 0, 1, 0},
    {"bmp\\Character2.bmp", 1, 1, 0, 1, 32}, {"bmp\\Character3.bmp", 1, 1, 0, 1, 0},
    {"bmp\\Character3.bmp", 1, 1, 0, 1, 32}, {"bmp\\Character4.bmp", 1, 1, 0, 1, 0},
    {"bmp\\Character4.bmp", 1, 1, 0, 1, 32}, {"bmp\\Shot.bmp", 1, 1, 0, 1, 0},
    {"bmp\\Item.bmp", 1, 0, 0, 0, 0},        {"bmp\\Item.bmp", 1, 1, 0, 1, 0},
    {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0},   {"bmp\\Window.bmp", 0, 0, 0, 0, 0},
    {"bmp\\Title.bmp", 0, 0, 0, 0, 0},       {"bmp\\FontSP.bmp", 1, 0, 0, 0, 0},
    {"bmp\\Back_Way.bmp", 0, 1, 0, 0, 0},    {"E", 1, 0, 2, 0, 0},
    {"E", 1, 0, 2, 0, 0},
};

// Links go to the original sheet, not through another copy: slot 16, mirrored and in system
// memory, names 6 rather than 7.
struct Link {
  int slot;
  int source;
};

constexpr Link kLinks[] = {{7, 6},   {15, 6},  {16, 6},  {9, 8},   {17, 8},  {18, 8},
                           {11, 10}, {19, 10}, {20, 10}, {13, 12}, {21, 12}, {22, 12},
                           {23, 14}, {25, 24}};

// Built before main, so the list is ready whatever runs first.
[[maybe_unused]] const bool kListReady = (ResetBitmapList(), true);

}  // namespace

// Blank sizes go back to 0, so the "E" entries need theirs set again after a reset.
void ResetBitmapList() {
  for (int i = 0; i < kBitmapCount; ++i) {
    const Entry& e = kEntries[i];
    BitmapList[i].Set(e.path, e.key, e.dd, e.d3d, e.derived, 0, 0, e.cellW, 0, 0, 0);
  }
}

void LinkDerivedSlots() {
  if (!lpDTCon) return;
  for (const Link& l : kLinks) SurfaceSlots[l.slot].alias = &SurfaceSlots[l.source];
}

bool DDCreateSurfaceFromBitmapList(SD slots[], const int ids[], int count) {
  if (!slots || !ids) return false;
  const BitmapDesc* list = DDBitmaps ? DDBitmaps : BitmapList;
  // List and limit are chosen as a pair so that an id is checked against the list it will index.
  int limit = DDBitmaps ? DDSlotCount : kBitmapCount;
  for (int i = 0; i < count; ++i) {
    int id = ids[i];
    // An id outside the list names no bitmap.
    if (id < 0 || id >= limit) continue;
    SD* sd = &slots[id];
    const BitmapDesc& d = list[id];
    DDReleaseSurface(sd);
    // The path "E" stands for an empty surface of the blank size, so no file is read.
    if (std::strcmp(d.path, "E") == 0) {
      if (!DDCreateSurface(sd, d.blankWidth, d.blankHeight, d.colorKey, d.ddMemoryType,
                           d.d3dMemoryType, d.derived, 0) &&
          !d.optional) {
        FatalOutOfMemory();
        return false;
      }
      continue;
    }
    int r = DDCreateSurfaceFromFile(sd, d.path, d.colorKey, DDBitsPerPixel, d.ddMemoryType,
                                    d.d3dMemoryType, d.derived, d.paletteMap, d.mirrorCellWidth,
                                    d.mirrorCellHeight, 0);
    // A failure stops the loop with the earlier slots already made; an optional bitmap lets it go
    // on.
    if (!ReportSurfaceError(r) && !d.optional) {
      ShowErrorF("%s の読み込みに失敗！", d.path);
      return false;
    }
  }
  return true;
}
