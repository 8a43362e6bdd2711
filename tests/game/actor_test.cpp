/*
 * Checks how the player and other characters turn stored definitions and action pages into hit
 * points, motion, pushes, warps, sounds and screen boxes. Tests that depend on scaling build a
 * stage first, because its level and gravity decide how per-frame values become per-substep ones.
 * They then call single actor methods on a character held in a local variable, or on the global
 * player, with no frame loop in between. The stage header and the player are shared state, so a
 * stage set up later in a test replaces the conditions for the calls after it.
 */
#include "game/objects/actor.hpp"

#include <cmath>

#include "game/play_fixture.hpp"

namespace {

class ActorTest : public kztest::PlayTest {
 protected:
  // The order matters: the stage is made, the player is put on it, and only then is the scene set
  // up. PutPlayer counts cells of the stage proper, while GridBlock counts cells of the whole grid
  // with its margins, so equal numbers mean different places.
  PlayScene& Stage(int level = 10, double gravity = 0.4) {
    NewPlayStage(32, 15, level, gravity);
    PutPlayer(20, 13);
    return SetUpStage();
  }
  // X and Y are assigned after Setup, so the two AfterMove calls are needed to bring Right and
  // Bottom in line: a body 16 wide at X 764.5 has its Right at 779.5.
  static Character Walker(double x, double y, std::uint8_t hp = 10) {
    CharacterData d;
    d.Kind = CharacterOther;
    d.Graphic = 2;
    d.Enlarge = 1;
    d.HitPoints = hp;
    Character c;
    c.Setup(50, d, nullptr);
    c.X = x;
    c.Y = y;
    c.AfterMoveX();
    c.AfterMoveY();
    return c;
  }
  static ActionPage Page(std::int8_t type, std::int8_t timing, std::int8_t interval,
                         std::int8_t duration) {
    ActionPage p;
    p.Type = type;
    p.Timing = timing;
    p.Interval = interval;
    p.Duration = duration;
    return p;
  }
};

// The bar is 50 long at full health, so 6 of 10 points give 30. BarChange is the applied change on
// the same scale: from 3, a gain of 20 is cut at the definition's 10, and those 7 points make 35.
// ChangeHp returns true when the points are at 0 afterwards.
TEST_F(ActorTest, HitPointsMoveTheBarAndReportTheEnd) {
  Character c = Walker(700, 500);
  c.Hp = 3;
  EXPECT_FALSE(c.ChangeHp(20));
  EXPECT_EQ(c.Hp, 10);
  EXPECT_EQ(c.BarLength, 50);
  EXPECT_DOUBLE_EQ(c.BarChange, 35.0);
  EXPECT_DOUBLE_EQ(c.BarChangeStep, 35.0 / 60);
  EXPECT_EQ(c.BarFramesLeft, 120);
  EXPECT_FALSE(c.ChangeHp(-4));
  EXPECT_EQ(c.Hp, 6);
  EXPECT_EQ(c.BarLength, 30);
  EXPECT_DOUBLE_EQ(c.BarChange, -20.0);
  EXPECT_TRUE(c.ChangeHp(-9));
  EXPECT_EQ(c.Hp, 0);
  EXPECT_TRUE(c.ChangeHp(0));  // already at 0

  // 255 hit points mean a character that can't be hurt: even a loss of 1000 changes nothing and
  // leaves the bar's frame count at 0.
  Character tough = Walker(700, 500, 255);
  EXPECT_FALSE(tough.ChangeHp(-1000));
  EXPECT_EQ(tough.Hp, 255);
  EXPECT_EQ(tough.BarFramesLeft, 0);
}

// The floor cell, the dead flag and the falling flag are given other values first or left to the
// load, to show that loading resets them. A FloorCell of -1 means no floor. At b = 2 a frame has
// two substeps, so a maximum speed of 5 becomes 2.5.
TEST_F(ActorTest, ADefinitionStartsFallingWithItsOwnHitPoints) {
  NewPlayStage(32, 15, 12);  // b = 2
  CharacterData d;
  d.HitPoints = 7;
  d.Transparent = 1;
  d.Friction = 20;
  d.MaxSpeed = 5;
  Character c;
  c.FloorCell = 4;
  c.Dead = 1;
  c.LoadDefinition(&d);
  EXPECT_EQ(c.Hp, 7);
  EXPECT_EQ(c.Transparent, 1);
  EXPECT_EQ(c.Falling, 1);
  EXPECT_EQ(c.Dead, 0);
  EXPECT_EQ(c.FloorCell, -1);
  EXPECT_DOUBLE_EQ(c.Friction, 0.05);
  EXPECT_DOUBLE_EQ(c.MaxSpeed, 2.5);
}

// One page and the state it should become. Interval, countdown, duration and repeat are counted in
// substeps, and speed is in pixels per substep.
struct PageCase {
  const char* name;
  int level;
  ActionPage page;
  int interval, countdown, duration, repeat;
  double speed;
};

// A page's time unit is six frames: 6 substeps at level 11, 12 at level 12 and 60 at level 10. So
// interval 3 at level 12 gives 36, and interval 6 at level 10 gives 360. MoveA's Impact 2 is 32
// pixels, spread over the 6 substeps of duration 1. A duration of 0 must give speed 0, as there is
// nothing to divide by.
TEST_F(ActorTest, PagesBecomeActionStatesInSubsteps) {
  ActionPage moveA = Page(kActionMoveA, 0, 0, 1);
  moveA.Impact = 2;
  ActionPage jump = Page(kActionJump, 0, 0, 5);
  ActionPage accel = Page(kActionAccelMove, 0, 0, 0);
  accel.Speed = 12;
  ActionPage noTime = Page(kActionMoveA, 0, 0, 0);
  noTime.Impact = 2;
  const PageCase cases[] = {
      {"shot, use time 5 at b = 2", 12, Page(kActionShot, 0, 3, 5), 36, 36, 60, 12, 0},
      {"countdown below 0 is 0", 10, Page(kActionShot, 10, 6, 0), 360, 0, 0, 0, 0},
      {"MoveA: the distance over the use time", 11, moveA, 0, 0, 6, 6, 32.0 / 6},
      {"AccelMove per frame", 12, accel, 0, 0, 0, 0, 12.0 / 2 / 2 / 60},
      {"MoveA without a use time moves nothing", 11, noTime, 0, 0, 0, 0, 0},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Stage(c.level);
    ActionState s;
    s.Page = c.page;
    ThePlayer.BuildActionState(s, c.page);
    EXPECT_EQ(s.Interval, c.interval);
    EXPECT_EQ(s.Countdown, c.countdown);
    EXPECT_EQ(s.Duration, c.duration);
    EXPECT_EQ(s.RepeatStep, c.repeat);
    EXPECT_DOUBLE_EQ(s.Speed, c.speed);
  }
  Stage(11, 0.5);
  ActionState s;
  ThePlayer.BuildActionState(s, jump);
  EXPECT_DOUBLE_EQ(s.Speed, ThePlayer.JumpSpeed(5));
  // Warp distance counts half cells of 16 pixels, so 3 gives 48.
  ActionPage warp = Page(kActionWarp, 0, 0, 3);
  ThePlayer.BuildActionState(s, warp);
  EXPECT_DOUBLE_EQ(s.WarpDistance, 48);
}

// Five half cells are 80 pixels. With gravity 0.5 taken off before each substep's move, the start
// speed v satisfies v * v - 0.5 * v = 80, which gives 9.1978; up is negative. The hold limit is
// the number of substeps until gravity has used that speed up: 9.1978 / 0.5 is 18.4, so 19, and
// the player's 17.98 gives 18.
TEST_F(ActorTest, JumpsFollowGravityAndThePlayerJumpsALittleLess) {
  Stage(11, 0.5);  // b = 1
  Character c = Walker(700, 500);
  EXPECT_NEAR(c.JumpSpeed(5), -9.1978, 5e-5);
  EXPECT_NEAR(ThePlayer.JumpSpeed(5), -8.9908, 5e-5);
  EXPECT_EQ(JumpHoldLimit(c.JumpSpeed(5)), 19);
  EXPECT_EQ(JumpHoldLimit(ThePlayer.JumpSpeed(5)), 18);
  EXPECT_EQ(c.JumpSpeed(-5), 0.0);  // no root of a negative
  // Without a downward gravity a jump would never come back, so both the speed and the hold limit
  // are 0. The level is set again after the header's gravity changes, before the two are asked
  // for.
  for (double gravity : {0.0, -0.3}) {
    SCOPED_TRACE(gravity);
    StageHeader.Gravity = gravity;
    SetHitCheckLevel(StageHeader, 11);
    EXPECT_EQ(c.JumpSpeed(5), 0.0);
    EXPECT_EQ(JumpHoldLimit(-9.0), 0);
  }
}

// The push goes against the signs of the first two arguments: 4 and -3 push left and down. Inertia
// to the right, inertia upwards and the upward speed all oppose that, so each is cleared. With no
// horizontal part, as in the second call, Pushed stays 0.
TEST_F(ActorTest, KnockbackStopsMotionAgainstIt) {
  Stage(11);
  Character c = Walker(700, 500);
  c.InertiaVx = 2;
  c.InertiaVy = -1;
  c.Vy = -3;
  c.ApplyKnockback(4, -3, 1);
  EXPECT_LT(c.PushVx, 0);
  EXPECT_GT(c.PushVy, 0);
  EXPECT_EQ(c.InertiaVx, 0);
  EXPECT_EQ(c.InertiaVy, 0);
  EXPECT_EQ(c.Vy, 0);
  EXPECT_EQ(c.Pushed, 1);
  Character d = Walker(700, 500);
  d.ApplyKnockback(0, 1, 1);
  EXPECT_EQ(d.Pushed, 0);
  // A push loses one frame's share a substep and stops at 0.
  c.PushVx = -0.5;
  c.DecayHorizontalPush();
  EXPECT_EQ(c.PushVx, 0);
  c.PushVy = 2.5;
  c.DecayVerticalPush();
  EXPECT_DOUBLE_EQ(c.PushVy, 1.5);
}

// The body is 30 high, so Y 482 puts its Bottom at 511, right above the block's top row of 512. In
// the air only the change since the last push is added: 2 + (1 - 0.25) = 2.75. A flyer gets the
// whole push again, 2.75 + 1 = 3.75, although the push hasn't changed.
TEST_F(ActorTest, AVerticalPushEndsOnTheGround) {
  PlayScene& scene = Stage();
  GridBlock(21, 16);
  Character c = Walker(680, 482);
  c.FloorCell = scene.CellIndex(21, 16);
  c.PushVy = 1;
  c.ApplyVerticalPush();
  EXPECT_EQ(c.PushVy, 0);
  c.FloorCell = -1;
  c.PushVy = 1;
  c.PrevPushVy = 0.25;
  c.Vy = 2;
  c.ApplyVerticalPush();
  EXPECT_DOUBLE_EQ(c.Vy, 2.75);
  EXPECT_EQ(c.PrevPushVy, 1);
  c.Flying = 1;
  c.ApplyVerticalPush();
  EXPECT_DOUBLE_EQ(c.Vy, 3.75);
}

// The first call adds one substep's gravity of 0.5. The three later calls each have a single
// blocking state set, and the speed is compared once at the end, so a failure there can come from
// any of them.
TEST_F(ActorTest, GravityWaitsWhileFlyingRidingOrPushedUp) {
  Stage(11, 0.5);
  Character c = Walker(700, 500);
  c.ApplyGravity();
  EXPECT_DOUBLE_EQ(c.Vy, 0.5);
  c.Riding = 1;
  c.ApplyGravity();
  c.Riding = 0;
  c.PushVy = -1;
  c.ApplyGravity();
  c.PushVy = 0;
  c.Flying = 1;
  c.ApplyGravity();
  EXPECT_DOUBLE_EQ(c.Vy, 0.5);
}

// StepMove sets the speed outright, while Accelerate adds to the inertia: two calls of 2 would
// make 4, but MaxSpeed holds it at 3. Back is to the right here, because the actor faces left.
TEST_F(ActorTest, StepsAndAccelerationsGoWhereThePageSays) {
  Stage(11);
  Character c = Walker(700, 500);
  c.Facing = 0;
  ActionState s;
  s.Speed = 2;
  s.MaxSpeed = 3;
  s.Page.Direction = kToFront;  // left while facing left
  c.StepMove(s);
  EXPECT_EQ(c.Vx, -2);
  s.Page.Direction = kToDown;
  c.StepMove(s);
  EXPECT_EQ(c.Vy, 2);
  s.Speed = 0;
  c.StepMove(s);  // a step of 0 stops the actor
  EXPECT_EQ(c.Vx, 0);
  EXPECT_EQ(c.Vy, 0);
  s.Speed = 2;
  s.Page.Direction = kToBack;
  c.Accelerate(s);
  c.Accelerate(s);
  EXPECT_EQ(c.InertiaVx, 3);  // held at the maximum
  s.Page.Direction = kToUp;
  c.Accelerate(s);
  EXPECT_EQ(c.InertiaVy, -2);
}

// A warp is all or nothing. The second one would put the body at 828.5, over the block's columns
// 800 to 831, so it returns false with X and Right both unchanged.
TEST_F(ActorTest, WarpsLandOnlyInFreePlacesOnTheGrid) {
  PlayScene& scene = Stage();
  Character c = Walker(700.5, 482);
  ActionState s;
  s.WarpDistance = 64;
  s.Page.Direction = kToRight;
  EXPECT_TRUE(c.Warp(s, ThePlayer));
  EXPECT_DOUBLE_EQ(c.X, 764.5);
  EXPECT_DOUBLE_EQ(c.Right, 779.5);
  GridBlock(25, 15);  // 800..831
  s.Page.Direction = kToRight;
  EXPECT_FALSE(c.Warp(s, ThePlayer));
  EXPECT_DOUBLE_EQ(c.X, 764.5);
  EXPECT_DOUBLE_EQ(c.Right, 779.5);
  // Directions no table row names move nothing.
  for (std::int8_t direction : {std::int8_t{12}, std::int8_t{-1}}) {
    s.Page.Direction = direction;
    EXPECT_FALSE(c.Warp(s, ThePlayer));
    EXPECT_DOUBLE_EQ(c.X, 764.5);
    EXPECT_DOUBLE_EQ(c.Y, 482);
  }
  // Above the player: centred on it, feet 64 px above its feet.
  s.Page.Direction = kToPlayerAbove;
  EXPECT_TRUE(c.Warp(s, ThePlayer));
  EXPECT_DOUBLE_EQ(c.X, ThePlayer.X + 8 - 8);
  EXPECT_DOUBLE_EQ(c.Bottom, ThePlayer.Bottom - 64);
  (void)scene;
}

// An entry is dropped as its count runs out: 1 goes to 0 and disappears, 3 goes to 2 and stays.
// The probe copy also leaves the actions behind, where the source has both.
TEST_F(ActorTest, HitMemoriesAgeAndForget) {
  Stage();
  Character c = Walker(700, 500);
  c.InitHitMemory();
  c.Memory->push_back({7, 1});
  c.Memory->push_back({8, 3});
  c.AgeHitMemory();
  ASSERT_EQ(c.Memory->size(), 1u);
  EXPECT_EQ((*c.Memory)[0].Identity, 8);
  EXPECT_EQ((*c.Memory)[0].SubstepsLeft, 2);
  Character copy(c);
  EXPECT_FALSE(copy.Memory);  // copies build their own
  Character probe;
  probe.CopyFrom(c);
  EXPECT_FALSE(probe.Memory);
  EXPECT_DOUBLE_EQ(probe.X, c.X);
  c.Actions.Create();
  Character probe2;
  probe2.CopyForProbe(c);
  EXPECT_FALSE(probe2.Actions);
  EXPECT_FALSE(probe2.Memory);
}

// Graphics past the table's end or below 0 must play nothing, so every sound is checked after each
// call. Sounds are stopped first, so that one still playing isn't taken for the result.
TEST_F(ActorTest, ActionSoundsComeFromTheirTableOnly) {
  Stage();
  for (std::int8_t graphic : {std::int8_t{26}, std::int8_t{27}, std::int8_t{-3}}) {
    StopSounds();
    ThePlayer.PlaySound(graphic);
    for (int i = 0; i < kSoundCount; ++i) {
      EXPECT_FALSE(Played(static_cast<SoundId>(i))) << int{graphic} << " played " << i;
    }
  }
  ThePlayer.PlaySound(11);
  EXPECT_TRUE(Played(SoundId::Thunder));
}

// The limits are inclusive on both sides. At 1404 the target's body starts at 1412, which is 116 +
// 16 + 1280; one pixel further is out. At 93 it ends at 93 + 31 - 8 = 116, the actor's centre.
TEST_F(ActorTest, RangesAreZonesOnTheScreen) {
  Stage();
  Character c = Walker(700, 500);
  c.Anim.Box.Left = 100;
  c.Anim.Box.Right = 131;
  c.Anim.Box.SpriteWidth = 32;
  Character t = Walker(700, 500);
  t.Anim.Box.InsetX = 8;
  auto at = [&t](int left) {
    t.Anim.Box.Left = left;
    t.Anim.Box.Right = left + 31;
  };
  // Ahead 1280 to the right: from the actor's screen centre (116) to 16 +
  // 1280 past it; the target's body is its box less an inset of 8.
  at(1404);
  EXPECT_TRUE(c.IsInRange(t, 0, 1280, 5));
  at(1405);
  EXPECT_FALSE(c.IsInRange(t, 0, 1280, 5));
  at(93);
  EXPECT_TRUE(c.IsInRange(t, 0, 1280, 5));
  at(92);
  EXPECT_FALSE(c.IsInRange(t, 0, 1280, 5));
  // Near with range 0: the actor's own width, 100..132.
  at(77);
  EXPECT_TRUE(c.IsInRange(t, 0, 0, 3));
  at(76);
  EXPECT_FALSE(c.IsInRange(t, 0, 0, 3));
  at(124);
  EXPECT_TRUE(c.IsInRange(t, 0, 0, 3));
  at(125);
  EXPECT_FALSE(c.IsInRange(t, 0, 0, 3));
}

// The sprite is 32 wide around a body of 16, hence the 8 taken off. While scrolling, both
// positions lose their fraction before the subtraction: 2312 - 1500 - 8 is 804, where 2312.5 -
// 1500.7 - 8 would give 803.
TEST_F(ActorTest, TheScreenBoxCentresWhileTheCameraFollowsFreely) {
  NewPlayStage(64, 15);
  PutPlayer(40, 5);
  PlayScene& scene = SetUpStage();
  EXPECT_EQ(ThePlayer.Anim.Box.Left, 304);
  scene.AxisX.Position = scene.AxisX.Min;  // at a limit: drawn where it is
  ThePlayer.UpdateScreenBox();
  EXPECT_EQ(ThePlayer.Anim.Box.Left, static_cast<int>(2312.5 - 1024 - 8));
  scene.AxisX.Speed = 0.5;  // scrolling: whole pixels apart
  scene.AxisX.Position = 1500.7;
  ThePlayer.UpdateScreenBox();
  EXPECT_EQ(ThePlayer.Anim.Box.Left, 2312 - 1500 - 8);
  EXPECT_EQ(ThePlayer.Anim.Box.Right, 2312 - 1500 - 8 + 31);
  ThePlayer.HitBox1.Set(2, 8, 12, 22);
  ThePlayer.UpdateHitBoxesX();
  ThePlayer.UpdateHitBoxesY();
  EXPECT_EQ(ThePlayer.HitBox1.Box.Left, 2314);
  EXPECT_EQ(ThePlayer.HitBox1.Box.Right, 2325);
  EXPECT_EQ(ThePlayer.HitBox1.Box.Top, 496);
  EXPECT_EQ(ThePlayer.HitBox1.Box.Bottom, 517);
}

// From group 6 on, three groups share one switch bit: 65 is 59 past 6, so 59 / 3 gives bit 19 and
// the remainder 2 gives view offset (1, 0). Kind B starts over at 66. Groups 0 to 5 split by
// threes in the same way but have no bit. AppearSwitch counts from 1, so 5 gives the mask 1 << 4.
TEST_F(ActorTest, CharactersDecodeTheirGroupAndSwitch) {
  struct Case {
    std::int8_t group;
    std::uint32_t bit;
    int kind, viewX, viewY;
  } cases[] = {
      {0, 0, kActivationA, 0, 0},  {1, 0, kActivationA, 0, 1},   {5, 0, kActivationB, 1, 0},
      {6, 1, kActivationA, 0, 0},  {10, 2, kActivationA, 0, 1},  {65, 1u << 19, kActivationA, 1, 0},
      {66, 1, kActivationB, 0, 0}, {125, 1u << 19, kActivationB, 1, 0},
      {126, 0, kActivationAll, 1, 1}, {127, 0, kActivationAll, 0, 0}, {-5, 0, kActivationAll, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.group});
    CharacterData d;
    d.Graphic = 2;
    d.Group = c.group;
    d.AppearSwitch = 5;
    d.Flight = 2;
    Item drop;
    drop.Data.Score = 3;
    Character ch;
    ch.Setup(9, d, &drop);
    EXPECT_EQ(ch.ActivationBit, c.bit);
    EXPECT_EQ(ch.ActivationKind, c.kind);
    EXPECT_EQ(ch.ViewXOff, c.viewX);
    EXPECT_EQ(ch.ViewYOff, c.viewY);
    EXPECT_EQ(ch.AppearanceMask, 16u);
    EXPECT_EQ(ch.CarriedItem.Data.Score, 3);
    EXPECT_EQ(ch.Anim.Cursor.CurrentSequence(), 0);  // flying
    EXPECT_EQ(d.Enlarge, 1);
  }
}

}  // namespace
