/*
 * Holds the stage records to exact byte offsets and checks how cells and item texts own their
 * memory. The layout tests drive each encode and decode pair from tables of field, offset and
 * width, then push a full byte pattern through the same pair to catch bytes no table names. The
 * cell tests run on a fixture and compare the live text count with a baseline taken in the same
 * test, so texts that exist elsewhere do not disturb the result. Log counts add up within a test,
 * so the order of lookups and checks matters there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "stage/record_codec.hpp"
#include "stage/stage_model.hpp"
#include "stage_fixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- byte layouts

template <class Rec>
struct FieldCase {
  const char* name;
  std::size_t offset;
  std::size_t width;
  // Stores a 64-bit value cast to the field's own type, so one pattern serves every integer width.
  std::function<void(Rec&, std::uint64_t)> set;
};

// The width comes from the struct member, not from the table, so a member declared too wide or too
// narrow shows up as wrong bytes in CheckFields. Nested names such as Pages[11].Type work too,
// because the text is pasted after the record expression.
#define FIELD(Rec, field, off)                                                              \
  FieldCase<Rec> {                                                                          \
    #field, off, sizeof(Rec{}.field),                                                       \
        [](Rec& r, std::uint64_t v) { r.field = static_cast<decltype(Rec{}.field)>(v); } \
  }

template <class Rec>
using Encoder = void (*)(const Rec&, std::uint8_t*);
template <class Rec>
using Decoder = void (*)(const std::uint8_t*, Rec&);

// Each field, alone set to a value with distinct bytes, lands little-endian at
// its offset and nowhere else, and decodes back to the same record.
template <class Rec>
void CheckFields(const std::vector<FieldCase<Rec>>& cases, std::size_t size, Encoder<Rec> encode,
                 Decoder<Rec> decode) {
  // Byte k of the pattern, counted from the low end, is 0x11 * (k + 1). No byte is zero, repeated
  // or 0xEE, so a swapped, missing or misplaced byte cannot pass for a right one. A two-byte field
  // keeps 0x2211 and must be stored as 11 22.
  const std::uint64_t pattern = 0x8877665544332211ull;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rec r{};
    c.set(r, pattern);
    // The fill makes a byte that the encoder skips differ from the expected zero, and the eight
    // extra bytes show a write beyond the record.
    Bytes out(size + 8, 0xEE);
    encode(r, out.data());
    for (std::size_t i = 0; i < size; ++i) {
      const bool inField = i >= c.offset && i < c.offset + c.width;
      // For a field at offset 16 with width 2, byte 17 expects pattern >> 8, which is 0x22 in its
      // low byte. The zero for the other bytes relies on a value-initialized record encoding to
      // zeros, so a nonzero default in a record would fail here.
      const std::uint8_t want = inField ? static_cast<std::uint8_t>(pattern >> (8 * (i - c.offset))) : 0;
      ASSERT_EQ(out[i], want) << "byte " << i;
    }
    for (std::size_t i = size; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "wrote past the record";
    Rec back{};
    decode(out.data(), back);
    EXPECT_TRUE(back == r);
  }
}

// Every byte, unused ones included, survives a decode and encode.
template <class Rec>
void CheckRoundTrip(std::size_t size, Encoder<Rec> encode, Decoder<Rec> decode,
                    std::size_t skipFrom = 0, std::size_t skipTo = 0) {
  Bytes in(size);
  // Since 37 is odd, the values repeat only after 256 bytes: 11, 48, 85 and so on. Neighbouring
  // bytes differ, so an exchanged pair is noticed.
  for (std::size_t i = 0; i < size; ++i) in[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // Bytes the encoder writes as zeros must be zero in the input as well, or the final comparison
  // could not hold. The default range is empty.
  for (std::size_t i = skipFrom; i < skipTo; ++i) in[i] = 0;
  Rec r{};
  decode(in.data(), r);
  Bytes out(size + 8, 0xEE);
  encode(r, out.data());
  EXPECT_EQ(Bytes(out.begin(), out.begin() + size), in);
}

TEST(StageRecordLayout, StageHeaderFields) {
  using H = StageHeaderRec;
  // The double members are left to the next test: FIELD would convert the integer pattern to a
  // floating-point value, and the stored bytes would no longer be those of the pattern.
  CheckFields<H>({FIELD(H, Background, 0),        FIELD(H, WidthPx, 4),
                  FIELD(H, Width, 8),             FIELD(H, WidthShift, 12),
                  FIELD(H, HeightPx, 16),         FIELD(H, Height, 20),
                  FIELD(H, TimeLimit, 24),        FIELD(H, InitialSwitches, 28),
                  FIELD(H, AutoScrollX, 32),      FIELD(H, AutoScrollY, 36),
                  FIELD(H, StageFrameRate, 312),  FIELD(H, HitCheckLevel, 316),
                  FIELD(H, Substeps, 320),        FIELD(H, FallCounterLimit, 368),
                  FIELD(H, ContactCooldown, 372), FIELD(H, ScrollMinX, 376),
                  FIELD(H, ScrollMaxX, 380),      FIELD(H, ScrollMinY, 384),
                  FIELD(H, ScrollMaxY, 388)},
                 kStageHeaderBytes, EncodeStageHeader, DecodeStageHeader);
}

TEST(StageRecordLayout, StageHeaderDoublesAndPath) {
  using H = StageHeaderRec;
  struct DoubleCase {
    const char* name;
    std::size_t offset;
    // A member pointer lets one loop body both set the field and read it back.
    double H::*field;
  };
  const DoubleCase cases[] = {
      {"Gravity", 304, &H::Gravity},
      {"SubstepsF", 328, &H::SubstepsF},
      {"SubstepsSquared", 336, &H::SubstepsSquared},
      {"SpeedLimit", 344, &H::SpeedLimit},
      {"GravityPerSubstep", 352, &H::GravityPerSubstep},
      {"SpeedLimitPerSubstep", 360, &H::SpeedLimitPerSubstep},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(c.name);
    H h{};
    h.*c.field = 0.4;  // 0x3FD999999999999A
    Bytes out(kStageHeaderBytes);
    EncodeStageHeader(h, out.data());
    // The low byte comes first. The distinct ends, 9A and D9 3F, reveal a reversed order even
    // though the middle bytes are equal.
    const Bytes want = {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xD9, 0x3F};
    EXPECT_EQ(Bytes(out.begin() + c.offset, out.begin() + c.offset + 8), want);
    H back{};
    DecodeStageHeader(out.data(), back);
    // Exact comparison is right here, because the value is only stored and loaded, never computed.
    EXPECT_EQ(back.*c.field, 0.4);
  }

  H h{};
  std::strcpy(h.BgmPath, "midi\\ステージ.mid");
  Bytes out(kStageHeaderBytes);
  EncodeStageHeader(h, out.data());
  // The path starts at offset 40, right after AutoScrollY, and must be readable there as a
  // NUL-terminated string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 40)), "midi\\ステージ.mid");
  EXPECT_EQ(out[299], 0);
}

TEST(StageRecordLayout, BlockDataFields) {
  using B = BlockData;
  CheckFields<B>({FIELD(B, Graphic, 0), FIELD(B, AppearSwitch, 1), FIELD(B, Type, 2),
                  FIELD(B, ExemptFaction, 3), FIELD(B, Transparent, 4), FIELD(B, Layer, 5),
                  FIELD(B, Action, 6), FIELD(B, ActionValue, 7), FIELD(B, SwitchMask, 8)},
                 kBlockDataBytes, EncodeBlockData, DecodeBlockData);
}

TEST(StageRecordLayout, CharacterDataFields) {
  using C = CharacterData;
  // Pages start at 33 and are 30 bytes each, so page 11 starts at 33 + 11 * 30 = 363 and its
  // FlightDistance, 29 bytes in, lies at 392. Checking the first, second and last page fixes both
  // the start and the stride.
  CheckFields<C>(
      {FIELD(C, Kind, 0),         FIELD(C, Graphic, 1),      FIELD(C, Facing, 2),
       FIELD(C, AppearSwitch, 3), FIELD(C, Group, 4),        FIELD(C, BlockLike, 5),
       FIELD(C, Enlarge, 6),      FIELD(C, Transparent, 7),  FIELD(C, Layer, 8),
       FIELD(C, HitPoints, 9),    FIELD(C, Damage, 10),      FIELD(C, Territory, 11),
       FIELD(C, MovePattern, 12), FIELD(C, Flight, 13),      FIELD(C, Speed, 14),
       FIELD(C, SubSpeed, 15),    FIELD(C, MoveRange, 16),   FIELD(C, CloneCount, 18),
       FIELD(C, CloneSpeed, 19),  FIELD(C, CloneRange, 20),  FIELD(C, InertiaType, 21),
       FIELD(C, Friction, 22),    FIELD(C, MaxSpeed, 23),    FIELD(C, Faction, 24),
       FIELD(C, Impact, 26),      FIELD(C, Pages[0].Type, 33), FIELD(C, Pages[1].Type, 63),
       FIELD(C, Pages[11].Type, 363), FIELD(C, Pages[11].FlightDistance, 392)},
      kCharacterDataBytes, EncodeCharacterData, DecodeCharacterData);
}

TEST(StageRecordLayout, ItemDataFields) {
  using I = ItemData;
  // Here the pages start one byte later than in a character: page 11 lies at 34 + 11 * 30 = 364.
  // TextLength at 16 is listed, but the four bytes from 20 are not, as they belong to the text
  // reference.
  CheckFields<I>(
      {FIELD(I, Graphic, 0),          FIELD(I, AppearSwitch, 1),   FIELD(I, TouchKind, 2),
       FIELD(I, Transparent, 3),      FIELD(I, StageClear, 4),     FIELD(I, Score, 5),
       FIELD(I, SwitchOperation, 6),  FIELD(I, SwitchNumber, 7),   FIELD(I, TimeChange, 8),
       FIELD(I, WarpX, 9),            FIELD(I, WarpY, 10),         FIELD(I, Enlarge, 11),
       FIELD(I, HitPointChange, 12),  FIELD(I, Flight, 13),        FIELD(I, Speed, 14),
       FIELD(I, ScrollX, 15),         FIELD(I, TextLength, 16),    FIELD(I, Pause, 24),
       FIELD(I, Sound, 25),           FIELD(I, Damage, 26),        FIELD(I, Impact, 27),
       FIELD(I, InertiaType, 28),     FIELD(I, MaxSpeed, 29),      FIELD(I, ScrollY, 30),
       FIELD(I, Pages[0].Type, 34),   FIELD(I, Pages[11].Type, 364),
       FIELD(I, Pages[11].FlightDistance, 393)},
      kItemDataBytes, EncodeItemData, DecodeItemData);
}

TEST(StageRecordLayout, ActionPageFields) {
  using P = ActionPage;
  // These offsets are relative to one page; the character and item tables above add the start of
  // the page to them.
  CheckFields<P>(
      {FIELD(P, Type, 0),          FIELD(P, UseKey, 1),        FIELD(P, Territory, 2),
       FIELD(P, Timing, 3),        FIELD(P, Interval, 4),      FIELD(P, Duration, 5),
       FIELD(P, HitPointCost, 6),  FIELD(P, Graphic, 10),      FIELD(P, Enlarge, 11),
       FIELD(P, Damage, 12),       FIELD(P, Impact, 13),       FIELD(P, ShotMotion, 14),
       FIELD(P, Penetration, 15),  FIELD(P, Speed, 16),        FIELD(P, Count, 17),
       FIELD(P, Formation, 18),    FIELD(P, FormationInfo, 19), FIELD(P, Direction, 20),
       FIELD(P, CloneCount, 21),   FIELD(P, CloneSpeed, 22),   FIELD(P, MaxSpeed, 25),
       FIELD(P, Faction, 26),      FIELD(P, AcquiredItem, 27), FIELD(P, CharacterPenetration, 28),
       FIELD(P, FlightDistance, 29)},
      kActionPageBytes, EncodeActionPage, DecodeActionPage);
}

TEST(StageRecordLayout, EveryByteSurvivesARoundTrip) {
  CheckRoundTrip<StageHeaderRec>(kStageHeaderBytes, EncodeStageHeader, DecodeStageHeader);
  CheckRoundTrip<BlockData>(kBlockDataBytes, EncodeBlockData, DecodeBlockData);
  CheckRoundTrip<CharacterData>(kCharacterDataBytes, EncodeCharacterData, DecodeCharacterData);
  CheckRoundTrip<ActionPage>(kActionPageBytes, EncodeActionPage, DecodeActionPage);
  // The text reference is written as zeros.
  CheckRoundTrip<ItemData>(kItemDataBytes, EncodeItemData, DecodeItemData, 20, 24);
}

TEST(StageRecordLayout, ItemTextReferenceIsNeitherWrittenNorRead) {
  ItemData item;
  SetItemText(item, "ﾒｯｾｰｼﾞ");
  Bytes out(kItemDataBytes, 0xEE);
  EncodeItemData(item, out.data());
  // Six half-width characters of one byte each plus the NUL make a length of 7. The four bytes
  // after the length are the reference slot and must be zero even though the item holds a text.
  EXPECT_EQ(Bytes(out.begin() + 16, out.begin() + 24), (Bytes{7, 0, 0, 0, 0, 0, 0, 0}));

  // Junk in the reference slot must not turn into a pointer when the record is decoded.
  std::fill(out.begin() + 20, out.begin() + 24, 0xAB);
  ItemData back;
  SetItemText(back, "old");
  DecodeItemData(out.data(), back);
  EXPECT_EQ(back.TextLength, 7);
  EXPECT_EQ(back.Text.Get(), nullptr) << "the reader gives the text; a stale one must not stay";
}

// ---- cells and their texts

using kztest::StageTest;

class StageCellTest : public StageTest {};

TEST_F(StageCellTest, CellAtFallsBackToCellZeroOutsideTheVector) {
  CellVector cells(6);
  // Each cell carries a different Graphic, so the value alone tells which cell came back: index 5
  // gives 15.
  for (int i = 0; i < 6; ++i) cells[i].Block.Graphic = static_cast<std::int8_t>(10 + i);
  EXPECT_EQ(CellAt(cells, 5).Block.Graphic, 15);
  EXPECT_EQ(CellAt(cells, 0).Block.Graphic, 10);
  EXPECT_EQ(kztest::Count(DebugLogText(), OutOfRangeMessage), 0);

  // Covers both edges, -1 and 6, as well as indices far outside.
  for (long long index : {-1LL, 6LL, 480LL, -100000LL}) {
    SCOPED_TRACE(index);
    // Comparing addresses shows that the fallback is cell zero itself and not a copy, so writing
    // through the result changes that cell.
    EXPECT_EQ(&CellAt(cells, index), &cells[0]);
  }
  const CellVector& constCells = cells;
  EXPECT_EQ(&CellAt(constCells, 6), &cells[0]);
  // Four lookups in the loop and one through the const overload make five messages, each ending
  // its own line. The valid lookups added none.
  EXPECT_EQ(kztest::Count(DebugLogText(), std::string(OutOfRangeMessage) + "\n"), 5);
  EXPECT_EQ(std::string(OutOfRangeMessage),
            "||||||||||||||||||||||| \x94\x7A\x97\xF1\x8A\x4F\x8E\x51\x8F\xC6 |||||||||||||||||||||||");
}

// With no cell zero to fall back on, even index 0 is out of range. The message is still logged for
// each call before the exception reaches the caller.
TEST_F(StageCellTest, CellAtOnAnEmptyVectorReportsTheFault) {
  CellVector empty;
  EXPECT_THROW(CellAt(empty, 0), std::out_of_range);
  const CellVector& constEmpty = empty;
  EXPECT_THROW(CellAt(constEmpty, 3), std::out_of_range);
  EXPECT_EQ(kztest::Count(DebugLogText(), OutOfRangeMessage), 2);
}

TEST_F(StageCellTest, CopiedCellsOwnTheirTexts) {
  // The count is shared by all texts, so the checks below use differences from this value.
  const long before = ItemText::LiveCount();
  CellVector grid(4);
  SetItemText(grid[2].Item, "ｱｲﾃﾑ");
  EXPECT_EQ(grid[2].Item.TextLength, 5);

  CellVector undo = grid;  // as the undo snapshot copies the grid
  ASSERT_NE(undo[2].Item.Text.Get(), nullptr);
  EXPECT_NE(undo[2].Item.Text.Get(), grid[2].Item.Text.Get());
  // One text in the grid and one in its copy. A shared pointer would leave the count at one and
  // make the later free pull the text away from the snapshot.
  EXPECT_EQ(ItemText::LiveCount(), before + 2);

  FreeItemText(grid[2].Item);
  EXPECT_EQ(grid[2].Item.Text.Get(), nullptr);
  EXPECT_EQ(grid[2].Item.TextLength, 5) << "the length is left as it was";
  EXPECT_STREQ(undo[2].Item.Text.Get(), "ｱｲﾃﾑ");

  StageCell single = undo[2];
  // Assigning an empty cell releases the text held by undo[2]. The copy in single must survive
  // that, and it is then the last live text of this test.
  undo[2] = StageCell{};
  EXPECT_STREQ(single.Item.Text.Get(), "ｱｲﾃﾑ");
  FreeCellItemText(single);
  EXPECT_EQ(ItemText::LiveCount(), before);
}

TEST_F(StageCellTest, FreeCellTextsReleasesAndOptionallyEmpties) {
  const long before = ItemText::LiveCount();
  CellVector cells(3);
  SetItemText(cells[0].Item, "a");
  SetItemText(cells[2].Item, "bc");
  // With 0 the cells stay and only their texts go; with 1 the vector is emptied too.
  FreeCellTexts(cells, 0);
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[2].Item.Text.Get(), nullptr);
  EXPECT_EQ(ItemText::LiveCount(), before);

  SetItemText(cells[1].Item, "d");
  FreeCellTexts(cells, 1);
  EXPECT_TRUE(cells.empty());
  EXPECT_EQ(ItemText::LiveCount(), before);
}

TEST_F(StageCellTest, TextsAlwaysEndInANul) {
  ItemText text;
  const char raw[3] = {'a', 'b', 'c'};  // no NUL, as a damaged file could bring
  text.Assign(raw, sizeof raw);
  EXPECT_EQ(text.Size(), 3u);
  // The last of the three bytes is overwritten by the NUL, so the size stays 3 and the readable
  // text is two characters long.
  EXPECT_STREQ(text.Get(), "ab");
  text.Assign(raw, 0);
  EXPECT_FALSE(text);
}

TEST_F(StageCellTest, ResetClearsTheWholeModel) {
  StageGrid.resize(10);
  SetItemText(StageGrid[3].Item, "x");
  UndoGrid.resize(10);
  PaletteCells.resize(65);
  StageHeader.Width = 64;
  PaletteNames.ItemNames[4][20] = 'q';
  FileVersion[0] = '9';
  CurrentStageFiles.UserStageBestScore = 5;
  // Taken after the text was set, so the reset must lower the count by exactly that one text.
  const long before = ItemText::LiveCount();
  ResetStageGlobals();
  EXPECT_EQ(ItemText::LiveCount(), before - 1);
  EXPECT_TRUE(StageGrid.empty());
  EXPECT_TRUE(UndoGrid.empty());
  EXPECT_TRUE(PaletteCells.empty());
  EXPECT_TRUE(StageHeader == StageHeaderRec{});
  EXPECT_EQ(PaletteNames.ItemNames[4][20], 0);
  EXPECT_EQ(FileVersion[0], 0);
  EXPECT_EQ(CurrentStageFiles.UserStageBestScore, 0);
}

}  // namespace
