/*
 * Checks how one substep turns the held directions, and then the block underfoot, into the
 * player's velocity. A test sets up a stage, puts the player on a block with StandOn and calls
 * Steer, which changes the global ThePlayer but makes no move, so the position stays put.
 * Velocities and flags carry over from one Steer to the next, and several checks depend on that.
 * One test runs whole frames instead, to see landing, launch and gravity in their order.
 */
#include <cmath>
#include <vector>

#include "game/player_fixture.hpp"

namespace {

class PlayerInputTest : public kztest::PlayerTest {
 protected:
  // The player's step of one substep up to its moves, as the frame runs it.
  void Steer(PlayScene& scene, std::uint16_t directions, int substep = 1) {
    InputState input;
    input.Directions = directions;
    input.Code = DirectionCode(directions);
    scene.SubstepIndex = substep;
    // The input must come before the block: it sets Vx anew from the keys, and the block effect
    // then adds to that value, multiplies it or divides it.
    scene.ApplyPlayerInput(ThePlayer, input);
    scene.ApplyBlockEffect(ThePlayer);
  }
  // The player standing on a block of the play grid with that action.
  FieldCell& StandOn(PlayScene& scene, std::int8_t action, std::int8_t value) {
    const int column = ThePlayer.Cells.Left;
    const int row = ThePlayer.Cells.Bottom + 1;
    FieldCell& c = GridBlock(column, row);
    c.Action = action;
    c.ActionValue = value;
    // Steer makes no move that could land the player, so the floor cell is set by hand.
    ThePlayer.FloorCell = scene.CellIndex(column, row);
    return c;
  }
};

TEST_F(PlayerInputTest, AFlyerMovesEightWaysAndDriftsWithTheCamera) {
  FloorStage(11).Flight = 2;
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  // A diagonal splits speed 4 over both axes, 4 / sqrt(2) = 2.828 on each, so the flyer is no
  // faster than along one axis.
  const double d = 4.0 / std::sqrt(2.0);
  Steer(scene, kDirRight | kDirDown);  // code 9
  EXPECT_NEAR(p.Vx, 2.828427, 1e-6);
  EXPECT_DOUBLE_EQ(p.Vx, d);
  EXPECT_DOUBLE_EQ(p.Vy, d);
  EXPECT_EQ(p.WalkAnimation, 1);
  Steer(scene, kDirLeft | kDirUp);  // code 1
  EXPECT_DOUBLE_EQ(p.Vx, -d);
  EXPECT_DOUBLE_EQ(p.Vy, -d);
  Steer(scene, kDirUp);
  EXPECT_EQ(p.Vx, 0.0);
  EXPECT_EQ(p.Vy, -4.0);
  Steer(scene, 0);
  EXPECT_EQ(p.Vx, 0.0);
  EXPECT_EQ(p.Vy, 0.0);
  EXPECT_EQ(p.WalkAnimation, 0);

  // The camera's speed is added to the flyer's own on that axis alone: 2.828 + 1.0 = 3.828 across,
  // while Vy stays 2.828.
  scene.AxisX.Speed = 1.0;  // auto-scroll 10 at one substep
  scene.AxisX.AtEdge = 0;
  Steer(scene, kDirRight | kDirDown);
  EXPECT_NEAR(p.Vx, 3.828427, 1e-6);
  EXPECT_DOUBLE_EQ(p.Vy, d);
  scene.AxisX.AtEdge = 1;  // the camera stopped at its limit
  Steer(scene, kDirRight | kDirDown);
  EXPECT_DOUBLE_EQ(p.Vx, d);
}

TEST_F(PlayerInputTest, AutoScrollFromTheStageCarriesAFlyer) {
  FloorStage(11).Flight = 2;
  // Has to be in the header before the set-up, which turns the 10 into the axis speed of 1.0.
  StageHeader.AutoScrollX = 10;
  PlayScene& scene = SetUpStage();
  ASSERT_EQ(scene.AxisX.Speed, 1.0);
  Steer(scene, kDirRight | kDirDown);
  EXPECT_NEAR(ThePlayer.Vx, 3.828427, 1e-6);
}

TEST_F(PlayerInputTest, AWalkerWalksLeftWhenBothAreHeld) {
  FloorStage(11);
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  // Left wins over right rather than the two cancelling out.
  Steer(scene, kDirLeft | kDirRight);
  EXPECT_EQ(p.Vx, -4.0);
  EXPECT_EQ(p.Facing, 0);
  EXPECT_EQ(p.Anim.Cursor.CurrentSequence(), 1);
  Steer(scene, kDirRight);
  EXPECT_EQ(p.Vx, 4.0);
  EXPECT_EQ(p.Facing, 1);
  Steer(scene, kDirUp);  // a walker ignores up and down
  EXPECT_EQ(p.Vx, 0.0);
  EXPECT_EQ(p.Vy, 0.0);
  EXPECT_EQ(p.Anim.Cursor.CurrentSequence(), 0);
}

TEST_F(PlayerInputTest, InertiaGlidesAndTurnsTwiceAsHard) {
  CharacterData& d = FloorStage(11);
  d.Speed = 3;
  d.InertiaType = 1;
  d.MaxSpeed = 5;
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  // Moving right with left held is a turn: speed 3 gives 3 / 60 = 0.05 a substep, doubled to 0.1,
  // so 2.0 becomes 1.9. Vx stays out of it.
  p.InertiaVx = 2.0;
  Steer(scene, kDirLeft);
  EXPECT_DOUBLE_EQ(p.InertiaVx, 1.9);
  EXPECT_EQ(p.Vx, 0.0);
  EXPECT_EQ(p.WalkAnimation, 1);
  // No key: no stop, only the standing picture.
  p.Vx = 1.5;
  Steer(scene, 0);
  EXPECT_EQ(p.Vx, 0.0);
  EXPECT_DOUBLE_EQ(p.InertiaVx, 1.9);
  EXPECT_EQ(p.WalkAnimation, 0);
  EXPECT_EQ(p.Anim.Cursor.CurrentSequence(), 0);
}

TEST_F(PlayerInputTest, TheWalkPictureWaitsForAnAttackToEnd) {
  FloorStage(11);
  PlayScene& scene = SetUpStage();
  // Sequence 3 is neither standing (0) nor walking (1), so the walk may not replace it, and
  // WalkAnimation stays 0 although right is held.
  ThePlayer.Anim.Cursor.Start(3);
  Steer(scene, kDirRight);
  EXPECT_EQ(ThePlayer.Anim.Cursor.CurrentSequence(), 3);
  EXPECT_EQ(ThePlayer.WalkAnimation, 0);
}

TEST_F(PlayerInputTest, ASpringLaunchesTheSubstepAfterTheLanding) {
  FloorStage(11, 0.5);
  PlayScene& scene = SetUpStage();
  StandOn(scene, kBlockSpring, 7);
  StopSounds();
  Steer(scene, 0);
  Player& p = ThePlayer;
  EXPECT_NEAR(p.Vy, -10.5921, 1e-4);
  EXPECT_EQ(p.JumpHold, 22);
  EXPECT_EQ(p.JumpReady, 0);
  EXPECT_EQ(p.Jumping, 1);
  EXPECT_EQ(p.JumpEnded, 1);
  EXPECT_TRUE(Played(SoundId::Jump));

  // A spring of negative power roots a negative: no launch.
  StandOn(scene, kBlockSpring, -5);
  // Vy still holds the -10.59 of the launch above, so the zero shows that this substep replaced
  // it, and not with a NaN.
  Steer(scene, 0);
  EXPECT_EQ(p.Vy, 0.0);
  EXPECT_FALSE(std::isnan(p.Vy));
}

TEST_F(PlayerInputTest, ASpringInTheFrameRunLaunchesAfterLanding) {
  FloorStage(11, 0.5);
  // Written into the stage cell before the scene is entered, where StandOn changes the play grid
  // of a running one.
  Cell(20, 14).Block.Action = kBlockSpring;
  Cell(20, 14).Block.ActionValue = 7;
  StartPlay();
  // Placed on the cell's bottom row, it lands once gravity has taken it a
  // pixel down.
  for (int i = 0; i < 5 && !ThePlayer.ContactDown; ++i) Step();
  ASSERT_EQ(ThePlayer.ContactDown, 1);
  EXPECT_EQ(ThePlayer.Vy, 0.0);
  const double y = ThePlayer.Y;
  Step();
  // The launch comes before gravity and the move of the same frame: -10.5921 + 0.5 = -10.0921,
  // which is also the distance Y travels.
  EXPECT_NEAR(ThePlayer.Vy, -10.5921 + 0.5, 1e-4);
  EXPECT_NEAR(ThePlayer.Y, y - 10.0921, 1e-4);
}

TEST_F(PlayerInputTest, ConveyorsAddTheirSpeedEachSubstep) {
  FloorStage(12);  // 2 substeps
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  StandOn(scene, kBlockMoveRight, 3);
  // Inertia against the belt, which the belt clears. Its value 3 is spread over the 2 substeps,
  // 1.5 in each.
  p.InertiaVx = -0.5;
  Steer(scene, 0, 1);
  EXPECT_DOUBLE_EQ(p.Vx, 1.5);
  EXPECT_EQ(p.InertiaVx, 0.0);
  EXPECT_EQ(p.BlockCountdown, 1);
  Steer(scene, 0, 2);
  EXPECT_DOUBLE_EQ(p.Vx, 1.5);
  EXPECT_EQ(p.BlockCountdown, 0);
  EXPECT_EQ(p.Vy, 1.0);  // the effect's end presses down

  StandOn(scene, kBlockMoveLeft, 3);
  p.InertiaVx = 0.5;
  p.Vy = 0;
  Steer(scene, kDirRight, 1);
  // The walk of 4 / 2 = 2.0 to the right less the belt's 1.5 to the left. The inertia to the right
  // is cleared as above, with the sides swapped.
  EXPECT_DOUBLE_EQ(p.Vx, 2.0 - 1.5);
  EXPECT_EQ(p.InertiaVx, 0.0);
}

TEST_F(PlayerInputTest, AccelerateMultipliesEverySubstepOfItsFrame) {
  FloorStage(12);
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  StandOn(scene, kBlockAccelerate, 2);
  const double s = 2.0;  // speed byte 4 at 2 substeps
  // Three frames of substeps 1 and 2. Vx is 4 in each and does not grow to 8, because the input
  // resets it to 2 before the block doubles it. Vy is cleared first so that the press at the end
  // of a frame shows.
  for (int substep = 0; substep < 6; ++substep) {
    p.Vy = 0;
    Steer(scene, kDirRight, substep % 2 + 1);
    EXPECT_DOUBLE_EQ(p.Vx, 2 * s) << substep;
    EXPECT_EQ(p.Vy, substep % 2 == 1 ? 1.0 : 0.0) << substep;
  }
}

TEST_F(PlayerInputTest, AccelerateOnInertiaMovesItAwayFromZero) {
  CharacterData& d = FloorStage(12);
  d.Speed = 3;
  d.InertiaType = 1;
  d.Friction = 1;
  d.MaxSpeed = 5;
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  StandOn(scene, kBlockAccelerate, 2);
  p.InertiaVx = 0.002;
  std::vector<double> seen;
  for (int substep = 0; substep < 4; ++substep) {
    Steer(scene, 0, substep % 2 + 1);
    p.MoveX();
    seen.push_back(p.InertiaVx);
  }
  // The figures follow a push of 0.0125 in a frame's first substep and friction of 0.0025 toward
  // zero in both: -0.01 - 0.0125 + 0.0025 = -0.02, then -0.0175. The start of 0.002 is less than
  // one friction step, so it counts as zero, and from zero the push goes left.
  const std::vector<double> expected = {-0.0125, -0.01, -0.02, -0.0175};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-12) << i;
}

