/*
 * Lays out small stages cell by cell, runs PlayScene's SetStage on them and checks the running
 * state it builds from the stage data: the block grid, the player, characters, items, faction
 * lists, replays and status. The cells must be filled in before SetUpStage, which reads them. The
 * running grid adds a margin of half the stage's width on each side and 10 rows above and below,
 * so on a stage 32 wide, column c and row r become c + 16 and r + 10. Positions are in pixels, 32
 * to a cell.
 */
#include <string>

#include "core/frame_timing.hpp"
#include "game/play_fixture.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_system.hpp"
#include "platform/window.hpp"

namespace {

using SetStageTest = kztest::PlayTest;

// 32 + 2 * 16 = 64 columns and 15 + 2 * 10 = 35 rows. The first cell lands at 10 * 64 + 16 = 656
// and the last at column 47, row 24, which is 24 * 64 + 47 = 1583.
TEST_F(SetStageTest, TheGridHasAMarginAroundTheStage) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutBlock(0, 0).Graphic = 5;
  PutBlock(31, 14).Graphic = 6;
  PlayScene& scene = SetUpStage();
  ASSERT_EQ(PlayField.size(), 64u * 35u);
  EXPECT_EQ(scene.CellIndex(16, 10), 656);
  EXPECT_EQ(PlayField[656].Graphic, 5);
  EXPECT_EQ(PlayField[47 + (24 << 6)].Graphic, 6);
  int blocks = 0;
  for (const FieldCell& c : PlayField) blocks += c.Graphic != 0;
  EXPECT_EQ(blocks, 2);  // the margin is empty
}

// Switch n is bit n - 1: switch 3 gives mask 4, and 0 means no switch at all. The solidity is
// worked out at each call from the scene's present switches, so turning the bit on makes the block
// solid without another set-up. An exempting block lets its own faction through and stops the
// others.
TEST_F(SetStageTest, SwitchedAndExemptingBlocksPassUntilTheyCount) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutBlock(4, 4).AppearSwitch = 3;
  PutBlock(5, 4).ExemptFaction = 1;
  PutBlock(6, 4).AppearSwitch = 0;
  PlayScene& scene = SetUpStage();
  const FieldCell& switched = PlayField[static_cast<std::size_t>(scene.CellIndex(20, 14))];
  const FieldCell& exempting = PlayField[static_cast<std::size_t>(scene.CellIndex(21, 14))];
  const FieldCell& plain = PlayField[static_cast<std::size_t>(scene.CellIndex(22, 14))];
  EXPECT_EQ(switched.SwitchMask, 4u);
  EXPECT_EQ(plain.SwitchMask, 0u);
  EXPECT_EQ(FieldCellSolidity(switched, 0), kBlockPassable);
  EXPECT_EQ(FieldCellSolidity(plain, 0), kBlockSolid);
  scene.SwitchBits = 1u << 2;
  EXPECT_EQ(FieldCellSolidity(switched, 0), kBlockSolid);
  EXPECT_EQ(FieldCellSolidity(exempting, 1), kBlockPassable);
  EXPECT_EQ(FieldCellSolidity(exempting, 3), kBlockSolid);
}

// A stage 64 wide has a margin of 32 columns, so the cell starts at (40 + 32) * 32 = 2304 and (5 +
// 10) * 32 = 480. The feet are on its last pixel row, 480 + 31 = 511. The box is the cell seen
// from the camera, for example 480 - 320 = 160 at the top.
TEST_F(SetStageTest, ThePlayerStandsInItsCellWithTheCameraOnIt) {
  NewPlayStage(64, 15);
  CharacterData& data = PutPlayer(40, 5);
  data.Enlarge = 0;
  data.Faction = 2;
  PlayScene& scene = SetUpStage();
  EXPECT_EQ(data.Enlarge, 1);  // the stage's own data is mended
  EXPECT_EQ(ThePlayer.Identity, 0);
  EXPECT_EQ(ThePlayer.Kind, kKindPlayer);
  EXPECT_EQ(ThePlayer.Faction, 2);
  EXPECT_DOUBLE_EQ(ThePlayer.X, 2312.5);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, 488);
  EXPECT_DOUBLE_EQ(ThePlayer.Bottom, 511);  // feet on the cell's bottom
  EXPECT_DOUBLE_EQ(scene.AxisX.Position, 2000.5);
  EXPECT_DOUBLE_EQ(scene.AxisY.Position, 320);
  const DrawBox& box = ThePlayer.Anim.Box;
  EXPECT_EQ(box.Left, 304);
  EXPECT_EQ(box.Right, 335);
  EXPECT_EQ(box.Top, 160);
  EXPECT_EQ(box.Bottom, 191);
  EXPECT_EQ(ThePlayer.Falling, 1);
  EXPECT_EQ(ThePlayer.Facing, 1);
}

