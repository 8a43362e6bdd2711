/*
 * Composes the names the editor prints for parameter values, all at compile time. BuildRuleNames
 * first writes the names that follow a pattern into kRuleNames, which owns their text; the list
 * functions then store pointers into it next to pointers to string literals. ListBuilder fills a
 * fixed-size list from the front and leaves the rest null, and FindValueName stops at that null. A
 * list's position in its outer array is the parameter's number, so entries there cannot be
 * reordered or dropped without moving the names to another parameter.
 */
#include "stage/value_names.hpp"

#include <initializer_list>

namespace {

// ---- names built by rule, composed at compile time

struct NameText {
  // Zero-filled, and nothing else writes a terminator, so a name may take at most 23 bytes. A
  // write past the array would stop the compilation.
  char s[24] = {};
};

class NameBuilder {
 public:
  constexpr NameBuilder& Add(const char* piece) {
    for (int i = 0; piece[i]; ++i) text_.s[len_++] = piece[i];
    return *this;
  }
  // Writes the leading digits by recursion before the last one: 20 calls Add(2), then appends '0'.
  // Takes non-negative numbers only, as there is no sign handling.
  constexpr NameBuilder& Add(int v) {
    if (v >= 10) Add(v / 10);
    text_.s[len_++] = static_cast<char>('0' + v % 10);
    return *this;
  }
  constexpr NameText Done() const { return text_; }

 private:
  NameText text_{};
  int len_ = 0;
};

// The order is that of the values: the three views of one group and variant have consecutive
// numbers.
constexpr const char* kGroupViews[3] = {"ｶﾞﾒﾝﾅｲ", "Xｶﾞﾒﾝﾅｲ", "Yｶﾞﾒﾝﾅｲ"};
constexpr int kGroups = 20;

// Owns the characters of the composed names. The value lists keep only pointers into these arrays,
// so the one instance they use must live as long as the program.
struct RuleNames {
  NameText groups[2 * 3 * kGroups];  // values 6..125
  NameText within[2][11];            // territory 1..22: "v^ﾌﾞﾛｯｸ@A" / "B"
  NameText ahead[2][10];             // territory 23..42 in the character list
  NameText aheadShort[2][10];        // the same in the page list
  NameText moveRange[11];            // 0..10 blocks
  NameText stageClear[9];            // stages 1..9
};

constexpr RuleNames BuildRuleNames() {
  RuleNames r{};
  const char* variants[2] = {"A", "B"};
  for (int v = 0; v < 2; ++v) {
    for (int g = 1; g <= kGroups; ++g) {
      for (int k = 0; k < 3; ++k) {
        // Variant is the slowest index, then group, then view. Group 1, first view, variant B
        // lands at 1 * 60 + 0 + 0 = 60, which GroupNames gives the value 66; the last entry, 60 +
        // 57 + 2 = 119, becomes 125.
        r.groups[v * 3 * kGroups + 3 * (g - 1) + k] =
            NameBuilder{}.Add(g).Add("-").Add(kGroupViews[k]).Add(variants[v]).Done();
      }
    }
    // Distance 0 has a name here, so there are 11 entries per variant; the ahead names start at 1
    // and are therefore stored at b - 1.
    for (int b = 0; b <= 10; ++b) r.within[v][b] = NameBuilder{}.Add(b).Add("^ﾌﾞﾛｯｸ@").Add(variants[v]).Done();
    for (int b = 1; b <= 10; ++b) {
      r.ahead[v][b - 1] = NameBuilder{}.Add("ﾏｴ").Add(b).Add("^ﾌﾞﾛｯｸ@").Add(variants[v]).Done();
      r.aheadShort[v][b - 1] = NameBuilder{}.Add("ﾏｴ").Add(b).Add("^ﾌﾞﾛ@").Add(variants[v]).Done();
    }
  }
  for (int b = 0; b <= 10; ++b) r.moveRange[b] = NameBuilder{}.Add(b).Add("^ﾌﾞﾛｯｸ@").Done();
  for (int s = 1; s <= 9; ++s) r.stageClear[s - 1] = NameBuilder{}.Add("^ｽﾃｰｼﾞ@").Add(s).Add("ﾍ").Done();
  return r;
}

// Has static storage, which is what allows its addresses to appear in the constant tables below;
// pointers into a local RuleNames would not be valid there.
constexpr RuleNames kRuleNames = BuildRuleNames();

// ---- list helpers

template <std::size_t Slots>
class ListBuilder {
 public:
  // Keeps the name pointer without copying the text, so the text must outlive the table.
  constexpr ListBuilder& Add(std::int32_t value, const char* name) {
    list_[count_++] = ValueName{value, name};
    return *this;
  }
  // Appends in the order given, after whatever is already there, so shared lists can be chained,
  // as in Add(kKeep).Add(kEnlarge).
  constexpr ListBuilder& Add(std::initializer_list<ValueName> names) {
    for (const ValueName& v : names) Add(v.Value, v.Name);
    return *this;
  }
  // Demands at least one unused slot, since a full list would have no null Name to end it. The
  // tables are constants, so reaching the throw is a compile error, not a run-time exception.
  constexpr ValueNameList<Slots> Done() const {
    if (count_ >= Slots) throw "a list needs room for its end mark";
    return list_;
  }

