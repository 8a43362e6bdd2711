/*
 * Pins down how the numeric parameters of blocks, characters, items and action pages are
 * described, stored and reset. GetParamInfo is called on parts prepared by each case, and the
 * override tables it depends on are compared with their written rules. Markers stored through the
 * field maps are then looked up in the encoded records, which ties parameter numbers to file
 * bytes. The last tests run ApplyDefaultParams over small cell vectors, where the order in which
 * parameters are reset decides the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "stage/field_maps.hpp"
#include "stage/param_info.hpp"
#include "stage/param_tables.hpp"
#include "stage/record_codec.hpp"
#include "stage_fixture.hpp"

namespace {

// The expected contents of one ParamInfo. In the override tables the same struct describes a
// change, where 127 and an empty name stand for keeping what the base row says.
struct Expect {
  std::string name;
  int min;
  int max;
  int def;
};

void ExpectInfo(const ParamInfo& info, const Expect& e) {
  EXPECT_EQ(std::string(info.Name), e.name);
  EXPECT_EQ(info.Min, e.min);
  EXPECT_EQ(info.Max, e.max);
  EXPECT_EQ(info.Default, e.def);
}

// The parts GetParamInfo reads, set up by each case.
struct Parts {
  BlockData block;
  CharacterData character;
  ItemData item;
  ActionPage page;
};

// One question to GetParamInfo and its answer. Page 0 asks for a parameter of the part itself, a
// higher page for one of an action page. An empty setup leaves the parts as they are constructed.
struct InfoCase {
  const char* what;
  int kind;
  int n;
  int page;
  std::function<void(Parts&)> setup;
  Expect want;
};

// The output is filled with a name and numbers that no row uses, so a call that writes nothing can
// be told from one that writes zeros. All four parts are passed whatever the kind, and
// GetParamInfo has to pick the right one.
ParamInfo Describe(const InfoCase& c) {
  Parts p;
  if (c.setup) c.setup(p);
  ParamInfo info;
  std::strcpy(info.Name, "untouched");
  info.Min = info.Max = info.Default = 99;
  GetParamInfo(&info, c.n, c.page, c.kind, &p.block, &p.character, &p.item, &p.page);
  return info;
}

// Sets the kind first and then runs the case's own setup. The inner function is captured by copy
// because the result is stored in the case table and called later.
auto Player(std::function<void(Parts&)> more = {}) {
  return [more](Parts& p) {
    p.character.Kind = CharacterPlayer;
    if (more) more(p);
  };
}
auto Other(std::function<void(Parts&)> more = {}) {
  return [more](Parts& p) {
    p.character.Kind = CharacterOther;
    if (more) more(p);
  };
}

constexpr int B = ParamPartBlock;
constexpr int C = ParamPartCharacter;
constexpr int I = ParamPartItem;

TEST(GetParamInfo, BaseRowsAndTheirOverrides) {
  // The expected row is the base row with an override laid over it, chosen by block action,
  // movement pattern or inertia type. Pattern 3, for example, changes the minimum of parameter 16
  // to -1 and the default to 3 but keeps the maximum of 10. Movement overrides apply to other
  // characters only: with pattern 0 their speed is fixed at 0, while the player's stays 0 to 20
  // with default 4.
  const InfoCase cases[] = {
      {"block type", B, 2, 0, {}, {"^ﾀｲﾌﾟ@", 0, 2, 2}},
      {"block exempt faction", B, 3, 0, {}, {"ﾑｺｳｾｲﾘｮｸ", -1, 7, -1}},
      {"block action value, no action: the empty name keeps", B, 7, 0, {}, {"^ｱｸｼｮﾝ@ﾁ", 0, 0, 0}},
      {"block action value for a spring", B, 7, 0, [](Parts& p) { p.block.Action = 1; },
       {"^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7}},
      {"block action value for decelerate", B, 7, 0, [](Parts& p) { p.block.Action = 4; },
       {"^ｽﾋﾟｰﾄﾞ@/", 2, 5, 2}},
      {"player faction", C, 0, 0, Player(), {"ｾｲﾘｮｸ", 0, 7, 1}},
      {"other faction", C, 0, 0, Other(), {"ｾｲﾘｮｸ", 0, 7, 2}},
      {"player graphic", C, 1, 0, Player(), {"^ｸﾞﾗﾌｨｯｸ@", 1, 51, 1}},
      {"the player has no appearance switch", C, 2, 0, Player(), {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 0, 0}},
      {"other characters have no inertia", C, 20, 0, Other(), {"ｶﾝｾｲ^ﾀｲﾌﾟ", 0, 0, 0}},
      {"other graphic", C, 1, 0, Other(), {"^ｸﾞﾗﾌｨｯｸ@", 2, 51, 2}},
      {"hit points keep 255 as -1", C, 8, 0, Other(), {"HP", 1, -1, 10}},
      {"other damage", C, 9, 0, Other(), {"^ﾀﾞﾒｰｼﾞ@", 0, -1, 4}},
      {"player inertia name", C, 20, 0, Player(), {"ｶﾝｾｲ^ﾀｲﾌﾟ@", 0, 2, 0}},
      {"other inertia name", C, 20, 0, Other(), {"ｶﾝｾｲ^ﾀｲﾌﾟ", 0, 0, 0}},
      {"player max speed without inertia", C, 22, 0, Player(), {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"player max speed with inertia B", C, 22, 0,
       Player([](Parts& p) { p.character.InertiaType = 2; }), {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 4}},
      {"player movement rows do not apply", C, 14, 0, Player(), {"^ｽﾋﾟｰﾄﾞ@", 0, 20, 4}},
      {"stationary fixes speed", C, 14, 0, Other(), {"^ｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"stationary fixes clone range", C, 19, 0, Other(), {"ﾌﾞﾝｼﾝﾊﾝｲ", 0, 0, 0}},
      {"stationary keeps flight", C, 13, 0, Other(), {"ﾋｺｳ", 0, 4, 0}},
      {"boss: range default 4, range kept", C, 16, 0,
       Other([](Parts& p) { p.character.MovePattern = 11; }), {"ｲﾄﾞｳﾊﾝｲ", 0, 10, 4}},
      {"boss: sub speed default 1", C, 15, 0, Other([](Parts& p) { p.character.MovePattern = 11; }),
       {"^ｻﾌﾞｽﾋﾟｰﾄﾞ@", -20, 20, 1}},
      {"side swing A: 127 keeps the maximum", C, 16, 0,
       Other([](Parts& p) { p.character.MovePattern = 3; }), {"ｲﾄﾞｳﾊﾝｲ", -1, 10, 3}},
      {"side swing B speed", C, 14, 0, Other([](Parts& p) { p.character.MovePattern = 4; }),
       {"^ｽﾋﾟｰﾄﾞ@", -1, 1, 1}},
      {"side swing B clone range default only", C, 19, 0,
       Other([](Parts& p) { p.character.MovePattern = 4; }), {"ﾌﾞﾝｼﾝﾊﾝｲ", 0, 10, 1}},
      {"circle flight", C, 13, 0, Other([](Parts& p) { p.character.MovePattern = 8; }),
       {"ﾋｺｳ", 1, 4, 1}},
      {"item enlarge keeps the player's", I, 11, 0, {}, {"ｷｮﾀﾞｲｶ", 1, 10, -127}},
      {"item message", I, 21, 0, {}, {"^ﾒｯｾｰｼﾞ@", -126, -126, 0}},
      {"item warp", I, 9, 0, {}, {"^ﾜｰﾌﾟ@ｻﾞﾋｮｳX", -1, 127, -1}},
      {"item sound", I, 22, 0, {}, {"ｺｳｶｵﾝ", 0, 16, 0}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectInfo(Describe(c), c.want);
  }
}

TEST(GetParamInfo, PageRows) {
  // Makes a setup for the page fields that select a row. Capturing by copy is required, since the
  // setup runs after these arguments are gone.
  auto page = [](int type, int useKey, int formation = 0) {
    return [=](Parts& p) {
      p.page.Type = static_cast<std::int8_t>(type);
      p.page.UseKey = static_cast<std::int8_t>(useKey);
      p.page.Formation = static_cast<std::int8_t>(formation);
    };
  };
  // Page type and formation are laid over the base row in turn. Parameter 18 of a type 1 page with
  // formation 2 is an angle from 0 to 120, but a type 2 page with the same formation has it fixed
  // at 0. For player and item pages the use key matters too: keys 0, 3 and 5 fix the timing at 0,
  // while -1 and -2 leave it at 0 to 120. Other characters keep that range even with key 0.
  const InfoCase cases[] = {
      {"player page timing, button use: not editable", C, 1, 1, Player(page(1, 3)),
       {"^ﾀｲﾐﾝｸﾞ@", 0, 0, 0}},
      {"player page timing, automatic use", C, 1, 1, Player(page(1, -1)), {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}},
      {"player page timing, no key", C, 1, 12, Player(page(1, 0)), {"^ﾀｲﾐﾝｸﾞ@", 0, 0, 0}},
      {"other page timing stays", C, 1, 1, Other(page(1, 0)), {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}},
      {"other page interval", C, 2, 1, Other(page(1, -1)), {"ｼﾖｳｶﾝｶｸ", 0, 120, 20}},
      {"other page type range", C, 23, 1, Other(), {"^ｱｸｼｮﾝ@", 0, 10, 0}},
      {"other page use key", C, 24, 1, Other(), {"ｼﾖｳ^ｷｰ@", -1, -1, -1}},
      {"item page uses the player's column: type", I, 23, 1, {}, {"^ｱｸｼｮﾝ@", 0, 13, 0}},
      {"item page uses the player's column: use key", I, 24, 1, {}, {"ｼﾖｳ^ｷｰ@", -2, 8, 0}},
      {"item page timing, button use", I, 1, 1, page(1, 5), {"^ﾀｲﾐﾝｸﾞ@", 0, 0, 0}},
      {"item page timing, automatic use", I, 1, 1, page(1, -2), {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}},
      {"a page of no type fixes everything", C, 14, 1, Player(page(0, 0)), {"^ｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"shot spread angle", C, 18, 1, Other(page(1, -1, 2)), {"ｶｸﾄﾞ", 0, 120, 30}},
      {"jump fixes the formation parameter", C, 18, 1, Other(page(2, -1, 2)),
       {"Fｼﾞｮｳﾎｳ", 0, 0, 0}},
      {"summoned item rain columns", I, 18, 1, page(4, -1, 3), {"ﾚﾂﾉｶｽﾞ", 1, 7, 1}},
      {"burst has no formation parameter", C, 18, 1, Other(page(3, -1, 4)), {"Fｼﾞｮｳﾎｳ", 0, 0, 0}},
      {"formation rows leave the direction alone", C, 19, 1, Other(page(1, -1, 2)), {"ﾑｷ", 0, 5, 0}},
      {"a base maximum of 127 is a value", C, 16, 1, Other(page(1, -1)), {"ｶｽﾞ", 1, 127, 1}},
      {"warp renames the duration and keeps its range", C, 3, 1, Other(page(8, -1)),
       {"ｲﾄﾞｳﾘｮｳ", 1, 120, 1}},
      {"warp direction", C, 19, 1, Other(page(8, -1)), {"ﾑｷ", 0, 11, 0}},
      {"jump strength", C, 3, 1, Other(page(2, -1)), {"^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7}},
      {"sword duration", C, 3, 1, Other(page(11, -1)), {"ｼﾖｳｼﾞｶﾝ", 4, 4, 4}},
      {"sword damage", C, 8, 1, Other(page(11, -1)), {"^ﾀﾞﾒｰｼﾞ@", 0, -1, 10}},
      {"summoned character", C, 6, 1, Other(page(3, -1)), {"ｼｮｳｶﾝ^ｷｬﾗ@", 2, 64, 2}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectInfo(Describe(c), c.want);
  }
}

TEST(GetParamInfo, WhatItCannotDescribeLeavesTheOutputAlone) {
  const Expect untouched{"untouched", 99, 99, 99};
  // The numbers lie just outside the ranges: blocks have parameters 0 to 7, characters 0 to 22 and
  // pages 0 to 24. All four output fields must survive.
  const InfoCase cases[] = {
      {"unknown kind", 5, 0, 0, {}, untouched},
      {"kind 1", 1, 0, 0, {}, untouched},
      {"block parameter 8", B, 8, 0, {}, untouched},
      {"character parameter 23", C, 23, 0, Player(), untouched},
      {"item parameter -1", I, -1, 0, {}, untouched},
      {"page parameter 25", C, 25, 1, Player(), untouched},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectInfo(Describe(c), c.want);
  }
  // A missing part is treated like an unknown number. The calls cover a character without data, an
  // item page with neither item nor page, and an item page where only the page is missing. Only
  // the name is set beforehand, so only the name is compared.
  ParamInfo info;
  std::strcpy(info.Name, "untouched");
  GetParamInfo(&info, 1, 0, C, nullptr, nullptr, nullptr, nullptr);
  GetParamInfo(&info, 1, 2, I, nullptr, nullptr, nullptr, nullptr);
  ItemData item;
  GetParamInfo(&info, 1, 2, I, nullptr, nullptr, &item, nullptr);
  EXPECT_STREQ(info.Name, "untouched");
}

// Selector bytes from a file outside their tables read the first entry.
TEST(GetParamInfo, SelectorsOutsideTheirTablesReadTheFirstRow) {
  // Movement pattern 12 thus gives the fixed speed of pattern 0, and page type 14 the all-zero
  // rows of type 0. Without this rule a damaged byte would index past the end of a table.
  const InfoCase cases[] = {
      {"block action 9", B, 7, 0, [](Parts& p) { p.block.Action = 9; }, {"^ｱｸｼｮﾝ@ﾁ", 0, 0, 0}},
      {"block action -1", B, 7, 0, [](Parts& p) { p.block.Action = -1; }, {"^ｱｸｼｮﾝ@ﾁ", 0, 0, 0}},
      {"move pattern 12", C, 14, 0, Other([](Parts& p) { p.character.MovePattern = 12; }),
       {"^ｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"inertia 3", C, 22, 0, Player([](Parts& p) { p.character.InertiaType = 3; }),
       {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"page type 14", C, 14, 1, Other([](Parts& p) { p.page.Type = 14; }), {"^ｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"formation 6", C, 18, 1,
       Other([](Parts& p) {
         // The type has to be set as well: type 0 fixes parameters 0 to 22 and would hide the row
         // chosen by the formation.
         p.page.Type = 1;
         p.page.Formation = 6;
       }),
       {"ｶﾝｶｸ", 0, 20, 0}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectInfo(Describe(c), c.want);
  }
}

// The action-type table is built from rules; check every entry against the
// rows as they are written down.
TEST(ParamTables, ActionTypeRowsMatchTheirRules) {
  struct Changed {
    int n;
    Expect row;  // 127 and "" keep
  };
  // Parameters in fixed are expected as 0, 0, 0, those in changed as the given row, and the rest
  // as keeping everything.
  struct TypeRow {
    std::vector<int> fixed;
    std::vector<Changed> changed;
  };
  // Expands inclusive spans into single numbers: {{5, 5}, {7, 9}} gives 5, 7, 8, 9.
  auto range = [](std::vector<std::pair<int, int>> spans) {
    std::vector<int> out;
    for (auto [a, b] : spans)
      for (int n = a; n <= b; ++n) out.push_back(n);
    return out;
  };
  // The position in this array is the action type. A surplus row would not compile, but a missing
  // one would be empty and expect that its type keeps everything, so a new type needs its row
  // here.
  const TypeRow rows[kActionTypes] = {
      {range({{0, 22}}), {}},
      {range({{22, 22}}), {{5, {"", -1, 7, 127}}}},
      {range({{5, 22}}), {{2, {"", 127, 127, 0}}, {3, {"^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7}}}},
      {range({{5, 5}, {7, 15}, {20, 22}}), {{6, {"ｼｮｳｶﾝ^ｷｬﾗ@", 2, 64, 2}}}},
      {range({{5, 5}, {7, 15}, {20, 22}}), {{6, {"ｼｮｳｶﾝ^ｱｲﾃﾑ@", 1, 64, 1}}}},
      {range({{5, 8}, {10, 18}, {20, 22}}), {{9, {"ｲﾄﾞｳﾘｮｳ", 1, 20, 2}}}},
      {range({{5, 13}, {15, 18}, {20, 22}}), {{14, {"", 0, 20, 8}}}},
      {range({{5, 13}, {15, 18}, {20, 21}}), {{14, {"", 0, 20, 4}}}},
      {range({{5, 18}, {20, 22}}), {{3, {"ｲﾄﾞｳﾘｮｳ", 127, 127, 127}}, {19, {"", 127, 11, 127}}}},
      {range({{5, 22}}), {{1, {"", 127, 127, 30}}, {2, {"", 127, 127, 60}}, {3, {"", 127, 127, 30}}}},
      {range({{5, 22}}), {}},
      {range({{6, 6}, {11, 22}}),
       {{2, {"", 127, 127, 6}}, {3, {"", 4, 4, 4}}, {5, {"", -1, 7, 127}}, {8, {"", 127, 127, 10}}}},
      {range({{5, 22}}), {{2, {"", 127, 127, 0}}, {3, {"", 127, 127, 1}}}},
      {range({{5, 22}}), {{2, {"", 127, 127, 0}}, {3, {"", 127, 127, 1}}}},
  };
  for (int type = 0; type < kActionTypes; ++type) {
    const std::set<int> fixed(rows[type].fixed.begin(), rows[type].fixed.end());
    for (int n = 0; n < kPageTypedParams; ++n) {
      SCOPED_TRACE(testing::Message() << "type " << type << " parameter " << n);
      // For type 2, parameter 4 stays at this keep row, parameter 5 becomes 0, 0, 0 because it is
      // fixed, and parameter 3 becomes the jump row from 1 to 20. A changed row is applied last
      // and would win over a fixed one.
      Expect want{"", 127, 127, 127};
      if (fixed.count(n)) want = {"", 0, 0, 0};
      for (const Changed& c : rows[type].changed) {
        if (c.n == n) want = c.row;
      }
      // The table is indexed by parameter first and by type second.
      ExpectInfo(ActionTypeParamInfos[n][type], want);
    }
  }
}

TEST(ParamTables, MovementRowsTouchOnlyWhatTheirRulesName) {
  // Entries no rule names keep everything.
  int keeps = 0;
  for (const auto& param : MovementParamInfos) {
    for (const ParamInfo& r : param) {
      EXPECT_EQ(r.Name[0], 0) << "no movement row changes a name";
      // An entry counts only if all three numbers keep; changing a single one takes it out of the
      // count.
      if (r.Min == kParamKeep && r.Max == kParamKeep && r.Default == kParamKeep) ++keeps;
    }
  }
  // 84 entries; 22 fixed and 12 changed by the rules.
  EXPECT_EQ(keeps, 84 - 22 - 12);
  // The first index is the parameter number less 13, as the table covers parameters 13 to 19 only;
  // with 12 movement patterns that makes the 84 entries. Here pattern 7 limits parameter 14 to -1
  // to 1.
  ExpectInfo(MovementParamInfos[14 - 13][7], {"", -1, 1, 1});
  ExpectInfo(MovementParamInfos[18 - 13][7], {"", 0, 0, 0});
  ExpectInfo(MovementParamInfos[13 - 13][5], {"", 1, 127, 1});
}

// ---- storing values

TEST(StoreParamValue, StoresTheLowByteSignExtended) {
  struct StoreCase {
    int code;
    int value;
    int result;
    std::vector<std::uint8_t> bytes;  // the first four bytes of the field afterwards
  };
  // Only the low byte of the value counts, widened by its sign to the field's size. 300 is 0x12C
  // and stores 0x2C; 200 is 0xC8, which is -56 as a signed byte, so a 32-bit field gets C8 FF FF
  // FF. A text code returns 0 and writes nothing, while unknown codes write nothing yet return 1.
  const StoreCase cases[] = {
      {ParamS8, 300, 1, {0x2C, 0xEE, 0xEE, 0xEE}},
      {ParamU8, 255, 1, {0xFF, 0xEE, 0xEE, 0xEE}},
      {ParamU8, -1, 1, {0xFF, 0xEE, 0xEE, 0xEE}},
      {ParamS16, 0x1FF, 1, {0xFF, 0xFF, 0xEE, 0xEE}},
      {ParamU16, 0x17F, 1, {0x7F, 0x00, 0xEE, 0xEE}},
      {ParamS32, 200, 1, {0xC8, 0xFF, 0xFF, 0xFF}},
      {ParamU32, 0x1234, 1, {0x34, 0x00, 0x00, 0x00}},
      {ParamText, 5, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
      {7, 5, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
      {-1, 5, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " value " << c.value);
    std::uint8_t field[8];
    // The filler shows which bytes were written. The check of field[4] below proves that even a
    // 32-bit store ends after four bytes.
    std::memset(field, 0xEE, sizeof field);
    EXPECT_EQ(StoreParamValue(field, c.value, c.code), c.result);
    EXPECT_EQ(std::vector<std::uint8_t>(field, field + 4), c.bytes);
    EXPECT_EQ(field[4], 0xEE);
  }
}

// ---- field maps against the file layout

// Stores a marker through the map for parameter n and reports which byte of
// the encoded part changed.
template <class Part, class Map, class Encode>
int MappedByte(Map map, Encode encode, std::size_t size, int n, int* code) {
  Part part{};
  void* field = nullptr;
  *code = map(&field, part, n);
  // The map left the pointer null, so there is no field to store into.
  if (!field) return -1;
  // The marker is positive as a signed byte, so widening it adds only zero bytes and it stays the
  // one nonzero byte in the record.
  StoreParamValue(field, 0x5A, *code);
  std::vector<std::uint8_t> bytes(size);
  encode(part, bytes.data());
  int at = -1;
  for (std::size_t i = 0; i < size; ++i) {
    // This relies on a fresh part encoding to zeros. A default that is not zero would be taken for
    // the marker or give -2.
    if (bytes[i] == 0) continue;
    if (at != -1) return -2;  // more than one byte
    at = static_cast<int>(i);
  }
  return at;
}

TEST(FieldMaps, EveryParameterIsItsFieldsByte) {
  struct MapCase {
    const char* part;
    std::vector<int> bytes;  // by parameter number; -1: no numeric field
    std::set<int> unsignedParams;
    std::function<int(int, int*)> mapped;
  };
  // Parameter numbers do not follow the file order: character parameter 0 is byte 24 and parameter
  // 10 is byte 26. The unsigned ones include character hit points and damage, 8 and 9, which can
  // then hold values up to 255. The lambdas hide the part types behind one signature so that a
  // single loop can check all four maps.
  const MapCase cases[] = {
      {"block", {0, 1, 2, 3, 4, 5, 6, 7}, {},
       [](int n, int* code) {
         return MappedByte<BlockData>(BlockParamField, EncodeBlockData, kBlockDataBytes, n, code);
       }},
      {"character", {24, 1, 3, 4, 5, 6, 7, 8, 9, 10, 26, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23},
       {8, 9},
       [](int n, int* code) {
         return MappedByte<CharacterData>(CharacterParamField, EncodeCharacterData,
                                          kCharacterDataBytes, n, code);
       }},
      {"item", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 26, 27, 13, 14, 28, 29, 15, 30, -1, 25}, {},
       [](int n, int* code) {
         return MappedByte<ItemData>(ItemParamField, EncodeItemData, kItemDataBytes, n, code);
       }},
      {"page", {2, 3, 4, 5, 6, 26, 10, 11, 12, 13, 27, 14, 15, 28, 16, 29, 17, 18, 19, 20, 21, 22, 25, 0, 1},
       {4, 8},
       [](int n, int* code) {
         return MappedByte<ActionPage>(ActionPageParamField, EncodeActionPage, kActionPageBytes, n, code);
       }},
  };
  for (const MapCase& c : cases) {
    for (int n = 0; n < static_cast<int>(c.bytes.size()); ++n) {
      SCOPED_TRACE(testing::Message() << c.part << " parameter " << n);
      // A start value that is no valid code shows that the map sets the code itself.
      int code = -9;
      const int at = c.mapped(n, &code);
      if (c.bytes[n] == -1) continue;  // the message, below
      EXPECT_EQ(at, c.bytes[n]);
      EXPECT_EQ(code, c.unsignedParams.count(n) ? ParamU8 : ParamS8);
    }
    SCOPED_TRACE(c.part);
    int code = -9;
    // The list length is also the first invalid number, so a parameter added to a map must be
    // added to its list as well.
    EXPECT_EQ(c.mapped(static_cast<int>(c.bytes.size()), &code), -1) << "no field past the table";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(c.mapped(-1, &code), -1);
    EXPECT_EQ(code, 0);
  }
}

TEST(FieldMaps, TheItemMessageYieldsTheText) {
  ItemData item;
  SetItemText(item, "abc");
  void* field = nullptr;
  EXPECT_EQ(ItemParamField(&field, item, 21), ParamText);
  // The reference is to the text member itself and not to its characters, so a caller has to look
  // at the code before it treats the field as a number.
  EXPECT_EQ(field, &item.Text);
  EXPECT_EQ(StoreParamValue(field, 1, ParamText), 0);
  EXPECT_STREQ(item.Text.Get(), "abc");

  // Starting from an address that is not null also catches a map that clears the pointer for an
  // unknown number.
  void* unset = &item;
  EXPECT_EQ(ItemParamField(&unset, item, 23), 0);
  EXPECT_EQ(unset, &item) << "a number outside the table sets no reference";
}

// ---- defaults

class ApplyDefaultsTest : public kztest::StageTest {
 protected:
  // Values that differ from the defaults of a type 0 page, so a field that is not reset stands
  // out.
  static ActionPage GarbagePage() {
    ActionPage p;
    p.Type = 1;
    p.UseKey = 3;
    p.Timing = 50;
    p.Speed = 9;
    p.Count = 4;
    p.Damage = 77;
    return p;
  }
  // The kind is chosen by the caller because ApplyDefaultParams keeps it and takes the defaults
  // from it. The graphics are nonzero, which makes character and item count as present.
  static StageCell GarbageCell(std::int8_t kind) {
    StageCell c;
    c.Block.Graphic = 9;
    c.Block.Action = 3;
    c.Block.ActionValue = 5;
    c.Character.Kind = kind;
    c.Character.Graphic = 7;
    c.Character.MovePattern = 11;
    c.Character.InertiaType = 2;
    c.Character.Speed = 17;
    c.Character.MaxSpeed = 13;
    for (ActionPage& p : c.Character.Pages) p = GarbagePage();
    c.Item.Graphic = 8;
    c.Item.Score = 9;
    for (ActionPage& p : c.Item.Pages) p = GarbagePage();
    SetItemText(c.Item, "ﾒｯｾｰｼﾞ");
    return c;
  }
  // Type 0 fixes parameters 0 to 22 at zero, so after a reset the page equals a fresh one except
  // for its use key: 0 for the player and items, -1 for other characters.
  static void ExpectTypeZeroPage(const ActionPage& p, int useKey) {
    ActionPage want;
    want.UseKey = static_cast<std::int8_t>(useKey);
    EXPECT_TRUE(p == want) << "type " << int(p.Type) << " use key " << int(p.UseKey) << " timing "
                           << int(p.Timing) << " speed " << int(p.Speed);
  }
};

TEST_F(ApplyDefaultsTest, GivesEveryPartItsDefaultsButNeverCellZero) {
  // Cell 0 is the palette's empty entry and must come through unchanged, even when it holds data
  // as here. Cells 1 and 2 cover both character kinds.
  CellVector cells = {GarbageCell(CharacterOther), GarbageCell(CharacterPlayer),
                      GarbageCell(CharacterOther)};
  const StageCell cell0 = cells[0];
  // The pointer is kept, not a copy of the words, so that replacing the text with an equal one
  // would count as a change too.
  const char* text1 = cells[1].Item.Text.Get();
  ApplyDefaultParams(cells, 0);

  EXPECT_TRUE(cells[0] == cell0);

  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const BlockData& b = cells[i].Block;
    EXPECT_EQ(b.Graphic, 0);
    EXPECT_EQ(b.Type, 2);
    EXPECT_EQ(b.ExemptFaction, -1);
    EXPECT_EQ(b.Action, 0);
    EXPECT_EQ(b.ActionValue, 0);
    const ItemData& it = cells[i].Item;
    EXPECT_EQ(it.Graphic, 0);
    EXPECT_EQ(it.Score, 0);
    EXPECT_EQ(it.StageClear, -1);
    EXPECT_EQ(it.WarpX, -1);
    EXPECT_EQ(it.Enlarge, -127);
    EXPECT_EQ(it.ScrollY, -127);
    // The length is kept together with the text it describes, although the numeric fields around
    // it are reset.
    EXPECT_EQ(it.TextLength, 7);
    for (const ActionPage& p : it.Pages) ExpectTypeZeroPage(p, 0);
  }
  EXPECT_EQ(cells[1].Item.Text.Get(), text1) << "item texts are left alone";
  EXPECT_STREQ(cells[2].Item.Text.Get(), "ﾒｯｾｰｼﾞ");

  const CharacterData& player = cells[1].Character;
  EXPECT_EQ(player.Kind, CharacterPlayer);
  EXPECT_EQ(player.Graphic, 1);
  EXPECT_EQ(player.Faction, 1);
  EXPECT_EQ(player.HitPoints, 10);
  EXPECT_EQ(player.Speed, 4);
  EXPECT_EQ(player.Friction, 3);
  EXPECT_EQ(player.InertiaType, 0);
  // The cell starts with inertia type 2, for which the default would be 4. Getting 0 proves that
  // the type was reset before this parameter was looked up.
  EXPECT_EQ(player.MaxSpeed, 0) << "parameter 22 follows the inertia type just set";
  for (const ActionPage& p : player.Pages) ExpectTypeZeroPage(p, 0);

  const CharacterData& other = cells[2].Character;
  EXPECT_EQ(other.Graphic, 2);
  EXPECT_EQ(other.Faction, 2);
  EXPECT_EQ(other.Damage, 4);
  EXPECT_EQ(other.MovePattern, 0);
  EXPECT_EQ(other.Speed, 0) << "parameters 13..19 follow the movement pattern just set";
  // The same order matters here: under the starting pattern 11 the default range would be 4, and
  // only after the reset to pattern 0 is it 0.
  EXPECT_EQ(other.MoveRange, 0);
  EXPECT_EQ(other.CloneSpeed, 0);
  for (const ActionPage& p : other.Pages) {
    ExpectTypeZeroPage(p, -1);
    EXPECT_EQ(static_cast<std::uint8_t>(p.UseKey), 255);
  }
}

// With a second argument of 1, a character or item whose graphic is 0 counts as absent and keeps
// all its values, even stale ones. Cell 1 has both absent and cell 2 has both present.
TEST_F(ApplyDefaultsTest, OnlyPresentLeavesAbsentPartsAlone) {
  StageCell absent = GarbageCell(CharacterOther);
  absent.Character.Graphic = 0;
  absent.Item.Graphic = 0;
  CellVector cells = {StageCell{}, absent, GarbageCell(CharacterOther)};
  ApplyDefaultParams(cells, 1);

  EXPECT_TRUE(cells[1].Character == absent.Character);
  EXPECT_TRUE(cells[1].Item == absent.Item);
  EXPECT_EQ(cells[1].Block.Type, 2) << "blocks are always given their defaults";
  EXPECT_EQ(cells[1].Block.Graphic, 0);
  EXPECT_EQ(cells[2].Character.Graphic, 2);
  // The default item graphic is 0, so an item that has been reset counts as absent in a later call
  // of this kind.
  EXPECT_EQ(cells[2].Item.Graphic, 0);
}

// Neither vector has a cell after cell 0, so there is nothing to reset. The empty one also shows
// that cell 0 is not assumed to exist.
TEST_F(ApplyDefaultsTest, AnEmptyOrSingleCellVectorIsLeftAsItIs) {
  CellVector none;
  ApplyDefaultParams(none, 0);
  EXPECT_TRUE(none.empty());
  CellVector one = {GarbageCell(CharacterPlayer)};
  const StageCell before = one[0];
  ApplyDefaultParams(one, 0);
  EXPECT_TRUE(one[0] == before);
}

}  // namespace
