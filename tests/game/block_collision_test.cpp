/*
 * Checks how bodies meet the stage's blocks and the edges of the view. A test sets up a stage,
 * puts blocks into the grid, places a body overlapping them and calls one collision step of the
 * scene. The step moves the body out, sets its contact flags and returns 0, or returns 2 when the
 * contact kills. Cells are 32 pixels, so a grid cell's number times 32 is its first pixel. The
 * grid and the player are shared, so blocks and flags from an earlier step in a test stay for the
 * next one.
 */
#include "game/play_fixture.hpp"

namespace {

class BlockCollisionTest : public kztest::PlayTest {
 protected:
  // A 32 x 15 stage at the level, the player far from the cells the tests use.
  PlayScene& Stage(int level = 10) {
    NewPlayStage(32, 15, level);
    PutPlayer(20, 2);
    return SetUpStage();
  }
  // A 16 x 30 walking character of faction 1 at (x, y).
  static Character Walker(double x, double y, std::int8_t enlarge = 1) {
    // Setup comes before the position is assigned, and the AfterMove calls then refresh the far
    // edges. Faction and hit points are set in the definition, since Setup takes them from there.
    CharacterData d;
    d.Kind = CharacterOther;
    d.Graphic = 2;
    d.Enlarge = enlarge;
    d.HitPoints = 10;
    d.Faction = 1;
    Character c;
    c.Setup(50, d, nullptr);
    c.X = x;
    c.Y = y;
    c.AfterMoveX();
    c.AfterMoveY();
    return c;
  }
  // The player's box put at (x, y) without the clamps and the camera.
  static void PlaceBody(Actor& a, double x, double y) {
    // Right and Bottom are the last pixels covered, hence the less one. Collision steps read them,
    // so they have to be set together with X and Y.
    a.X = x;
    a.Y = y;
    a.Right = x + a.Width - 1;
    a.Bottom = y + a.Height - 1;
  }
};

// Column 3 covers 96 to 127, so a body at 100.7 goes to 128 and keeps its .7. On the other side
// Right 200.3 moves to 191.3, a whole 9 pixels, which takes X from 185.3 to 176.3. Keeping the
// fraction means a wall doesn't disturb subpixel positions.
TEST_F(BlockCollisionTest, WallsPushToTheCellBoundaryAndKeepTheFraction) {
  PlayScene& scene = Stage();
  GridBlock(3, 12);
  Character c = Walker(100.7, 400);
  c.InertiaVx = 2;
  EXPECT_EQ(scene.CollideLeftEdge(c), 0);
  EXPECT_DOUBLE_EQ(c.X, 128.7);
  EXPECT_EQ(c.ContactLeft, 1);
  EXPECT_EQ(c.InertiaVx, 0);
  EXPECT_DOUBLE_EQ(c.Right, 143.7);

  GridBlock(6, 12);
  Character d = Walker(185.3, 400);
  EXPECT_EQ(scene.CollideRightEdge(d), 0);
  EXPECT_DOUBLE_EQ(d.X, 176.3);
  EXPECT_EQ(d.ContactRight, 1);
  EXPECT_DOUBLE_EQ(d.Right, 191.3);  // the last pixel before the block's cell
}

// The same deadly block is a plain wall to a character, which is pushed out with result 0. For the
// player the result is 2 and X stays as it was, since no push is made.
TEST_F(BlockCollisionTest, DeadlyWallsKillThePlayerAndHoldCharacters) {
  PlayScene& scene = Stage();
  GridBlock(3, 12, kBlockDeadly);
  Character c = Walker(100.7, 400);
  EXPECT_EQ(scene.CollideLeftEdge(c), 0);
  EXPECT_DOUBLE_EQ(c.X, 128.7);
  PlaceBody(ThePlayer, 100.7, 400);
  EXPECT_EQ(scene.CollideLeftEdge(ThePlayer), 2);
  EXPECT_DOUBLE_EQ(ThePlayer.X, 100.7);

  Character flyer = Walker(100.7, 400);
  flyer.SetMoveMode(3);  // dies at blocks
  EXPECT_EQ(scene.CollideBlocksX(flyer), 2);
  Character ghost = Walker(100.7, 400);
  ghost.SetMoveMode(1);  // passes through
  EXPECT_EQ(scene.CollideBlocksX(ghost), 0);
  EXPECT_EQ(scene.CollideBlocksY(ghost), 0);
  EXPECT_DOUBLE_EQ(ghost.X, 100.7);
  EXPECT_FALSE(scene.IsBlockedAt(ghost));
  EXPECT_TRUE(scene.IsBlockedAt(Walker(100.7, 400)));
}

// The first sample is at y and the probe's far end is y + 60. Whether a block is met depends on
// the sampled rows, not on the whole stretch between them.
struct SampleCase {
  const char* name;
  bool player;
  int blockRow;
  int y;
  bool meets;
};

// An enlarge of 2 gives three samples. Row 20 starts at 640, so from 594 the third sample at 640
// just meets it, and from 593 it stops at 639 and misses, even though the far end 653 lies inside
// the row.
TEST_F(BlockCollisionTest, EdgesAreSampledOnceAtEachScaleStep) {
  // Enlarge 2: the player steps by its base height less one (23), a
  // character by 29; a block below the last sample is missed.
  const SampleCase cases[] = {
      {"player, row 19 alone", true, 19, 600, true},  // 600, 623, 646
      {"player, row 20", true, 20, 594, true},        // 594, 617, 640
      {"player, row 20 missed", true, 20, 593, false},  // 593, 616, 639
      {"player, row 21", true, 21, 600, false},
      {"character, row 19", false, 19, 600, true},  // 600, 629, 658
      {"character, row 20", false, 20, 582, true},  // 582, 611, 640
      {"character, row 20 missed", false, 20, 581, false},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The stage is built anew for each case, so no block is left from the last one. The player's
    // enlarge has to be set after that.
    PlayScene& scene = Stage();
    GridBlock(3, c.blockRow);
    Character walker = Walker(100, c.y, 2);
    ThePlayer.Definition.Enlarge = 2;
    const Actor& object = c.player ? static_cast<const Actor&>(ThePlayer) : walker;
    const long long found = scene.ProbeEdge(object, 100, c.y, 100, c.y + 60);
    EXPECT_EQ(found == scene.CellIndex(3, c.blockRow), c.meets);
  }
}

// The player spans 113 to 128 and so stands on both columns, with 127 the last pixel of column 3.
// One solid half is enough to carry it: Bottom goes from 642 to 639. Once that half is passable,
// the deadly one decides and the result is 2.
TEST_F(BlockCollisionTest, AFloorHalfSolidHalfDeadlyHoldsAndHalfPassableKills) {
  PlayScene& scene = Stage();
  GridBlock(3, 20);
  GridBlock(4, 20, kBlockDeadly);
  PlaceBody(ThePlayer, 113.5, 619);
  ThePlayer.Vy = 3;
  EXPECT_EQ(scene.CollideBlocksY(ThePlayer), 0);
  EXPECT_EQ(ThePlayer.ContactDown, 1);
  EXPECT_DOUBLE_EQ(ThePlayer.Bottom, 639);
  EXPECT_EQ(ThePlayer.Vy, 0);

  GridBlock(3, 20, kBlockPassable);
  PlaceBody(ThePlayer, 113.5, 619);
  EXPECT_EQ(scene.CollideFloor(ThePlayer), 2);
}

// At 120.5 the player's middle sample, 128, is in column 4, so that cell's action counts. A
// character has only its ends, 120 and 135, one in each column, and gets column 3.
TEST_F(BlockCollisionTest, TheFloorCellIsTheOneNearestTheMiddle) {
  PlayScene& scene = Stage();
  GridBlock(3, 20).Action = 1;
  GridBlock(4, 20).Action = 2;
  const long long column3 = scene.CellIndex(3, 20);
  const long long column4 = scene.CellIndex(4, 20);
  // The player's floor span: 113, 121, 128 around 120, then 120, 128, 135
  // around 127; a character samples only its two ends.
  PlaceBody(ThePlayer, 113.5, 619);
  EXPECT_EQ(scene.ProbeFloorSpan(ThePlayer), column3);
  EXPECT_EQ(scene.CollideFloor(ThePlayer), 0);
  EXPECT_EQ(ThePlayer.FloorCell, column3);
  ASSERT_NE(ThePlayer.Floor(), nullptr);
  EXPECT_EQ(ThePlayer.Floor()->Action, 1);
  PlaceBody(ThePlayer, 120.5, 619);
  EXPECT_EQ(scene.CollideFloor(ThePlayer), 0);
  EXPECT_EQ(ThePlayer.FloorCell, column4);
  for (double x : {113.5, 120.5}) {
    Character c = Walker(x, 612);
    PlaceBody(c, x, 612);
    EXPECT_EQ(scene.CollideFloor(c), 0);
    EXPECT_EQ(c.FloorCell, column3) << x;
  }
}

// No block is placed here: snapping works from the position alone. Bottom 641 lies in the row
// starting at 640, so it goes to 639. For the ceiling, Y 613.5 lies in the row ending at 639 and
// goes to 640 with its .5 kept.
TEST_F(BlockCollisionTest, SnappingPutsTheFeetOnTheLastRowAboveTheFloor) {
  Stage();
  Character c = Walker(700, 612);
  ASSERT_DOUBLE_EQ(c.Bottom, 641.0);
  c.Vy = 2;
  c.Falling = c.Jumping = c.FallCounter = 1;
  c.SnapToFloor();
  EXPECT_DOUBLE_EQ(c.Bottom, 639.0);
  EXPECT_EQ(c.ContactDown, 1);
  EXPECT_EQ(c.Vy, 0);
  EXPECT_EQ(c.Falling + c.Jumping + c.FallCounter, 0);
  Character d = Walker(700, 613.5);
  d.SnapToCeiling();
  EXPECT_DOUBLE_EQ(d.Y, 640.5);
  EXPECT_EQ(d.ContactUp + d.CeilingBlock + d.JumpEnded, 3);
}

// Level 10 has ten substeps a frame, so the limit is 60 calls: the 59th changes nothing and the
// 60th starts the fall. The count also runs while riding, but no fall follows from it. Only the
// player's own fall sets JumpReady.
TEST_F(BlockCollisionTest, SixFramesWithoutAFloorMakeAFall) {
  PlayScene& scene = Stage(10);  // 60 substeps
  struct Case {
    const char* name;
    bool player;
    bool riding;
  } cases[] = {{"player", true, false}, {"riding player", true, true}, {"character", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Character walker = Walker(700, 500);
    Actor& a = c.player ? static_cast<Actor&>(ThePlayer) : walker;
    PlaceBody(a, 700.5, 500);
    // Snapping also clears the Falling flag that the case before left on the player.
    a.SnapToFloor();  // landed: the count starts at 0
    a.Riding = c.riding ? 1 : 0;
    ThePlayer.JumpReady = 0;
    for (int i = 0; i < 59; ++i) scene.CollideFloor(a);
    EXPECT_EQ(a.Falling, 0);
    EXPECT_EQ(ThePlayer.JumpReady, 0);
    scene.CollideFloor(a);
    EXPECT_EQ(a.FallCounter, 60);
    const bool falls = !c.riding;
    EXPECT_EQ(a.Falling, falls ? 1 : 0);
    EXPECT_EQ(ThePlayer.JumpReady, c.player && falls ? 1 : 0);
  }
}

// A recheck finds floors and deadly blocks like the normal step, but an empty place leaves the
// fall count alone. Otherwise a second check in one substep would count twice and shorten the six
// frames.
TEST_F(BlockCollisionTest, RechecksLandWithoutCountingAFall) {
  PlayScene& scene = Stage();
  GridBlock(3, 20);
  PlaceBody(ThePlayer, 113.5, 619);
  EXPECT_EQ(scene.RecheckBlocksY(ThePlayer), 0);
  EXPECT_DOUBLE_EQ(ThePlayer.Bottom, 639);
  EXPECT_EQ(ThePlayer.FloorCell, scene.CellIndex(3, 20));
  PlaceBody(ThePlayer, 300.5, 500);
  ThePlayer.FallCounter = 0;
  EXPECT_EQ(scene.RecheckBlocksY(ThePlayer), 0);
  EXPECT_EQ(ThePlayer.FallCounter, 0);
  GridBlock(9, 15, kBlockDeadly);  // 288..319, 480..511
  PlaceBody(ThePlayer, 300.5, 500);
  EXPECT_EQ(scene.RecheckBlocksY(ThePlayer), 2);
  EXPECT_EQ(scene.RecheckBlocksX(ThePlayer), 2);
}

// A position before and after the step, with the contact flags expected on each side.
struct ScreenCase {
  double from;
  double to;
  int left, right;
};

// The view covers 512 to 1151 across and 320 to 799 down. A body 16 wide at 1136 reaches the last
// column and is put back to 1135, while 1135.9 is left alone. The scroll settings are written
// before SetUpStage, so that the scene starts with them.
TEST_F(BlockCollisionTest, ALockedCameraHoldsBodiesInTheView) {
  NewPlayStage(32, 15);
  PutPlayer(0, 13);
  StageHeader.AutoScrollX = 121;
  StageHeader.AutoScrollY = 121;
  PlayScene& scene = SetUpStage();
  ASSERT_DOUBLE_EQ(scene.AxisX.Position, 512);
  ASSERT_DOUBLE_EQ(scene.AxisY.Position, 320);
  const ScreenCase cases[] = {
      {511.9, 512.0, 1, 0}, {1136.0, 1135.0, 0, 1}, {512.0, 512.0, 0, 0}, {1135.9, 1135.9, 0, 0}};
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.from);
    ThePlayer.ClearContacts();
    ThePlayer.X = c.from;
    scene.KeepInScreenX(ThePlayer);
    EXPECT_DOUBLE_EQ(ThePlayer.X, c.to);
    EXPECT_EQ(ThePlayer.ContactLeft, c.left);
    EXPECT_EQ(ThePlayer.ContactRight, c.right);
  }
  ThePlayer.X = 700;
  ThePlayer.ClearContacts();
  ThePlayer.Y = 784.0;
  EXPECT_EQ(scene.KeepInScreenY(ThePlayer), 2);  // a walker caught below the view
  EXPECT_DOUBLE_EQ(ThePlayer.Y, 775.0);
  EXPECT_EQ(ThePlayer.ContactDown, 1);
  ThePlayer.ClearContacts();
  ThePlayer.Y = 783.9;
  EXPECT_EQ(scene.KeepInScreenY(ThePlayer), 0);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, 783.9);
  EXPECT_EQ(ThePlayer.ContactDown, 0);
  // A flyer at the same height is only held: the result is 0 and Y becomes 799 - 16 = 783. The
  // walker, 24 high, went to 799 - 24 = 775 but got the result 2.
  ThePlayer.Flying = 1;
  ThePlayer.Height = 16;
  ThePlayer.Y = 784.0;
  EXPECT_EQ(scene.KeepInScreenY(ThePlayer), 0);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, 783.0);
  EXPECT_EQ(ThePlayer.ContactDown, 1);
}

