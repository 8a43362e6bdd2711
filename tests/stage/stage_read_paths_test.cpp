// A stage file is read in one pass over the cells when it is a regular file
// whose records come in cell order, and record by record otherwise; both
// ways must give the same stage, and a file the one pass refuses must still
// read as the usual way reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "stage/stage_file.hpp"
#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

using kztest::Bytes;
using kztest::GetU32;
using kztest::GridCell;
using kztest::PutU32;
using kztest::ReadBytes;
using kztest::SaveGlobals;

// Each test saves a stage built in the globals, reads its bytes back and parses them twice: by
// path through ParseStageFile, and through ParseFromMemory, which offers the same bytes as a
// memory stream. ExpectSameStage then compares the two results field by field. CharactersAt and
// CharacterRecords work out where the character records lie, so that tests can reorder, repeat or
// damage them at exact offsets. CharactersAt reads the stage globals, so it must run while they
// still describe the saved file.
class StageReadPathsTest : public kztest::StageTest {
 protected:
  // The file read the usual way: from a stream with no file behind it.
  static bool ParseFromMemory(const Bytes& bytes, bool wantLog, LoadedStage* out, std::string* reason) {
    // fmemopen takes a non-const buffer, so the stream runs over a copy, which has to outlive it.
    std::vector<std::uint8_t> copy = bytes;
    std::FILE* f = ::fmemopen(copy.data(), copy.size(), "rb");
    // Leaves reason untouched, so a failure here shows up as an empty reason.
    if (!f) return false;
    const bool ok = ParseStageStream(f, static_cast<long long>(copy.size()), wantLog, out, reason);
    std::fclose(f);
    return ok;
  }
  static void ExpectSameStage(const LoadedStage& a, const LoadedStage& b) {
    EXPECT_EQ(std::memcmp(a.Version, b.Version, sizeof a.Version), 0);
    EXPECT_TRUE(a.Header == b.Header);
    ASSERT_EQ(a.Grid.size(), b.Grid.size());
    // Indexing both grids is safe only after the size check above. An ASSERT leaves just this
    // helper, so the calling test goes on after a mismatch.
    for (std::size_t i = 0; i < a.Grid.size(); ++i) ASSERT_TRUE(a.Grid[i] == b.Grid[i]) << "cell " << i;
    EXPECT_TRUE(a.Palette == b.Palette);
    EXPECT_EQ(std::memcmp(&a.Names, &b.Names, sizeof a.Names), 0);
    EXPECT_EQ(a.HasLog, b.HasLog);
    EXPECT_EQ(a.Log, b.Log);
  }
  // Where the character records begin in a file of the globals' stage.
  static std::size_t CharactersAt() {
    Bytes palette;
    {
      // The stage file starts with the same bytes as a palette file, so saving the palette alone
      // measures that part.
      EXPECT_TRUE(kztest::SavePaletteGlobals("section.pltkx"));
      palette = ReadBytes(plat::ToHostPath("section.pltkx"));
    }
    const std::size_t cells = static_cast<std::size_t>(StageHeader.Width) * static_cast<std::size_t>(StageHeader.Height);
    // Each cell has one block record whether or not it is empty: a 32 by 15 stage puts 480 of them
    // before the character count.
    return palette.size() + kStageHeaderBytes + cells * kBlockDataBytes;
  }
  // The byte ranges of the character records from the count at `at`.
  static std::vector<std::pair<std::size_t, std::size_t>> CharacterRecords(const Bytes& b, std::size_t at) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    const std::uint32_t count = GetU32(b, at);
    // The count takes four bytes, so the first record starts right after it.
    std::size_t p = at + 4;
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::size_t start = p;
      p += 4 + 33;
      // After the 4-byte position and 33 fixed bytes comes a count of 34-byte entries. With two
      // entries this step adds 4 + 68 = 72, making the record 109 bytes long.
      p += 4 + 34 * static_cast<std::size_t>(GetU32(b, p));
      // The end is exclusive and equals the next record's start, so neighbouring ranges can be cut
      // and joined without gaps.
      out.emplace_back(start, p);
    }
    return out;
  }
};

