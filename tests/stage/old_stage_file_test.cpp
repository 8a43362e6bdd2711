// The older stage format and its conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "stage/file_errors.hpp"
#include "stage/old_stage_file.hpp"
#include "stage/settings_files.hpp"
#include "old_file_builder.hpp"
#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

using kztest::Bytes;
using kztest::GridCell;
using kztest::OldFileBuilder;

class OldStageFileTest : public kztest::StageTest {
 protected:
  OldFileBuilder builder_;

  int Load(const Bytes& file, const char* name = "old.stgk_100", InputLog* log = nullptr, int flag = 0) {
    kztest::WriteBytes(name, file);
    return kztest::LoadGlobals(name, log, flag);
  }
};

TEST_F(OldStageFileTest, A16WideOldStageBecomes32By21WithTheOldScrollLimits) {
  builder_.characters = {{1, 19, 1, 0, {}}, {15, 10, 7, 3, {}}};
  ASSERT_EQ(Load(builder_.Build()), 1);
  EXPECT_EQ(StageHeader.Width, 32);
  EXPECT_EQ(StageHeader.WidthPx, 1024);
  EXPECT_EQ(StageHeader.WidthShift, 5);
  EXPECT_EQ(StageHeader.Height, 21);
  EXPECT_EQ(StageHeader.HeightPx, 672);
  ASSERT_EQ(StageGrid.size(), 32u * 21u);
  EXPECT_EQ(StageHeader.ScrollMinX, 0);
  EXPECT_EQ(StageHeader.ScrollMaxX, 12);
  EXPECT_EQ(StageHeader.ScrollMinY, 3);
  EXPECT_EQ(StageHeader.ScrollMaxY, 3);
  EXPECT_EQ(StageHeader.StageFrameRate, 60);  // 0 in the file
  EXPECT_EQ(StageHeader.TimeLimit, 300);
  EXPECT_EQ(StageHeader.Background, 4);
  EXPECT_EQ(StageHeader.InitialSwitches, 0xF0u);
  EXPECT_EQ(StageHeader.AutoScrollX, 5);
  EXPECT_STREQ(StageHeader.BgmPath, "midi\\old.mid");
  // What the old header lacks keeps the new stage's values.
  EXPECT_EQ(StageHeader.AutoScrollY, 0);
  EXPECT_DOUBLE_EQ(StageHeader.Gravity, 0.4);
  EXPECT_EQ(StageHeader.HitCheckLevel, 10);
  EXPECT_EQ(StageHeader.Substeps, 10);
  EXPECT_TRUE(UndoGrid.empty());

  // The right half is empty; the old cells keep their places.
  for (int y = 0; y < 21; ++y) {
    EXPECT_EQ(GridCell(0, y).Block.Graphic, 1);
    for (int x = 16; x < 32; ++x) ASSERT_TRUE(GridCell(x, y) == StageCell{}) << x << "," << y;
  }
  EXPECT_EQ(GridCell(1, 19).Character.Kind, CharacterPlayer);
  EXPECT_EQ(GridCell(15, 10).Character.Kind, CharacterOther);
  EXPECT_EQ(GridCell(15, 10).Character.Faction, 1);
  EXPECT_EQ(GridCell(15, 10).Character.HitPoints, 20);
  // Fields the old format lacks take their defaults.
  EXPECT_EQ(GridCell(15, 10).Character.Friction, 3);
  EXPECT_EQ(GridCell(3, 4).Block.Unused12[0], 0);
}

