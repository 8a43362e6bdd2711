// Damaged stage, replay and palette files: every one fails with a message
// and leaves the stage in memory as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake/fakes.hpp"
#include "stage/file_errors.hpp"
#include "stage/old_stage_file.hpp"
#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

using kztest::Bytes;
using kztest::GetU32;
using kztest::GridCell;
using kztest::PutU32;

// Offsets in the small stage the cases damage: the built-in palette, a
// character at (3, 3) with one page, the player, an item at (5, 5) with the
// text "hello" and one page.
constexpr std::size_t kHeader = 4 + 12415;
// Each offset builds on the one before, so a change in one record's size moves the later ones too.
// The header takes 456 bytes, and the blocks take 16 bytes for each of 32 * 15 cells.
constexpr std::size_t kBlocks = kHeader + 456;
constexpr std::size_t kNc = kBlocks + 32 * 15 * 16;
// Skips the character count, a column and a row of two bytes each, and 33 bytes of character data.
constexpr std::size_t kFirstPages = kNc + 4 + 4 + 33;  // Np of the character at (3, 3)
// The first character takes 4 + 33 + 4 + 34 = 75 bytes with its page. The player has no page and
// takes 4 + 33 + 4 = 41.
constexpr std::size_t kNi = kNc + 4 + 75 + 41;
constexpr std::size_t kItemLength = kNi + 4 + 4 + 34;
constexpr std::size_t kItemText = kItemLength + 4;
// After the text come a page count of 4 bytes and one page of 34. The text is 6 bytes because its
// NUL is stored.
constexpr std::size_t kEnd = kItemText + 6 + 4 + 34;
// Palette characters carry no position, so the page count of the first one lies 33 bytes after
// this offset.
constexpr std::size_t kPaletteCharacters = 4 + 7280;

// Builds the stage in the global model and saves it through the real writer, so the bytes follow
// the current format. The caller has to fill the model again if it needs other contents. EXPECT is
// used because ASSERT cannot return from a function with a result.
Bytes SmallStage() {
  kztest::MakeFreshStage();
  StageCell& enemy = GridCell(3, 3);
  enemy.Character = PaletteCells[2].Character;
  enemy.Character.Pages[2].Type = 1;
  StageCell& item = GridCell(5, 5);
  item.Item = PaletteCells[2].Item;
  SetItemText(item.Item, "hello");
  item.Item.Pages[11].Type = 2;
  EXPECT_TRUE(kztest::SaveGlobals("base.stgkx443"));
  return kztest::ReadBytes("base.stgkx443");
}

struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
  // Null accepts whatever reason is given. The box itself is still required.
  const char* reason = nullptr;  // the reason the box must give, when it matters
};

// The size must be below that of the file, since resize would otherwise append zeros instead of
// cutting.
std::function<void(Bytes&)> CutAt(std::size_t size) {
  return [size](Bytes& b) { b.resize(size); };
}

std::function<void(Bytes&)> Set32(std::size_t at, std::uint32_t v) {
  return [at, v](Bytes& b) { PutU32(b, at, v); };
}

std::function<void(Bytes&)> Set16(std::size_t at, std::uint16_t v) {
  return [at, v](Bytes& b) {
    // Low byte first. The at() calls throw on an offset outside the file, so a wrong constant
    // cannot write past the buffer.
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
  };
}

