#pragma once
// The play grid: the stage's blocks with a margin around them, twice the
// stage's width and its height plus 20 rows, stage cell (c, r) at grid cell
// (c + width / 2, r + 10). Margin cells are empty.
#include <cstdint>
#include <vector>

#include "stage/stage_model.hpp"

// A stage cell's block with its switch mask filled in.
using FieldCell = BlockData;
using FieldGrid = std::vector<FieldCell>;

// Block types.
constexpr std::uint8_t kBlockPassable = 0;
constexpr std::uint8_t kBlockDeadly = 1;
constexpr std::uint8_t kBlockSolid = 2;

// Rows of margin above and below the stage.
constexpr int kGridMarginRows = 10;

// The cell at index under the index rule: outside the grid the out-of-range
// line is logged and cell 0 is used.
FieldCell& FieldCellAt(FieldGrid& grid, long long index);

// Strength of a cell for an object of the faction: its block type, or 0 while
// its switch is off or it exempts the faction.
std::uint8_t FieldCellSolidity(const FieldCell& cell, int faction);

// The appearance mask of a switch number: 1 << (n - 1), 0 for none.
std::uint32_t SwitchMaskOf(int switchNumber);
