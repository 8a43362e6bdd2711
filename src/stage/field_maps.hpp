#pragma once
// Where each editor parameter lives: parameter number -> field and value type.
// Each map sets *field and returns the field's ParamTypeCode; for a number
// outside its table it leaves *field alone and returns 0 (callers clear the
// reference first and skip when it stays unset).
#include "stage/param_info.hpp"

// Parameter n is byte n, all s8.
int BlockParamField(void** field, BlockData& block, int n);
int CharacterParamField(void** field, CharacterData& character, int n);
// Parameter 21, the message, yields the part's ItemText with ParamText.
int ItemParamField(void** field, ItemData& item, int n);
int ActionPageParamField(void** field, ActionPage& page, int n);
