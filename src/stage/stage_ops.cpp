/*
 * Creates, clears and resizes the stage and derives its physics values. NewStage sets the header,
 * sizes both grids and has FillDefaultStage draw the walls and place the player from palette entry
 * 1, so PaletteCells must be filled first. SetStageWidth and SetStageHeight check the size, let
 * Resize reshape the grid and the undo grid together, and change the header once that has
 * succeeded.
 */
#include "stage/stage_ops.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/bits.hpp"
#include "core/logs.hpp"
#include "core/message_box.hpp"
#include "core/system_info.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr int kNewWidth = 32;
constexpr int kNewHeight = 15;
constexpr int kCellPixels = 32;
constexpr int kMinWidth = 32;
constexpr int kMaxWidth = 512;
constexpr int kMinHeight = 15;
constexpr int kMaxHeight = 512;
constexpr int kViewColumns = 20;
constexpr int kViewRows = 15;
constexpr int kDefaultHitCheckLevel = 10;
constexpr double kDefaultGravity = 0.4;

constexpr char kResizeOutOfMemory[] = "メモリ不足により、サイズの変更に失敗しました！";

// Cells lie row by row: x 3, y 2 in a 32-wide grid is 3 + 2 * 32 = 67. The product is formed as
// long long so that it cannot overflow an int.
long long CellIndex(int x, int y, int width) {
  return static_cast<long long>(x) + static_cast<long long>(y) * width;
}

// With a palette of one entry CellAt falls back to entry 0; an empty one makes it throw.
const StageCell& PaletteEntry1() { return CellAt(PaletteCells, 1); }

void PlacePlayerFromPalette(StageCell& cell) {
  cell.Character = PaletteEntry1().Character;
  cell.Character.Facing = 1;
  cell.Character.Kind = CharacterPlayer;
}

// Every cell emptied, texts released, the vector's size kept.
void ClearCells(CellVector& grid) {
  FreeCellTexts(grid, 0);
  std::fill(grid.begin(), grid.end(), StageCell{});
}

// A player left outside the new size comes back in cell 0 as palette entry
// 1's character, so the stage keeps exactly one start.
void KeepPlayerInside(const StageHeaderRec& header, CellVector& grid, int newWidth, int newHeight) {
  // Must run while the grid still has its old layout: the search and the index below use
  // header.Width, which SetStageWidth changes after Resize.
  const CellPos p = FindPlayerStart(header, grid);
  if (p.x < newWidth && p.y < newHeight) return;
  CellAt(grid, CellIndex(p.x, p.y, header.Width)).Character = CharacterData{};
  StageCell& first = CellAt(grid, 0);
  first.Character = PaletteEntry1().Character;
  // Graphic 0 would mean no character, so 1 is forced in case the palette entry has none.
  first.Character.Graphic = 1;
  first.Character.Kind = CharacterPlayer;
}

// Both grids reshaped from width x height to newWidth x newHeight: cells
// outside the new size go (their texts with them), new cells are empty. The
// new grids are allocated before anything changes, so running out of memory
// leaves both grids as they were.
class GridReshape {
 public:
  bool Allocate(int newWidth, int newHeight) {
    const std::size_t cells = static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight);
    try {
      grid_.resize(cells);
      undo_.resize(cells);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  void Commit(CellVector& grid, CellVector& undo, int width, int height, int newWidth, int newHeight) {
    MoveCells(grid, grid_, width, height, newWidth, newHeight);
    MoveCells(undo, undo_, width, height, newWidth, newHeight);
    // After the swaps the members hold the old vectors, with the dropped cells, and free them when
    // the GridReshape ends.
    grid.swap(grid_);
    undo.swap(undo_);
  }

 private:
  // A vector shorter than width x height (an undo grid a play load left
  // empty) reads its missing cells as empty.
  static void MoveCells(CellVector& from, CellVector& to, int width, int height, int newWidth,
                        int newHeight) {
    const int rows = std::min(height, newHeight);
    const int columns = std::min(width, newWidth);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        const long long src = CellIndex(x, y, width);
        // src only grows during the scan, so the cells after this one are missing too.
        if (src >= static_cast<long long>(from.size())) return;
        // Moving hands the text over without a new allocation. Widening 32 to 64 takes cell (3, 2)
        // from index 67 to 131.
        to[static_cast<std::size_t>(CellIndex(x, y, newWidth))] = std::move(from[static_cast<std::size_t>(src)]);
      }
    }
  }

  CellVector grid_;
  CellVector undo_;
};

