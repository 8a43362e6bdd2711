/*
 * Saves stage, replay and palette files from the globals, then checks the bytes written and the
 * model read back. The round-trip tests fill the globals, save, reset or overwrite them so that
 * leftovers cannot pass for loaded data, load the file and compare. The layout tests work out byte
 * offsets by hand, so a mistake shared by writer and reader would still show. Failed writes are
 * forced through the platform's file faults.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/window.hpp"
#include "stage/stage_file.hpp"
#include "stage/version.hpp"
#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

using kztest::Bytes;
using kztest::GetU32;
using kztest::GridCell;
using kztest::LoadGlobals;
using kztest::PutU32;
using kztest::ReadBytes;
using kztest::SaveGlobals;

// The size adds up over 65 entries: three 32-byte names, a 16-byte block, a 33-byte character head
// with a 4-byte word, and a 34-byte item head with two 4-byte words. That is 96 + 16 + 37 + 42 =
// 191 bytes an entry, and 65 x 191 = 12415. A stored page or an item text would make the section
// longer.
constexpr std::size_t kSection = 12415;  // the built-in palette's section

class StageFileTest : public kztest::StageTest {};

// ---- layout

TEST_F(StageFileTest, AFreshStageWithTheBuiltInPaletteHasTheDocumentedLayout) {
  kztest::MakeFreshStage();
  ASSERT_TRUE(SaveGlobals("fresh.stgkx443"));
  const Bytes f = ReadBytes("fresh.stgkx443");
  // 4 for the version, 12415 for the palette, 456 for the header, 480 x 16 = 7680 for the blocks,
  // 4 for the character count, 41 for the one character and 4 for the item count.
  ASSERT_EQ(f.size(), 20604u);
  EXPECT_EQ(std::memcmp(f.data(), "443", 4), 0);
  const std::size_t blocks = 4 + kSection + kStageHeaderBytes;
  const std::size_t nc = blocks + 32 * 15 * 16;
  EXPECT_EQ(GetU32(f, nc), 1u);
  EXPECT_EQ(GetU32(f, nc + 4), 1u | (13u << 16));  // x = 1, y = 13
  EXPECT_EQ(GetU32(f, nc + 4 + 4 + 33), 0u);       // the player's pages are all left out
  EXPECT_EQ(GetU32(f, nc + 4 + 41), 0u);           // no items
  EXPECT_EQ(nc + 4 + 41 + 4, f.size());

  // A palette file is the version and the same section.
  ASSERT_TRUE(kztest::SavePaletteGlobals("p.pltkx"));
  EXPECT_EQ(ReadBytes("p.pltkx").size(), 4 + kSection);
}

TEST_F(StageFileTest, ItemPartsAreWrittenWithZerosWhereTheTextReferenceWas) {
  kztest::MakeRichStage();
  ASSERT_TRUE(SaveGlobals("rich.stgkx443"));
  const Bytes f = ReadBytes("rich.stgkx443");
  const std::string text = "メッセージです";
  const Bytes needle(text.begin(), text.end());
  // The text is searched for because its offset depends on the pages stored before it.
  // MakeRichStage gives these words to one item alone, so the first match is the right one.
  auto at = std::search(f.begin(), f.end(), needle.begin(), needle.end());
  ASSERT_NE(at, f.end());
  const std::size_t textAt = static_cast<std::size_t>(at - f.begin());
  EXPECT_EQ(GetU32(f, textAt - 4), text.size() + 1);      // L, with the NUL
  // Going back from the text come the 4-byte length and the 34-byte head, which holds the text
  // length at offset 16. Seven characters of three UTF-8 bytes make 21, so both lengths read 22.
  EXPECT_EQ(GetU32(f, textAt - 4 - 34 + 16), text.size() + 1);  // TextLength in the head
  EXPECT_EQ(GetU32(f, textAt - 4 - 34 + 20), 0u);         // where the reference was
  EXPECT_EQ(f[textAt + text.size()], 0);
}

// ---- round trips

TEST_F(StageFileTest, ARichStageWrittenReadAndWrittenAgainIsByteIdentical) {
  kztest::MakeRichStage();
  const StageHeaderRec header = StageHeader;
  ASSERT_TRUE(SaveGlobals("a.stgkx443"));
  ResetStageGlobals();
  ASSERT_EQ(LoadGlobals("a.stgkx443"), 1);
  ASSERT_TRUE(SaveGlobals("b.stgkx443"));
  EXPECT_EQ(ReadBytes("a.stgkx443"), ReadBytes("b.stgkx443"));

  EXPECT_TRUE(StageHeader == header);
  EXPECT_EQ(std::string(FileVersion, 4), std::string(AppVersion, 4));
  EXPECT_EQ(GridCell(4, 4).Block.SwitchMask, 0xDEADBEEFu);
  EXPECT_EQ(GridCell(6, 5).Character.Pages[11].Type, 8);
  EXPECT_EQ(GridCell(6, 5).Character.Pages[0].Unused23[1], 0x77);
  EXPECT_STREQ(GridCell(7, 5).Item.Text.Get(), "メッセージです");
  // Length 1 is a text of just the NUL. It has to stay apart from an item with no text, which is
  // why the pointer and the size are checked as well.
  EXPECT_EQ(GridCell(8, 5).Item.TextLength, 1);
  ASSERT_TRUE(GridCell(8, 5).Item.Text);
  EXPECT_EQ(GridCell(8, 5).Item.Text.Size(), 1u);
  EXPECT_STREQ(PaletteNames.CharacterNames[2], "敵");
  EXPECT_STREQ(PaletteCells[7].Item.Text.Get(), "パレットの文");
  for (int i = 0; i < kPagesPerPart; ++i) {
    EXPECT_EQ(GridCell(9, 6).Character.Pages[i].Type, 1 + i % 5) << "all 12 pages stored";
    EXPECT_EQ(GridCell(9, 6).Item.Pages[i].UseKey, 1 + i) << "all 12 pages stored";
  }
  // A play load leaves the undo grid empty.
  EXPECT_TRUE(UndoGrid.empty());
}

TEST_F(StageFileTest, AReplayKeepsItsInputWordsAndAStageLoadIgnoresThem) {
  kztest::MakeRichStage();
  const InputLog words = {0x00010002u, 0xFFFFFFFFu, 0, 0x80000000u, 7};
  ASSERT_TRUE(SaveGlobals("r.rplkx443", &words));
  // The lambda returns a value, and a gtest ASSERT needs a void function, hence the EXPECT inside
  // it.
  const Bytes stageOnly = [] {
    EXPECT_TRUE(SaveGlobals("s.stgkx443"));
    return ReadBytes("s.stgkx443");
  }();
  const Bytes replay = ReadBytes("r.rplkx443");
  // The trailer is a 4-byte count and 4 bytes a word, 24 bytes for the five words here, added
  // after an unchanged stage file.
  ASSERT_EQ(replay.size(), stageOnly.size() + 4 + 4 * words.size());
  EXPECT_TRUE(std::equal(stageOnly.begin(), stageOnly.end(), replay.begin()));

  // Three words are put in first to show that a load replaces the log rather than adding to it.
  InputLog log = {1, 2, 3};
  ASSERT_EQ(LoadGlobals("r.rplkx443", &log), 1);
  EXPECT_EQ(log, words);
  ASSERT_TRUE(SaveGlobals("r2.rplkx443", &log));
  EXPECT_EQ(ReadBytes("r2.rplkx443"), replay);

  // Without a log the trailer is not read.
  ResetStageGlobals();
  ASSERT_EQ(LoadGlobals("r.rplkx443"), 1);
  ASSERT_TRUE(SaveGlobals("s2.stgkx443"));
  EXPECT_EQ(ReadBytes("s2.stgkx443"), stageOnly);
}

TEST_F(StageFileTest, APaletteFileRoundTripsAndReplacesOnlyThePalette) {
  kztest::MakeRichStage();
  ASSERT_TRUE(kztest::SavePaletteGlobals("a.pltkx"));
  const CellVector grid = StageGrid;
  MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                     PaletteNames.ItemNames);
  ASSERT_EQ(kztest::LoadPaletteGlobals("a.pltkx"), 1);
  ASSERT_TRUE(kztest::SavePaletteGlobals("b.pltkx"));
  EXPECT_EQ(ReadBytes("a.pltkx"), ReadBytes("b.pltkx"));
  EXPECT_STREQ(PaletteNames.ItemNames[64], "ソード");
  EXPECT_TRUE(grid == StageGrid);
  EXPECT_EQ(kztest::LoadPaletteGlobals("missing.pltkx"), 0);
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());  // a missing palette is the caller's to report
}

TEST_F(StageFileTest, TheExtensionTestForTheOlderFormatIsCaseSensitive) {
  kztest::MakeFreshStage();
  ASSERT_TRUE(SaveGlobals("x.STGK_100"));
  EXPECT_EQ(LoadGlobals("x.STGK_100"), 1);  // read as the current format
  EXPECT_TRUE(IsOldFormatPath("a.b\\x.stgk_100"));
  EXPECT_TRUE(IsOldFormatPath("x.rplk_002"));
  EXPECT_FALSE(IsOldFormatPath("x.stgkx443"));
  EXPECT_FALSE(IsOldFormatPath("stgk_\\x"));
}

// ---- the page storage rule

struct PageCase {
  const char* owner;  // "player", "other" or "item"
  std::int8_t type;
  std::int8_t useKey;
  bool stored;
  // A page that is left out loses its own key: it reads back as 0 for the player and for items,
  // and as -1 for other characters.
  std::int8_t readBackKey;
};

// A page is stored when its type is not 0 or its key is neither 0 nor -1. Another character's page
// with type 0 and key 0 is therefore left out and comes back with key -1, so the key changes
// across a save.
TEST_F(StageFileTest, PagesAreStoredByTypeAndUseKeyAndLeftOutPagesComeBackWithTheOwnersKey) {
  const PageCase cases[] = {
      {"player", 0, 0, false, 0},   {"player", 0, -1, false, 0}, {"player", 0, 3, true, 3},
      {"player", 0, -2, true, -2},  {"player", 1, 0, true, 0},   {"other", 0, -1, false, -1},
      {"other", 0, 0, false, -1},   {"other", 0, 3, true, 3},    {"other", 4, -1, true, -1},
      {"item", 0, 0, false, 0},     {"item", 0, -1, false, 0},   {"item", 0, 8, true, 8},
      {"item", 13, 0, true, 0},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + " type " + std::to_string(c.type) + " key " +
                 std::to_string(c.useKey));
    kztest::MakeFreshStage();
    StageCell& cell = GridCell(10, 10);
    ActionPage* page = nullptr;
    const std::string owner = c.owner;
    if (owner == "item") {
      cell.Item = PaletteCells[2].Item;
      page = &cell.Item.Pages[5];
    } else {
      cell.Character = PaletteCells[owner == "player" ? 1 : 2].Character;
      page = &cell.Character.Pages[5];
    }
    page->Type = c.type;
    page->UseKey = c.useKey;
    page->Speed = 9;  // dropped with the page when it is not stored
    EXPECT_EQ(IsPageStored(*page), c.stored);

    ASSERT_TRUE(SaveGlobals("p.stgkx443"));
    ResetStageGlobals();
    ASSERT_EQ(LoadGlobals("p.stgkx443"), 1);
    const StageCell& back = GridCell(10, 10);
    const ActionPage& got = owner == "item" ? back.Item.Pages[5] : back.Character.Pages[5];
    EXPECT_EQ(got.Type, c.type);
    EXPECT_EQ(got.UseKey, c.readBackKey);
    EXPECT_EQ(got.Speed, c.stored ? 9 : 0);
  }
}

TEST_F(StageFileTest, ALeftOutPlayerPageReadsBackWithEveryByteZero) {
  kztest::MakeFreshStage();
  ActionPage& page = GridCell(1, 13).Character.Pages[0];
  page = ActionPage{};
  // Neither of these two fields counts for the storage rule, so they are dropped with the page.
  // The globals are not reset before the load, which must clear the live page itself.
  page.Unused7[0] = 9;
  page.Timing = 5;
  ASSERT_TRUE(SaveGlobals("z.stgkx443"));
  ASSERT_EQ(LoadGlobals("z.stgkx443"), 1);
  EXPECT_TRUE(GridCell(1, 13).Character.Pages[0] == ActionPage{});
}

// ---- version remap

TEST_F(StageFileTest, FilesOfVersion95AndBelowHaveTheirCharacterGroupsRemapped) {
  // The two arrays pair up by index: group 1 becomes 3, 33 becomes 66, and both 64 and -1 end at
  // 126.
  const std::int8_t groups[] = {0, 1, 2, 32, 33, 63, 64, -1};
  const std::int8_t remapped[] = {0, 3, 6, 36, 66, 96, 126, 126};
  kztest::MakeFreshStage();
  for (int i = 0; i < 8; ++i) {
    StageCell& cell = GridCell(2 + i, 3);
    cell.Character = PaletteCells[2].Character;
    cell.Character.Group = groups[i];
  }
  PaletteCells[9].Character.Group = 33;
  ASSERT_TRUE(SaveGlobals("g.stgkx443"));
  const Bytes original = ReadBytes("g.stgkx443");

  for (const char* version : {"095", "000", "443", "096", "100"}) {
    SCOPED_TRACE(version);
    Bytes f = original;
    // Four bytes cover the three digits and the NUL. The rest of the file stays the same, so the
    // version alone decides the remap: 095 and 000 get it, 096, 100 and 443 do not.
    std::memcpy(f.data(), version, 4);
    kztest::WriteBytes("v.stgkx443", f);
    ResetStageGlobals();
    ASSERT_EQ(LoadGlobals("v.stgkx443"), 1);
    const bool old = VersionNumber(version) <= 95;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(GridCell(2 + i, 3).Character.Group, old ? remapped[i] : groups[i]) << "group " << int{groups[i]};
    }
    EXPECT_EQ(PaletteCells[9].Character.Group, old ? 66 : 33);
    EXPECT_EQ(std::string(FileVersion, 4), std::string(version, 4));
  }
}

TEST_F(StageFileTest, TheVersionNumberIsReadFromAtMostFourBytes) {
  EXPECT_EQ(VersionNumber("443"), 443);
  EXPECT_EQ(VersionNumber("095"), 95);
  // With no NUL in the array, the reading has to stop by itself after the fourth digit.
  const char noNul[4] = {'1', '2', '3', '4'};
  EXPECT_EQ(VersionNumber(noNul), 1234);
  EXPECT_EQ(VersionNumber("x12"), 0);
}

// ---- writes

TEST_F(StageFileTest, AFailedSaveKeepsTheOldFileAndReportsIt) {
  kztest::MakeRichStage();
  ASSERT_TRUE(SaveGlobals("keep.stgkx443"));
  const Bytes before = ReadBytes("keep.stgkx443");
  // The stage in memory now differs from the file, so a save that got through would change its
  // bytes.
  kztest::MakeFreshStage();
  const auto snapshot = kztest::ModelSnapshot::Take();

  plat::GetFileFaults().failWriteOpens = 1;
  EXPECT_FALSE(SaveGlobals("keep.stgkx443"));
  plat::GetFileFaults().failCommits = true;
  EXPECT_FALSE(SaveGlobals("keep.stgkx443"));
  EXPECT_FALSE(kztest::SavePaletteGlobals("keep.stgkx443"));
  plat::GetFileFaults().failCommits = false;

  EXPECT_EQ(ReadBytes("keep.stgkx443"), before);
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 3u);
  EXPECT_NE(plat::fake::Dialogs().boxes[0].text.find("keep.stgkx443"), std::string::npos);
  plat::Message msg;
  EXPECT_FALSE(plat::PeekMessage(&msg));  // the program keeps running
  snapshot.ExpectUnchanged();
}

}  // namespace
