/*
 * Checks how a body clamps, moves, scales and counts as visible, along with the free functions for
 * knockback, sines, truncation and item lists that go with it. Tests that need a stage build it in
 * a fixed order: NewPlayStage, PutPlayer, changes to StageHeader, then SetUpStage, because the
 * ranges and the speed limit come from that shared state. They compare positions, edges and return
 * codes with numbers worked out by hand. The last test needs no stage and watches a global change
 * counter instead.
 */
#include "game/objects/object_core.hpp"

#include <cmath>

#include "game/play_fixture.hpp"

namespace {

class ObjectCoreTest : public kztest::PlayTest {
 protected:
  // A 16 x 24 body with its box refreshed.
  static ObjectCore Body(double x, double y) {
    // Right and Bottom are the last pixels inside the box, hence 15 and 23. Cells is not filled in
    // here, so the clamp has to do it.
    ObjectCore o;
    o.Width = o.BaseWidth = 16;
    o.Height = o.BaseHeight = 24;
    o.X = x;
    o.Y = y;
    o.Right = x + 15;
    o.Bottom = y + 23;
    return o;
  }
};

struct ClampCase {
  int type;
  double from;
  double to;
  int code;
};

TEST_F(ObjectCoreTest, HorizontalClampsKeepTheirRangeAndTellWhereTheObjectWas) {
  // 32 wide: stage 512..1536, grid 0..2048; limits 2 and 4 give the camera
  // range 576..1280.
  NewPlayStage(32, 15);
  PutPlayer(3, 5);
  StageHeader.ScrollMinX = 2;
  // The upper limit is the camera's last position, so a screen width is added: 512 + 4 x 32 + 640
  // = 1280.
  StageHeader.ScrollMaxX = 4;
  SetUpStage();
  // The right edge is held too: 1270 becomes 1280 - 16 = 1264. Code 1 means beyond the camera
  // range, 2 beyond the stage, 3 stopped at the grid's edge; a camera or stage clamp that moves
  // the object answers 0.
  const ClampCase cases[] = {
      {kClampCamera, 500, 576, 0}, {kClampCamera, 1270, 1264, 0}, {kClampCamera, 700, 700, 0},
      {kClampStage, 500, 512, 0},  {kClampStage, 1530, 1520, 0},  {kClampStage, 550, 550, 1},
      {kClampStage, 600, 600, 0},  {kClampGrid, -0.5, 0, 3},      {kClampGrid, 2040, 2032, 3},
      {kClampGrid, 500, 500, 2},   {kClampGrid, 1530, 1530, 2},   {kClampGrid, 550, 550, 1},
      {kClampGrid, 600, 600, 0},   {7, 500, 500, 0},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " x " << c.from);
    ObjectCore o = Body(c.from, 400);
    EXPECT_EQ(o.ClampX(c.type), c.code);
    EXPECT_DOUBLE_EQ(o.X, c.to);
    // Type 7 clamps nothing, so the edge and the cell are only checked for the real types.
    if (c.type <= kClampGrid) {
      EXPECT_DOUBLE_EQ(o.Right, c.to + 15);
      EXPECT_EQ(o.Cells.Left, static_cast<int>(c.to) >> 5);
    }
  }
}

TEST_F(ObjectCoreTest, VerticalClampsTellAboveFromBelow) {
  // 30 high: stage 320..1280, grid 0..1600; limits 2 and 10 give 384..1120.
  NewPlayStage(32, 30);
  PutPlayer(3, 5);
  StageHeader.ScrollMinY = 2;
  StageHeader.ScrollMaxY = 10;
  SetUpStage();
  // Codes 4 to 6 repeat 1 to 3 for the lower side: at y 1100 the bottom is 1123, past 1120 but
  // inside the stage, so 4.
  const ClampCase cases[] = {
      {kClampCamera, 300, 384, 0}, {kClampCamera, 1100, 1096, 0}, {kClampStage, 300, 320, 0},
      {kClampStage, 1270, 1256, 0}, {kClampStage, 350, 350, 1},   {kClampStage, 1100, 1100, 4},
      {kClampGrid, -3, 0, 3},       {kClampGrid, 1590, 1576, 6},  {kClampGrid, 300, 300, 2},
      {kClampGrid, 1270, 1270, 5},  {kClampGrid, 350, 350, 1},    {kClampGrid, 1100, 1100, 4},
      {kClampGrid, 600, 600, 0},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " y " << c.from);
    ObjectCore o = Body(700, c.from);
    EXPECT_EQ(o.ClampY(c.type), c.code);
    EXPECT_DOUBLE_EQ(o.Y, c.to);
    EXPECT_DOUBLE_EQ(o.Bottom, c.to + 23);
  }
}