 private:
  ValueNameList<Slots> list_{};
  std::size_t count_ = 0;
};

constexpr std::initializer_list<ValueName> kNone = {{0, "ﾅｼ"}};
constexpr std::initializer_list<ValueName> kOffOn = {{0, "OFF"}, {1, "ON"}};
constexpr std::initializer_list<ValueName> kLayer = {{0, "^ｷｬﾗ@ﾉｼﾀ"}, {1, "^ｷｬﾗ@ﾉｳｴ"}};
// Goes in front of other lists in the item table; -127 lies outside the values of the lists it is
// joined with, so no lookup becomes ambiguous.
constexpr std::initializer_list<ValueName> kKeep = {{-127, "ｿﾉﾏﾏ"}};
// The number in each name from 2 up is the square of the value: 3 reads 9 and 10 reads 100.
constexpr std::initializer_list<ValueName> kEnlarge = {
    {1, "ｼﾅｲ"},   {2, "4ﾊﾞｲ"},  {3, "9ﾊﾞｲ"},  {4, "16ﾊﾞｲ"}, {5, "25ﾊﾞｲ"},
    {6, "36ﾊﾞｲ"}, {7, "49ﾊﾞｲ"}, {8, "64ﾊﾞｲ"}, {9, "81ﾊﾞｲ"}, {10, "100ﾊﾞｲ"}};
// Stops at 3 because the item table uses it as it is; the character table adds its own value 4
// behind it.
constexpr std::initializer_list<ValueName> kFlightNoTerritory = {
    {0, "ｼﾅｲ"}, {1, "ｽﾘﾇｹ"}, {2, "^ﾌﾞﾛｯｸ@ﾆｱﾀﾙ"}, {3, "^ﾌﾞﾛｯｸ@ﾃﾞｿｸｼ"}};
constexpr std::initializer_list<ValueName> kInertia = {{0, "ｶﾝｾｲﾅｼ"}, {1, "ｶﾝｾｲA"}, {2, "ｶﾝｾｲB"}};

// Territory (trigger codes -2..42); page lists spell the ahead names short.
template <std::size_t Slots>
constexpr ValueNameList<Slots> TerritoryNames(const NameText (&ahead)[2][10]) {
  // The ahead names come in by reference to the array in kRuleNames, so the stored pointers lead
  // to static text and not to a copy that ends with this call.
  ListBuilder<Slots> b;
  b.Add({{-2, "ﾉｯﾀﾄｷB"}, {-1, "ﾉｯﾀﾄｷA"}, {0, "ﾅｼ"}});
  for (int v = 0; v < 2; ++v) {
    // Variant A takes 1..11 and B 12..22, as each has the distances 0 to 10: B at distance 0 is 1
    // + 11 + 0 = 12.
    for (int k = 0; k <= 10; ++k) b.Add(1 + 11 * v + k, kRuleNames.within[v][k].s);
  }
  for (int v = 0; v < 2; ++v) {
    // k starts at 1, so the base is 22 and the first value 23; B at distance 10 gives 22 + 10 + 10
    // = 42. With the three fixed names the list has 45 entries.
    for (int k = 1; k <= 10; ++k) b.Add(22 + 10 * v + k, ahead[v][k - 1].s);
  }
  return b.Done();
}

using BlockList = ListBuilder<kBlockValueNameSlots>;
using CharacterList = ListBuilder<kCharacterValueNameSlots>;
using ItemList = ListBuilder<kItemValueNameSlots>;
using PageList = ListBuilder<kPageValueNameSlots>;

// Values 0..5 carry no group number and are spelled out. With the 120 composed names and value 126
// that makes 127 entries, which leaves just the end mark free in the 128 slots.
constexpr ValueNameList<kCharacterValueNameSlots> GroupNames() {
  CharacterList b;
  b.Add({{0, "ﾅｼ-ｶﾞﾒﾝﾅｲA"}, {1, "ﾅｼ-XｶﾞﾒﾝﾅｲA"}, {2, "ﾅｼ-YｶﾞﾒﾝﾅｲA"},
         {3, "ﾅｼ-ｶﾞﾒﾝﾅｲB"}, {4, "ﾅｼ-XｶﾞﾒﾝﾅｲB"}, {5, "ﾅｼ-YｶﾞﾒﾝﾅｲB"}});
  for (int i = 0; i < 2 * 3 * kGroups; ++i) b.Add(6 + i, kRuleNames.groups[i].s);
  b.Add(126, "ﾅｼ-^ｵｰﾙ@");
  return b.Done();
}

constexpr ValueNameList<kCharacterValueNameSlots> MoveRangeNames() {
  CharacterList b;
  b.Add(-1, "^ﾌﾞﾛｯｸ@ﾏﾃﾞ");
  for (int v = 0; v <= 10; ++v) b.Add(v, kRuleNames.moveRange[v].s);
  return b.Done();
}

constexpr ValueNameList<kItemValueNameSlots> StageClearNames() {
  ItemList b;
  b.Add({{-1, "ｼﾅｲ"}, {0, "ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ"}});
  for (int s = 1; s <= 9; ++s) b.Add(s, kRuleNames.stageClear[s - 1].s);
  return b.Done();
}

}  // namespace

