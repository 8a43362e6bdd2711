/*
 * Checks the operations that create, clear and resize the stage held in the globals, and those
 * that derive the physics values, the memory a resize needs and the player's start. The set-up
 * alters palette entry 1, because new stages build their walls and player from it. Both grids are
 * flat arrays indexed by row and width, so tests tag cells with their position, change the size
 * and look whether the tags stayed in place. ItemText's live count shows whether texts were
 * released, and the fake free memory decides whether a growth is allowed.
 */
#include "stage/stage_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_system.hpp"
#include "stage/default_palette.hpp"
#include "stage/record_codec.hpp"
#include "stage_fixture.hpp"

namespace {

constexpr char kMemoryMessage[] = "メモリ不足により、サイズの変更に失敗しました！";

class StageOpsTest : public kztest::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                       PaletteNames.ItemNames);
    // Entry 1 made recognisable, so copies of it can be told from defaults.
    PaletteCells[1].Block.Type = 1;
    PaletteCells[1].Block.Graphic = 7;
    PaletteCells[1].Character.HitPoints = 33;
    PaletteCells[1].Character.Facing = 0;
    // 8 GiB is more than even the largest stage asks for, so a growth passes unless a test lowers
    // the figure.
    SetFreeMemory(8ull << 30);
  }

  static void SetFreeMemory(std::uint64_t bytes) { plat::fake::System().memory.availPhys = bytes; }
  static std::vector<plat::fake::BoxRecord>& Boxes() { return plat::fake::Dialogs().boxes; }

  // The index uses the width of the moment. After a change of width the same x and y give another
  // index, so a reference taken before a resize must not be used after it.
  static StageCell& At(int x, int y) {
    return StageGrid[static_cast<std::size_t>(x + y * StageHeader.Width)];
  }
  static StageCell& UndoAt(int x, int y) {
    return UndoGrid[static_cast<std::size_t>(x + y * StageHeader.Width)];
  }
  static int PlayerCells() {
    int n = 0;
    for (const StageCell& c : StageGrid) n += c.Character.Kind == CharacterPlayer;
    return n;
  }
  // Marks a cell in both grids with its position, so moves can be followed.
  static void Mark(int x, int y) {
    // The position goes into signed 8-bit fields, so neither number may pass 127.
    At(x, y).Block.AppearSwitch = static_cast<std::int8_t>(x);
    At(x, y).Block.ActionValue = static_cast<std::int8_t>(y);
    UndoAt(x, y) = At(x, y);
  }
  static void ExpectMark(const StageCell& c, int x, int y) {
    EXPECT_EQ(c.Block.AppearSwitch, x);
    EXPECT_EQ(c.Block.ActionValue, y);
  }
  // Starts at 32 x 15 and grows, so the walls and the player stay where the small stage had them:
  // the player at (1, 13), the floor in row 14.
  static void NewStageOfSize(int width, int height) {
    NewStage(StageHeader, StageGrid, UndoGrid);
    ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, width, UndoGrid));
    ASSERT_TRUE(SetStageHeight(StageHeader, StageGrid, height, UndoGrid));
  }
  static void MovePlayer(int x, int y) {
    const CellPos p = FindPlayerStart(StageHeader, StageGrid);
    CharacterData c = At(p.x, p.y).Character;
    At(p.x, p.y).Character = CharacterData{};
    At(x, y).Character = c;
  }
};

// ---- new stage, default layout, clear

