#include "stage/param_tables.hpp"

namespace {

constexpr std::int8_t K = kParamKeep;

// A rule row of a dependent table: the parameters it fixes at 0..0 default 0,
// and the parameters whose description it changes (an empty name and 127
// keep what the base row gave).
struct FixedRange {
  int first = -1;
  int last = -1;
};
struct Change {
  int n = -1;
  const char* name = "";
  std::int8_t min = K;
  std::int8_t max = K;
  std::int8_t def = K;
};
struct DependentRule {
  FixedRange fixed[4] = {};
  Change changes[4] = {};
};

constexpr ParamInfo KeepRow() {
  ParamInfo r{};
  r.Min = r.Max = r.Default = K;
  return r;
}

constexpr ParamInfo FixedRow() { return ParamInfo{}; }

constexpr void CopyName(char (&dst)[64], const char* name) {
  for (int i = 0; i < 64; ++i) dst[i] = 0;
  for (int i = 0; i < 63 && name[i]; ++i) dst[i] = name[i];
}

// rows[n - firstParam][selector] from one rule per selector value; every entry
// no rule names keeps the base row.
template <int Params, int Selectors>
constexpr std::array<std::array<ParamInfo, Selectors>, Params> BuildDependentRows(
    int firstParam, const DependentRule (&rules)[Selectors]) {
  std::array<std::array<ParamInfo, Selectors>, Params> rows{};
  for (auto& param : rows) {
    for (ParamInfo& r : param) r = KeepRow();
  }
  for (int s = 0; s < Selectors; ++s) {
    for (const FixedRange& f : rules[s].fixed) {
      if (f.first < 0) continue;
      for (int n = f.first; n <= f.last; ++n) rows[n - firstParam][s] = FixedRow();
    }
    for (const Change& c : rules[s].changes) {
      if (c.n < 0) continue;
      ParamInfo& r = rows[c.n - firstParam][s];
      CopyName(r.Name, c.name);
      r.Min = c.min;
      r.Max = c.max;
      r.Default = c.def;
    }
  }
  return rows;
}

// Other characters' parameters 13..19 by MovePattern.
constexpr DependentRule kMovementRules[kMovePatterns] = {
    {{{14, 19}}, {}},                                                  // 0 stationary
    {{{13, 13}, {15, 16}, {19, 19}}, {}},                              // 1 ground turn
    {{{16, 16}, {19, 19}}, {}},                                        // 2 side straight
    {{}, {{16, "", -1, K, 3}}},                                        // 3 side swing A
    {{{18, 18}}, {{14, "", -1, 1, 1}, {19, "", K, K, 1}}},             // 4 side swing B
    {{{16, 16}, {19, 19}}, {{13, "", 1, K, 1}}},                       // 5 vertical straight
    {{}, {{13, "", 1, K, 1}, {16, "", -1, K, 3}}},                     // 6 vertical swing A
    {{{18, 18}}, {{13, "", 1, K, 1}, {14, "", -1, 1, 1}, {19, "", K, K, 1}}},  // 7 vertical swing B
    {{}, {{13, "", 1, K, 1}}},                                         // 8 circle
    {{{15, 16}, {19, 19}}, {}},                                        // 9 charge
    {{{15, 16}, {19, 19}}, {}},                                        // 10 homing
    {{}, {{15, "", K, K, 1}, {16, "", K, K, 4}}},                      // 11 boss
};

// Page parameters 0..22 by the page's Type.
constexpr DependentRule kActionTypeRules[kActionTypes] = {
    {{{0, 22}}, {}},                                                          // 0 none
    {{{22, 22}}, {{5, "", -1, 7, K}}},                                        // 1 shot
    {{{5, 22}}, {{2, "", K, K, 0}, {3, "^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7}}},             // 2 jump
    {{{5, 5}, {7, 15}, {20, 22}}, {{6, "ｼｮｳｶﾝ^ｷｬﾗ@", 2, 64, 2}}},             // 3 summon character
    {{{5, 5}, {7, 15}, {20, 22}}, {{6, "ｼｮｳｶﾝ^ｱｲﾃﾑ@", 1, 64, 1}}},            // 4 summon item
    {{{5, 8}, {10, 18}, {20, 22}}, {{9, "ｲﾄﾞｳﾘｮｳ", 1, 20, 2}}},               // 5 move A
    {{{5, 13}, {15, 18}, {20, 22}}, {{14, "", 0, 20, 8}}},                    // 6 move B
    {{{5, 13}, {15, 18}, {20, 21}}, {{14, "", 0, 20, 4}}},                    // 7 accelerating move
    {{{5, 18}, {20, 22}}, {{3, "ｲﾄﾞｳﾘｮｳ", K, K, K}, {19, "", K, 11, K}}},      // 8 warp
    {{{5, 22}}, {{1, "", K, K, 30}, {2, "", K, K, 60}, {3, "", K, K, 30}}},   // 9 transparent
    {{{5, 22}}, {}},                                                          // 10 reverse facing
    {{{6, 6}, {11, 22}},
     {{2, "", K, K, 6}, {3, "", 4, 4, 4}, {5, "", -1, 7, K}, {8, "", K, K, 10}}},  // 11 sword
    {{{5, 22}}, {{2, "", K, K, 0}, {3, "", K, K, 1}}},                        // 12 movement keys off
    {{{5, 22}}, {{2, "", K, K, 0}, {3, "", K, K, 1}}},                        // 13 action keys off
};

}  // namespace

constexpr std::array<ParamInfo, kBlockParams> BlockParamInfos = {{
    {"^ｸﾞﾗﾌｨｯｸ@", 1, 51, 0},  // 0 Graphic
    {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0},  // 1 AppearSwitch
    {"^ﾀｲﾌﾟ@", 0, 2, 2},  // 2 Type
    {"ﾑｺｳｾｲﾘｮｸ", -1, 7, -1},  // 3 ExemptFaction
    {"ﾄｳﾒｲ", 0, 1, 0},  // 4 Transparent
    {"ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0},  // 5 Layer
    {"^ｱｸｼｮﾝ@", 0, 6, 0},  // 6 Action
    {"^ｱｸｼｮﾝ@ﾁ", 0, 0, 0},  // 7 ActionValue
}};

// Block parameter 7 by Action; an empty name keeps the base name.
constexpr std::array<ParamInfo, kBlockActions> BlockActionValueInfos = {{
    {"", 0, 0, 0},  // 0 none
    {"^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7},  // 1 jump
    {"", 0, 0, 0},  // 2 no jump
    {"^ｽﾋﾟｰﾄﾞ@X", 2, 5, 2},  // 3 accelerate
    {"^ｽﾋﾟｰﾄﾞ@/", 2, 5, 2},  // 4 decelerate
    {"^ｽﾋﾟｰﾄﾞ@", 1, 20, 3},  // 5 move left
    {"^ｽﾋﾟｰﾄﾞ@", 1, 20, 3},  // 6 move right
}};

// Columns: the player, other characters.
constexpr std::array<std::array<ParamInfo, 2>, kCharacterParams> CharacterParamInfos = {{
    {{{"ｾｲﾘｮｸ", 0, 7, 1}, {"ｾｲﾘｮｸ", 0, 7, 2}}},  // 0 Faction s8
    {{{"^ｸﾞﾗﾌｨｯｸ@", 1, 51, 1}, {"^ｸﾞﾗﾌｨｯｸ@", 2, 51, 2}}},  // 1 Graphic s8
    {{{"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 0, 0}, {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0}}},  // 2 AppearSwitch s8
    {{{"^ｸﾞﾙｰﾌﾟ@", 0, 0, 0}, {"^ｸﾞﾙｰﾌﾟ@", 0, 126, 0}}},  // 3 Group s8
    {{{"^ﾌﾞﾛｯｸ@ｶ", 0, 0, 0}, {"^ﾌﾞﾛｯｸ@ｶ", 0, 1, 0}}},  // 4 BlockLike s8
    {{{"ｷｮﾀﾞｲｶ", 1, 10, 1}, {"ｷｮﾀﾞｲｶ", 1, 10, 1}}},  // 5 Enlarge s8
    {{{"ﾄｳﾒｲ", 0, 1, 0}, {"ﾄｳﾒｲ", 0, 2, 0}}},  // 6 Transparent s8
    {{{"ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0}, {"ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0}}},  // 7 Layer s8
    {{{"HP", 1, -1, 10}, {"HP", 1, -1, 10}}},  // 8 HitPoints u8
    {{{"^ﾀﾞﾒｰｼﾞ@", 0, -1, 0}, {"^ﾀﾞﾒｰｼﾞ@", 0, -1, 4}}},  // 9 Damage u8
    {{{"ｼｮｳｹﾞｷ", 0, 10, 0}, {"ｼｮｳｹﾞｷ", 0, 10, 0}}},  // 10 Impact s8
    {{{"ﾅﾜﾊﾞﾘ", 0, 42, 0}, {"ﾅﾜﾊﾞﾘ", -2, 42, 0}}},  // 11 Territory s8
    {{{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 0, 0}, {"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 11, 0}}},  // 12 MovePattern s8
    {{{"ﾋｺｳ", 0, 3, 0}, {"ﾋｺｳ", 0, 4, 0}}},  // 13 Flight s8
    {{{"^ｽﾋﾟｰﾄﾞ@", 0, 20, 4}, {"^ｽﾋﾟｰﾄﾞ@", -20, 20, 1}}},  // 14 Speed s8
    {{{"^ｻﾌﾞｽﾋﾟｰﾄﾞ@", 0, 0, 0}, {"^ｻﾌﾞｽﾋﾟｰﾄﾞ@", -20, 20, 0}}},  // 15 SubSpeed s8
    {{{"ｲﾄﾞｳﾊﾝｲ", 0, 0, 0}, {"ｲﾄﾞｳﾊﾝｲ", 0, 10, 2}}},  // 16 MoveRange s8
    {{{"ﾌﾞﾝｼﾝｽｳ", 0, 0, 0}, {"ﾌﾞﾝｼﾝｽｳ", 0, 20, 0}}},  // 17 CloneCount s8
    {{{"ﾌﾞﾝｼﾝｿｸﾄﾞ", 0, 0, 0}, {"ﾌﾞﾝｼﾝｿｸﾄﾞ", -20, 20, 1}}},  // 18 CloneSpeed s8
    {{{"ﾌﾞﾝｼﾝﾊﾝｲ", 0, 0, 0}, {"ﾌﾞﾝｼﾝﾊﾝｲ", 0, 10, 0}}},  // 19 CloneRange s8
    {{{"ｶﾝｾｲ^ﾀｲﾌﾟ@", 0, 2, 0}, {"ｶﾝｾｲ^ﾀｲﾌﾟ", 0, 0, 0}}},  // 20 InertiaType s8
    {{{"ﾏｻﾂ", 0, 34, 3}, {"ﾏｻﾂ", 0, 34, 3}}},  // 21 Friction s8
    {{{"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 4}, {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 0, 0}}},  // 22 MaxSpeed s8
}};

// The player's parameter 22 by InertiaType.
constexpr std::array<ParamInfo, kInertiaTypes> PlayerMaxSpeedInfos = {{
    {"", 0, 0, 0},
    {"", K, K, K},
    {"", K, K, K},
}};

constexpr std::array<std::array<ParamInfo, kMovePatterns>, kMovementParams> MovementParamInfos =
    BuildDependentRows<kMovementParams, kMovePatterns>(kMovementFirstParam, kMovementRules);

constexpr std::array<ParamInfo, kItemParams> ItemParamInfos = {{
    {"^ｸﾞﾗﾌｨｯｸ@", 1, 51, 0},  // 0 Graphic
    {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0},  // 1 AppearSwitch
    {"ｼｭﾄｸ", 0, 2, 0},  // 2 TouchKind
    {"ﾄｳﾒｲ", 0, 1, 0},  // 3 Transparent
    {"^ｽﾃｰｼﾞｸﾘｱ@", -1, 9, -1},  // 4 StageClear
    {"^ｽｺｱ@", 0, 10, 0},  // 5 Score
    {"^ﾌﾗｸﾞ@ﾉｿｳｻﾎｳ", 0, 2, 0},  // 6 SwitchOperation
    {"ｿｳｻｽﾙ^ﾌﾗｸﾞ@", 0, 32, 0},  // 7 SwitchNumber
    {"^ﾀｲﾑ@ﾍﾝｶ", -100, 100, 0},  // 8 TimeChange
    {"^ﾜｰﾌﾟ@ｻﾞﾋｮｳX", -1, 127, -1},  // 9 WarpX
    {"^ﾜｰﾌﾟ@ｻﾞﾋｮｳY", -1, 127, -1},  // 10 WarpY
    {"ｷｮﾀﾞｲｶ", 1, 10, -127},  // 11 Enlarge
    {"HPﾍﾝｶ(%)", -100, 100, 0},  // 12 HitPointChange
    {"^ﾀﾞﾒｰｼﾞ@", 0, 127, -127},  // 13 Damage
    {"ｼｮｳｹﾞｷ", 0, 10, -127},  // 14 Impact
    {"ﾋｺｳ", 0, 3, -127},  // 15 Flight
    {"^ｽﾋﾟｰﾄﾞ@", 0, 20, -127},  // 16 Speed
    {"ｶﾝｾｲ^ﾀｲﾌﾟ@", 0, 2, -127},  // 17 InertiaType
    {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, -127},  // 18 MaxSpeed
    {"ﾖｺ^ｽｸﾛｰﾙ@", -120, 121, -127},  // 19 ScrollX
    {"ﾀﾃ^ｽｸﾛｰﾙ@", -120, 121, -127},  // 20 ScrollY
    {"^ﾒｯｾｰｼﾞ@", -126, -126, 0},  // 21 TextLength, Text
    {"ｺｳｶｵﾝ", 0, 16, 0},  // 22 Sound
}};

// Columns: the player's and every item's pages, other characters' pages.
constexpr std::array<std::array<ParamInfo, 2>, kPageParams> PageParamInfos = {{
    {{{"ﾅﾜﾊﾞﾘ", 0, 0, 0}, {"ﾅﾜﾊﾞﾘ", -2, 42, 0}}},  // 0 Territory s8
    {{{"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}, {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}}},  // 1 Timing s8
    {{{"ｼﾖｳｶﾝｶｸ", 0, 120, 6}, {"ｼﾖｳｶﾝｶｸ", 0, 120, 20}}},  // 2 Interval s8
    {{{"ｼﾖｳｼﾞｶﾝ", 1, 120, 1}, {"ｼﾖｳｼﾞｶﾝ", 1, 120, 1}}},  // 3 Duration s8
    {{{"ｼｮｳﾋHP", 0, -1, 0}, {"ｼｮｳﾋHP", 0, -1, 0}}},  // 4 HitPointCost u8
    {{{"ｾｲﾘｮｸ", -1, 7, -1}, {"ｾｲﾘｮｸ", -1, 7, -1}}},  // 5 Faction s8
    {{{"^ｸﾞﾗﾌｨｯｸ@", 0, 26, 0}, {"^ｸﾞﾗﾌｨｯｸ@", 0, 26, 0}}},  // 6 Graphic s8
    {{{"ｷｮﾀﾞｲｶ", 1, 10, 1}, {"ｷｮﾀﾞｲｶ", 1, 10, 1}}},  // 7 Enlarge s8
    {{{"^ﾀﾞﾒｰｼﾞ@", 0, -1, 3}, {"^ﾀﾞﾒｰｼﾞ@", 0, -1, 3}}},  // 8 Damage u8
    {{{"ｼｮｳｹﾞｷ", 0, 10, 0}, {"ｼｮｳｹﾞｷ", 0, 10, 0}}},  // 9 Impact s8
    {{{"ｼｭﾄｸ^ｱｲﾃﾑ@", 0, 64, 0}, {"ｼｭﾄｸ^ｱｲﾃﾑ@", 0, 64, 0}}},  // 10 AcquiredItem s8
    {{{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 4, 0}, {"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 4, 0}}},  // 11 ShotMotion s8
    {{{"ｶﾝﾂｳ", 0, 3, 0}, {"ｶﾝﾂｳ", 0, 3, 0}}},  // 12 Penetration s8
    {{{"^ｷｬﾗ@ｶﾝﾂｳ", 0, 1, 0}, {"^ｷｬﾗ@ｶﾝﾂｳ", 0, 1, 0}}},  // 13 CharacterPenetration s8
    {{{"^ｽﾋﾟｰﾄﾞ@", -20, 20, 8}, {"^ｽﾋﾟｰﾄﾞ@", -20, 20, 3}}},  // 14 Speed s8
    {{{"ﾋｷｮﾘ", 0, 80, 0}, {"ﾋｷｮﾘ", 0, 80, 0}}},  // 15 FlightDistance s8
    {{{"ｶｽﾞ", 1, 127, 1}, {"ｶｽﾞ", 1, 127, 1}}},  // 16 Count s8
    {{{"^ﾌｫｰﾒｰｼｮﾝ@", 0, 5, 0}, {"^ﾌｫｰﾒｰｼｮﾝ@", 0, 5, 0}}},  // 17 Formation s8
    {{{"Fｼﾞｮｳﾎｳ", 0, 0, 0}, {"Fｼﾞｮｳﾎｳ", 0, 0, 0}}},  // 18 FormationInfo s8
    {{{"ﾑｷ", 0, 5, 0}, {"ﾑｷ", 0, 5, 0}}},  // 19 Direction s8
    {{{"ﾌﾞﾝｼﾝｽｳ", 0, 20, 0}, {"ﾌﾞﾝｼﾝｽｳ", 0, 20, 0}}},  // 20 CloneCount s8
    {{{"ﾌﾞﾝｼﾝｿｸﾄﾞ", 1, 20, 1}, {"ﾌﾞﾝｼﾝｿｸﾄﾞ", 1, 20, 1}}},  // 21 CloneSpeed s8
    {{{"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 20}, {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 20}}},  // 22 MaxSpeed s8
    {{{"^ｱｸｼｮﾝ@", 0, 13, 0}, {"^ｱｸｼｮﾝ@", 0, 10, 0}}},  // 23 Type s8
    {{{"ｼﾖｳ^ｷｰ@", -2, 8, 0}, {"ｼﾖｳ^ｷｰ@", -1, -1, -1}}},  // 24 UseKey s8
}};

constexpr std::array<std::array<ParamInfo, kActionTypes>, kPageTypedParams> ActionTypeParamInfos =
    BuildDependentRows<kPageTypedParams, kActionTypes>(0, kActionTypeRules);

// Page parameter 18 by Formation; parameter 19's rows change nothing.
constexpr std::array<std::array<ParamInfo, kFormations>, 2> FormationParamInfos = {{
    {{
        {"ｶﾝｶｸ", 0, 20, 0},  // 0 StraightA
        {"ｶﾝｶｸ", 0, 20, 0},  // 1 StraightB
        {"ｶｸﾄﾞ", 0, 120, 30},  // 2 Spread
        {"ﾚﾂﾉｶｽﾞ", 1, 7, 1},  // 3 Rain
        {"", 0, 0, 0},  // 4 Burst
        {"ｷｮﾘ", 0, 20, 10},  // 5 Surround
    }},
    {{
        {"", K, K, K}, {"", K, K, K}, {"", K, K, K}, {"", K, K, K}, {"", K, K, K}, {"", K, K, K},
    }},
}};

constexpr ParamInfo PageTimingOffInfo = {"^ﾀｲﾐﾝｸﾞ@", 0, 0, 0};