// The extern declarations in the header give these tables external linkage; constexpr alone would
// keep them local to this source file. An empty pair of braces is a list whose first Name is null,
// so every lookup in it returns null.
constexpr std::array<ValueNameList<kBlockValueNameSlots>, 8> BlockValueNames = {{
    {},                    // 0 graphic
    BlockList{}.Add(kNone).Done(),
    BlockList{}.Add({{0, "ｱﾀﾗﾅｲ"}, {1, "ｿｸｼ"}, {2, "ｱﾀﾙ"}}).Done(),
    BlockList{}.Add(-1, "ﾅｼ").Done(),
    BlockList{}.Add(kOffOn).Done(),
    BlockList{}.Add(kLayer).Done(),
    BlockList{}
        .Add({{0, "ﾅｼ"}, {1, "^ｼﾞｬﾝﾌﾟ@"}, {2, "^ｼﾞｬﾝﾌﾟ@ｷﾝｼ"}, {3, "ｶｿｸ"}, {4, "ｹﾞﾝｿｸ"},
              {5, "ﾋﾀﾞﾘｲﾄﾞｳ"}, {6, "ﾐｷﾞｲﾄﾞｳ"}})
        .Done(),
    {},  // 7 action value
}};

// The array size is fixed, so a missing entry would not fail to compile: the later lists would
// move up one parameter and the last would become empty.
constexpr std::array<ValueNameList<kCharacterValueNameSlots>, 23> CharacterValueNames = {{
    {},  // 0 faction
    {},  // 1 graphic
    CharacterList{}.Add(kNone).Done(),
    GroupNames(),
    CharacterList{}.Add(kOffOn).Done(),
    CharacterList{}.Add(kEnlarge).Done(),
    CharacterList{}.Add({{0, "OFF"}, {1, "ON"}, {2, "ﾅﾜﾊﾞﾘｶﾞｲON"}}).Done(),
    CharacterList{}.Add(kLayer).Done(),
    CharacterList{}.Add(-1, "ﾑﾃｷ").Done(),
    {},  // 9 damage
    {},  // 10 impact
    TerritoryNames<kCharacterValueNameSlots>(kRuleNames.ahead),
    CharacterList{}
        .Add({{0, "ｾｲｼ"}, {1, "ﾁｼﾞｮｳｵﾘｶｴｼ"}, {2, "ｻﾕｳﾁｮｸｼﾝ"}, {3, "ｻﾕｳｵｳﾌｸA"}, {4, "ｻﾕｳｵｳﾌｸB"},
              {5, "ｼﾞｮｳｹﾞﾁｮｸｼﾝ"}, {6, "ｼﾞｮｳｹﾞｵｳﾌｸA"}, {7, "ｼﾞｮｳｹﾞｵｳﾌｸB"}, {8, "ｴﾝｲﾄﾞｳ"},
              {9, "ﾄﾂｹﾞｷ"}, {10, "ﾕｳﾄﾞｳ"}, {11, "^ﾎﾞｽ@"}})
        .Done(),
    CharacterList{}.Add(kFlightNoTerritory).Add(4, "ﾅﾜﾊﾞﾘｶﾞｲON").Done(),
    {},  // 14 speed
    {},  // 15 sub speed
    MoveRangeNames(),
    {},  // 17 clone count
    {},  // 18 clone speed
    {},  // 19 clone range
    CharacterList{}.Add(kInertia).Done(),
    {},  // 21 friction
    {},  // 22 maximum speed
}};