TEST_F(StageOpsTest, NewStageSetsEveryHeaderField) {
  StageHeader.Background = 4;
  std::strcpy(StageHeader.BgmPath, "midi\\x.mid");
  StageHeader.Unused392[10] = 9;
  NewStage(StageHeader, StageGrid, UndoGrid);

  const StageHeaderRec& h = StageHeader;
  EXPECT_EQ(h.Background, 0);
  // A cell is 32 pixels, so 32 cells give 1024 and 15 give 480. The shift of 5 stands for 2^5 = 32
  // cells a row.
  EXPECT_EQ(h.WidthPx, 1024);
  EXPECT_EQ(h.Width, 32);
  EXPECT_EQ(h.WidthShift, 5);
  EXPECT_EQ(h.HeightPx, 480);
  EXPECT_EQ(h.Height, 15);
  EXPECT_EQ(h.TimeLimit, 601);
  EXPECT_EQ(h.InitialSwitches, 0u);
  EXPECT_EQ(h.AutoScrollX, 0);
  EXPECT_EQ(h.AutoScrollY, 0);
  EXPECT_EQ(h.BgmPath[0], 0);
  EXPECT_EQ(h.Gravity, 0.4);
  EXPECT_EQ(h.StageFrameRate, 60);
  EXPECT_EQ(h.HitCheckLevel, 10);
  EXPECT_EQ(h.Substeps, 10);
  EXPECT_EQ(h.SubstepsF, 10.0);
  EXPECT_EQ(h.SubstepsSquared, 100.0);
  EXPECT_EQ(h.SpeedLimit, 60.0);
  // Gravity is divided by the square of the substeps, 0.4 / 100 = 0.004, while the speed limit is
  // divided once, 60 / 10 = 6.
  EXPECT_DOUBLE_EQ(h.GravityPerSubstep, 0.004);
  EXPECT_EQ(h.SpeedLimitPerSubstep, 6.0);
  EXPECT_EQ(h.FallCounterLimit, 60);
  EXPECT_EQ(h.ContactCooldown, 300);
  EXPECT_EQ(h.ScrollMinX, -1);
  EXPECT_EQ(h.ScrollMaxX, -1);
  EXPECT_EQ(h.ScrollMinY, -1);
  EXPECT_EQ(h.ScrollMaxY, -1);

  std::vector<std::uint8_t> bytes(kStageHeaderBytes);
  EncodeStageHeader(h, bytes.data());
  // These are the ends of the unused runs that begin at 300, 324 and 392, and 402 is the byte set
  // to 9 above, 392 + 10.
  for (std::size_t i : {300u, 303u, 324u, 327u, 392u, 402u, 455u}) EXPECT_EQ(bytes[i], 0) << i;
  // The path field takes up bytes 44 to 299. All of it must be zero, as clearing the first byte
  // alone would leave the rest of the old path in the file.
  for (std::size_t i = 44; i < 300; ++i) ASSERT_EQ(bytes[i], 0) << "path byte " << i;
}

TEST_F(StageOpsTest, NewStageLaysOutThePlayerFloorAndWalls) {
  // Both grids start with odd sizes and one text each. Replacing them must release the two texts
  // and leave 480 cells in each.
  StageGrid.resize(7);
  SetItemText(StageGrid[3].Item, "old");
  UndoGrid.resize(2);
  SetItemText(UndoGrid[1].Item, "old undo");
  const long before = ItemText::LiveCount();
  NewStage(StageHeader, StageGrid, UndoGrid);
  EXPECT_EQ(ItemText::LiveCount(), before - 2);

  ASSERT_EQ(StageGrid.size(), 480u);
  ASSERT_EQ(UndoGrid.size(), 480u);
  for (const StageCell& c : UndoGrid) ASSERT_TRUE(c == StageCell{});

  const CellPos start = FindPlayerStart(StageHeader, StageGrid);
  EXPECT_EQ(start.x, 1);
  EXPECT_EQ(start.y, 13);
  EXPECT_EQ(PlayerCells(), 1);
  CharacterData want = PaletteCells[1].Character;
  // Facing was set to 0 in the set-up, so 1 shows that NewStage sets it itself and does not take
  // it from the palette.
  want.Facing = 1;
  want.Kind = CharacterPlayer;
  EXPECT_TRUE(At(1, 13).Character == want);

  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 32; ++x) {
      SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
      // The floor and both side columns are wall; the top row is open apart from its corners.
      const bool wall = y == 14 || x == 0 || x == 31;
      if (wall) {
        EXPECT_TRUE(At(x, y).Block == PaletteCells[1].Block);
      } else {
        EXPECT_TRUE(At(x, y).Block == BlockData{});
      }
      if (!(x == 1 && y == 13)) {
        EXPECT_TRUE(At(x, y).Character == CharacterData{});
      }
      EXPECT_TRUE(At(x, y).Item == ItemData{});
    }
  }
}

