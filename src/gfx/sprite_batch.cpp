/*
 * Rectangles and textured quads are collected as commands, cut into runs that share one target and
 * one device state, and drawn run by run through Direct3D. A begin call opens a batch, the queue
 * functions append while it is open, and a flush closes it, takes the commands out and walks them
 * with a cursor. Each run's quads go into a scratch array, then into fresh vertex and index
 * buffers, then to the device, and the buffers are released before the next run. Both batches are
 * globals, and a quad offered while its batch is closed is refused with false.
 */
#include "gfx/sprite_batch.hpp"

#include <algorithm>
#include <cstring>

#include "core/logs.hpp"
#include "gfx/blit.hpp"

FillBatch TheFillBatch;
SpriteBatch TheSpriteBatch;

namespace {

// 16-bit indices reach 4 x 16384 vertices; a longer run is cut there.
constexpr std::size_t kMaxRunQuads = 16384;

template <typename T>
void ReleaseObject(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The corners go left-top, left-bottom, right-top, right-bottom, the order a strip of two
// triangles needs. Direct3D 9 has pixel centres at whole coordinates, so each edge moves back half
// a pixel: x = 10, w = 4 gives edges 9.5 and 13.5, which cover pixels 10 to 13.
void PutQuad(QuadVertex* v, const int x, const int y, const int w, const int h,
             std::uint32_t diffuse, float u0, float v0, float u1, float v1) {
  const float l = static_cast<float>(x) - 0.5f, t = static_cast<float>(y) - 0.5f;
  const float r = static_cast<float>(x + w) - 0.5f, b = static_cast<float>(y + h) - 0.5f;
  v[0] = QuadVertex{l, t, 0.0f, 1.0f, diffuse, u0, v0};
  v[1] = QuadVertex{l, b, 0.0f, 1.0f, diffuse, u0, v1};
  v[2] = QuadVertex{r, t, 0.0f, 1.0f, diffuse, u1, v0};
  v[3] = QuadVertex{r, b, 0.0f, 1.0f, diffuse, u1, v1};
}

enum class Upload { Ready, Skipped, Failed };

// The run's vertices from the scratch into a new vertex buffer, and its
// indices 0 .. 4n - 1. Failed: the buffer could not be made; Skipped: the
// run cannot be drawn and is passed over whole.
Upload UploadRun(BatchBuffers& b, std::size_t quads) {
  const auto vertexBytes = static_cast<std::uint32_t>(quads * kQuadBytes);
  if (lpDevice->CreateVertexBuffer(vertexBytes, plat::D3DUSAGE_WRITEONLY, kQuadFvf,
                                   plat::D3DPOOL_MANAGED, &b.vertexBuffer) != plat::D3D_OK) {
    b.vertexBuffer = nullptr;
    ReportAndDebugF("CreateVertexBuffer Err");
    return Upload::Failed;
  }
  void* data = nullptr;
  // Early returns leave the buffers made so far in b; DrawBatchRun releases them whatever the
  // result.
  if (b.vertexBuffer->Lock(0, 0, &data, 0) != plat::D3D_OK || !data) return Upload::Skipped;
  std::memcpy(data, b.scratch.data(), vertexBytes);
  b.vertexBuffer->Unlock();
  // Four indices of two bytes each per quad.
  const auto indexBytes = static_cast<std::uint32_t>(quads * 8);
  if (lpDevice->CreateIndexBuffer(indexBytes, plat::D3DUSAGE_WRITEONLY, plat::D3DFMT_INDEX16,
                                  plat::D3DPOOL_MANAGED, &b.indexBuffer) != plat::D3D_OK) {
    b.indexBuffer = nullptr;
    return Upload::Skipped;
  }
  if (b.indexBuffer->Lock(0, 0, &data, 0) != plat::D3D_OK || !data) return Upload::Skipped;
  auto* index = static_cast<std::uint8_t*>(data);
  // Indices are stored low byte first: 300 becomes the bytes 44 and 1. The longest run, 16384
  // quads, ends at index 65535, the last one 16 bits can hold.
  for (std::size_t i = 0; i < quads * 4; ++i) {
    index[2 * i] = static_cast<std::uint8_t>(i);
    index[2 * i + 1] = static_cast<std::uint8_t>(i >> 8);
  }
  b.indexBuffer->Unlock();
  return Upload::Ready;
}

// Each quad is a strip of its own, so neighbours are not joined by stray triangles. Quad 3 starts
// at index 12 and uses vertices 12 to 15.
void DrawRun(BatchBuffers& b, std::size_t quads) {
  lpDevice->SetStreamSource(0, b.vertexBuffer, 0, sizeof(QuadVertex));
  lpDevice->SetIndices(b.indexBuffer);
  lpDevice->SetFVF(kQuadFvf);
  for (std::size_t j = 0; j < quads; ++j) {
    const auto first = static_cast<std::uint32_t>(4 * j);
    lpDevice->DrawIndexedPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, first, 4, first, 2);
  }
}

// One run: upload, bind, draw, and how far the cursor moves. A run that was
// drawn, or passed over, is done; after any other failure only its first
// command is given up and the rest are tried again as a new run.
template <typename Setup>
std::size_t DrawBatchRun(BatchBuffers& b, std::size_t quads, SD* target, Setup&& setup) {
  bool done = false;
  switch (UploadRun(b, quads)) {
    case Upload::Ready:
      // The target is set before setup runs, because the sprite setup may clear rectangles on it.
      if (BeginSceneOnce() && SetRenderTargetSurface(target)) {
        setup();
        DrawRun(b, quads);
        done = true;
      }
      break;
    case Upload::Skipped:
      done = true;
      break;
    case Upload::Failed:
      break;
  }
  // Releasing also empties the scratch, so a retried run has to build its quads again.
  b.Release();
  RestoreCurrentRenderTarget();
  // At least 1 is returned, so the caller's loop ends even if no buffer can be made: a run of 5
  // then takes five attempts.
  return done ? quads : 1;
}

// Rectangles and sort keys are left out, so they may differ within a run.
bool SameSpriteRun(const SpriteCommand& a, const SpriteCommand& b) {
  return a.src == b.src && a.dst == b.dst && a.vertexColor == b.vertexColor &&
         a.transparent == b.transparent && a.colorOp == b.colorOp && a.alphaOp == b.alphaOp &&
         a.reserved == b.reserved;
}

// The commands are drawn from a vector of their own, which then goes back
// empty, with its storage, for the next batch.
template <typename Command>
struct TakenCommands {
  explicit TakenCommands(std::vector<Command>& from) : owner(from) { list.swap(from); }
  ~TakenCommands() {
    list.clear();
    // If a new batch was filled during the drawing, its commands stay and the old storage is freed
    // instead.
    if (owner.empty()) owner.swap(list);
  }
  std::vector<Command>& owner;
  std::vector<Command> list;
};

}  // namespace

