#pragma once
// Runs of quads drawn after one set-up of the device state: the fill batch
// for coloured rectangles and the sprite batch for textured quads. Under
// Direct3D, while a batch is open, DDFillRect and DDBltStretch onto render
// targets queue their quads and the flush draws them in submission order;
// under DirectDraw the batches stay closed and everything draws at once.
#include <cstdint>
#include <vector>

#include "gfx/display_context.hpp"

struct FillCommand {
  SD* target = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  std::uint32_t color = 0;
};

struct SpriteCommand {
  int key = 0;
  SD* dst = nullptr;
  SD* src = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;  // already clipped and mirrored
  int transparent = 0;
  std::uint32_t vertexColor = 0;
  std::uint32_t colorOp = 0;
  std::uint32_t alphaOp = 0;
  int reserved = 0;
};

struct SourcePriority {
  SD* source = nullptr;
  int priority = 0;
};

// The buffers of the run being drawn; none between runs, so a lost device
// finds nothing of the batches to release.
struct BatchBuffers {
  std::vector<QuadVertex> scratch;
  plat::Direct3DVertexBuffer* vertexBuffer = nullptr;
  plat::Direct3DIndexBuffer* indexBuffer = nullptr;
  void Release();
};

class FillBatch {
 public:
  FillBatch() = default;
  ~FillBatch() { buffers.Release(); }
  FillBatch(const FillBatch&) = delete;
  FillBatch& operator=(const FillBatch&) = delete;

  int open = 0;
  std::vector<FillCommand> commands;
  BatchBuffers buffers;
};

class SpriteBatch {
 public:
  SpriteBatch() = default;
  ~SpriteBatch() { buffers.Release(); }
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  int open = 0;
  std::vector<SpriteCommand> commands;
  BatchBuffers buffers;
  int runningKey = 0;
  int sort = 0;
  std::vector<SourcePriority> priorities;
};

extern FillBatch TheFillBatch;
extern SpriteBatch TheSpriteBatch;

// Opening a batch that is still open first draws what it holds, so a
// routine that opens the batch inside another's loses none of its quads.
void BeginFillBatch();
void FlushFillBatch();
void BeginSpriteBatch(int sort);
void FlushSpriteBatch();

// Called by the fill and the blit: true when the quad was queued.
bool QueueFill(SD* target, int x, int y, int w, int h, std::uint32_t color);
bool QueueSprite(SD* dst, SD* src, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                 int transparent);

// Both batches closed and empty (tests).
void ResetBatches();