TEST_F(StageOpsTest, FillDefaultStageKeepsTheSize) {
  NewStageOfSize(64, 20);
  SetItemText(At(5, 5).Item, "x");
  At(9, 9).Character = PaletteCells[3].Character;
  const long before = ItemText::LiveCount();
  FillDefaultStage(StageHeader, StageGrid);
  EXPECT_EQ(ItemText::LiveCount(), before - 1);
  ASSERT_EQ(StageGrid.size(), 64u * 20u);
  const CellPos start = FindPlayerStart(StageHeader, StageGrid);
  EXPECT_EQ(start.x, 1);
  // The start is one row above the floor: 20 rows put the floor in row 19 and the player in row
  // 18.
  EXPECT_EQ(start.y, 18);
  EXPECT_EQ(PlayerCells(), 1);
  EXPECT_TRUE(At(9, 9).Character == CharacterData{});
  EXPECT_TRUE(At(63, 0).Block == PaletteCells[1].Block);
  EXPECT_TRUE(At(40, 19).Block == PaletteCells[1].Block);
  EXPECT_TRUE(At(40, 18).Block == BlockData{});
}

TEST_F(StageOpsTest, ClearStageLeavesOnlyThePlayerInCellZero) {
  NewStage(StageHeader, StageGrid, UndoGrid);
  SetItemText(At(4, 4).Item, "x");
  Mark(3, 3);
  const long before = ItemText::LiveCount();
  ClearStage(StageHeader, StageGrid);
  EXPECT_EQ(ItemText::LiveCount(), before - 1);
  ASSERT_EQ(StageGrid.size(), 480u);
  CharacterData want = PaletteCells[1].Character;
  want.Facing = 1;
  want.Kind = CharacterPlayer;
  EXPECT_TRUE(StageGrid[0].Character == want);
  EXPECT_TRUE(StageGrid[0].Block == BlockData{});
  for (std::size_t i = 1; i < StageGrid.size(); ++i) ASSERT_TRUE(StageGrid[i] == StageCell{}) << i;
  ExpectMark(UndoAt(3, 3), 3, 3);  // the undo grid is not the stage
}

// ---- hit-check level

TEST_F(StageOpsTest, HitCheckLevelDerivesThePhysicsValues) {
  struct LevelCase {
    int level;
    int substeps;
    double speedLimit;
    double perSubstep;
    int fall;
    int cooldown;
    double gravity;
  };
  // Up to level 10 the substeps equal the level and the speed limit is 6 times it; from 11 on the
  // substeps are the level less 10 and the limit stays at 60. The rest follows from the substeps:
  // the fall limit is 6 times and the cooldown 30 times their number, and gravity is divided by
  // their square. Level 12 has 2 substeps, so 60 / 2 = 30 a substep, a fall limit of 12, a
  // cooldown of 60 and 0.4 / 4 = 0.1.
  const LevelCase cases[] = {
      {1, 1, 6, 6, 6, 30, 0.4},
      {5, 5, 30, 6, 30, 150, 0.016},
      {10, 10, 60, 6, 60, 300, 0.004},
      {11, 1, 60, 60, 6, 30, 0.4},
      {12, 2, 60, 30, 12, 60, 0.1},
      {17, 7, 60, 60.0 / 7, 42, 210, 0.4 / 49},
      {19, 9, 60, 60.0 / 9, 54, 270, 0.4 / 81},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.level);
    StageHeaderRec h{};
    h.Gravity = 0.4;
    SetHitCheckLevel(h, c.level);
    EXPECT_EQ(h.HitCheckLevel, c.level);
    EXPECT_EQ(h.Substeps, c.substeps);
    EXPECT_EQ(h.SubstepsF, c.substeps);
    EXPECT_EQ(h.SubstepsSquared, c.substeps * c.substeps);
    EXPECT_DOUBLE_EQ(h.SpeedLimit, c.speedLimit);
    EXPECT_DOUBLE_EQ(h.SpeedLimitPerSubstep, c.perSubstep);
    EXPECT_EQ(h.FallCounterLimit, c.fall);
    EXPECT_EQ(h.ContactCooldown, c.cooldown);
    EXPECT_DOUBLE_EQ(h.GravityPerSubstep, c.gravity);
  }
  EXPECT_EQ(DebugLogText(), "");
}