// The last list is the longest with 17 names and sets the limit of 18 slots; another name there
// needs a larger kItemValueNameSlots.
constexpr std::array<ValueNameList<kItemValueNameSlots>, 23> ItemValueNames = {{
    {},  // 0 graphic
    ItemList{}.Add(kNone).Done(),
    ItemList{}.Add({{0, "ﾃﾞｷﾙ"}, {1, "ﾑｹﾞﾝ"}, {2, "ﾃﾞｷﾅｲ"}}).Done(),
    ItemList{}.Add(kOffOn).Done(),
    StageClearNames(),
    {},  // 5 score
    ItemList{}.Add({{0, "OFFﾆｽﾙ"}, {1, "ONﾆｽﾙ"}, {2, "ﾊﾝﾃﾝｽﾙ"}}).Done(),
    ItemList{}.Add(kNone).Done(),
    {},  // 8 time change
    ItemList{}.Add(-1, "^ﾜｰﾌﾟ@ｼﾅｲ").Done(),
    ItemList{}.Add(-1, "^ﾜｰﾌﾟ@ｼﾅｲ").Done(),
    ItemList{}.Add(kKeep).Add(kEnlarge).Done(),
    {},  // 12 hit-point change
    ItemList{}.Add(kKeep).Done(),
    ItemList{}.Add(kKeep).Done(),
    ItemList{}.Add(kKeep).Add(kFlightNoTerritory).Done(),
    ItemList{}.Add(kKeep).Done(),
    ItemList{}.Add(kKeep).Add(kInertia).Done(),
    ItemList{}.Add(kKeep).Done(),
    ItemList{}.Add(kKeep).Add(121, "ｺﾃｲ").Done(),
    ItemList{}.Add(kKeep).Add(121, "ｺﾃｲ").Done(),
    ItemList{}.Add(kNone).Done(),
    ItemList{}
        .Add({{0, "ﾅｼ"}, {1, "^ｸﾘｱ@"}, {2, "^ｼﾞｪﾑ@"}, {3, "^ｼﾞｪﾑ@2"}, {4, "^ｽｲｯﾁ@"},
              {5, "^ｱｯﾌﾟ@"}, {6, "^ｱｯﾌﾟ@2"}, {7, "^ﾀﾞｳﾝ@"}, {8, "^ﾀﾞｳﾝ@2"}, {9, "ｶｲﾌｸ"},
              {10, "^ﾀﾞﾒｰｼﾞ@"}, {11, "^ｽｸﾛｰﾙ@"}, {12, "^ﾒｯｾｰｼﾞ@"}, {13, "ｿｳﾋﾞ"}, {14, "ｿｳﾋﾞ2"},
              {15, "ｵﾀｹﾋﾞ"}, {16, "^ｴﾗｰ@"}})
        .Done(),
}};

