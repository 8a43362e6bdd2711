#include "game/play/play_field.hpp"

#include <stdexcept>

#include "core/bits.hpp"
#include "core/logs.hpp"
#include "game/play/play_scene.hpp"

FieldCell& FieldCellAt(FieldGrid& grid, long long index) {
  if (index < 0 || index >= static_cast<long long>(grid.size())) {
    DebugLog(OutOfRangeMessage);
    if (grid.empty()) throw std::out_of_range("FieldCellAt on an empty play grid");
    return grid[0];
  }
  return grid[static_cast<std::size_t>(index)];
}

std::uint8_t FieldCellSolidity(const FieldCell& cell, int faction) {
  const bool on = CurrentPlayScene ? CurrentPlayScene->IsFlagActive(cell.SwitchMask)
                                   : cell.SwitchMask == 0;
  if (!on || cell.ExemptFaction == faction) return kBlockPassable;
  return static_cast<std::uint8_t>(cell.Type);
}

std::uint32_t SwitchMaskOf(int switchNumber) {
  return switchNumber > 0 ? BitMask(switchNumber - 1) : 0;
}
