#pragma once
// The sound an item plays: its Sound value (0..16) -> SoundId.
#include <array>
#include <cstdint>

inline constexpr std::array<std::int32_t, 17> ItemSoundTable = {
    0,   // none: nothing is played
    4,   // Clear
    24,  // Gem
    25,  // Gem2
    26,  // Switch
    19,  // Up
    20,  // Up2
    21,  // Down
    22,  // Down2
    23,  // Recover
    9,   // Damage
    30,  // Scroll
    27,  // Message
    28,  // Equip
    29,  // Equip2
    18,  // WarCry
    3,   // Error
};

// The SoundId for an item's Sound byte; a value outside the table (only a
// stage file can bring one) plays nothing.
constexpr std::int32_t ItemSoundId(int soundValue) {
  return soundValue >= 0 && soundValue < static_cast<int>(ItemSoundTable.size())
             ? ItemSoundTable[static_cast<std::size_t>(soundValue)]
             : 0;
}