TEST_F(OldStageFileTest, PageTypesImpactsFactionsAndGroupsAreConverted) {
  builder_.characters = {
      {2, 2, 7, 3, {{0, 6, 1}, {1, 4, 15}, {2, 3, 15}, {3, 11, 2}, {4, 2, 15}}},
      {3, 2, 7, 0, {}},
      {4, 2, 7, 20, {}},
      {5, 2, 7, 21, {}},
      {6, 2, 7, 32, {}},
      {7, 2, 7, -2, {}},
      {8, 2, 7, 1, {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1},
                    {6, 1, 1}, {7, 1, 1}, {8, 1, 1}, {9, 1, 1}, {10, 1, 1}, {11, 2, 1}}},
  };
  builder_.exemptBlocks = {{16 * 5 + 3, 0}, {16 * 5 + 4, 2}, {16 * 5 + 5, 1}, {16 * 5 + 6, 5}};
  ASSERT_EQ(Load(builder_.Build()), 1);
  const CharacterData& c = GridCell(2, 2).Character;
  EXPECT_EQ(c.Pages[0].Type, 8);   // old 6: warp
  EXPECT_EQ(c.Pages[1].Type, 5);   // old 4: move A
  EXPECT_EQ(c.Pages[1].Impact, 15);  // a move A keeps its impact
  EXPECT_EQ(c.Pages[2].Type, 3);
  EXPECT_EQ(c.Pages[2].Impact, 10);  // others are limited to 10
  EXPECT_EQ(c.Pages[3].Type, 13);  // old 11
  EXPECT_EQ(c.Pages[4].Type, 2);
  EXPECT_EQ(c.Pages[4].Impact, 10);
  EXPECT_EQ(c.Pages[0].Timing, 12);  // bytes 0..6 in place
  EXPECT_EQ(c.Pages[0].Damage, 7);   // old 9 is the current 12
  for (const ActionPage& p : c.Pages) EXPECT_EQ(p.Faction, -1);

  EXPECT_EQ(c.Group, 13);  // 3 * 3 + 4: "3-XｶﾞﾒﾝﾅｲA"
  EXPECT_EQ(GridCell(3, 2).Character.Group, 1);
  EXPECT_EQ(GridCell(4, 2).Character.Group, 64);
  EXPECT_EQ(GridCell(5, 2).Character.Group, 1);
  EXPECT_EQ(GridCell(6, 2).Character.Group, 126);
  EXPECT_EQ(GridCell(7, 2).Character.Group, -2);  // 3 * -2 + 4
  EXPECT_EQ(GridCell(8, 2).Character.Pages[11].Type, 2) << "all 12 pages stored";

  EXPECT_EQ(GridCell(3, 5).Block.ExemptFaction, -1);
  EXPECT_EQ(GridCell(4, 5).Block.ExemptFaction, 0);
  EXPECT_EQ(GridCell(5, 5).Block.ExemptFaction, 1);
  EXPECT_EQ(GridCell(6, 5).Block.ExemptFaction, 5);
}

TEST_F(OldStageFileTest, ItemsKeepTextPauseAndSound) {
  builder_.items = {{4, 6, 9, "古いメッセージ", 1, 12}, {5, 6, 9, "", 0, 0}};
  ASSERT_EQ(Load(builder_.Build()), 1);
  const ItemData& it = GridCell(4, 6).Item;
  EXPECT_STREQ(it.Text.Get(), "古いメッセージ");
  EXPECT_EQ(it.TextLength, static_cast<int>(std::strlen("古いメッセージ") + 1));
  EXPECT_EQ(it.Pause, 1);
  EXPECT_EQ(it.Sound, 12);
  EXPECT_EQ(it.Score, 3);
  EXPECT_EQ(it.Damage, -127);  // a default of what the old format lacks
  EXPECT_FALSE(GridCell(5, 6).Item.Text);
  EXPECT_EQ(GridCell(5, 6).Item.TextLength, 0);
}

TEST_F(OldStageFileTest, NamesComeFromTheDefaultPaletteAndItsEntriesKeepTheOldValues) {
  // With the default palette file present its names are used, never the old file's.
  kztest::MakeFreshStage();
  std::strcpy(PaletteNames.CharacterNames[2], "既定");
  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  ASSERT_TRUE(plat::MakeDirectory("user_data\\pltk"));
  ASSERT_TRUE(kztest::SavePaletteGlobals(kDefaultPalettePath));
  ResetStageGlobals();

  ASSERT_EQ(Load(builder_.Build()), 1);
  EXPECT_STREQ(PaletteNames.CharacterNames[2], "既定");
  EXPECT_STREQ(PaletteNames.BlockNames[2], "");
  // An old entry whose character graphic is 1 becomes a player template.
  EXPECT_EQ(PaletteCells[5].Character.Graphic, 1);
  EXPECT_EQ(PaletteCells[5].Character.Kind, CharacterPlayer);
  EXPECT_EQ(PaletteCells[6].Character.Kind, CharacterOther);
  EXPECT_EQ(PaletteCells[6].Character.Faction, 1);
  EXPECT_EQ(PaletteCells[6].Character.HitPoints, 20);
  EXPECT_EQ(PaletteCells.size(), 65u);
  // The missing configuration was written with the default palette path.
  EditConfigRec config;
  ASSERT_EQ(ReadEditConfig(&config, kEditConfigPath), 1);
  EXPECT_STREQ(config.DefaultPalettePath, kDefaultPalettePath);
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
}

TEST_F(OldStageFileTest, WithoutTheDefaultPaletteTheBuiltInOneIsUsedAfterAMessage) {
  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  ASSERT_EQ(Load(builder_.Build()), 1);
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text,
            "デフォルトパレット「user_data\\pltk\\default.pltkx」が見つかりませんでした！");
  EXPECT_STREQ(PaletteNames.BlockNames[2], "");  // the old file's names are not kept
  EXPECT_EQ(PaletteCells[5].Character.Kind, CharacterPlayer);
}

