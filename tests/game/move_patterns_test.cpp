/*
 * Pins how each movement pattern steers a character, by exact positions, velocities and the
 * substep on which it turns. Runners are put into the grid with a pattern, a speed and a range,
 * and Start makes them live. Glide then runs the pattern and the motion without collisions,
 * Substep is used where walls and floors count, and some tests call a pattern's function directly
 * to read the velocity it sets. Speeds are given per frame, so level 1, with one substep a frame,
 * lets them be read as pixels per step. The last test compares two ways of copying a character for
 * a probe.
 */
#include <cmath>
#include <vector>

#include "game/character_fixture.hpp"

namespace {

using kztest::CharacterTest;

// A flyer's own motion for one substep, without collisions.
void Glide(PlayScene& scene, Character& c) {
  // The pattern sets the velocity first and the two moves then apply it, so a turn already shows
  // in the motion of the same substep.
  c.UpdateActions(ThePlayer, scene.EnemyShots);
  c.MoveX();
  c.MoveY();
}

TEST_F(CharacterTest, SideSwingATurnsAfterItsRangeAtAnySubstepCount) {
  struct Case {
    int level;
    std::vector<int> flips;  // substeps
  };
  // A range of 3 cells is 96 pixels. At 2 a frame the runner is past it after 49 frames, at 98,
  // and turns on the next substep: 49 * b + 1, which is 50 for b = 1 and 491 for b = 10. The way
  // back takes as many substeps, giving 100 and 982.
  for (const Case& k : {Case{1, {50, 100}}, Case{10, {491, 982}}}) {
    NewStage(k.level);
    PutRunner(3, 5, kMoveSideSwingA, 2).MoveRange = 3;
    PlayScene& scene = Start();
    Character& c = CharacterList.front();
    const double start = c.X;
    std::vector<int> flips;
    const int b = StageHeader.Substeps;
    for (int s = 1; s <= 100 * b; ++s) {
      const int facing = c.Facing;
      Glide(scene, c);
      if (c.Facing != facing) flips.push_back(s);
      if (s == 49 * b) {
        EXPECT_NEAR(c.X - start, 98, 1e-9) << "level " << k.level;
      }
      // Checked for b = 1 alone: the turning substep already moves back, so 50 steps of -2 lead
      // from 98 to -2. With b = 10 the second turn, at 982, comes before substep 990.
      if (s == 99 * b && b == 1) {
        EXPECT_NEAR(c.X - start, -2, 1e-9) << "level " << k.level;
      }
    }
    EXPECT_EQ(flips, k.flips) << "level " << k.level;
  }
}

TEST_F(CharacterTest, SwingsWithoutARangeStand) {
  for (int pattern : {kMoveSideSwingA, kMoveVerticalSwingA, kMoveBoss}) {
    NewStage();
    PutRunner(3, 5, pattern, 2).MoveRange = 0;
    PlayScene& scene = Start();
    Character& c = CharacterList.front();
    EXPECT_EQ(c.PatternRange, 0);
    const double x = c.X;
    const double y = c.Y;
    for (int s = 0; s < 200; ++s) Glide(scene, c);
    // The boss is left out because its sideways motion comes from its place in the view and not
    // from a range.
    if (pattern != kMoveBoss) {
      EXPECT_DOUBLE_EQ(c.X, x) << "pattern " << pattern;
    }
    EXPECT_DOUBLE_EQ(c.Y, y) << "pattern " << pattern;
  }
}

TEST_F(CharacterTest, AGroundTurnWalkerTurnsAtAWallOneStepLate) {
  NewStage(1);
  for (int column = 0; column < 32; ++column) PutBlock(column, 14);
  PutBlock(6, 13);  // grid column k = 22
  PutRunner(5, 13, kMoveGroundTurn, 2, 0);
  PlayScene& scene = Start();
  Character& c = CharacterList.front();
  const double wall = 32 * 22;
  std::vector<double> rightAtStart;
  std::vector<int> facing;
  for (int s = 1; s <= 5; ++s) {
    rightAtStart.push_back(c.Right);
    Substep(scene, c);
    facing.push_back(c.Facing);
  }
  EXPECT_DOUBLE_EQ(rightAtStart[3], wall - 2.5);  // substep 4
  // The turn shows at substep 4, but that substep still carries the old velocity and moves the
  // walker 2 pixels on, from 2.5 to 0.5 before the wall. Substep 5 is the first to move it back.
  EXPECT_EQ(facing, (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(rightAtStart[4], wall - 0.5);  // it still stepped on
  EXPECT_DOUBLE_EQ(c.Right, wall - 2.5);
}

TEST_F(CharacterTest, AGroundTurnWalkerTurnsBackAtTheEdgeOfItsFloor) {
  NewStage(1);
  for (int column = 3; column <= 6; ++column) PutBlock(column, 14);
  PutRunner(5, 13, kMoveGroundTurn, 2, 0);
  PlayScene& scene = Start();
  Character& c = CharacterList.front();
  double rightmost = 0;
  double leftmost = 1e9;
  // 300 steps of 2 pixels are 600, several times the 128 pixel floor, so both ends are reached.
  // The limits below allow the box to stand out by up to half a cell.
  for (int s = 0; s < 300; ++s) {
    Substep(scene, c);
    rightmost = std::max(rightmost, c.Right);
    leftmost = std::min(leftmost, c.X);
  }
  EXPECT_EQ(c.Falling, 0);  // never walked off
  EXPECT_LT(rightmost, 32 * (6 + 16 + 1) + 16);
  EXPECT_GT(leftmost, 32 * (3 + 16) - 16);
}

TEST_F(CharacterTest, ACircleStartsAtItsBottomOrTopAndCloses) {
  struct Case {
    int facing, speed;
    double offset;  // from the placed position
    int firstVxSign;
  };
  // The range of 2 cells is the radius, 64 pixels. Facing 1 starts at the bottom and facing 0 at
  // the top, since Y grows downward; a negative speed runs the same circle the other way.
  const Case cases[] = {{1, 3, 64, 1}, {0, 3, -64, -1}, {1, -3, 64, -1}};
  for (const Case& k : cases) {
    NewStage(1);
    CharacterData& d = PutRunner(10, 5, kMoveCircle, k.speed);
    d.MoveRange = 2;
    d.Facing = static_cast<std::uint8_t>(k.facing);
    PlayScene& scene = Start();
    Character& c = CharacterList.front();
    EXPECT_DOUBLE_EQ(c.Y, 482 + k.offset) << "facing " << k.facing << " speed " << k.speed;
    const double x = c.X;
    const double y = c.Y;
    Glide(scene, c);
    EXPECT_EQ(c.Vx > 0 ? 1 : -1, k.firstVxSign) << "facing " << k.facing << " speed " << k.speed;
    // At the bottom or top the motion is nearly level: a first step of 3 degrees changes the
    // height by 64 * (1 - cos 3), about 0.09.
    EXPECT_NEAR(c.Vy, 0, 0.2);
    // The Glide above was frame 1, so this makes 120 frames, and 120 steps of 3 degrees are one
    // full turn.
    for (int frame = 2; frame <= 120; ++frame) Glide(scene, c);
    EXPECT_NEAR(c.X, x, 1e-6) << "facing " << k.facing << " speed " << k.speed;
    EXPECT_NEAR(c.Y, y, 1e-6) << "facing " << k.facing << " speed " << k.speed;
  }
}

TEST_F(CharacterTest, AFlyingHomerWithANegativeSpeedFleesDiagonally) {
  NewStage(1);
  CharacterData& d = PutRunner(10, 5, kMoveHoming, -3);
  d.Damage = 1;
  Start();
  Character& c = CharacterList.front();
  const double m = 3 / std::sqrt(2.0);
  // Centres: the character's x + 8, y + 15; the player's x + 8, y + 12.
  ThePlayer.X = c.X;
  // The 3 evens out the two centre offsets, 15 and 12, so the centres coincide. With no direction
  // to flee in, the homer goes right and down.
  ThePlayer.Y = c.Y + 3;
  MovePatternHoming(c, ThePlayer);
  EXPECT_NEAR(c.Vx, m, 1e-12);
  EXPECT_NEAR(c.Vy, m, 1e-12);
  EXPECT_NEAR(c.Vx, 2.1213, 1e-4);
  // The player is twice as far away across as down, yet both parts of the velocity have the same
  // size: fleeing picks a diagonal by the signs alone.
  ThePlayer.X = c.X + 100;
  ThePlayer.Y = c.Y + 50;
  MovePatternHoming(c, ThePlayer);
  EXPECT_NEAR(c.Vx, -m, 1e-12);
  EXPECT_NEAR(c.Vy, -m, 1e-12);
  EXPECT_EQ(c.Facing, 0);
  // With a dead player there is nothing to flee from, and the velocity is cleared instead of kept.
  ThePlayer.Dead = 1;
  MovePatternHoming(c, ThePlayer);
  EXPECT_DOUBLE_EQ(c.Vx, 0);
  EXPECT_DOUBLE_EQ(c.Vy, 0);
}

TEST_F(CharacterTest, AHomerWithAPositiveSpeedComesStraightAtThePlayer) {
  NewStage(1);
  PutRunner(10, 5, kMoveHoming, 5).Damage = 1;
  Start();
  Character& c = CharacterList.front();
  ThePlayer.X = c.X + 300;
  // The 3 lines up the centres, leaving offsets of 300 and 400 and a distance of 500. Speed 5
  // along that line is 3 across and 4 down.
  ThePlayer.Y = c.Y + 3 + 400;
  MovePatternHoming(c, ThePlayer);
  EXPECT_NEAR(c.Vx, 3, 1e-12);
  EXPECT_NEAR(c.Vy, 4, 1e-12);
  EXPECT_EQ(c.Facing, 1);
}

TEST_F(CharacterTest, AChargerAimsOnceAndAChargerWithoutSpeedNeverMoves) {
  NewStage(1);
  PutRunner(10, 5, kMoveCharge, 5);
  PutRunner(12, 5, kMoveCharge, 0);
  PlayScene& scene = Start();
  Character& charger = Nth(0);
  ThePlayer.X = charger.X + 300;
  ThePlayer.Y = charger.Y + 3 + 400;
  Glide(scene, charger);
  EXPECT_NEAR(charger.Vx, 3, 1e-12);
  EXPECT_NEAR(charger.Vy, 4, 1e-12);
  ThePlayer.X = charger.X - 500;  // it does not follow
  Glide(scene, charger);
  EXPECT_NEAR(charger.Vx, 3, 1e-12);
  EXPECT_NEAR(charger.Vy, 4, 1e-12);
  Character& still = Nth(1);
  const double x = still.X;
  for (int s = 0; s < 10; ++s) Glide(scene, still);
  EXPECT_DOUBLE_EQ(still.X, x);
  // The flag is set although the runner has no speed, so it has used up its one aim as well.
  EXPECT_EQ(still.PatternFlag, 1);
}

TEST_F(CharacterTest, ABossKeepsToItsSideOfTheView) {
  struct Case {
    int facing;
    int edge;         // screen left facing left, screen right facing right
    bool playerNear;  // the player on the side the boss would go to
    double vx;
  };
  // Facing left, the boss rests while its left edge is at 608 to 624; facing right, while its
  // right edge is at 16 to 32. Outside that band it moves back in at SubSpeed, but towards the
  // player's side alone: at 625 it goes left if the player is there and otherwise stands.
  const Case cases[] = {
      {0, 600, true, 2},   {0, 608, true, 0},   {0, 624, true, 0},   {0, 625, true, -2},
      {0, 625, false, 0},  {1, 33, true, -2},   {1, 32, true, 0},    {1, 16, true, 0},
      {1, 15, true, 2},    {1, 15, false, 0},
  };
  for (const Case& k : cases) {
    NewStage(1);
    CharacterData& d = PutRunner(10, 5, kMoveBoss, 0, 0);
    d.SubSpeed = 2;
    PlayScene& scene = Start();
    ASSERT_DOUBLE_EQ(scene.AxisX.Position, 512);
    Character& c = CharacterList.front();
    c.Facing = k.facing;
    // The table gives the right edge for a boss facing right, and the box is 32 wide, so its left
    // edge lies 31 pixels before that.
    const int left = k.facing ? k.edge - 31 : k.edge;
    c.X = 512 + c.Anim.Box.InsetX + left;
    // The player's screen box: left 32 where it stands; far right or far left.
    if (k.facing == 0 && !k.playerNear) ThePlayer.X = 512 + 8 + 630;
    if (k.facing == 1 && !k.playerNear) ThePlayer.X = 512 + 8 - 20;
    c.Vx = 0;
    MovePatternBoss(c, ThePlayer);
    EXPECT_DOUBLE_EQ(c.Vx, k.vx) << "facing " << k.facing << " edge " << k.edge
                                 << (k.playerNear ? "" : " player away");
  }
}

TEST_F(CharacterTest, AVerticalSwingerUpToABlockTurnsBeforeIt) {
  NewStage(1);
  PutBlock(10, 7);
  CharacterData& d = PutRunner(10, 5, kMoveVerticalSwingA, 2, 2);
  // A range of -1 means no fixed distance: the swing goes on until a block is met.
  d.MoveRange = -1;
  PlayScene& scene = Start();
  Character& c = CharacterList.front();
  int flipped = 0;
  for (int frame = 1; frame <= 40 && !flipped; ++frame) {
    Substep(scene, c);
    if (c.Facing == 0) flipped = frame;
  }
  // From row 5 to the top of the block there are 32 pixels, 16 steps of 2, so it is the 17th step
  // that would enter it.
  EXPECT_EQ(flipped, 17);  // the probe one step ahead meets the block at y 544
  Substep(scene, c);
  EXPECT_LT(c.Vy, 0);
  EXPECT_LT(c.Bottom, 544);
}

TEST_F(CharacterTest, AMovementByteWithoutARowStands) {
  // Values past the end of the table and below 0 both fall back on standing still, so an odd byte
  // in a stage cannot index outside the table.
  EXPECT_EQ(MovePatternFor(12), MovePatternHandlers[kMoveStationary]);
  EXPECT_EQ(MovePatternFor(-1), MovePatternHandlers[kMoveStationary]);
  EXPECT_EQ(MovePatternFor(kMoveBoss), &MovePatternBoss);
  NewStage(1);
  PutRunner(10, 5, 12, 3);
  PutRunner(11, 5, -5, 3);
  PlayScene& scene = Start();
  for (Character& c : CharacterList) {
    const double x = c.X;
    for (int s = 0; s < 10; ++s) Glide(scene, c);
    EXPECT_DOUBLE_EQ(c.X, x);
  }
}

}  // namespace

namespace {

TEST_F(CharacterTest, AProbeCopyMovesAsAWholeCopyDoes) {
  NewStage(10);
  PutBlock(4, 6);
  PutRunner(3, 5, kMoveGroundTurn, 2, 0);
  PutRunner(5, 5, kMoveSideStraight, 3, 2).Enlarge = 2;
  PutRunner(7, 5, kMoveStationary, 0, 0).BlockLike = 1;
  PutRunner(9, 5, kMoveCircle, 3, 1).MoveRange = 1;
  PlayScene& scene = Start();
  int k = 0;
  // Each of the four runners gets a different mix of velocity, push, floor cell and riding, so
  // that a field the lean copy leaves out shows up as a difference. A field newly read by MoveX,
  // MoveY or ProbeEdge has to be added to CopyMovementFrom too.
  for (Character& c : CharacterList) {
    c.Vx = 1.5 - k;
    c.Vy = 0.75 * k;
    c.PushVx = k == 1 ? 2.0 : 0.0;
    c.PushVy = k == 0 ? 1.0 : k == 2 ? -0.5 : 0.0;
    c.PrevPushVy = 0.25;
    c.InertiaVx = 0.5;
    c.InertiaVy = -0.25;
    c.Friction = 0.01;
    c.FloorCell = k == 0 ? scene.CellIndex(4 + 16, 6 + 10) : -1;
    c.Riding = k == 3;
    Character whole;
    whole.CopyForProbe(c);
    Character lean;
    lean.CopyMovementFrom(c);
    EXPECT_EQ(lean.MoveX(), whole.MoveX()) << k;
    EXPECT_EQ(lean.MoveY(), whole.MoveY()) << k;
    for (auto [a, b] : {std::pair{lean.X, whole.X}, {lean.Y, whole.Y}, {lean.Right, whole.Right},
                        {lean.Bottom, whole.Bottom}, {lean.Vx, whole.Vx}, {lean.Vy, whole.Vy},
                        {lean.PushVy, whole.PushVy}, {lean.PrevPushVy, whole.PrevPushVy},
                        {lean.InertiaVx, whole.InertiaVx}, {lean.HitBox2.Box.Left, whole.HitBox2.Box.Left},
                        {lean.HitBox1.Box.Bottom, whole.HitBox1.Box.Bottom}}) {
      EXPECT_DOUBLE_EQ(a, b) << k;
    }
    EXPECT_EQ(lean.Cells.Right, whole.Cells.Right) << k;
    EXPECT_EQ(lean.Cells.Bottom, whole.Cells.Bottom) << k;
    // One x for both ends makes the probe a vertical line down the right edge of the moved box.
    const int x = TruncInt(lean.Right);
    EXPECT_EQ(scene.ProbeEdge(lean, x, TruncInt(lean.Y), x, TruncInt(lean.Bottom)),
              scene.ProbeEdge(whole, x, TruncInt(whole.Y), x, TruncInt(whole.Bottom)))
        << k;
    ++k;
  }
  // Makes sure the loop really met all four runners, as an empty list would pass without a single
  // comparison.
  EXPECT_EQ(k, 4);
}

}  // namespace
