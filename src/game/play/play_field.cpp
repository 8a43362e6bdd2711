/*
 * Handles grid indexes that fall outside the grid, and turns switch numbers into masks and masks
 * into on or off.
 */
#include "game/play/play_field.hpp"

#include <stdexcept>

#include "core/bits.hpp"
#include "core/logs.hpp"
#include "game/play/play_scene.hpp"

FieldCell& FieldCellOutside(FieldGrid& grid) {
  DebugLog(OutOfRangeMessage);
  if (grid.empty()) throw std::out_of_range("FieldCellAt on an empty play grid");
  // This is the real cell 0, so a write through it changes the grid.
  return grid[0];
}

bool FieldSwitchOn(std::uint32_t mask) {
  return CurrentPlayScene ? CurrentPlayScene->IsFlagActive(mask) : mask == 0;
}

std::uint32_t SwitchMaskOf(int switchNumber) {
  // Numbers of 0 or less give mask 0, which FieldSwitchOn counts as on.
  return switchNumber > 0 ? BitMask(switchNumber - 1) : 0;
}