TEST_F(StageOpsTest, ALevelOutsideTheRangeIsRepairedToTen) {
  for (int level : {0, -3, 20, 1000}) {
    SCOPED_TRACE(level);
    StageHeaderRec h{};
    // A finite gravity survives the repair of the level: 0.8 / 100 = 0.008.
    h.Gravity = 0.8;
    SetHitCheckLevel(h, level);
    EXPECT_EQ(h.HitCheckLevel, 10);
    EXPECT_EQ(h.Substeps, 10);
    EXPECT_EQ(h.SpeedLimitPerSubstep, 6.0);
    EXPECT_DOUBLE_EQ(h.GravityPerSubstep, 0.008);
  }
  EXPECT_EQ(kztest::Count(DebugLogText(), "outside 1..19"), 4);

  StageHeaderRec h{};
  h.Gravity = std::nan("");
  // The gravity has to be replaced before it is divided, or the value per substep would be NaN
  // too.
  SetHitCheckLevel(h, 3);
  EXPECT_EQ(h.Gravity, 0.4);
  EXPECT_TRUE(std::isfinite(h.GravityPerSubstep));
  h.Gravity = INFINITY;
  SetHitCheckLevel(h, 3);
  EXPECT_TRUE(std::isfinite(h.GravityPerSubstep));
}

// ---- resizing

TEST_F(StageOpsTest, NarrowingMovesAnOutsidePlayerToCellZero) {
  NewStageOfSize(64, 15);
  MovePlayer(40, 5);
  At(0, 0).Character = PaletteCells[5].Character;  // replaced by the player
  StageHeader.ScrollMaxX = 40;
  StageHeader.ScrollMinX = 15;
  // Horizontal scroll limits are held to the width less 20 cells, so both 40 and 15 come down to
  // 32 - 20 = 12.
  ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, 32, UndoGrid));

  EXPECT_EQ(StageHeader.Width, 32);
  EXPECT_EQ(StageHeader.WidthPx, 1024);
  EXPECT_EQ(StageHeader.WidthShift, 5);
  EXPECT_EQ(StageHeader.ScrollMaxX, 12);
  EXPECT_EQ(StageHeader.ScrollMinX, 12);
  EXPECT_EQ(StageHeader.ScrollMinY, -1);
  ASSERT_EQ(StageGrid.size(), 480u);
  ASSERT_EQ(UndoGrid.size(), 480u);
  EXPECT_EQ(PlayerCells(), 1);
  // The player in cell 0 is made anew from palette entry 1. The one that NewStage placed had
  // Facing 1, so the 0 expected here shows that it was not simply moved.
  CharacterData want = PaletteCells[1].Character;
  want.Graphic = 1;
  want.Kind = CharacterPlayer;  // Facing stays as copied (0 here)
  EXPECT_TRUE(StageGrid[0].Character == want);
}

TEST_F(StageOpsTest, ScrollLimitsOfMinusOneStay) {
  NewStageOfSize(128, 40);
  ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, 32, UndoGrid));
  ASSERT_TRUE(SetStageHeight(StageHeader, StageGrid, 15, UndoGrid));
  EXPECT_EQ(StageHeader.ScrollMinX, -1);
  EXPECT_EQ(StageHeader.ScrollMaxX, -1);
  EXPECT_EQ(StageHeader.ScrollMinY, -1);
  EXPECT_EQ(StageHeader.ScrollMaxY, -1);

  StageHeader.ScrollMaxY = 10;
  StageHeader.ScrollMinY = 0;
  ASSERT_TRUE(SetStageHeight(StageHeader, StageGrid, 20, UndoGrid));
  EXPECT_EQ(StageHeader.ScrollMaxY, 5);  // 20 - 15 is below 10
  EXPECT_EQ(StageHeader.ScrollMinY, 0);
}