bool Resize(StageHeaderRec& header, CellVector& grid, CellVector& undo, int newWidth, int newHeight) {
  const int width = header.Width;
  const int height = header.Height;
  // A size with no more cells than now skips the free-memory estimate, but Allocate can still fail
  // for it.
  const bool grows = static_cast<long long>(newWidth) * newHeight > static_cast<long long>(width) * height;
  if (grows && !HasMemoryFor(header, newWidth, newHeight)) {
    ShowErrorF(kResizeOutOfMemory);
    return false;
  }
  GridReshape reshape;
  if (!reshape.Allocate(newWidth, newHeight)) {
    ShowErrorF(kResizeOutOfMemory);
    return false;
  }
  KeepPlayerInside(header, grid, newWidth, newHeight);
  reshape.Commit(grid, undo, width, height, newWidth, newHeight);
  return true;
}

}  // namespace

void NewStage(StageHeaderRec& header, CellVector& grid, CellVector& undoGrid) {
  FreeCellTexts(grid, 1);
  FreeCellTexts(undoGrid, 1);

  header = StageHeaderRec{};
  header.Background = 0;
  header.Width = kNewWidth;
  header.WidthPx = kNewWidth * kCellPixels;
  header.WidthShift = BitIndex(kNewWidth);
  header.Height = kNewHeight;
  header.HeightPx = kNewHeight * kCellPixels;
  header.TimeLimit = 601;
  header.ScrollMinX = header.ScrollMaxX = -1;
  header.ScrollMinY = header.ScrollMaxY = -1;
  header.AutoScrollX = header.AutoScrollY = 0;
  header.StageFrameRate = 60;
  header.Gravity = kDefaultGravity;
  // Gravity has to be set first, since this derives GravityPerSubstep from it.
  SetHitCheckLevel(header, kDefaultHitCheckLevel);

  grid.assign(kNewWidth * kNewHeight, StageCell{});
  undoGrid.assign(kNewWidth * kNewHeight, StageCell{});
  FillDefaultStage(header, grid);
}

void FillDefaultStage(StageHeaderRec& header, CellVector& grid) {
  ClearCells(grid);
  const int w = header.Width;
  const int h = header.Height;
  // Next to the left wall and directly above the floor row: in 32 x 15 cells this is (1, 13),
  // index 417.
  PlacePlayerFromPalette(CellAt(grid, CellIndex(1, h - 2, w)));

  const BlockData& wall = PaletteEntry1().Block;
  // The floor and both sides get the wall block; the top row stays open between its corners.
  for (int x = 0; x < w; ++x) CellAt(grid, CellIndex(x, h - 1, w)).Block = wall;
  for (int y = 0; y < h; ++y) {
    CellAt(grid, CellIndex(0, y, w)).Block = wall;
    CellAt(grid, CellIndex(w - 1, y, w)).Block = wall;
  }
}

void ClearStage(StageHeaderRec& header, CellVector& grid) {
  ClearCells(grid);
  // The player goes to the top left cell, and no walls are drawn. An empty grid makes CellAt
  // throw.
  PlacePlayerFromPalette(CellAt(grid, 0));
}

std::int64_t MemoryNeededFor(const StageHeaderRec& header, int newWidth, int newHeight) {
  const double newCells = static_cast<double>(newWidth) * newHeight;
  const double oldCells = static_cast<double>(header.Width) * header.Height;
  // Going from 32 x 15 to 64 x 15 gives 1616 * (960 - 480) + 1212 * 960 = 1939200 bytes. A strong
  // shrink gives a negative result, which HasMemoryFor takes as enough.
  return static_cast<std::int64_t>(1616.0 * (newCells - oldCells) + 1212.0 * newCells);
}

