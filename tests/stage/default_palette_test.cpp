/*
 * Checks that MakeDefaultPalette gives the global palette 65 entries with fixed kinds, graphics
 * and defaults, and blanks the three name tables. The tests put wrong contents into the globals
 * first, a size of 3 or names full of 'x', so that a pass means the old state was replaced.
 */
#include "stage/default_palette.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "stage_fixture.hpp"

namespace {

class DefaultPaletteTest : public kztest::StageTest {
 protected:
  void Make() {
    MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                       PaletteNames.ItemNames);
  }
};

TEST_F(DefaultPaletteTest, SixtyFiveEntriesWithKindsAndGraphics) {
  PaletteCells.resize(3);
  Make();
  ASSERT_EQ(PaletteCells.size(), 65u);
  EXPECT_TRUE(PaletteCells[0] == StageCell{}) << "entry 0 holds nothing";
  for (int i = 1; i < 65; ++i) {
    SCOPED_TRACE(i);
    const StageCell& c = PaletteCells[i];
    // The graphic follows the entry number and stops at 51, so entries 51 to 64 share graphic 51.
    const int graphic = i > 51 ? 51 : i;
    EXPECT_EQ(c.Block.Graphic, graphic);
    EXPECT_EQ(c.Character.Graphic, graphic);
    EXPECT_EQ(c.Item.Graphic, graphic);
    EXPECT_EQ(c.Character.Kind, i == 1 ? CharacterPlayer : CharacterOther);
    EXPECT_EQ(c.Block.Type, 2);
    EXPECT_EQ(c.Character.HitPoints, 10);
    EXPECT_EQ(c.Character.Faction, i == 1 ? 1 : 2);
    EXPECT_EQ(c.Character.Damage, i == 1 ? 0 : 4);
    EXPECT_EQ(c.Item.StageClear, -1);
    EXPECT_EQ(c.Item.TextLength, 0);
    // A UseKey of -1 reads as 255 once it is cast to an unsigned byte.
    EXPECT_EQ(static_cast<std::uint8_t>(c.Character.Pages[11].UseKey), i == 1 ? 0 : 255);
  }
}

TEST_F(DefaultPaletteTest, ClearsWholeNames) {
  std::memset(PaletteNames.BlockNames, 'x', sizeof PaletteNames.BlockNames);
  std::memset(PaletteNames.CharacterNames, 'x', sizeof PaletteNames.CharacterNames);
  std::memset(PaletteNames.ItemNames, 'x', sizeof PaletteNames.ItemNames);
  Make();
  for (const auto* table : {&PaletteNames.BlockNames, &PaletteNames.CharacterNames, &PaletteNames.ItemNames}) {
    for (const auto& name : *table) {
      // The whole row is compared, since a terminator alone would leave old bytes behind it.
      for (char c : name) ASSERT_EQ(c, 0);
    }
  }
}

}  // namespace