TEST_F(StageOpsTest, ShrinkingKeepsCellsInPlaceAndReleasesTheRest) {
  NewStageOfSize(64, 30);
  for (int y : {0, 7, 14}) {
    for (int x : {0, 13, 31}) Mark(x, y);
  }
  // Two texts lie right of column 31 and go with the width, two lie below row 14 and go with the
  // height, so the live count falls by 2 at each step.
  SetItemText(At(40, 3).Item, "gone");
  SetItemText(UndoAt(50, 3).Item, "gone too");
  SetItemText(At(10, 20).Item, "below");
  SetItemText(UndoAt(10, 29).Item, "below too");
  SetItemText(At(31, 14).Item, "kept");
  // The copy comes after the text is set, since Mark copied the cell before it had one.
  UndoAt(31, 14) = At(31, 14);
  const long before = ItemText::LiveCount();

  ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, 32, UndoGrid));
  EXPECT_EQ(ItemText::LiveCount(), before - 2);
  ASSERT_TRUE(SetStageHeight(StageHeader, StageGrid, 15, UndoGrid));
  EXPECT_EQ(ItemText::LiveCount(), before - 4);

  EXPECT_EQ(StageHeader.HeightPx, 480);
  ASSERT_EQ(StageGrid.size(), 480u);
  ASSERT_EQ(UndoGrid.size(), 480u);
  for (int y : {0, 7, 14}) {
    for (int x : {0, 13, 31}) {
      SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
      ExpectMark(At(x, y), x, y);
      ExpectMark(UndoAt(x, y), x, y);
    }
  }
  EXPECT_STREQ(At(31, 14).Item.Text.Get(), "kept");
  EXPECT_STREQ(UndoAt(31, 14).Item.Text.Get(), "kept");
  EXPECT_EQ(PlayerCells(), 1);
}

TEST_F(StageOpsTest, AShrinkBringsAPlayerItCutsOffBackToCellZero) {
  struct Case {
    const char* name;
    int x, y;
    bool narrower;  // the width shrinks from 64 to 32, else the height from 30 to 15
    bool cutOff;
  };
  // Rows 0 to 14 and columns 0 to 31 survive, so the cases stand on both sides of each edge.
  const Case cases[] = {
      {"below the new height", 4, 22, false, true},
      {"on the first row removed", 4, 15, false, true},
      {"on the last row kept", 4, 14, false, false},
      {"right of the new width", 50, 3, true, true},
      {"on the first column removed", 32, 3, true, true},
      {"on the last column kept", 31, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewStageOfSize(c.narrower ? 64 : 32, c.narrower ? 15 : 30);
    MovePlayer(c.x, c.y);
    if (c.narrower) {
      ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, 32, UndoGrid));
    } else {
      ASSERT_TRUE(SetStageHeight(StageHeader, StageGrid, 15, UndoGrid));
    }
    EXPECT_EQ(PlayerCells(), 1);
    // Chosen after the resize, because At needs the new width.
    const StageCell& player = c.cutOff ? StageGrid[0] : At(c.x, c.y);
    EXPECT_EQ(player.Character.Kind, CharacterPlayer);
    EXPECT_EQ(player.Character.Graphic, 1);
  }
}