void BatchBuffers::Release() {
  ReleaseObject(indexBuffer);
  ReleaseObject(vertexBuffer);
  // The scratch is emptied and keeps its storage for the next run.
  scratch.clear();
}

// ---- fills

void BeginFillBatch() {
  if (!lpDTCon) return;
  // After an inner flush the batch is closed, so later quads of the outer routine are refused
  // until it is opened again.
  if (TheFillBatch.open) FlushFillBatch();
  TheFillBatch.open = 1;
  TheFillBatch.buffers.Release();
  TheFillBatch.commands.clear();
}

bool QueueFill(SD* target, int x, int y, int w, int h, std::uint32_t color) {
  if (!lpDTCon || !TheFillBatch.open) return false;
  TheFillBatch.commands.push_back(FillCommand{target, x, y, w, h, color});
  return true;
}

void FlushFillBatch() {
  FillBatch& batch = TheFillBatch;
  TakenCommands<FillCommand> taken(batch.commands);
  std::vector<FillCommand>& commands = taken.list;
  batch.open = 0;
  // Without a device the taken commands are dropped, not kept for a later flush.
  if (!lpDTCon || !lpDevice || commands.empty()) return;
  for (std::size_t cursor = 0; cursor < commands.size();) {
    std::size_t end = cursor + 1;
    // Only neighbours are joined, since a later fill may cover an earlier one: targets A A B A
    // give runs of 2, 1 and 1.
    while (end < commands.size() && end - cursor < kMaxRunQuads &&
           commands[end].target == commands[cursor].target) {
      ++end;
    }
    const std::size_t quads = end - cursor;
    batch.buffers.scratch.resize(4 * quads);
    for (std::size_t i = 0; i < quads; ++i) {
      const FillCommand& c = commands[cursor + i];
      PutQuad(&batch.buffers.scratch[4 * i], c.x, c.y, c.w, c.h, c.color, 0.0f, 0.0f,
              static_cast<float>(c.w), static_cast<float>(c.h));
    }
    cursor += DrawBatchRun(batch.buffers, quads, commands[cursor].target, [] {
      // The colour comes from the vertices alone; the bound texture does not affect it.
      lpDevice->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG2);
      lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
      lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_DISABLE);
      lpDevice->SetTexture(0, WorkSD.lpDT ? WorkSD.lpDT->texture : nullptr);
    });
  }
  batch.buffers.Release();
}

// ---- sprites