TEST_F(OldStageFileTest, AnOldReplayKeepsItsWordsAndAnEditorLoadSizesTheUndoGrid) {
  builder_.withLog = true;
  builder_.log = {1, 0x00020001u, 3};
  InputLog log;
  ASSERT_EQ(Load(builder_.Build(), "old.rplk_200", &log, 1), 1);
  EXPECT_EQ(log, builder_.log);
  EXPECT_EQ(UndoGrid.size(), StageGrid.size());
}

TEST_F(OldStageFileTest, OtherWidthsArePaddedToAStageWidthThatTheCameraNeverShows) {
  struct Case {
    int oldWidth;
    int width;
    int scrollMaxX;  // the last column the view's left edge reaches
  };
  // Below 32 the stage is padded to 32 and scrolls over it; wider stages
  // padded to the next stage width scroll only over their old columns.
  const Case cases[] = {{16, 32, 12}, {32, 32, 12}, {40, 64, 20}, {64, 64, 44}, {100, 128, 80}, {300, 512, 280}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oldWidth);
    builder_.width = c.oldWidth;
    builder_.characters = {{c.oldWidth - 1, 3, 7, 1, {}}};
    ASSERT_EQ(Load(builder_.Build()), 1);
    EXPECT_EQ(StageHeader.Width, c.width);
    EXPECT_EQ(StageHeader.ScrollMinX, 0);
    EXPECT_EQ(StageHeader.ScrollMaxX, c.scrollMaxX);
    EXPECT_EQ(GridCell(c.oldWidth - 1, 3).Character.Graphic, 7);
  }
}

TEST_F(OldStageFileTest, DamagedOldFilesFailAndChangeNothing) {
  builder_.characters = {{1, 1, 7, 1, {{0, 1, 1}}}};
  builder_.items = {{2, 2, 3, "text", 0, 0}};
  const Bytes good = builder_.Build();
  kztest::MakeRichStage();
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason = nullptr;  // the reason the box must give, when it matters
  };
  std::vector<Case> cases;
  // The file ends in the version, the names, the last item's pages and its text.
  for (std::size_t cut : {std::size_t{3}, std::size_t{5000}, good.size() - 1, good.size() - 10}) {
    Bytes b = good;
    b.resize(cut);
    cases.push_back({"truncated", b, kReasonTruncated});
  }
  OldFileBuilder wide = builder_;
  wide.width = 513;
  cases.push_back({"width 513", wide.Build()});
  OldFileBuilder none = builder_;
  none.width = 0;
  cases.push_back({"width 0", none.Build()});
  OldFileBuilder outside = builder_;
  outside.characters = {{16, 1, 7, 1, {}}};
  cases.push_back({"column 16", outside.Build()});
  OldFileBuilder row = builder_;
  row.items = {{1, 21, 3, "", 0, 0}};
  cases.push_back({"row 21", row.Build()});
  OldFileBuilder page = builder_;
  page.characters = {{1, 1, 7, 1, {{12, 1, 1}}}};
  cases.push_back({"page 12", page.Build()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = kztest::ModelSnapshot::Take();
    const std::size_t boxes = plat::fake::Dialogs().boxes.size();
    EXPECT_EQ(Load(c.bytes), 0);
    ASSERT_EQ(plat::fake::Dialogs().boxes.size(), boxes + 1);
    if (c.reason) {
      EXPECT_NE(plat::fake::Dialogs().boxes.back().text.find(c.reason), std::string::npos);
    }
    before.ExpectUnchanged();
  }
}

TEST_F(OldStageFileTest, AStreamOfUnknownSizeTakesMemoryOnlyForTheBytesThatArrive) {
  builder_.items = {{2, 2, 3, "text", 0, 0}};
  Bytes b = builder_.Build();
  std::string reason;
  ASSERT_TRUE(kztest::ParseFromPipe(b, true, &reason)) << reason;
  // The last item's text length, made 2 GiB, in a file that ends soon after.
  const std::size_t length = b.size() - 4 - 5 - 4;
  ASSERT_EQ(kztest::GetU32(b, length), 5u);
  kztest::PutU32(b, length, 0x7FFFFFFFu);
  b.resize(length + 100);
  const kztest::MemoryWatch memory;
  EXPECT_FALSE(kztest::ParseFromPipe(b, true, &reason));
  EXPECT_EQ(reason, kReasonTruncated);
  EXPECT_LT(memory.GrowthKib(), 64 * 1024) << "a 2 GiB text was made";
}

}  // namespace
