#pragma once
// Making and reshaping the stage: a new stage, the default layout, clearing,
// width and height changes with their free-memory test, the hit-check level
// with the physics values it derives, and the player's start cell. The
// operations that copy the player or the floor read PaletteCells entry 1.
#include <cstdint>

#include "stage/stage_model.hpp"

struct CellPos {
  int x = 0;
  int y = 0;
};

// A new 32 x 15 stage with default settings and the default layout; both grids
// get 480 cells.
void NewStage(StageHeaderRec& header, CellVector& grid, CellVector& undoGrid);
// The default layout in the current size: the player at (1, Height - 2), the
// floor row and both side columns from palette entry 1's block.
void FillDefaultStage(StageHeaderRec& header, CellVector& grid);
// An empty stage with only the player, in cell 0.
void ClearStage(StageHeaderRec& header, CellVector& grid);

// Bytes a resize from the header's size to newWidth x newHeight asks of free
// physical memory (negative when shrinking).
std::int64_t MemoryNeededFor(const StageHeaderRec& header, int newWidth, int newHeight);
bool HasMemoryFor(const StageHeaderRec& header, int newWidth, int newHeight);

// Width one of 32, 64, 128, 256, 512; height 15..512. Both grids are cut or
// padded alike. A growth that fails the memory test shows an error box and
// changes nothing; so does a size outside those values (logged, no box).
// True when the size was set.
bool SetStageWidth(StageHeaderRec& header, CellVector& grid, int newWidth, CellVector& undoGrid);
bool SetStageHeight(StageHeaderRec& header, CellVector& grid, int newHeight, CellVector& undoGrid);

// Stores the level (1..19; anything else is logged and taken as 10) and
// derives Substeps .. ContactCooldown from it and Gravity.
void SetHitCheckLevel(StageHeaderRec& header, int level);

// The lowest row holding a player cell, and in it the leftmost one; (0, 0)
// when the grid has none.
CellPos FindPlayerStart(const StageHeaderRec& header, const CellVector& grid);