TEST_F(StageOpsTest, GrowingPadsEmptyCellsInBothGrids) {
  NewStage(StageHeader, StageGrid, UndoGrid);
  for (int y : {0, 6, 14}) {
    for (int x : {0, 17, 31}) Mark(x, y);
  }
  const CellVector oldGrid = StageGrid;

  ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, 64, UndoGrid));
  EXPECT_EQ(StageHeader.Width, 64);
  EXPECT_EQ(StageHeader.WidthPx, 2048);
  EXPECT_EQ(StageHeader.WidthShift, 6);
  ASSERT_EQ(StageGrid.size(), 960u);
  ASSERT_EQ(UndoGrid.size(), 960u);
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 64; ++x) {
      SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
      if (x < 32) {
        // The old copy is still laid out 32 to a row, so it needs its own index: (31, 14) was cell
        // 479 and is now 14 x 64 + 31 = 927.
        ASSERT_TRUE(At(x, y) == oldGrid[static_cast<std::size_t>(x + 32 * y)]);
      } else {
        ASSERT_TRUE(At(x, y) == StageCell{});
        ASSERT_TRUE(UndoAt(x, y) == StageCell{});
      }
    }
  }
  ExpectMark(UndoAt(31, 14), 31, 14);

  ASSERT_TRUE(SetStageHeight(StageHeader, StageGrid, 17, UndoGrid));
  EXPECT_EQ(StageHeader.Height, 17);
  EXPECT_EQ(StageHeader.HeightPx, 544);
  ASSERT_EQ(StageGrid.size(), 64u * 17u);
  ASSERT_EQ(UndoGrid.size(), 64u * 17u);
  // With the width unchanged the new rows lie at the end: cells 960 to 1087 are rows 15 and 16.
  for (std::size_t i = 64 * 15; i < StageGrid.size(); ++i) {
    ASSERT_TRUE(StageGrid[i] == StageCell{});
    ASSERT_TRUE(UndoGrid[i] == StageCell{});
  }
  ExpectMark(At(17, 6), 17, 6);
  ExpectMark(UndoAt(17, 14), 17, 14);
}

TEST_F(StageOpsTest, TheLargestStage) {
  NewStageOfSize(512, 512);
  EXPECT_EQ(StageGrid.size(), 262144u);
  EXPECT_EQ(UndoGrid.size(), 262144u);
  EXPECT_EQ(StageHeader.WidthShift, 9);
  EXPECT_EQ(StageHeader.WidthPx, 16384);
  EXPECT_EQ(StageHeader.HeightPx, 16384);
  EXPECT_EQ(PlayerCells(), 1);
}

TEST_F(StageOpsTest, AnEmptyUndoGridTakesTheGridsShape) {
  NewStage(StageHeader, StageGrid, UndoGrid);
  UndoGrid.clear();  // as a load made for play leaves it
  ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, 64, UndoGrid));
  EXPECT_EQ(UndoGrid.size(), StageGrid.size());
}

TEST_F(StageOpsTest, ARefusedMemoryTestChangesNothing) {
  NewStage(StageHeader, StageGrid, UndoGrid);
  Mark(5, 5);
  const StageHeaderRec header = StageHeader;
  const CellVector grid = StageGrid;
  const CellVector undo = UndoGrid;
  SetFreeMemory(1000);

  EXPECT_FALSE(SetStageWidth(StageHeader, StageGrid, 64, UndoGrid));
  EXPECT_FALSE(SetStageHeight(StageHeader, StageGrid, 16, UndoGrid));
  EXPECT_TRUE(StageHeader == header);
  EXPECT_TRUE(StageGrid == grid);
  EXPECT_TRUE(UndoGrid == undo);
  ASSERT_EQ(Boxes().size(), 2u);
  for (const auto& box : Boxes()) {
    EXPECT_EQ(box.text, kMemoryMessage);
    EXPECT_EQ(box.caption, "エラー");
  }
}

