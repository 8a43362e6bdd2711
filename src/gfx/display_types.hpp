#pragma once
// The records every part of the drawing interface passes around: surfaces
// (SD with its Direct3D part DT and its DirectDraw part), pixel formats,
// bitmap-list entries and the quad vertex.
#include <cstdint>
#include <vector>

#include "platform/d3d_device.hpp"
#include "platform/ddraw_device.hpp"

// Direct3D memory types of a surface.
constexpr int DTMEMORYTYPE_VIDEO_RT = 0;
constexpr int DTMEMORYTYPE_SYSTEM = 1;
constexpr int DTMEMORYTYPE_VIDEO_NORT = 2;

// The Direct3D part of a surface.
struct DT {
  int serial = 0;
  plat::Direct3DSurface* lpSurface = nullptr;
  plat::Direct3DSurface* lpSystemSurface = nullptr;
  plat::Direct3DVertexBuffer* vertexBuffer = nullptr;
  plat::Direct3DTexture* texture = nullptr;
  plat::D3DSurfaceDesc desc;
  int memoryType = DTMEMORYTYPE_VIDEO_RT;
  int colorKey = 0;
  int renderTarget = 0;
  std::vector<std::uint8_t> paletteMap;
};

// The DirectDraw part of a surface.
struct DDSurfacePart {
  plat::DirectDrawSurface* surface = nullptr;
  std::vector<std::uint8_t> paletteMap;
};

// A surface record. Callers own their records; the drawing interface gives
// them back-end objects and takes them away again.
struct SD {
  DT* lpDT = nullptr;
  DDSurfacePart* lpDDS = nullptr;
  char szSurfaceType[260] = {};
  int width = 0;
  int height = 0;
  int textureWidth = 0;
  int textureHeight = 0;
  char szFileName[260] = {};
  int ddMemoryType = 0;
  int mirrorCellWidth = 0;
  int mirrorCellHeight = 0;
  SD* alias = nullptr;
  int contentLost = 0;

  SD() = default;
  // A record that goes away releases what it holds and leaves no pointer to
  // itself in the registries.
  ~SD();
  SD(const SD&) = delete;
  SD& operator=(const SD&) = delete;

  // Makes the back-end part of the back end DDInit chose, if it is missing.
  void AllocSurfaceRecord();
  // Back to a new record; its objects must have been released.
  void Clear();
};

// Eight ints: shifts red, green, blue, alpha; masks red, green, blue, alpha.
struct ColorFormat {
  int shiftR = 0;
  int shiftG = 0;
  int shiftB = 0;
  int shiftA = 0;
  int maskR = 0;
  int maskG = 0;
  int maskB = 0;
  int maskA = 0;
};

struct RgbTriple {
  std::uint8_t rgbtBlue = 0;
  std::uint8_t rgbtGreen = 0;
  std::uint8_t rgbtRed = 0;
};

// One entry of the application's bitmap list.
struct BitmapDesc {
  char path[260] = {};
  int colorKey = 0;
  int ddMemoryType = 0;
  int d3dMemoryType = 0;
  int derived = 0;
  int paletteMap = 0;
  int optional = 0;
  int mirrorCellWidth = 0;
  int mirrorCellHeight = 0;
  int blankWidth = 0;
  int blankHeight = 0;

  BitmapDesc& Set(const char* path, int colorKey, int ddMemory, int d3dMemory, int derived,
                  int paletteMap, int optional, int mirrorCellWidth, int mirrorCellHeight,
                  int blankWidth, int blankHeight);
};

// The 28-byte pre-transformed vertex of every quad.
using QuadVertex = plat::D3DTLVertex;
constexpr std::uint32_t kQuadFvf = plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1;
constexpr std::uint32_t kQuadBytes = 4 * sizeof(QuadVertex);