TEST_F(StageReadPathsTest, OnePassGivesTheStageTheRecordByRecordReadingGives) {
  struct Case {
    const char* name;
    int width, height;
    bool replay;
  };
  for (const Case& c : {Case{"the rich stage", 32, 15, false}, Case{"a full replay", 64, 20, true},
                        Case{"a wide one", 512, 15, false}}) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case, so the size and cells of the case before do not carry over.
    kztest::MakeRichStage();
    SetStageWidth(StageHeader, StageGrid, c.width, UndoGrid);
    SetStageHeight(StageHeader, StageGrid, c.height, UndoGrid);
    if (c.replay) {
      // A character and an item in every other cell, some texts, every page kind.
      for (std::size_t i = 0; i < StageGrid.size(); i += 2) {
        StageCell& cell = StageGrid[i];
        cell.Block.Graphic = static_cast<std::int8_t>(i % 50);
        // The player's cell keeps its character; other cells take palette entries 2 to 4. As i is
        // even, i % 3 runs 0, 2, 1.
        if (cell.Character.Kind != CharacterPlayer) cell.Character = PaletteCells[2 + i % 3].Character;
        cell.Character.Pages[i % 12].Type = static_cast<std::int8_t>(1 + i % 5);
        cell.Item = PaletteCells[3].Item;
        if (i % 6 == 0) SetItemText(cell.Item, "ﾃｷｽﾄ");
      }
    }
    InputLog log = {1, 2, 0x00030004u, 0xFFFFFFFFu};
    // A null log saves the stage without one.
    ASSERT_TRUE(SaveGlobals("stage.stgkx443", c.replay ? &log : nullptr));
    LoadedStage fast, usual;
    std::string reason;
    ASSERT_TRUE(ParseStageFile("stage.stgkx443", c.replay, &fast, &reason)) << reason;
    ASSERT_TRUE(ParseFromMemory(ReadBytes(plat::ToHostPath("stage.stgkx443")), c.replay, &usual, &reason)) << reason;
    ExpectSameStage(fast, usual);
    // Two readers could agree on the same wrong grid, so the result is also held against the
    // globals that were saved.
    EXPECT_TRUE(fast.Grid == StageGrid) << "and both are the stage written";
    if (c.replay) {
      EXPECT_EQ(fast.Log, log);
    }
  }
}