TEST_F(ObjectCoreTest, MovesAreHeldToTheSpeedLimit) {
  NewPlayStage(32, 15, 15);  // 60 px per frame at 5 substeps: 12 per substep
  PutPlayer(3, 5);
  SetUpStage();
  ObjectCore o = Body(700, 400);
  o.Vx = 20;
  o.Vy = -20;
  EXPECT_EQ(o.MoveX(kClampGrid), 0);
  EXPECT_EQ(o.MoveY(kClampGrid), 0);
  EXPECT_DOUBLE_EQ(o.X, 712);
  EXPECT_DOUBLE_EQ(o.Y, 388);
  EXPECT_DOUBLE_EQ(o.Vx, 12);
  // From 1530 the step of 0.1 puts the right edge at 1545.1, past the stage's 1536 but inside the
  // grid, so ClampX's code 2 must come back through MoveX.
  o.X = 1530;
  o.Vx = 0.1;
  EXPECT_EQ(o.MoveX(kClampGrid), 2);  // passed on
}

TEST_F(ObjectCoreTest, RescaleGrowsAboutTheCentreAndKeepsTheFeet) {
  NewPlayStage(32, 15);
  PutPlayer(3, 5);
  SetUpStage();
  ObjectCore o = Body(100, 200);
  o.Anim.Box.BaseInsetX = o.Anim.Box.BaseInsetY = 8;
  o.Anim.Box.BaseSpriteWidth = o.Anim.Box.BaseSpriteHeight = 32;
  // The 16 extra pixels of width go half to each side, 100 - 8 = 92. The 24 of height all go
  // upwards, so the feet stay at 200 + 24 = 176 + 48 = 224.
  o.Rescale(2, 1);
  EXPECT_EQ(o.Width, 32);
  EXPECT_EQ(o.Height, 48);
  EXPECT_DOUBLE_EQ(o.X, 92);
  EXPECT_DOUBLE_EQ(o.Y, 176);
  EXPECT_EQ(o.Anim.Box.InsetX, 16);
  EXPECT_EQ(o.Anim.Box.SpriteHeight, 64);
  o.Rescale(2, 2);  // nothing
  EXPECT_DOUBLE_EQ(o.X, 92);
}

TEST_F(ObjectCoreTest, OnScreenIsInclusiveOnTheNearEdges) {
  NewPlayStage(32, 15);
  PutPlayer(0, 5);
  PlayScene& scene = SetUpStage();
  const double cx = scene.AxisX.Position;
  const double cy = scene.AxisY.Position;
  ObjectCore o = Body(cx - 15, cy + 100);  // right edge on the camera's x
  EXPECT_TRUE(o.IsOnScreen());
  // The far edge is exclusive: the screen's last column is cx + 639. The flag for an axis makes
  // IsInView accept the same object.
  o = Body(cx + 640, cy + 100);
  EXPECT_FALSE(o.IsOnScreen());
  EXPECT_TRUE(o.IsInView(true, false));
  o = Body(cx + 100, cy + 480);
  EXPECT_FALSE(o.IsOnScreen());
  EXPECT_TRUE(o.IsInView(false, true));
}

TEST_F(ObjectCoreTest, FrictionStopsAtZeroFromEitherSide) {
  ObjectCore o;
  o.Friction = 0.3;
  for (double v0 : {1.0, -1.0, 0.2, -0.2, 0.0}) {
    double v = v0;
    o.ApplyFriction(v);
    // Taking 0.3 from 0.2 would turn the object round, so speeds within the friction become
    // exactly 0.
    const double expected = std::fabs(v0) <= 0.3 ? 0.0 : (v0 > 0 ? v0 - 0.3 : v0 + 0.3);
    EXPECT_DOUBLE_EQ(v, expected) << v0;
  }
}

TEST_F(ObjectCoreTest, KnockbackSplitsItsStrengthAlongTheDirection) {
  NewPlayStage(32, 15, 11);  // b = 1
  double x = 7;
  double y = 7;
  // The expected speed is the positive root of v x v + v = 128, with 128 = 4 x 32. With no
  // direction both speeds become 0, while a strength of 0 leaves them as they were.
  KnockbackVelocity(x, y, 4, 3, 0);
  EXPECT_NEAR(x, (std::sqrt(513.0) - 1) / 2, 1e-12);
  EXPECT_NEAR(x, 10.82, 0.005);
  EXPECT_EQ(y, 0.0);
  KnockbackVelocity(x, y, 4, 0, 0);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  x = y = 7;
  KnockbackVelocity(x, y, 0, 3, 1);
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(y, 7.0);
  KnockbackVelocity(x, y, 4, -1, 1);  // half each way, signs kept
  EXPECT_NEAR(x, -(std::sqrt(1 + 256.0) - 1) / 2, 1e-12);
  EXPECT_NEAR(y, (std::sqrt(1 + 256.0) - 1) / 2, 1e-12);
}