// Both coordinates are far outside the view, so clamping of either kind would show.
TEST_F(BlockCollisionTest, AFollowingCameraLeavesWalkersAlone) {
  PlayScene& scene = Stage();
  ThePlayer.X = 100;
  ThePlayer.Y = 2000;
  scene.KeepInScreenX(ThePlayer);
  EXPECT_EQ(scene.KeepInScreenY(ThePlayer), 0);
  EXPECT_DOUBLE_EQ(ThePlayer.X, 100);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, 2000);
}

// The block covers 672 to 703 and 512 to 543, and the first body starts inside it at (692, 532).
// The direct probe takes cells, not pixels: of columns 20 and 21 and rows 15 and 16, only the last
// pair holds a block.
TEST_F(BlockCollisionTest, CornersTellABlockedPlace) {
  PlayScene& scene = Stage();
  GridBlock(21, 16);
  Character inside = Walker(21 * 32 + 20, 16 * 32 + 20);
  Character free = Walker(25 * 32 + 8, 16 * 32 + 2);
  EXPECT_TRUE(scene.IsBlockedAt(inside));
  EXPECT_TRUE(inside.CornersTouchBlock());
  EXPECT_FALSE(scene.IsBlockedAt(free));
  EXPECT_FALSE(free.CornersTouchBlock());
  const long long corner =
      scene.ProbeCorners(20, 15, 21, 16, 0);  // the last of the four corners
  EXPECT_EQ(corner, scene.CellIndex(21, 16));
}

// The block is only under the player's right end at 128, as column 4 starts there. Finding it
// shows that an enlarge of 0 still gives a span that reaches both ends, instead of no samples at
// all.
TEST_F(BlockCollisionTest, AFloorSpanOfAnEnlargeBelowOneStillSamples) {
  PlayScene& scene = Stage();
  GridBlock(4, 20);
  PlaceBody(ThePlayer, 113.5, 619);
  ThePlayer.Definition.Enlarge = 0;
  EXPECT_EQ(scene.ProbeFloorSpan(ThePlayer), scene.CellIndex(4, 20));
}

}  // namespace
