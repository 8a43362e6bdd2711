#pragma once
// The play grid: the stage's blocks with a margin around them, twice the
// stage's width and its height plus 20 rows, stage cell (c, r) at grid cell
// (c + width / 2, r + 10). Margin cells are empty.
#include <cstddef>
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
FieldCell& FieldCellOutside(FieldGrid& grid);
inline FieldCell& FieldCellAt(FieldGrid& grid, long long index) {
  if (index < 0 || index >= static_cast<long long>(grid.size())) return FieldCellOutside(grid);
  return grid[static_cast<std::size_t>(index)];
}

// Strength of a cell for an object of the faction: its block type, or 0 while
// its switch is off or it exempts the faction.
// Whether a cell's switch mask is on in the play running now.
bool FieldSwitchOn(std::uint32_t mask);
inline std::uint8_t FieldCellSolidity(const FieldCell& cell, int faction) {
  if (cell.SwitchMask != 0 && !FieldSwitchOn(cell.SwitchMask)) return kBlockPassable;
  if (cell.ExemptFaction == faction) return kBlockPassable;
  return static_cast<std::uint8_t>(cell.Type);
}

// The appearance mask of a switch number: 1 << (n - 1), 0 for none.
std::uint32_t SwitchMaskOf(int switchNumber);