// Cuts walk through the file from start to end, then counts, indexes and sizes are set to bad
// values. Several sit just past a limit: 481 characters for 32 * 15 = 480 cells, column 32, row
// 15, page count 13 and page index 12. Three characters is a legal count, but the file holds two.
const std::vector<Damage>& StageDamages() {
  static const std::vector<Damage> cases = {
      {"empty file", CutAt(0), kReasonTruncated},
      {"inside the version", CutAt(2), kReasonTruncated},
      {"inside the names", CutAt(4 + 1000), kReasonTruncated},
      {"inside the palette blocks", CutAt(4 + 6240 + 500), kReasonTruncated},
      {"inside the palette characters", CutAt(kPaletteCharacters + 10), kReasonTruncated},
      {"at the end of the palette", CutAt(kHeader - 3), kReasonTruncated},
      {"inside the header", CutAt(kHeader + 100), kReasonTruncated},
      {"inside the blocks", CutAt(kBlocks + 10), kReasonTruncated},
      {"before the character count", CutAt(kNc), kReasonTruncated},
      {"inside a character head", CutAt(kNc + 4 + 20), kReasonTruncated},
      {"inside a page record", CutAt(kFirstPages + 4 + 10), kReasonTruncated},
      {"before the item count", CutAt(kNi + 2), kReasonTruncated},
      {"inside the item's length", CutAt(kItemLength + 1), kReasonTruncated},
      {"inside a text", CutAt(kItemText + 3), kReasonTruncated},
      {"inside the last page", CutAt(kEnd - 1), kReasonTruncated},
      {"character count huge", Set32(kNc, 0xFFFFFFFFu)},
      {"character count negative", Set32(kNc, 0x80000000u)},
      {"more characters than cells", Set32(kNc, 481)},
      {"more characters than the file holds", Set32(kNc, 3)},
      {"item count huge", Set32(kNi, 0x7FFFFFFFu)},
      {"page count 13", Set32(kFirstPages, 13)},
      {"page count negative", Set32(kFirstPages, 0xFFFFFFFFu)},
      {"page count huge", Set32(kFirstPages, 0x7FFFFFFFu)},
      {"page index 12", Set32(kFirstPages + 4, 12)},
      {"page index huge", Set32(kFirstPages + 4, 0xFFFFFFF0u)},
      {"palette page count huge", Set32(kPaletteCharacters + 33, 0x40000000u)},
      {"character column 32", Set16(kNc + 4, 32)},
      {"character row 15", Set16(kNc + 6, 15)},
      {"item column 40000", Set16(kNi + 4, 40000)},
      {"width 0", Set32(kHeader + 8, 0)},
      {"width 48", Set32(kHeader + 8, 48)},
      {"width 1024", Set32(kHeader + 8, 1024)},
      {"width negative", Set32(kHeader + 8, 0xFFFFFFE0u)},
      {"height 0", Set32(kHeader + 20, 0)},
      {"height 14", Set32(kHeader + 20, 14)},
      {"height 513", Set32(kHeader + 20, 513)},
      {"a large stage in a short file", [](Bytes& b) {
         // The blocks would need 512 * 512 * 16 bytes, which is 4 MiB, while the file holds blocks
         // for 480 cells.
         PutU32(b, kHeader + 8, 512);
         PutU32(b, kHeader + 20, 512);
       }},
      {"text length huge", Set32(kItemLength, 0xFFFFFFFFu)},
      {"text length beyond the file", Set32(kItemLength, static_cast<std::uint32_t>(kEnd)), kReasonTruncated},
      {"text length past its page count", Set32(kItemLength, 12)},
  };
  return cases;
}

class DamagedFileTest : public kztest::StageTest {
 protected:
  void SetUp() override {
    kztest::StageTest::SetUp();
    // Must come before MakeRichStage, because SmallStage overwrites the global model.
    base_ = SmallStage();
    // Ties the offsets to what the writer produced. If the format changes, the test stops here
    // instead of damaging the wrong bytes. The two characters are the enemy and the player.
    ASSERT_EQ(base_.size(), kEnd);
    ASSERT_EQ(GetU32(base_, kNc), 2u);
    ASSERT_EQ(GetU32(base_, kNi), 1u);
    ASSERT_EQ(GetU32(base_, kItemLength), 6u);
    // What the user has in memory: another stage, with an undo grid.
    kztest::MakeRichStage();
  }

