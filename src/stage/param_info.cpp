/*
 * Describes an editor parameter by taking its base table row and laying over it the rows chosen by
 * the part's current values, such as a page's type or a character's move pattern. The same
 * descriptions supply the defaults that ApplyDefaultParams writes through the field maps. Since a
 * description depends on values stored earlier, the order in which defaults are written decides
 * the outcome.
 */
#include "stage/param_info.hpp"

#include <cstring>

#include "stage/field_maps.hpp"
#include "stage/param_tables.hpp"

namespace {

// A dependent row changes only what it names.
void Override(ParamInfo& out, const ParamInfo& row) {
  // An empty name or kParamKeep leaves the base value. The warp row for page parameter 3, for
  // example, gives a new name but keeps the range 1..120. A dependent row therefore cannot set the
  // kParamKeep value itself.
  if (row.Name[0]) std::memcpy(out.Name, row.Name, sizeof out.Name);
  if (row.Min != kParamKeep) out.Min = row.Min;
  if (row.Max != kParamKeep) out.Max = row.Max;
  if (row.Default != kParamKeep) out.Default = row.Default;
}

// Selector bytes come from files unchecked; one outside its table reads as
// the table's first entry (none, stationary, no inertia, ...).
int Selector(int value, int count) { return value >= 0 && value < count ? value : 0; }

// Any part that is not the player (also Kind 0, which has no column of its
// own) is described as another character.
bool IsPlayer(const CharacterData& c) { return c.Kind == CharacterPlayer; }

// Shots and the two summons; their type rows leave the count and formation parameters in use.
bool UsesFormation(int type) { return type == 1 || type == 3 || type == 4; }

// A page's parameter n in the given column. timingOffApplies: the owner is the
// player or an item, whose timing is only editable for automatic pages.
void DescribePage(ParamInfo* out, int n, int column, bool timingOffApplies, const ActionPage& page) {
  if (n < 0 || n >= kPageParams) return;
  ParamInfo info = PageParamInfos[n][column];
  const int type = Selector(page.Type, kActionTypes);
  // The rows are applied from general to special, so a later one wins. For a shot in formation 2,
  // parameter 18 starts at 0..0 and ends at 0..120 with default 30.
  if (n < kPageTypedParams) Override(info, ActionTypeParamInfos[n][type]);
  if (UsesFormation(type) && (n == kFormationFirstParam || n == kFormationFirstParam + 1)) {
    Override(info, FormationParamInfos[n - kFormationFirstParam][Selector(page.Formation, kFormations)]);
  }
  // Replaces the whole description, including a default the type row gave. Use keys below 0 are
  // the automatic pages and keep their timing.
  if (n == 1 && timingOffApplies && page.UseKey >= 0 && page.UseKey <= 8) info = PageTimingOffInfo;
  *out = info;
}

void DescribeBlock(ParamInfo* out, int n, const BlockData& block) {
  if (n < 0 || n >= kBlockParams) return;
  ParamInfo info = BlockParamInfos[n];
  // The value's meaning follows the block's action: for action 1 it is a jump power of 1..20,
  // default 7.
  if (n == 7) Override(info, BlockActionValueInfos[Selector(block.Action, kBlockActions)]);
  *out = info;
}

void DescribeCharacter(ParamInfo* out, int n, const CharacterData& c) {
  if (n < 0 || n >= kCharacterParams) return;
  const bool player = IsPlayer(c);
  ParamInfo info = CharacterParamInfos[n][player ? kColumnPlayer : kColumnOther];
  if (!player && n >= kMovementFirstParam && n < kMovementFirstParam + kMovementParams) {
    Override(info, MovementParamInfos[n - kMovementFirstParam][Selector(c.MovePattern, kMovePatterns)]);
  }
  // With inertia type 0 the player's maximum speed is fixed at 0; the other types keep the base
  // range 0..20.
  if (player && n == 22) Override(info, PlayerMaxSpeedInfos[Selector(c.InertiaType, kInertiaTypes)]);
  *out = info;
}

// The map gives both the field's address and its type code. When it leaves the address null,
// nothing is stored.
template <class Part, class FieldMap>
void StoreDefault(Part& part, int n, const ParamInfo& info, FieldMap map) {
  void* field = nullptr;
  const int code = map(&field, part, n);
  if (field) StoreParamValue(field, info.Default, code);
}

// Type and use key first, so parameters 0..22 take the defaults of a page of
// type 0.
constexpr int kPageDefaultOrder[kPageParams] = {23, 24, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

// Each parameter is described afresh from c as changed so far, so ascending order matters:
// MovePattern (12) is reset to 0 before 13..19 are looked up, and these take the stationary
// defaults. InertiaType (20) likewise precedes MaxSpeed (22).
void DefaultCharacter(CharacterData& c) {
  for (int n = 0; n < kCharacterParams; ++n) {
    ParamInfo info;
    DescribeCharacter(&info, n, c);
    StoreDefault(c, n, info, CharacterParamField);
  }
  const int column = IsPlayer(c) ? kColumnPlayer : kColumnOther;
  for (ActionPage& page : c.Pages) {
    for (int n : kPageDefaultOrder) {
      ParamInfo info;
      DescribePage(&info, n, column, IsPlayer(c), page);
      StoreDefault(page, n, info, ActionPageParamField);
    }
  }
}

void DefaultItem(ItemData& item) {
  for (int n = 0; n < kItemParams; ++n) {
    if (n == 21) continue;  // the message is not a value
    StoreDefault(item, n, ItemParamInfos[n], ItemParamField);
  }
  for (ActionPage& page : item.Pages) {
    for (int n : kPageDefaultOrder) {
      ParamInfo info;
      // Item pages are described by the player's column, with the timing rule switched on.
      DescribePage(&info, n, kColumnPlayer, true, page);
      StoreDefault(page, n, info, ActionPageParamField);
    }
  }
}

}  // namespace

void GetParamInfo(ParamInfo* out, int n, int page, int kind, const BlockData* block,
                  const CharacterData* character, const ItemData* item, const ActionPage* actionPage) {
  if (!out) return;
  switch (kind) {
    case ParamPartBlock:
      if (block) DescribeBlock(out, n, *block);
      return;
    case ParamPartCharacter:
      if (!character) return;
      // Page 0 means the part itself, so actionPage is not looked at and may be null.
      if (page == 0) {
        DescribeCharacter(out, n, *character);
      } else if (actionPage) {
        const bool player = IsPlayer(*character);
        DescribePage(out, n, player ? kColumnPlayer : kColumnOther, player, *actionPage);
      }
      return;
    case ParamPartItem:
      if (!item) return;
      if (page == 0) {
        if (n >= 0 && n < kItemParams) *out = ItemParamInfos[n];
      } else if (actionPage) {
        DescribePage(out, n, kColumnPlayer, true, *actionPage);
      }
      return;
    default:
      return;
  }
}

int StoreParamValue(void* field, int value, int typeCode) {
  // Keeps the low byte and reads it as signed: 255 becomes -1 and 200 becomes -56, also in the
  // wider fields.
  const auto low = static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
  switch (typeCode) {
    case ParamS8:
    case ParamU8:
      // A null field skips the store but does not change the result.
      if (field) std::memcpy(field, &low, 1);
      return 1;
    case ParamS16:
    case ParamU16: {
      const std::int16_t wide = low;
      if (field) std::memcpy(field, &wide, sizeof wide);
      return 1;
    }
    case ParamS32:
    case ParamU32: {
      const std::int32_t wide = low;
      if (field) std::memcpy(field, &wide, sizeof wide);
      return 1;
    }
    case ParamText:
      return 0;
    default:
      return 1;
  }
}

void ApplyDefaultParams(CellVector& cells, int onlyPresent) {
  for (std::size_t i = 1; i < cells.size(); ++i) {
    StageCell& cell = cells[i];
    for (int n = 0; n < kBlockParams; ++n) {
      ParamInfo info;
      DescribeBlock(&info, n, cell.Block);
      StoreDefault(cell.Block, n, info, BlockParamField);
    }
    // Defaults overwrite Graphic too: a present character gets 1 or 2 and a present item gets 0. A
    // caller that needs the real graphics must put them back, as ConvertOldStage does, and a
    // repeated call would skip those items.
    if (!onlyPresent || cell.Character.Graphic != 0) DefaultCharacter(cell.Character);
    if (!onlyPresent || cell.Item.Graphic != 0) DefaultItem(cell.Item);
  }
}