TEST_F(StageReadPathsTest, RecordsOutOfOrderOrTwiceForACellAreReadAsTheyStand) {
  kztest::MakeRichStage();
  ASSERT_TRUE(SaveGlobals("stage.stgkx443"));
  const Bytes original = ReadBytes(plat::ToHostPath("stage.stgkx443"));
  const std::size_t at = CharactersAt();
  const auto records = CharacterRecords(original, at);
  // Both edits below need a first and a second record.
  ASSERT_GE(records.size(), 2u);
  LoadedStage expected;
  std::string reason;
  ASSERT_TRUE(ParseFromMemory(original, false, &expected, &reason)) << reason;

  // The first two records swapped: the cells are the same, their order is not.
  Bytes swapped(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(records[0].first));
  // The second record goes in before the first. Their lengths may differ, so whole ranges are
  // moved rather than bytes swapped in place.
  swapped.insert(swapped.end(), original.begin() + static_cast<std::ptrdiff_t>(records[1].first),
                 original.begin() + static_cast<std::ptrdiff_t>(records[1].second));
  swapped.insert(swapped.end(), original.begin() + static_cast<std::ptrdiff_t>(records[0].first),
                 original.begin() + static_cast<std::ptrdiff_t>(records[0].second));
  swapped.insert(swapped.end(), original.begin() + static_cast<std::ptrdiff_t>(records[1].second), original.end());
  ASSERT_EQ(swapped.size(), original.size());
  kztest::WriteBytes(plat::ToHostPath("swapped.stgkx443"), swapped);
  LoadedStage read;
  ASSERT_TRUE(ParseStageFile("swapped.stgkx443", false, &read, &reason)) << reason;
  ExpectSameStage(read, expected);

  // The first record given twice, the second time for another character: the last one read stands.
  Bytes twice(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(records[1].second));
  // The order is now first, second, first again, then the rest, so the copy goes back to a cell
  // already filled.
  twice.insert(twice.end(), original.begin() + static_cast<std::ptrdiff_t>(records[0].first),
               original.begin() + static_cast<std::ptrdiff_t>(records[0].second));
  const std::size_t copyHead = records[1].second + 4;  // past the copy's position
  // XOR with a nonzero mask is sure to change the byte, for example 3 becomes 6, so the two
  // versions of the record can be told apart.
  twice[copyHead + 1] = static_cast<std::uint8_t>(twice[copyHead + 1] ^ 0x5);  // its Graphic
  twice.insert(twice.end(), original.begin() + static_cast<std::ptrdiff_t>(records[1].second), original.end());
  // The count must grow with the extra record; otherwise the last record would be taken for the
  // data that follows the characters.
  PutU32(twice, at, GetU32(original, at) + 1);
  kztest::WriteBytes(plat::ToHostPath("twice.stgkx443"), twice);
  LoadedStage usual;
  ASSERT_TRUE(ParseFromMemory(twice, false, &usual, &reason)) << reason;
  ASSERT_TRUE(ParseStageFile("twice.stgkx443", false, &read, &reason)) << reason;
  ExpectSameStage(read, usual);
  // The position is two little-endian 16-bit numbers, x then y. The shift binds tighter than the
  // OR, so bytes 05 00 give 5.
  const std::uint16_t x = static_cast<std::uint16_t>(original[records[0].first] | original[records[0].first + 1] << 8);
  const std::uint16_t y = static_cast<std::uint16_t>(original[records[0].first + 2] | original[records[0].first + 3] << 8);
  // Agreement alone would not show which record won, so the changed Graphic is looked up in the
  // grid. Cells are stored row by row: x 3, y 2 at width 32 is index 67.
  EXPECT_EQ(read.Grid[x + y * static_cast<std::size_t>(read.Header.Width)].Character.Graphic,
            static_cast<std::int8_t>(expected.Grid[x + y * static_cast<std::size_t>(expected.Header.Width)].Character.Graphic ^ 0x5));
}

TEST_F(StageReadPathsTest, DamagedFilesFailWithTheSameReasonEitherWay) {
  kztest::MakeRichStage();
  ASSERT_TRUE(SaveGlobals("stage.stgkx443"));
  const Bytes original = ReadBytes(plat::ToHostPath("stage.stgkx443"));
  const std::size_t at = CharactersAt();
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes cut(original.begin(), original.end() - 20);
  Bytes badCount = original;
  // A record takes at least 4 + 33 + 4 = 41 bytes, so this count would need over four million
  // bytes.
  PutU32(badCount, at, 100000);
  Bytes outside = original;
  // Low byte first, FF 7F reads as 32767, far beyond the width. The offset skips the 4-byte count.
  outside[at + 4] = 0xFF;  // the first record's x
  outside[at + 5] = 0x7F;
  for (const Case& c : {Case{"cut short", cut}, Case{"a count past the file", badCount}, Case{"a cell outside", outside}}) {
    SCOPED_TRACE(c.name);
    kztest::WriteBytes(plat::ToHostPath("bad.stgkx443"), c.bytes);
    LoadedStage a, b;
    std::string fileReason, memoryReason;
    EXPECT_FALSE(ParseStageFile("bad.stgkx443", false, &a, &fileReason));
    EXPECT_FALSE(ParseFromMemory(c.bytes, false, &b, &memoryReason));
    EXPECT_EQ(fileReason, memoryReason);
    // Two empty reasons would also compare equal, so a message is required as well.
    EXPECT_FALSE(fileReason.empty());
  }
}

}  // namespace