  // Loads the damaged file and checks the failure.
  void ExpectFailure(const Bytes& damaged, InputLog* log, int flag, const char* reason = nullptr) {
    kztest::WriteBytes("bad.stgkx443", damaged);
    // Taken after the bad file is written and just before loading, so a difference can come from
    // the load alone.
    const auto before = kztest::ModelSnapshot::Take();
    const InputLog logBefore = log ? *log : InputLog{};
    // Compared with the count afterwards, because a test calls this repeatedly and each failure
    // must add exactly one box.
    const std::size_t boxes = plat::fake::Dialogs().boxes.size();
    EXPECT_EQ(kztest::LoadGlobals("bad.stgkx443", log, flag), 0);
    ASSERT_EQ(plat::fake::Dialogs().boxes.size(), boxes + 1);
    const std::string& text = plat::fake::Dialogs().boxes.back().text;
    EXPECT_NE(text.find("bad.stgkx443"), std::string::npos) << text;
    EXPECT_NE(text.find("を読み込めませんでした"), std::string::npos);
    if (reason) {
      // The reason is looked for inside the text, which also holds the file name and the general
      // message.
      EXPECT_NE(text.find(reason), std::string::npos) << text;
    }
    before.ExpectUnchanged();
    if (log) {
      EXPECT_EQ(*log, logBefore);
    }
  }

  Bytes base_;
};

TEST_F(DamagedFileTest, TheUndamagedFileLoads) {
  kztest::WriteBytes("good.stgkx443", base_);
  EXPECT_EQ(kztest::LoadGlobals("good.stgkx443"), 1);
  EXPECT_STREQ(GridCell(5, 5).Item.Text.Get(), "hello");
}

TEST_F(DamagedFileTest, EveryDamageFailsWithAMessageAndChangesNothing) {
  for (const Damage& d : StageDamages()) {
    SCOPED_TRACE(d.name);
    Bytes damaged = base_;
    d.apply(damaged);
    // Run with both flag values, since a damaged file must be refused the same way in either case.
    ExpectFailure(damaged, nullptr, 0, d.reason);
    ExpectFailure(damaged, nullptr, 1, d.reason);
  }
}

TEST_F(DamagedFileTest, AMissingFileFailsAndChangesNothing) {
  const auto before = kztest::ModelSnapshot::Take();
  EXPECT_EQ(kztest::LoadGlobals("nowhere.stgkx443"), 0);
  before.ExpectUnchanged();
  // A missing file is reported to the user as well, with a single box.
  EXPECT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
}

TEST_F(DamagedFileTest, ADamagedReplayTrailerFailsAndKeepsTheLog) {
  // Not empty, so a load that clears or extends the log before failing would be noticed.
  InputLog log = {5, 6};
  Bytes plain = base_;
  ExpectFailure(plain, &log, 0);  // a stage file has no trailer
  Bytes huge = base_;
  huge.resize(huge.size() + 4);
  // The trailer's count sits right after the stage data. It promises a huge log, and the file ends
  // there.
  PutU32(huge, kEnd, 0x40000000u);
  ExpectFailure(huge, &log, 0);
  Bytes shortLog = base_;
  shortLog.resize(shortLog.size() + 4 + 8);
  // Promises three entries with 8 bytes behind the count, which are too few.
  PutU32(shortLog, kEnd, 3);
  ExpectFailure(shortLog, &log, 0);
}

TEST_F(DamagedFileTest, AStreamOfUnknownSizeTakesMemoryOnlyForTheBytesThatArrive) {
  std::string reason;
  // A pipe cannot tell its length, so counts cannot be compared with a file size beforehand. The
  // undamaged stage goes first to show that this route works.
  ASSERT_TRUE(kztest::ParseFromPipe(base_, false, &reason)) << reason;

  Bytes longText = base_;
  // Claims a text of nearly 2 GiB, of which 100 bytes arrive.
  PutU32(longText, kItemLength, 0x7FFFFFFFu);
  longText.resize(kItemText + 100);
  Bytes largeStage = base_;
  PutU32(largeStage, kHeader + 8, 512);
  PutU32(largeStage, kHeader + 20, 512);
  // Claims a 512 by 512 grid, but the data stops 1000 bytes into the blocks.
  largeStage.resize(kBlocks + 1000);
  for (const Bytes* b : {&longText, &largeStage}) {
    // A new watch for each input, so the growth of one is not charged to the other.
    const kztest::MemoryWatch memory;
    reason.clear();
    EXPECT_FALSE(kztest::ParseFromPipe(*b, false, &reason));
    // The sizes themselves are accepted. The parser must fail by running out of data, with memory
    // growing by less than 64 MiB.
    EXPECT_EQ(reason, kReasonTruncated);
    EXPECT_LT(memory.GrowthKib(), 64 * 1024) << "a 2 GiB text or a 512 x 512 grid was made";
  }
}

