#pragma once
// Descriptions of the editor parameters (name, range, default) and the
// operations built on them: the description of one parameter of a part or
// page, storing a value into a field, and giving cells their defaults.
#include <cstdint>

#include "stage/stage_model.hpp"

struct ParamInfo {
  // Half-width text in the bitmap font's notation ("^" katakana, "@" back).
  char Name[64] = {};
  // A u8 field keeps a maximum of 255 as -1.
  std::int8_t Min = 0;
  std::int8_t Max = 0;
  std::int8_t Default = 0;
};

// Min = Max = 0: the parameter has no use here. Item defaults of -127 keep
// the player's own value. Min = Max = -126 marks the item message.
inline constexpr std::int8_t kParamKeepPlayer = -127;
inline constexpr std::int8_t kParamTextMark = -126;

enum ParamTypeCode : int {
  ParamS8 = 0,
  ParamU8 = 1,
  ParamS16 = 2,
  ParamU16 = 3,
  ParamS32 = 4,
  ParamU32 = 5,
  ParamText = 6,  // no numeric value (the item message)
};

// Part kinds of GetParamInfo.
enum ParamPartKind : int { ParamPartBlock = 2, ParamPartCharacter = 3, ParamPartItem = 4 };

// Fills out with the description of parameter n. page is 0 for the part's own
// parameters and i + 1 for action page i. The part of the kind (block,
// character or item) must be given, and the page whenever page > 0; an
// unknown kind, a missing part or a parameter number outside the tables
// leaves out unchanged.
void GetParamInfo(ParamInfo* out, int n, int page, int kind, const BlockData* block,
                  const CharacterData* character, const ItemData* item, const ActionPage* actionPage);

// Stores the low byte of value, sign-extended to the field's width (codes 0
// and 1 one byte, 2 and 3 two, 4 and 5 four) and returns 1; code 6 stores
// nothing and returns 0; any other code stores nothing and returns 1.
int StoreParamValue(void* field, int value, int typeCode);

// Gives every part of cells 1..end its defaults (cell 0 is never touched);
// with onlyPresent set, characters and items without a graphic are left as
// they are. Item texts are never touched. Every page ends as a page of type 0.
void ApplyDefaultParams(CellVector& cells, int onlyPresent);