bool HasMemoryFor(const StageHeaderRec& header, int newWidth, int newHeight) {
  const std::int64_t need = MemoryNeededFor(header, newWidth, newHeight);
  if (need <= 0) return true;
  return GetMemoryStatus().availPhys >= static_cast<std::uint64_t>(need);
}

bool SetStageWidth(StageHeaderRec& header, CellVector& grid, int newWidth, CellVector& undoGrid) {
  const int shift = BitIndex(static_cast<std::uint32_t>(newWidth));
  // The BitIndex result becomes WidthShift, so a width for which it is 0 is refused as well;
  // heights have just a range.
  if (newWidth < kMinWidth || newWidth > kMaxWidth || shift == 0) {
    DebugLogF("SetStageWidth: %d is not a stage width", newWidth);
    return false;
  }
  if (!Resize(header, grid, undoGrid, newWidth, header.Height)) return false;
  header.Width = newWidth;
  header.WidthPx = kCellPixels * newWidth;
  header.WidthShift = shift;
  // Pulls a limit back so that 20 columns still fit: at width 32 a limit of 40 becomes 12, while
  // -1 stays -1.
  header.ScrollMinX = std::min(header.ScrollMinX, newWidth - kViewColumns);
  header.ScrollMaxX = std::min(header.ScrollMaxX, newWidth - kViewColumns);
  return true;
}

bool SetStageHeight(StageHeaderRec& header, CellVector& grid, int newHeight, CellVector& undoGrid) {
  if (newHeight < kMinHeight || newHeight > kMaxHeight) {
    DebugLogF("SetStageHeight: %d is not a stage height", newHeight);
    return false;
  }
  if (!Resize(header, grid, undoGrid, header.Width, newHeight)) return false;
  header.Height = newHeight;
  header.HeightPx = kCellPixels * newHeight;
  header.ScrollMinY = std::min(header.ScrollMinY, newHeight - kViewRows);
  header.ScrollMaxY = std::min(header.ScrollMaxY, newHeight - kViewRows);
  return true;
}

void SetHitCheckLevel(StageHeaderRec& header, int level) {
  // Outside 1..19 the substep count would be 0 or negative and every derived
  // speed infinite.
  if (level < 1 || level > 19) {
    DebugLogF("SetHitCheckLevel: level %d is outside 1..19; 10 is used", level);
    level = kDefaultHitCheckLevel;
  }
  if (!std::isfinite(header.Gravity)) {
    DebugLogF("SetHitCheckLevel: gravity is not a number; %.1f is used", kDefaultGravity);
    header.Gravity = kDefaultGravity;
  }
  // Levels 11..19 run level - 10 substeps with the full speed limit.
  const bool coarse = level >= 11;
  // Levels 3 and 13 both run 3 substeps, but the speed limit is 18 for level 3 and 60 for level
  // 13, which is 6 and 20 per substep.
  const int b = coarse ? level - 10 : level;
  header.HitCheckLevel = level;
  header.Substeps = b;
  header.SubstepsF = b;
  header.SubstepsSquared = static_cast<double>(b) * b;
  header.SpeedLimit = coarse ? 60.0 : 6.0 * b;
  header.SpeedLimitPerSubstep = header.SpeedLimit / b;
  header.FallCounterLimit = 6 * b;
  header.ContactCooldown = 30 * b;
  // An acceleration scales with the square of the time step: 0.4 at level 10 becomes 0.4 / 100 =
  // 0.004.
  header.GravityPerSubstep = header.Gravity / (static_cast<double>(b) * b);
}

CellPos FindPlayerStart(const StageHeaderRec& header, const CellVector& grid) {
  CellPos found;
  const long long size = static_cast<long long>(grid.size());
  for (int y = 0; y < header.Height; ++y) {
    for (int x = 0; x < header.Width; ++x) {
      const long long i = CellIndex(x, y, header.Width);
      // A grid shorter than the header's size ends the search instead of being read past its end.
      if (i >= size) return found;
      if (grid[static_cast<std::size_t>(i)].Character.Kind == CharacterPlayer) {
        found = CellPos{x, y};
        // Leaves just this row, so with several players the last row holding one decides, and the
        // leftmost player in it: (5, 2) and (3, 7) give (3, 7).
        break;
      }
    }
  }
  return found;
}