// The expected values are listed with the original first and its two clones after it. The range is
// a signed byte, so 255 is written as -1.
struct CloneCase {
  int level;
  std::int8_t range;
  int speeds[3];
  int ranges[3];
};

// Clone n gets the base value plus n times the step: speeds 5, 6, 7 and ranges 2, 5, 8. At level 1
// the third speed is cut to 6. A range of -1 is a special value and must not grow by the step. The
// numbering starts at 1 because the player is 0.
TEST_F(SetStageTest, ClonesStartInOneCellEachFasterAndFartherThanTheLast) {
  const CloneCase cases[] = {
      {11, 2, {5, 6, 7}, {2, 5, 8}},
      {1, 2, {5, 6, 6}, {2, 5, 8}},  // the speed limit is 6 per frame
      {11, -1, {5, 6, 7}, {-1, -1, -1}},  // a range of 255 stays
  };
  for (const CloneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " range " << int{c.range});
    NewPlayStage(32, 15, c.level);
    PutPlayer(1, 13);
    CharacterData& d = PutCharacter(5, 13);
    d.CloneCount = 2;
    d.Speed = 5;
    d.CloneSpeed = 1;
    d.MoveRange = c.range;
    d.CloneRange = 3;
    SetUpStage();
    ASSERT_EQ(CharacterList.size(), 3u);
    int i = 0;
    for (const Character& ch : CharacterList) {
      EXPECT_EQ(ch.Definition.Speed, c.speeds[i]);
      EXPECT_EQ(ch.Definition.MoveRange, c.ranges[i]);
      EXPECT_EQ(ch.Identity, i + 1);
      EXPECT_DOUBLE_EQ(ch.X, (5 + 16) * 32 + 8.5);
      EXPECT_DOUBLE_EQ(ch.Y, (13 + 10) * 32 + 2);
      EXPECT_TRUE(ch.Memory);
      ++i;
    }
    // The steps are applied to each character's own copy; added to the stage data, they would pile
    // up with each new attempt.
    EXPECT_EQ(d.Speed, 5);  // the stage keeps its own values
  }
}

// A cell makes CloneCount + 1 characters, so -1 makes none, and -2 must not be taken as a negative
// amount.
TEST_F(SetStageTest, ACloneCountBelowMinusOneMakesNoCharacter) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutCharacter(5, 13).CloneCount = -2;
  PutCharacter(6, 13).CloneCount = -1;
  PutCharacter(7, 13).Graphic = 0;  // no character, whatever its kind
  SetUpStage();
  EXPECT_TRUE(CharacterList.empty());
}

// An item in a character's cell is not placed in the stage but carried by that character, and each
// clone gets one of its own. The player's cell is an exception, and its item is placed as usual.
// Items are numbered by row, so the one in row 12 comes before the one in row 13.
TEST_F(SetStageTest, ItemsOnCharactersBecomeTheirDropItems) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  Cell(1, 13).Item.Graphic = 3;  // on the player's start: an ordinary item
  Cell(4, 12).Item.Graphic = 4;
  Cell(4, 12).Item.Enlarge = 0;
  PutCharacter(8, 13).CloneCount = 1;
  Cell(8, 13).Item.Graphic = 5;
  Cell(8, 13).Item.Score = 7;
  SetUpStage();
  ASSERT_EQ(ItemList.size(), 2u);  // row by row
  EXPECT_EQ(ItemList[0].Data.Graphic, 4);
  EXPECT_EQ(ItemList[1].Data.Graphic, 3);
  EXPECT_EQ(Cell(4, 12).Item.Enlarge, 1);
  EXPECT_EQ(ItemList[0].Identity, 0);
  EXPECT_EQ(ItemList[1].Identity, 1);
  EXPECT_DOUBLE_EQ(ItemList[0].X, (4 + 16) * 32 + 7);
  EXPECT_DOUBLE_EQ(ItemList[0].Y, (12 + 10) * 32 + 8);
  EXPECT_EQ(ItemList[0].Width, 18);
  EXPECT_EQ(ItemList[0].Flying, 1);
  EXPECT_EQ(ItemList[0].IsDropItem, 0);
  ASSERT_EQ(CharacterList.size(), 2u);
  for (Character& c : CharacterList) {
    Item* drop = c.DropItem();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->Data.Graphic, 5);
    EXPECT_EQ(drop->Data.Score, 7);
    EXPECT_EQ(drop->IsDropItem, 1);
    EXPECT_EQ(drop->Identity, 2);  // one scratch item, a copy each
  }
}

