#pragma once
// The built-in description tables. Base rows give a parameter's description;
// dependent rows override it: an empty name keeps the name, and a Min, Max or
// Default of 127 keeps that value.
#include <array>

#include "stage/param_info.hpp"

inline constexpr std::int8_t kParamKeep = 127;

inline constexpr int kBlockParams = 8;
inline constexpr int kCharacterParams = 23;
inline constexpr int kItemParams = 23;
inline constexpr int kPageParams = 25;
inline constexpr int kPageTypedParams = 23;  // page parameters 0..22 depend on the page's Type
inline constexpr int kBlockActions = 7;
inline constexpr int kInertiaTypes = 3;
inline constexpr int kMovePatterns = 12;
inline constexpr int kMovementFirstParam = 13;  // other characters' 13..19 depend on MovePattern
inline constexpr int kMovementParams = 7;
inline constexpr int kActionTypes = 14;
inline constexpr int kFormations = 6;
inline constexpr int kFormationFirstParam = 18;  // page parameters 18..19 depend on Formation

// Columns of the character and page tables.
inline constexpr int kColumnPlayer = 0;  // the player, and every item's pages
inline constexpr int kColumnOther = 1;

extern const std::array<ParamInfo, kBlockParams> BlockParamInfos;
extern const std::array<ParamInfo, kBlockActions> BlockActionValueInfos;
extern const std::array<std::array<ParamInfo, 2>, kCharacterParams> CharacterParamInfos;
extern const std::array<ParamInfo, kInertiaTypes> PlayerMaxSpeedInfos;
extern const std::array<std::array<ParamInfo, kMovePatterns>, kMovementParams> MovementParamInfos;
extern const std::array<ParamInfo, kItemParams> ItemParamInfos;
extern const std::array<std::array<ParamInfo, 2>, kPageParams> PageParamInfos;
extern const std::array<std::array<ParamInfo, kActionTypes>, kPageTypedParams> ActionTypeParamInfos;
extern const std::array<std::array<ParamInfo, kFormations>, 2> FormationParamInfos;
extern const ParamInfo PageTimingOffInfo;