void BeginSpriteBatch(int sort) {
  if (!lpDTCon) return;
  if (TheSpriteBatch.open) FlushSpriteBatch();
  SpriteBatch& b = TheSpriteBatch;
  b.open = 1;
  b.buffers.Release();
  b.commands.clear();
  b.sort = sort;
  b.priorities.clear();
  b.runningKey = 0;
}

bool QueueSprite(SD* dst, SD* src, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                 int transparent) {
  SpriteBatch& b = TheSpriteBatch;
  if (!lpDTCon || !b.open) return false;
  int priority = 0;
  for (const SourcePriority& p : b.priorities) {
    if (p.source == src) {
      priority = p.priority;
      break;
    }
  }
  // The key is the running count plus the source's priority, and the first matching priority entry
  // wins. Vertex colour and blend operations are copied now, so later changes to the context leave
  // queued sprites as they were.
  b.commands.push_back(SpriteCommand{b.runningKey + priority, dst, src, x, y, w, h, sx, sy, sw, sh,
                                     transparent, lpDTCon->vertexColor, lpDTCon->colorOp,
                                     lpDTCon->alphaOp, 0});
  ++b.runningKey;
  return true;
}

void FlushSpriteBatch() {
  SpriteBatch& batch = TheSpriteBatch;
  TakenCommands<SpriteCommand> taken(batch.commands);
  std::vector<SpriteCommand>& commands = taken.list;
  const int sort = batch.sort;
  batch.open = 0;
  batch.priorities.clear();
  batch.runningKey = 0;
  if (!lpDTCon || !lpDevice || commands.empty()) return;
  if (sort) {
    // Equal keys keep submission order. With priority 10 the third sprite has key 2 + 10 = 12, so
    // it is drawn after the plain sprites with keys up to 11 and before a later one with key 12.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const SpriteCommand& a, const SpriteCommand& b) { return a.key < b.key; });
  }
  for (std::size_t cursor = 0; cursor < commands.size();) {
    const SpriteCommand& first = commands[cursor];
    std::size_t end = cursor + 1;
    while (end < commands.size() && end - cursor < kMaxRunQuads &&
           SameSpriteRun(commands[end], first)) {
      ++end;
    }
    const std::size_t quads = end - cursor;
    SD* src = first.src;
    // Coordinates are divided by the texture's size, which may exceed the image's: sx = 32, sw =
    // 32 in a texture 128 wide gives u from 0.25 to 0.5.
    const float tw = static_cast<float>(src->textureWidth);
    const float th = static_cast<float>(src->textureHeight);
    batch.buffers.scratch.resize(4 * quads);
    for (std::size_t i = 0; i < quads; ++i) {
      const SpriteCommand& c = commands[cursor + i];
      PutQuad(&batch.buffers.scratch[4 * i], c.x, c.y, c.w, c.h, c.vertexColor,
              static_cast<float>(c.sx) / tw, static_cast<float>(c.sy) / th,
              static_cast<float>(c.sx + c.sw) / tw, static_cast<float>(c.sy + c.sh) / th);
    }
    cursor += DrawBatchRun(batch.buffers, quads, first.dst, [&] {
      // An opaque copy of a keyed sheet shows the transmit colour where it is keyed.
      if (first.transparent == 0 && src->lpDT && src->lpDT->colorKey) {
        const std::uint32_t key = TransmitColorFor(first.dst);
        for (std::size_t i = 0; i < quads; ++i) {
          const SpriteCommand& c = commands[cursor + i];
          // Right and bottom are exclusive: x = 10, w = 4 gives 10 to 14.
          plat::Rect r{c.x, c.y, c.x + c.w, c.y + c.h};
          lpDevice->Clear(1, &r, plat::D3DCLEAR_TARGET, key, 1.0f, 0);
        }
      }
      lpDevice->SetTextureStageState(0, plat::D3DTSS_COLOROP, first.colorOp);
      lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG1, plat::D3DTA_TEXTURE);
      lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
      lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, first.alphaOp);
      lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG1, plat::D3DTA_TEXTURE);
      lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_DIFFUSE);
      lpDevice->SetTexture(0, src->lpDT ? src->lpDT->texture : nullptr);
    });
  }
  batch.buffers.Release();
}

// Unlike a flush, this discards queued commands without drawing them.
void ResetBatches() {
  TheFillBatch.open = 0;
  TheFillBatch.commands.clear();
  TheFillBatch.buffers.Release();
  TheSpriteBatch.open = 0;
  TheSpriteBatch.commands.clear();
  TheSpriteBatch.buffers.Release();
  TheSpriteBatch.priorities.clear();
  TheSpriteBatch.runningKey = 0;
  TheSpriteBatch.sort = 0;
}