TEST_F(ObjectCoreTest, ClonesAddWithinTheSpeedLimitAndTheRangeWithinTen) {
  NewPlayStage(32, 15, 10);  // 60 per frame
  std::int8_t speed = 58;
  std::int8_t range = 9;
  AddClamped(speed, 5, &range, 3);
  EXPECT_EQ(speed, 60);
  EXPECT_EQ(range, 10);
  speed = -58;
  range = 1;
  AddClamped(speed, -5, &range, -3);
  EXPECT_EQ(speed, -60);
  EXPECT_EQ(range, 0);
  range = -1;  // 255
  // A range byte of -1 is left alone whatever is added, and a null range means that only the speed
  // changes.
  AddClamped(speed, 0, &range, 3);
  EXPECT_EQ(range, -1);
  AddClamped(speed, 1, nullptr, 3);
  EXPECT_EQ(speed, -59);
}

TEST_F(ObjectCoreTest, PerSubstepValuesAndSines) {
  NewPlayStage(32, 15, 2);  // b = 2
  EXPECT_DOUBLE_EQ(PerSubstep(5), 2.5);
  // The value counts in hundredths and is divided by b twice: 20 / 100 / 4 = 0.05.
  EXPECT_DOUBLE_EQ(PerSubstepSquared(20), 0.05);
  // A period of 120 frames: at the start the velocity is the peak and the
  // acceleration 0; the phase steps and wraps at 360 x b.
  int phase = 0;
  const double h = 3 * std::acos(-1.0) / 180;
  EXPECT_NEAR(SineVelocity(96, 3, phase, 1, 0), 96 * h / 2, 1e-12);
  EXPECT_EQ(phase, 1);
  phase = 719;
  // Phase 719 is frame 359.5 at two substeps. The second derivative brings h twice and b twice,
  // hence the division by 4; the step to 720 then wraps to 0.
  EXPECT_NEAR(SineAcceleration(96, 3, phase, 1, 0), -96 * h * h * std::sin(h * 359.5) / 4, 1e-12);
  EXPECT_EQ(phase, 0);
}

TEST_F(ObjectCoreTest, TruncationGoesTowardZeroAndHoldsRunawayValues) {
  EXPECT_EQ(TruncInt(2.9), 2);
  EXPECT_EQ(TruncInt(-2.9), -2);
  EXPECT_EQ(TruncInt(1e300), 2147483647);
  EXPECT_EQ(TruncInt(-1e300), -2147483647 - 1);
  EXPECT_EQ(TruncInt(std::nan("")), 0);
  // The fraction is dropped before the division by 32, so -0.5 still lies in cell 0, and -32.5
  // becomes -32, which is cell -1.
  EXPECT_EQ(CellOf(-0.5), 0);
  EXPECT_EQ(CellOf(-32.5), -1);
}

TEST_F(ObjectCoreTest, ItemListAccessorsFollowTheIndexRule) {
  ItemListRec items(3);
  for (int i = 0; i < 3; ++i) items[i].Identity = 10 + i;
  EXPECT_EQ(ItemCount(items), 3);
  EXPECT_EQ(ItemAt(items, 2).Identity, 12);
  // An index outside the list gives the first item and a debug message. An empty list has no first
  // item, so there it throws.
  EXPECT_EQ(ItemAt(items, 3).Identity, 10);
  EXPECT_EQ(ItemAt(items, -1).Identity, 10);
  EXPECT_TRUE(Has(Debug(), OutOfRangeMessage));
  Item* at = EraseItem(items, &items[1]);
  EXPECT_EQ(ItemCount(items), 2);
  EXPECT_EQ(at, &items[1]);
  EXPECT_EQ(at->Identity, 12);  // the next item moved into the place
  ItemListRec none;
  EXPECT_THROW(ItemAt(none, 0), std::out_of_range);
}

}  // namespace

namespace {

// Whoever keeps a list of active objects trusts the count to move whenever
// any object gains or loses the flag, including objects made, copied or
// destroyed with it set, and only then.
TEST(CountedFlagTest, EveryGainOrLossOfTheFlagIsCounted) {
  // Measures the difference of the global counter, so changes made by earlier tests do not matter.
  auto counted = [](auto change) {
    const std::uint64_t before = CountedFlag::Changes();
    change();
    return CountedFlag::Changes() - before;
  };
  ObjectCore a;
  EXPECT_EQ(counted([&] { a.Active = 0; }), 0u);  // no change
  EXPECT_EQ(counted([&] { a.Active = 1; }), 1u);
  EXPECT_EQ(counted([&] { a.Active = 1; }), 0u);
  EXPECT_EQ(counted([&] { ObjectCore copy(a); }), 2u);  // made set, destroyed set
  EXPECT_EQ(counted([&] { ObjectCore off; }), 0u);
  ObjectCore b;
  // Assignment counts only if the target's own flag changes: b goes from 0 to 1 once, and
  // repeating it adds nothing.
  EXPECT_EQ(counted([&] { b = a; }), 1u);
  EXPECT_EQ(counted([&] { b = a; }), 0u);
  EXPECT_EQ(counted([&] { a.Active = 0; }), 1u);
  EXPECT_EQ(b.Active, 1);
  EXPECT_EQ(a.Active, 0);
}

}  // namespace
