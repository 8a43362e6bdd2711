#pragma once
// The names the editor prints for enumerated parameter values. Each parameter
// has a fixed-size slot holding its list, which ends at the first entry whose
// Name is null; parameters without names have an empty list.
#include <array>
#include <cstddef>
#include <cstdint>

struct ValueName {
  std::int32_t Value = 0;
  const char* Name = nullptr;
};

inline constexpr std::size_t kBlockValueNameSlots = 9;
inline constexpr std::size_t kCharacterValueNameSlots = 128;
inline constexpr std::size_t kItemValueNameSlots = 18;
inline constexpr std::size_t kPageValueNameSlots = 47;

template <std::size_t Slots>
using ValueNameList = std::array<ValueName, Slots>;

extern const std::array<ValueNameList<kBlockValueNameSlots>, 8> BlockValueNames;
extern const std::array<ValueNameList<kCharacterValueNameSlots>, 23> CharacterValueNames;
extern const std::array<ValueNameList<kItemValueNameSlots>, 23> ItemValueNames;
extern const std::array<ValueNameList<kPageValueNameSlots>, 25> PageValueNames;

// The name of value in the list, or null when it has none.
template <std::size_t Slots>
const char* FindValueName(const ValueNameList<Slots>& list, int value) {
  for (const ValueName& v : list) {
    if (!v.Name) break;
    if (v.Value == value) return v.Name;
  }
  return nullptr;
}
