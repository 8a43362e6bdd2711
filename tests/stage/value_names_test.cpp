/*
 * Checks the tables that give display names to parameter values, and the table that turns an item
 * value into a sound id. Values lists the numbers a table names, in table order, and Name looks
 * one up through FindValueName; the tests compare these with ranges from Span and with sample
 * names. Tables whose names follow a pattern are sampled where the pattern changes, short ones are
 * checked for their full value list and one name, and the rest must be empty.
 */
#include "stage/value_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/item_sounds.hpp"

namespace {

// Slots is deduced from the argument, so one helper serves lists of any capacity.
template <std::size_t Slots>
std::vector<int> Values(const ValueNameList<Slots>& list) {
  std::vector<int> out;
  for (const ValueName& v : list) {
    // A null Name ends the used part of the list. Without this stop, unused slots would be
    // reported as values.
    if (!v.Name) break;
    out.push_back(v.Value);
  }
  return out;
}

template <std::size_t Slots>
std::string Name(const ValueNameList<Slots>& list, int value) {
  const char* name = FindValueName(list, value);
  // A std::string must not be built from a null pointer, so a missing name gets a visible marker.
  // Returning a string also makes EXPECT_EQ compare text rather than addresses.
  return name ? name : "(none)";
}

// Both ends are included: Span(-2, 42) gives 45 values. A first above last gives an empty list.
std::vector<int> Span(int first, int last) {
  std::vector<int> out;
  for (int v = first; v <= last; ++v) out.push_back(v);
  return out;
}

TEST(ValueNames, GroupNamesAreBuiltByRule) {
  const auto& groups = CharacterValueNames[3];
  EXPECT_EQ(Values(groups), Span(0, 126));
  // From 6 on, each number takes three values: plain, X, Y. The A names start at 6 and the B names
  // at 66, so 12-X with B is 66 + 3 * 11 + 1 = 100. Value 126 stands outside the pattern.
  const std::pair<int, const char*> cases[] = {
      {0, "ﾅｼ-ｶﾞﾒﾝﾅｲA"},  {2, "ﾅｼ-YｶﾞﾒﾝﾅｲA"},  {5, "ﾅｼ-YｶﾞﾒﾝﾅｲB"},  {6, "1-ｶﾞﾒﾝﾅｲA"},
      {7, "1-XｶﾞﾒﾝﾅｲA"}, {35, "10-YｶﾞﾒﾝﾅｲA"}, {65, "20-YｶﾞﾒﾝﾅｲA"}, {66, "1-ｶﾞﾒﾝﾅｲB"},
      {100, "12-XｶﾞﾒﾝﾅｲB"}, {125, "20-YｶﾞﾒﾝﾅｲB"}, {126, "ﾅｼ-^ｵｰﾙ@"},
  };
  for (auto [value, name] : cases) EXPECT_EQ(Name(groups, value), name) << value;
  EXPECT_EQ(Name(groups, 127), "(none)");
  // "1-ｶﾞﾒﾝﾅｲA" is single-byte half-width text.
  EXPECT_EQ(Name(groups, 6), "1-\xB6\xDE\xD2\xDD\xC5\xB2" "A");
}

TEST(ValueNames, TerritoryNamesAreBuiltByRule) {
  const auto& character = CharacterValueNames[11];
  const auto& page = PageValueNames[0];
  EXPECT_EQ(Values(character), Span(-2, 42));
  EXPECT_EQ(Values(page), Span(-2, 42));
  // Names both lists share. Numbers start from 0 here, so value 11 is 10 with A and value 12
  // starts again at 0 with B.
  const std::pair<int, const char*> both[] = {
      {-2, "ﾉｯﾀﾄｷB"}, {-1, "ﾉｯﾀﾄｷA"}, {0, "ﾅｼ"}, {1, "0^ﾌﾞﾛｯｸ@A"}, {11, "10^ﾌﾞﾛｯｸ@A"},
      {12, "0^ﾌﾞﾛｯｸ@B"}, {22, "10^ﾌﾞﾛｯｸ@B"},
  };
  for (auto [value, name] : both) {
    EXPECT_EQ(Name(character, value), name) << value;
    EXPECT_EQ(Name(page, value), name) << value;
  }
  // From 23 the numbers start at 1, ten to a letter, and the two lists part: the page names use a
  // shorter ending.
  EXPECT_EQ(Name(character, 23), "ﾏｴ1^ﾌﾞﾛｯｸ@A");
  EXPECT_EQ(Name(character, 32), "ﾏｴ10^ﾌﾞﾛｯｸ@A");
  EXPECT_EQ(Name(character, 33), "ﾏｴ1^ﾌﾞﾛｯｸ@B");
  EXPECT_EQ(Name(character, 42), "ﾏｴ10^ﾌﾞﾛｯｸ@B");
  EXPECT_EQ(Name(page, 23), "ﾏｴ1^ﾌﾞﾛ@A");
  EXPECT_EQ(Name(page, 42), "ﾏｴ10^ﾌﾞﾛ@B");
}

TEST(ValueNames, ShortLists) {
  struct ListCase {
    const char* what;
    std::vector<int> values;
    std::vector<int> got;
    std::string probe;
    std::string want;
  };
  // Lists with gaps, such as item 11 with -127 and then 1 to 10, are written out since Span cannot
  // express them. The order counts too, as whole vectors are compared.
  const ListCase cases[] = {
      {"block 1", {0}, Values(BlockValueNames[1]), Name(BlockValueNames[1], 0), "ﾅｼ"},
      {"block 3", {-1}, Values(BlockValueNames[3]), Name(BlockValueNames[3], -1), "ﾅｼ"},
      {"block 6", Span(0, 6), Values(BlockValueNames[6]), Name(BlockValueNames[6], 2), "^ｼﾞｬﾝﾌﾟ@ｷﾝｼ"},
      {"block 5", {0, 1}, Values(BlockValueNames[5]), Name(BlockValueNames[5], 1), "^ｷｬﾗ@ﾉｳｴ"},
      {"character 5", Span(1, 10), Values(CharacterValueNames[5]), Name(CharacterValueNames[5], 10), "100ﾊﾞｲ"},
      {"character 6", Span(0, 2), Values(CharacterValueNames[6]), Name(CharacterValueNames[6], 2), "ﾅﾜﾊﾞﾘｶﾞｲON"},
      {"character 8", {-1}, Values(CharacterValueNames[8]), Name(CharacterValueNames[8], -1), "ﾑﾃｷ"},
      {"character 12", Span(0, 11), Values(CharacterValueNames[12]), Name(CharacterValueNames[12], 11), "^ﾎﾞｽ@"},
      {"character 13", Span(0, 4), Values(CharacterValueNames[13]), Name(CharacterValueNames[13], 4), "ﾅﾜﾊﾞﾘｶﾞｲON"},
      {"character 16", Span(-1, 10), Values(CharacterValueNames[16]), Name(CharacterValueNames[16], 10), "10^ﾌﾞﾛｯｸ@"},
      {"character 20", Span(0, 2), Values(CharacterValueNames[20]), Name(CharacterValueNames[20], 1), "ｶﾝｾｲA"},
      {"item 4", Span(-1, 9), Values(ItemValueNames[4]), Name(ItemValueNames[4], 9), "^ｽﾃｰｼﾞ@9ﾍ"},
      {"item 4 next", Span(-1, 9), Values(ItemValueNames[4]), Name(ItemValueNames[4], 0), "ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ"},
      {"item 10", {-1}, Values(ItemValueNames[10]), Name(ItemValueNames[10], -1), "^ﾜｰﾌﾟ@ｼﾅｲ"},
      {"item 11", {-127, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, Values(ItemValueNames[11]),
       Name(ItemValueNames[11], -127), "ｿﾉﾏﾏ"},
      {"item 15", {-127, 0, 1, 2, 3}, Values(ItemValueNames[15]), Name(ItemValueNames[15], 3), "^ﾌﾞﾛｯｸ@ﾃﾞｿｸｼ"},
      {"item 17", {-127, 0, 1, 2}, Values(ItemValueNames[17]), Name(ItemValueNames[17], 2), "ｶﾝｾｲB"},
      {"item 18", {-127}, Values(ItemValueNames[18]), Name(ItemValueNames[18], -127), "ｿﾉﾏﾏ"},
      {"item 20", {-127, 121}, Values(ItemValueNames[20]), Name(ItemValueNames[20], 121), "ｺﾃｲ"},
      {"item 22", Span(0, 16), Values(ItemValueNames[22]), Name(ItemValueNames[22], 16), "^ｴﾗｰ@"},
      {"page 5", {-1}, Values(PageValueNames[5]), Name(PageValueNames[5], -1), "^ｷｬﾗ@ﾄｵﾅｼﾞ"},
      {"page 12", Span(0, 3), Values(PageValueNames[12]), Name(PageValueNames[12], 3), "ON(ｼｮｳﾒﾂ)"},
      {"page 15", {0}, Values(PageValueNames[15]), Name(PageValueNames[15], 0), "ｾｯﾃｲｼﾅｲ"},
      {"page 19", Span(0, 11), Values(PageValueNames[19]), Name(PageValueNames[19], 11), "ｼｭｼﾞﾝｺｳﾉｼﾀ"},
      {"page 23", Span(0, 13), Values(PageValueNames[23]), Name(PageValueNames[23], 13), "^ｱｸｼｮﾝｷｰ@ﾑｺｳ"},
      {"page 24", Span(-2, 8), Values(PageValueNames[24]), Name(PageValueNames[24], -2), "^ｵｰﾄ@(ﾍﾝｺｳ)"},
  };
  for (const ListCase& c : cases) {
    // Names the row in a failure, and EXPECT lets the remaining rows still run.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.values);
    EXPECT_EQ(c.probe, c.want);
  }
}

TEST(ValueNames, ParametersWithoutNamesHaveEmptyLists) {
  EXPECT_TRUE(Values(BlockValueNames[0]).empty());
  EXPECT_TRUE(Values(BlockValueNames[7]).empty());
  for (int n : {0, 1, 9, 10, 14, 15, 17, 18, 19, 21, 22}) EXPECT_TRUE(Values(CharacterValueNames[n]).empty()) << n;
  for (int n : {0, 5, 8, 12}) EXPECT_TRUE(Values(ItemValueNames[n]).empty()) << n;
  for (int n : {1, 2, 3, 4, 6, 8, 9, 14, 16, 18, 20, 21, 22}) EXPECT_TRUE(Values(PageValueNames[n]).empty()) << n;
}

TEST(ItemSounds, ValueToSoundId) {
  const std::vector<int> want = {0, 4, 24, 25, 26, 19, 20, 21, 22, 23, 9, 30, 27, 28, 29, 18, 3};
  // Comparing the whole table also pins its length at 17, the bound used by the loop below.
  EXPECT_EQ(std::vector<int>(ItemSoundTable.begin(), ItemSoundTable.end()), want);
  for (int v = 0; v < 17; ++v) EXPECT_EQ(ItemSoundId(v), want[v]);
  // Values just past either end fall back to 0, the same id that value 0 has.
  EXPECT_EQ(ItemSoundId(17), 0);
  EXPECT_EQ(ItemSoundId(-1), 0);
}

}  // namespace