// Takes the short spelling of the ahead names but the same territory values as the character
// table, so a code means the same in both.
constexpr std::array<ValueNameList<kPageValueNameSlots>, 25> PageValueNames = {{
    TerritoryNames<kPageValueNameSlots>(kRuleNames.aheadShort),
    {},  // 1 timing
    {},  // 2 interval
    {},  // 3 duration
    {},  // 4 hit-point cost
    PageList{}.Add(-1, "^ｷｬﾗ@ﾄｵﾅｼﾞ").Done(),
    {},  // 6 graphic
    PageList{}.Add(kEnlarge).Done(),
    {},  // 8 damage
    {},  // 9 impact
    PageList{}.Add(kNone).Done(),
    PageList{}
        .Add({{0, "ﾁｮｸｼﾝ"}, {1, "ｼｭｼﾞﾝｺｳｦﾈﾗｳ"}, {2, "^ｳｪｰﾌﾞ@(ｳｴ)"}, {3, "^ｳｪｰﾌﾞ@(ｼﾀ)"}, {4, "ﾗｯｶ"}})
        .Done(),
    PageList{}.Add({{0, "OFF"}, {1, "ON"}, {2, "OFF(ｼｮｳﾒﾂ)"}, {3, "ON(ｼｮｳﾒﾂ)"}}).Done(),
    PageList{}.Add(kOffOn).Done(),
    {},  // 14 speed
    PageList{}.Add(0, "ｾｯﾃｲｼﾅｲ").Done(),
    {},  // 16 count
    PageList{}
        .Add({{0, "ﾁｮｸｼﾝA"}, {1, "ﾁｮｸｼﾝB"}, {2, "ｶｸｻﾝ"}, {3, "ﾗｸﾗｲ"}, {4, "ﾊﾞｸﾊﾂ"}, {5, "ﾎｳｲ"}})
        .Done(),
    {},  // 18 formation info
    PageList{}
        .Add({{0, "ﾏｴ"}, {1, "ｳｼﾛ"}, {2, "ﾋﾀﾞﾘ"}, {3, "ﾐｷﾞ"}, {4, "ｳｴ"}, {5, "ｼﾀ"},
              {6, "ｼｭｼﾞﾝｺｳﾉﾏｴ"}, {7, "ｼｭｼﾞﾝｺｳﾉｳｼﾛ"}, {8, "ｼｭｼﾞﾝｺｳﾉﾋﾀﾞﾘ"}, {9, "ｼｭｼﾞﾝｺｳﾉﾐｷﾞ"},
              {10, "ｼｭｼﾞﾝｺｳﾉｳｴ"}, {11, "ｼｭｼﾞﾝｺｳﾉｼﾀ"}})
        .Done(),
    {},  // 20 clone count
    {},  // 21 clone speed
    {},  // 22 maximum speed
    PageList{}
        .Add({{0, "ﾅｼ"}, {1, "^ｼｮｯﾄ@"}, {2, "^ｼﾞｬﾝﾌﾟ@"}, {3, "^ｷｬﾗ@ｼｮｳｶﾝ"}, {4, "^ｱｲﾃﾑ@ｼｮｳｶﾝ"},
              {5, "^ﾑｰﾌﾞ@A"}, {6, "^ﾑｰﾌﾞ@B"}, {7, "ｶｿｸ^ﾑｰﾌﾞ@"}, {8, "^ﾜｰﾌﾟ@"}, {9, "ﾄｳﾒｲｶ"},
              {10, "ﾑｷﾊﾝﾃﾝ"}, {11, "^ｿｰﾄﾞ@"}, {12, "ｲﾄﾞｳ^ｷｰ@ﾑｺｳ"}, {13, "^ｱｸｼｮﾝｷｰ@ﾑｺｳ"}})
        .Done(),
    PageList{}
        .Add({{-2, "^ｵｰﾄ@(ﾍﾝｺｳ)"}, {-1, "^ｵｰﾄ@(ﾂｲｶ)"}, {0, "ﾅｼ"}, {1, "^ｱｸｼｮﾝ@A(ﾍﾝｺｳ)"},
              {2, "^ｱｸｼｮﾝ@B(ﾍﾝｺｳ)"}, {3, "^ｱｸｼｮﾝ@C(ﾍﾝｺｳ)"}, {4, "^ｱｸｼｮﾝ@D(ﾍﾝｺｳ)"},
              {5, "^ｱｸｼｮﾝ@A(ﾂｲｶ)"}, {6, "^ｱｸｼｮﾝ@B(ﾂｲｶ)"}, {7, "^ｱｸｼｮﾝ@C(ﾂｲｶ)"},
              {8, "^ｱｸｼｮﾝ@D(ﾂｲｶ)"}})
        .Done(),
}};