TEST_F(PlayerInputTest, DecelerateDividesAndZeroLeavesTheSpeed) {
  FloorStage(11);
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  StandOn(scene, kBlockDecelerate, 2);
  Steer(scene, kDirRight);
  EXPECT_DOUBLE_EQ(p.Vx, 2.0);
  // Dividing by this zero would make Vx infinite, so the walk keeps its full 4.
  StandOn(scene, kBlockDecelerate, 0);
  Steer(scene, kDirRight);
  EXPECT_DOUBLE_EQ(p.Vx, 4.0);
  EXPECT_FALSE(std::isinf(p.Vx));
}

TEST_F(PlayerInputTest, NoJumpHoldsUntilAnotherBlock) {
  FloorStage(11);
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  StandOn(scene, kBlockNoJump, 0);
  Steer(scene, 0);
  EXPECT_EQ(p.JumpBlocked, 1);
  Steer(scene, 0);
  EXPECT_EQ(p.JumpBlocked, 1);
  p.FloorCell = -1;  // in the air: stays
  Steer(scene, 0);
  EXPECT_EQ(p.JumpBlocked, 1);
  // Rewrites the action of the same cell to 0: standing on a plain block lifts the ban, which
  // being in the air did not.
  StandOn(scene, 0, 0);
  Steer(scene, 0);
  EXPECT_EQ(p.JumpBlocked, 0);
}

TEST_F(PlayerInputTest, BlocksDoNothingToFlyersOrWhenPassable) {
  FloorStage(11);
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  FieldCell& spring = StandOn(scene, kBlockSpring, 7);
  spring.ExemptFaction = 0;  // the player's faction passes it
  Steer(scene, 0);
  EXPECT_EQ(p.Vy, 0.0);
  spring.ExemptFaction = -1;
  spring.SwitchMask = 1u << 4;  // switched off
  Steer(scene, 0);
  EXPECT_EQ(p.Vy, 0.0);
  // Undone before the next case, so that just one reason at a time keeps the spring from working.
  spring.SwitchMask = 0;
  p.SetMovementType(1);
  StandOn(scene, kBlockSpring, 7);
  Steer(scene, 0);
  EXPECT_EQ(p.Vy, 0.0);
}

}  // namespace