TEST_F(DamagedFileTest, ATextWithoutItsNulIsCutAtItsLastByte) {
  Bytes b = base_;
  b[kItemText + 5] = 'x';  // "hellox" with no NUL
  kztest::WriteBytes("nonul.stgkx443", b);
  ASSERT_EQ(kztest::LoadGlobals("nonul.stgkx443"), 1);
  // The last stored byte gives way to the terminator, so "hellox" becomes "hello", while the
  // length still counts 6 bytes.
  EXPECT_STREQ(GridCell(5, 5).Item.Text.Get(), "hello");
  EXPECT_EQ(GridCell(5, 5).Item.TextLength, 6);
}

TEST_F(DamagedFileTest, HeaderValuesThatFollowFromOthersAreRecomputed) {
  Bytes b = base_;
  PutU32(b, kHeader + 4, 77);          // WidthPx
  PutU32(b, kHeader + 12, 9);          // WidthShift
  PutU32(b, kHeader + 16, 3);          // HeightPx
  PutU32(b, kHeader + 320, 0);         // Substeps
  PutU32(b, kHeader + 316, 0);         // HitCheckLevel 0 would divide by zero in play
  // Fills the 260 bytes of the path completely, so its last byte, index 259, has to be forced to
  // NUL on loading.
  for (std::size_t i = kHeader + 40; i < kHeader + 300; ++i) b[i] = 'm';  // no NUL in the path
  kztest::WriteBytes("derived.stgkx443", b);
  ASSERT_EQ(kztest::LoadGlobals("derived.stgkx443"), 1);
  // The cell counts in the file are intact, so these follow from them: 32 * 32 = 1024 pixels, 1 <<
  // 5 = 32 cells, and 15 * 32 = 480 pixels. A hit check level of 0 is replaced by 10.
  EXPECT_EQ(StageHeader.WidthPx, 1024);
  EXPECT_EQ(StageHeader.WidthShift, 5);
  EXPECT_EQ(StageHeader.HeightPx, 480);
  EXPECT_EQ(StageHeader.HitCheckLevel, 10);
  EXPECT_EQ(StageHeader.Substeps, 10);
  EXPECT_EQ(StageHeader.BgmPath[259], '\0');
}

TEST_F(DamagedFileTest, DamagedPaletteFilesFailWithAMessageAndChangeNothing) {
  ASSERT_TRUE(kztest::SavePaletteGlobals("base.pltkx"));
  const Bytes good = kztest::ReadBytes("base.pltkx");
  // The offset of the palette characters is the same as in a stage file. The cuts range from the
  // first bytes to one byte short of the end, and the last two cases set a page count of 13 and a
  // negative one.
  std::vector<std::function<void(Bytes&)>> damages = {
      CutAt(3), CutAt(2000), CutAt(6240 + 4 + 9), CutAt(good.size() - 1),
      Set32(kPaletteCharacters + 33, 13), Set32(kPaletteCharacters + 33, 0xFFFFFFFFu),
  };
  for (std::size_t i = 0; i < damages.size(); ++i) {
    SCOPED_TRACE(i);
    Bytes b = good;
    damages[i](b);
    kztest::WriteBytes("bad.pltkx", b);
    // Taken anew in each round, so a failure is blamed on the damage that caused it.
    const auto before = kztest::ModelSnapshot::Take();
    const std::size_t boxes = plat::fake::Dialogs().boxes.size();
    EXPECT_EQ(kztest::LoadPaletteGlobals("bad.pltkx"), 0);
    EXPECT_EQ(plat::fake::Dialogs().boxes.size(), boxes + 1);
    before.ExpectUnchanged();
  }
}

}  // namespace