TEST_F(StageOpsTest, ShrinkingNeedsNoMemoryTest) {
  NewStageOfSize(64, 20);
  // A shrink has to pass with no free memory at all, so the setters must not ask for the copy's
  // share that HasMemoryFor demands even at the same size.
  SetFreeMemory(0);
  EXPECT_TRUE(SetStageWidth(StageHeader, StageGrid, 32, UndoGrid));
  EXPECT_TRUE(SetStageHeight(StageHeader, StageGrid, 15, UndoGrid));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StageOpsTest, MemoryNeededForAGrowth) {
  NewStage(StageHeader, StageGrid, UndoGrid);
  // The need is 1616 bytes for each cell added and 1212 for each cell of the new stage: 1616 x
  // (262144 - 480) + 1212 x 262144 = 740567552. Exactly that much free memory is enough; one byte
  // less is not.
  EXPECT_EQ(MemoryNeededFor(StageHeader, 512, 512), 740567552);
  SetFreeMemory(740567552);
  EXPECT_TRUE(HasMemoryFor(StageHeader, 512, 512));
  SetFreeMemory(740567551);
  EXPECT_FALSE(HasMemoryFor(StageHeader, 512, 512));
  // 1616 x 480 + 1212 x 960 for twice the width.
  EXPECT_EQ(MemoryNeededFor(StageHeader, 64, 15), 1616 * 480 + 1212 * 960);
  // Keeping the size still asks for the copy's share.
  EXPECT_EQ(MemoryNeededFor(StageHeader, 32, 15), 1212 * 480);
  StageHeaderRec big = StageHeader;
  big.Width = 512;
  big.Height = 512;
  // Going from 262144 cells to 480 makes the first part negative: -1616 x 261664 + 1212 x 480 =
  // -422267264. The sum must stay signed, or it would count as a huge need.
  EXPECT_LT(MemoryNeededFor(big, 32, 15), 0);
  SetFreeMemory(0);
  EXPECT_TRUE(HasMemoryFor(big, 32, 15));
  EXPECT_FALSE(HasMemoryFor(StageHeader, 32, 15));
}

TEST_F(StageOpsTest, SizesOutsideTheMenusAreRefused) {
  NewStage(StageHeader, StageGrid, UndoGrid);
  const StageHeaderRec header = StageHeader;
  // Widths are powers of two from 32 to 512, which the width shift relies on, so 48 and 100 are
  // refused; heights run from 15 to 512. A refusal here is silent, without the memory box.
  for (int w : {0, 16, 48, 100, 1024, -32}) EXPECT_FALSE(SetStageWidth(StageHeader, StageGrid, w, UndoGrid)) << w;
  for (int h : {0, 14, 513, -15}) EXPECT_FALSE(SetStageHeight(StageHeader, StageGrid, h, UndoGrid)) << h;
  EXPECT_TRUE(StageHeader == header);
  EXPECT_EQ(StageGrid.size(), 480u);
  EXPECT_TRUE(Boxes().empty());
  for (int w : {32, 64, 128, 256, 512}) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(SetStageWidth(StageHeader, StageGrid, w, UndoGrid));
    EXPECT_EQ(StageGrid.size(), static_cast<std::size_t>(w) * 15);
  }
}

// ---- the player's start

TEST_F(StageOpsTest, FindPlayerStartTakesTheLowestRowThenTheLeftmostCell) {
  NewStage(StageHeader, StageGrid, UndoGrid);
  auto onlyPlayersAt = [](std::vector<CellPos> cells) {
    for (StageCell& c : StageGrid) c.Character.Kind = CharacterNone;
    for (CellPos p : cells) At(p.x, p.y).Character.Kind = CharacterPlayer;
    return FindPlayerStart(StageHeader, StageGrid);
  };
  struct StartCase {
    std::vector<CellPos> players;
    CellPos want;
  };
  // Rows count downward, so the lowest row has the greatest y: (2, 7) beats (5, 3), and beats (9,
  // 7) in the same row by its smaller x. With no player the answer is (0, 0).
  const StartCase cases[] = {
      {{{5, 3}, {2, 7}}, {2, 7}},
      {{{9, 7}, {2, 7}}, {2, 7}},
      {{{31, 14}}, {31, 14}},
      {{{0, 14}, {30, 0}}, {0, 14}},
      {{}, {0, 0}},
  };
  for (const StartCase& c : cases) {
    const CellPos got = onlyPlayersAt(c.players);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
  }
  // A grid shorter than its header says is read only as far as it goes.
  StageGrid.resize(40);
  // Index 35 is 1 x 32 + 3, so (3, 1). The width of 32 still comes from the header, which claims
  // 480 cells while the grid has 40.
  StageGrid[35].Character.Kind = CharacterPlayer;
  const CellPos got = FindPlayerStart(StageHeader, StageGrid);
  EXPECT_EQ(got.x, 3);
  EXPECT_EQ(got.y, 1);
}

}  // namespace