// A character starts out riding when the one directly below is block-like and switched on, and
// when it neither flies nor is block-like itself. The player follows the same rule. Without this,
// a walker would begin by falling onto its platform.
TEST_F(SetStageTest, WalkersAboveSolidCharactersRideThem) {
  NewPlayStage(32, 15);
  PutPlayer(1, 12);
  PutCharacter(1, 13).BlockLike = 1;  // under the player
  PutCharacter(5, 12);                // a walker
  PutCharacter(5, 13).BlockLike = 1;
  PutCharacter(7, 12).Flight = 1;  // a flyer
  PutCharacter(7, 13).BlockLike = 1;
  PutCharacter(9, 12).BlockLike = 1;  // a solid one
  PutCharacter(9, 13).BlockLike = 1;
  PutCharacter(11, 12);
  CharacterData& hidden = PutCharacter(11, 13);
  hidden.BlockLike = 1;
  hidden.AppearSwitch = 2;  // switched off
  SetUpStage();
  // Finds a character by its stage cell, allowing for the margin. If there is none, the test fails
  // and gets the first character, so that the reference stays valid; the list must not be empty.
  auto at = [](int column, int row) -> Character& {
    for (Character& c : CharacterList) {
      if (c.Cells.Left == column + 16 && c.Cells.Top == row + 10) return c;
    }
    ADD_FAILURE() << "no character at " << column << ", " << row;
    return CharacterList.front();
  };
  const Character& playerPlatform = at(1, 13);
  EXPECT_EQ(ThePlayer.Riding, 1);
  EXPECT_EQ(ThePlayer.Falling, 0);
  EXPECT_EQ(ThePlayer.RidingIdentity, playerPlatform.Identity);
  Character& walker = at(5, 12);
  const Character& platform = at(5, 13);
  EXPECT_EQ(walker.Riding, 1);
  EXPECT_EQ(walker.Falling, 0);
  EXPECT_EQ(walker.RidingIdentity, platform.Identity);
  // The platform's box is kept from the start, to measure its first movement against.
  EXPECT_DOUBLE_EQ(walker.RiddenLast.Left, platform.X);
  EXPECT_DOUBLE_EQ(walker.RiddenLast.Top, platform.Y);
  EXPECT_DOUBLE_EQ(walker.RiddenLast.Right, platform.Right);
  EXPECT_DOUBLE_EQ(walker.RiddenLast.Bottom, platform.Bottom);
  EXPECT_EQ(at(7, 12).Riding, 0);
  EXPECT_EQ(at(9, 12).Riding, 0);
  EXPECT_EQ(at(11, 12).Riding, 0);
}

// Faction 9 has no list, so that character goes to list 0 behind the player and a debug message
// reports it. The lists hold pointers to the player and to the entries of CharacterList, not
// copies. No attacks exist yet.
TEST_F(SetStageTest, BodiesJoinTheListOfTheirFaction) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13).Faction = 0;
  PutCharacter(3, 13).Faction = 3;
  PutCharacter(4, 13).Faction = 3;
  PutCharacter(5, 13).Faction = 9;  // outside the eight lists
  PlayScene& scene = SetUpStage();
  ASSERT_EQ(scene.BodyLists.size(), 8u);
  ASSERT_EQ(scene.AttackLists.size(), 8u);
  ASSERT_EQ(scene.BodyLists[0].size(), 2u);
  EXPECT_EQ(scene.BodyLists[0][0], &ThePlayer);
  EXPECT_EQ(scene.BodyLists[0][1], &CharacterList.back());
  ASSERT_EQ(scene.BodyLists[3].size(), 2u);
  EXPECT_EQ(scene.BodyLists[3][0], &CharacterList.front());
  for (const AttackList& a : scene.AttackLists) EXPECT_TRUE(a.empty());
  EXPECT_TRUE(Has(Debug(), OutOfRangeMessage));
}

// The faction lists point into CharacterList, so they have to be emptied along with it or they
// would point at destroyed characters. The eight lists themselves remain. An argument of 1 lets
// the stage data go too.
TEST_F(SetStageTest, ClearingTheObjectsEmptiesTheFactionListsWithThem) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutCharacter(3, 13);
  PlayScene& scene = SetUpStage();
  ASSERT_FALSE(scene.BodyLists[1].empty());
  scene.ClearObjects(0);
  EXPECT_TRUE(CharacterList.empty());
  EXPECT_TRUE(PlayField.empty());
  ASSERT_EQ(scene.BodyLists.size(), 8u);
  for (const BodyList& b : scene.BodyLists) EXPECT_TRUE(b.empty());
  EXPECT_FALSE(StageGrid.empty());  // kept: test play goes back to the editor with it
  scene.ClearObjects(1);
  EXPECT_TRUE(StageGrid.empty());
}

// In normal play the recorded words and their cursor move to PreviousReplay, replacing what was
// there, and recording starts empty. In replay mode the words are the input to come, so they stay
// and just the cursor goes back to 0; the previous attempt isn't touched.
TEST_F(SetStageTest, TheRunningAttemptBecomesThePreviousOne) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  CurrentReplay.Words = {1, 2, 3};
  CurrentReplay.Cursor = 3;
  PreviousReplay.Words = {9};
  SetUpStage();
  EXPECT_EQ(PreviousReplay.Words, (InputLog{1, 2, 3}));
  EXPECT_EQ(PreviousReplay.Cursor, 3);
  EXPECT_TRUE(CurrentReplay.Words.empty());
  EXPECT_EQ(CurrentReplay.Cursor, 0);

  PlayMode = kPlayReplay;  // a replay starts again from its first word
  CurrentReplay.Words = {4, 5};
  CurrentReplay.Cursor = 2;
  scene_->SetStage(StageHeader, StageGrid, CharacterList, ItemList);
  EXPECT_EQ(CurrentReplay.Words, (InputLog{4, 5}));
  EXPECT_EQ(CurrentReplay.Cursor, 0);
  EXPECT_EQ(PreviousReplay.Words, (InputLog{1, 2, 3}));
}

// A new attempt takes its time, switches and frame rate from the header, clears the stage's
// percent and saves the lives and total it began with. With the override on, the header's 50 is
// ignored and the rate stays at 60.
TEST_F(SetStageTest, EveryAttemptStartsItsTimeSwitchesAndScores) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  StageHeader.TimeLimit = 90;
  StageHeader.InitialSwitches = 0x11;
  StageHeader.StageFrameRate = 50;
  StageHeader.HitCheckLevel = 12;
  PlayStatus.Lives = 3;
  PlayStatus.TotalScore = 250;
  PlayStatus.StagePercent = 80;
  PlayScene& scene = SetUpStage();
  EXPECT_EQ(scene.TimeLeft, 90);
  EXPECT_EQ(scene.SwitchBits, 0x11u);
  EXPECT_EQ(StageHeader.Substeps, 2);  // the level's values are derived again
  EXPECT_EQ(PlayStatus.StagePercent, 0);
  EXPECT_EQ(PlayStatus.SavedLives, 3);
  EXPECT_EQ(PlayStatus.SavedTotal, 250);
  EXPECT_EQ(FrameRate, 50);
  EXPECT_TRUE(scene.StageReady);
  EXPECT_TRUE(Has(Debug(), "In SetStage"));
  EXPECT_TRUE(Has(Debug(), "Out SetStage"));

  ConstructionRecord.FrameRateOverride = 1;
  FrameRate = 60;
  PlayMode = kPlayReplay;  // a replay counts its score from 0
  scene.SetStage(StageHeader, StageGrid, CharacterList, ItemList);
  EXPECT_EQ(FrameRate, 60);
  EXPECT_EQ(PlayStatus.TotalScore, 0);
}

// The grid needs 64 * 35 = 2240 cells, more than fit in the 1000 bytes of memory reported as free.
// The scene is made here by hand so that the false result can be checked. No half-made objects may
// remain, and one box is shown before the program is asked to close.
TEST_F(SetStageTest, AGridThatCannotBeMadeStopsTheSetUp) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutCharacter(3, 13);
  plat::fake::System().memory.availPhys = 1000;
  scene_ = std::make_unique<PlayScene>();
  CurrentPlayScene = scene_.get();
  EXPECT_FALSE(scene_->SetStage(StageHeader, StageGrid, CharacterList, ItemList));
  EXPECT_FALSE(scene_->StageReady);
  EXPECT_TRUE(PlayField.empty());
  EXPECT_TRUE(CharacterList.empty());
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "メモリ不足により、ステージの初期設定に失敗しました！");
  // Reads the queue to its end, as other messages may come before or after the close.
  bool closing = false;
  plat::Message msg;
  while (plat::PeekMessage(&msg)) closing |= msg.message == plat::WM_CLOSE;
  EXPECT_TRUE(closing);
}

}  // namespace
