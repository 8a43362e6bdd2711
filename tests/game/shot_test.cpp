/*
 * Tests how a shot is set up, how long it lives, how it moves, meets blocks and leaves play. Most
 * tests build a scene with Stage and then take a loose shot from Fired, whose fields they set by
 * hand before calling one method. Tests of the lists add the shot to ThePlayer.Shots, which stores
 * a copy and enters its address in the scene's attack list for the shot's faction. The player, the
 * scene and FrameRate are shared state, so the stage is built before a shot is fired.
 */
#include <cmath>
#include <vector>

#include "core/frame_timing.hpp"
#include "game/objects/shot.hpp"
#include "game/play_fixture.hpp"

namespace {

// A page of a shot action with the bytes the tests vary.
ActionPage ShotPage(int range, int speed, int enlarge = 1) {
  // The arguments are narrowed to signed bytes, so they must lie within -128 to 127; fields not
  // set here keep the defaults of ActionPage.
  ActionPage p;
  p.Type = kActionShot;
  p.Enlarge = static_cast<std::int8_t>(enlarge);
  p.Speed = static_cast<std::int8_t>(speed);
  p.FlightDistance = static_cast<std::int8_t>(range);
  return p;
}

class ShotTest : public kztest::PlayTest {
 protected:
  // FrameRate is a global that outlives the fixture and the life table sets it to 45 in one row,
  // so it goes back to 60 for the next test.
  void TearDown() override {
    FrameRate = 60;
    PlayTest::TearDown();
  }
  // A 32 x 15 stage (or wider) at the level, the player on a floor at (3, 5).
  PlayScene& Stage(int level = 11, int width = 32) {
    // The floor in row 6 lies right under the player's row 5, and all of it is placed before
    // SetUpStage turns the layout into a scene.
    NewPlayStage(width, 15, level, 0.5);
    PutPlayer(3, 5);
    for (int c = 0; c < width; ++c) PutBlock(c, 6);
    return SetUpStage();
  }
  // The shot comes back by value and is in no list, so a test can change it freely without
  // touching the scene. It starts at (1200, 400).
  static Shot Fired(const ActionPage& page, double vx, double vy = 0.0, Actor& owner = ThePlayer,
                    int type = kActionShot) {
    Shot s;
    s.Setup(7, owner, type, page, 1200.0, 400.0, vx, vy);
    return s;
  }
};

struct LifeCase {
  // With speed 0 this counts tenths of a second: 1 at 45 frames a second is 4.5 frames, cut to 4,
  // and three substeps make it 12. With a speed it sets a length, 16 px for range 2.
  int range;
  int speed;
  int frameRate;
  int level;  // 11..14: 1..4 substeps
  // Counted in substeps, not frames: 16 px at 4 a frame last 4, but 8 when each frame has two
  // substeps.
  int life;
  // Normally the speed divided by the substeps. Speed 20 over four would be 5, which covers 16 px
  // in 3 substeps, less than one frame; the life is then raised to 4 and the speed becomes 16 / 4
  // = 4.
  double vxPerSubstep;
};

class ShotLifeTest : public ShotTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(ShotLifeTest, LifeAndSpeedFromRangeAndSpeed) {
  const LifeCase& c = GetParam();
  Stage(c.level);
  // Has to come before Fired, because Setup works out the life from the frame rate.
  FrameRate = c.frameRate;
  const Shot s = Fired(ShotPage(c.range, c.speed), c.speed);
  EXPECT_EQ(s.Life, c.life);
  EXPECT_DOUBLE_EQ(s.Vx, c.vxPerSubstep);
  EXPECT_EQ(s.Width, 16);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShotLifeTest,
    ::testing::Values(LifeCase{0, 0, 60, 11, 0, 0.0},     // no range
                      LifeCase{10, 0, 60, 11, 60, 0.0},   // a second
                      LifeCase{1, 0, 45, 13, 12, 0.0},    // trunc(4.5) x 3, not 13
                      LifeCase{2, 4, 60, 11, 4, 4.0},     // 16 px at 4
                      LifeCase{2, 4, 60, 12, 8, 2.0},     // 16 px at 2 a substep
                      LifeCase{2, 20, 60, 14, 4, 4.0},    // 3 < b: the 16 px in one frame
                      LifeCase{1, 20, 60, 11, 1, 0.0}));  // D = 0: a frame, standing

// Life starts at 0 here and no update ends the shot or counts below 0, so a Life of 0 does not by
// itself mean that a shot is spent.
TEST_F(ShotTest, ARangeOfZeroIsNeverRead) {
  Stage();
  Shot s = Fired(ShotPage(0, 0), 0.0);
  for (int i = 0; i < 500; ++i) ASSERT_FALSE(s.Update(ThePlayer));
  EXPECT_EQ(s.Life, 0);
}

TEST_F(ShotTest, AShotOfTenTenthsEndsInFrameSixty) {
  // The same stage as Stage() builds, but started with EnterPlay because this test runs whole
  // frames.
  NewPlayStage(32, 15, 11, 0.5);
  PutPlayer(3, 5);
  for (int c = 0; c < 32; ++c) PutBlock(c, 6);
  EnterPlay();
  Shot s;
  s.Setup(0, ThePlayer, kActionShot, ShotPage(10, 0), ThePlayer.X + 40, ThePlayer.Y, 0, 0);
  ThePlayer.Shots.Add(s);
  // Frames 0 to 59 count the life from 60 down to 0. The shot is still listed, and still an
  // attack, at the end of the frame that reaches 0.
  for (int frame = 0; frame < 60; ++frame) {
    Frame();
    ASSERT_EQ(ThePlayer.Shots.size(), 1u) << "frame " << frame;
  }
  EXPECT_EQ(ThePlayer.Shots.front().Life, 0);
  EXPECT_EQ(Live().AttackListAt(0).size(), 1u);
  Frame();  // frame 60
  EXPECT_TRUE(ThePlayer.Shots.empty());
  EXPECT_TRUE(Live().AttackListAt(0).empty());
}

TEST_F(ShotTest, SetUpTakesPagesBytesAndTheOwnersFaction) {
  Stage();
  Actor owner;
  owner.Kind = kKindCharacter;
  owner.Definition.Faction = 5;
  // The page holds values that must not survive as they are: a faction of -1 gives way to the
  // owner's 5, and the nonzero Type and UseKey show that Setup leaves those two at 0.
  ActionPage page = ShotPage(0, 6, 0);  // enlarge 0 plays at 1
  page.Faction = -1;
  page.Penetration = 3;
  page.Graphic = 4;
  page.Type = 9;     // not the shot's
  page.UseKey = 3;   // not the shot's
  Shot s = Fired(page, -6.0, 0.0, owner);
  EXPECT_EQ(s.Page.Enlarge, 1);
  EXPECT_EQ(s.Page.Faction, 5);
  EXPECT_EQ(s.Faction, 5);
  EXPECT_EQ(s.Page.Type, 0);
  EXPECT_EQ(s.Page.UseKey, 0);
  EXPECT_EQ(s.Anim.Graphic, 4);
  EXPECT_EQ(s.Kind, kKindCharacter);
  EXPECT_EQ(s.WideMargin, 1);
  EXPECT_EQ(s.PassesBlocks, 1);
  EXPECT_EQ(s.CancelsAttacks, 1);
  EXPECT_EQ(s.Facing, 0);
  EXPECT_EQ(s.Flying, 1);
  EXPECT_EQ(s.Anim.Cursor.CurrentSequence(), 1);

  // The attack list is the faction's, taken from the owner.
  s.Faction = 0;  // the list follows the page byte
  ThePlayer.Shots.Add(s);
  EXPECT_EQ(scene_->AttackListAt(5).size(), 1u);
  // The attack list points at the copy stored in the shot list, not at the local s, so an entry
  // must not outlive its stored shot.
  EXPECT_EQ(scene_->AttackListAt(5).front(), &ThePlayer.Shots.back());
}

TEST_F(ShotTest, NegativeEnlargeIsOne) {
  Stage();
  const Shot s = Fired(ShotPage(0, 4, -3), 4.0);
  // A shot measures 16 px times its enlargement; taken as it is, -3 would give a negative width.
  EXPECT_EQ(s.Page.Enlarge, 1);
  EXPECT_EQ(s.Width, 16);
  EXPECT_EQ(s.Height, 16);
}

TEST_F(ShotTest, ASwordPageWithRangeAndSpeedStandsStill) {
  Stage();
  // The bytes of the life table's last row, where the flight has no length. A sword ignores them:
  // it has its own 32 x 24 size, and no 0 / 0 from fitting speed to distance may reach its
  // position.
  ActionPage page = ShotPage(1, 20);
  Shot s = Fired(page, 0.0, 0.0, ThePlayer, kActionSword);
  EXPECT_EQ(s.IsShot, 0);
  EXPECT_EQ(s.Width, 32);
  EXPECT_EQ(s.Height, 24);
  EXPECT_EQ(s.Anim.Cursor.CurrentSequence(), 0);
  EXPECT_EQ(s.Vx, 0.0);
  EXPECT_EQ(s.Vy, 0.0);
  EXPECT_FALSE(std::isnan(s.X));
}

TEST_F(ShotTest, ListsKeepOrderAndRemoveByPlace) {
  PlayScene& scene = Stage();
  ShotList& list = ThePlayer.Shots;
  for (int i = 0; i < 4; ++i) {
    Shot s = Fired(ShotPage(0, 4), 4.0);
    s.Identity = i;
    s.HitList = {1, 2, 3};  // a stored shot starts with none
    list.Add(s);
  }
  AttackList& attacks = scene.AttackListAt(0);
  ASSERT_EQ(attacks.size(), 4u);
  for (const Shot& s : list) EXPECT_TRUE(s.HitList.empty());

  // Shots are removed by address. The pointer to the third is used again after the second is gone,
  // so erasing one shot must not move the others.
  Shot* second = &*std::next(list.begin());
  Shot* third = &*std::next(list.begin(), 2);
  // The pointer leaves the attack list before its shot is erased. Both removals return the place
  // after the removed entry, so a loop can go on from there.
  auto after = attacks.Remove(second);
  EXPECT_EQ(*after, third);
  auto next = list.Remove(second);
  EXPECT_EQ(&*next, third);
  std::vector<int> ids;
  for (const Shot& s : list) ids.push_back(s.Identity);
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 3}));
  std::vector<int> attackIds;
  for (const Shot* s : attacks) attackIds.push_back(s->Identity);
  EXPECT_EQ(attackIds, (std::vector<int>{0, 2, 3}));

  // Addresses no list holds: nothing happens.
  const Shot copy = list.front();
  // The copy has the contents of a listed shot but another address, and the address decides.
  EXPECT_EQ(list.Remove(&copy), list.end());
  EXPECT_EQ(attacks.Remove(&copy), attacks.end());
  EXPECT_EQ(list.Remove(nullptr), list.end());
  EXPECT_EQ(scene.EnemyShots.Remove(third), scene.EnemyShots.end());
  EXPECT_EQ(scene.AttackListAt(1).Remove(third), scene.AttackListAt(1).end());
  EXPECT_EQ(list.size(), 3u);

  // Erasing a shot still registered takes it out of its attack list too.
  list.Remove(third);
  EXPECT_EQ(attacks.size(), 2u);
  for (const Shot* s : attacks) EXPECT_NE(s->Identity, 2);

  // A moved list is the one its shots belong to.
  ShotList moved = std::move(list);
  // Shots 0 and 3 are left. Removing 3 returns the end, which differs from the beginning while 0
  // remains, and the attack list shrinks as well, so the link between the lists survives the move.
  const Shot* last = &moved.back();
  EXPECT_NE(moved.Remove(last), moved.begin());
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(attacks.size(), 1u);
}

TEST_F(ShotTest, CopyConstructBuildsInPlace) {
  Stage();
  const Shot s = Fired(ShotPage(2, 4), 4.0);
  // Raw bytes with the alignment of a Shot, as an object is built in them; nothing destroys it at
  // the end of the scope, hence the explicit destructor call below.
  alignas(Shot) unsigned char storage[sizeof(Shot)];
  EXPECT_EQ(Shot::CopyConstruct(nullptr, s), nullptr);
  Shot* copy = Shot::CopyConstruct(storage, s);
  EXPECT_EQ(copy->Life, s.Life);
  EXPECT_EQ(copy->Page, s.Page);
  copy->~Shot();
}

TEST_F(ShotTest, OutOfRangeBySideAndOwner) {
  NewPlayStage(64, 15, 11, 0.5);
  PutPlayer(30, 5);
  PlayScene& scene = SetUpStage();
  scene.AxisX.Position = 2000;
  Actor character;
  character.Kind = kKindCharacter;
  struct Case {
    Actor* owner;
    double right;
    bool out;
  };
  // The view starts at 2000. A player's shot is out once its right edge is at 2000, a character's
  // 640 px later, at 1360; each limit is tried exactly and half a pixel inside.
  const Case cases[] = {{&ThePlayer, 2000.0, true},
                        {&ThePlayer, 2000.5, false},
                        {&character, 1360.0, true},
                        {&character, 1360.5, false}};
  for (const Case& c : cases) {
    Shot s = Fired(ShotPage(0, -4), -4.0, 0.0, *c.owner);
    s.Y = scene.AxisY.Position + 100;
    s.ClampY(kClampGrid);
    // A shot 16 px wide ends at X + 15. The clamp follows the direct write so that the rest of the
    // box agrees with X.
    s.X = c.right - 15;
    s.ClampToStageX();
    s.Active = 0;
    EXPECT_EQ(s.IsOutOfRange(), c.out) << c.right;
    s.Vx = 1;  // coming back: stays
    EXPECT_FALSE(s.IsOutOfRange());
    s.Vx = -4;
    s.Active = 1;  // on screen in this substep: stays
    EXPECT_FALSE(s.IsOutOfRange());
  }

  // Above the view and rising: a wave stays, a straight shot goes.
  for (int motion : {kShotStraight, kShotWaveUp, kShotWaveDown}) {
    ActionPage page = ShotPage(0, 4);
    page.ShotMotion = static_cast<std::int8_t>(motion);
    Shot s = Fired(page, 4.0);
    // Within the view from side to side, so that the height alone decides. A wave swings back
    // down, so leaving through the top does not end it.
    s.X = 2100;
    s.ClampToStageX();
    s.Y = scene.AxisY.Position - 40;
    s.ClampY(kClampGrid);
    s.Vy = -1;
    s.Active = 0;
    EXPECT_EQ(s.IsOutOfRange(), motion == kShotStraight) << motion;
  }

  // The grid's edges end every shot.
  Shot edge = Fired(ShotPage(0, 4), 4.0);
  edge.X = 0;
  edge.ClampToStageX();
  edge.Active = 1;
  EXPECT_FALSE(edge.IsOutOfRange());
  edge.Active = 0;
  // Flying back towards the view kept the shots above alive, but it does not help at the edge of
  // the grid.
  edge.Vx = 4;
  EXPECT_TRUE(edge.IsOutOfRange());
}

TEST_F(ShotTest, BlocksUnderTheShot) {
  NewPlayStage(32, 15, 11, 0.5);
  PutPlayer(3, 5);
  SetUpStage();
  auto shotAt100 = [](int enlarge) {
    Shot s = Fired(ShotPage(0, 4, enlarge), 4.0);
    s.X = s.Y = 100;
    s.ClampToStageX();
    s.ClampY(kClampGrid);
    return s;
  };
  // The box covers 100 to 179, which is cells 3 to 5 of 32 px both ways. Looking at its corners
  // alone would miss a block in cell (4, 4).
  const Shot big = shotAt100(5);
  ASSERT_EQ(big.Width, 80);
  EXPECT_FALSE(big.HitsBlock());
  GridBlock(4, 4);  // inside the 80 x 80 box, at none of its corners
  EXPECT_TRUE(big.HitsBlock());
  const Shot cell = shotAt100(2);  // 32 px: its four corner cells only
  EXPECT_TRUE(cell.HitsBlock());
  const Shot small = shotAt100(1);  // 100..115: cell (3, 3) alone
  EXPECT_FALSE(small.HitsBlock());
  Shot passing = shotAt100(5);
  passing.PassesBlocks = 1;
  EXPECT_FALSE(passing.HitsBlock());

  GridBlock(4, 4, kBlockPassable);
  GridBlock(5, 3);  // under the far right edge, top row
  EXPECT_TRUE(big.HitsBlock());
  GridBlock(5, 3, kBlockPassable);
  // Column 6 begins at 192, beyond the box's last pixel at 179.
  GridBlock(6, 3);  // past it
  EXPECT_FALSE(big.HitsBlock());
  // A block its faction passes is no block for it.
  FieldCell& exempt = GridBlock(4, 5);
  exempt.ExemptFaction = 0;
  EXPECT_FALSE(big.HitsBlock());
}

TEST_F(ShotTest, MovesClampToTheGrid) {
  Stage();
  Shot s = Fired(ShotPage(0, 4), -4.0);
  s.X = 2;
  s.ClampToStageX();
  // 2 - 4 would be -2; the shot is put at 0, and true reports that it was stopped.
  EXPECT_TRUE(s.MoveX());
  EXPECT_EQ(s.X, 0.0);
  s.Vx = 3;
  EXPECT_FALSE(s.MoveX());
  EXPECT_EQ(s.X, 3.0);
  EXPECT_EQ(s.Right, 18.0);
  // Speeds beyond the limit are cut to it.
  s.Vx = 1000;
  s.MoveX();
  EXPECT_EQ(s.X, 3.0 + StageHeader.SpeedLimitPerSubstep);
  // Inertia adds with friction.
  s.Vx = 0;
  // Friction comes off first, 1.0 - 0.25 = 0.75, and the rest is added to Vx; the other order
  // would give a Vx of 1.0.
  s.InertiaVx = 1.0;
  s.Friction = 0.25;
  s.MoveX();
  EXPECT_DOUBLE_EQ(s.InertiaVx, 0.75);
  EXPECT_DOUBLE_EQ(s.Vx, 0.75);
}

TEST_F(ShotTest, MotionsByTheirByte) {
  Stage(11);
  // Flies a shot for a number of frames and returns its change in Y, leaving its highest point in
  // lowest, since Y grows downwards. Gravity acts before the move, so a fall covers 0.5 + 1 + 1.5
  // + 2 = 5 px in four frames.
  auto flown = [](int motion, int frames, double* lowest) {
    ActionPage page = ShotPage(0, 0);
    page.ShotMotion = static_cast<std::int8_t>(motion);
    Shot s = Fired(page, 0.0);
    const double y0 = s.Y;
    *lowest = 0;
    for (int i = 0; i < frames; ++i) {
      s.Update(ThePlayer);
      s.ApplyGravity();
      s.MoveY();
      *lowest = std::min(*lowest, s.Y - y0);
    }
    return s.Y - y0;
  };
  double lowest = 0;
  // A wave up rises 96 px in a quarter period and is back after a whole one.
  EXPECT_NEAR(flown(kShotWaveUp, 30, &lowest), -96.0, 3.0);
  EXPECT_NEAR(flown(kShotWaveUp, 120, &lowest), 0.0, 3.0);
  EXPECT_NEAR(lowest, -96.0, 3.0);
  EXPECT_NEAR(flown(kShotWaveDown, 30, &lowest), 96.0, 3.0);
  EXPECT_NEAR(flown(kShotStraight, 30, &lowest), 0.0, 1e-9);
  EXPECT_NEAR(flown(9, 30, &lowest), 0.0, 1e-9);  // no such motion: straight
  EXPECT_NEAR(flown(-1, 30, &lowest), 0.0, 1e-9);
  // Falling: gravity from the first substep on.
  EXPECT_NEAR(flown(kShotFall, 4, &lowest), 0.5 * (1 + 2 + 3 + 4), 1e-9);
}

TEST_F(ShotTest, TheStrikeIsDrawnSixSevenSevenThenEnds) {
  Stage();
  Shot s = Fired(ShotPage(0, 0), 0.0, 0.0, ThePlayer, kActionSword);
  std::vector<int> values;
  for (int i = 0; i < 21; ++i) {
    s.Draw(nullptr, false);  // headless, the cursor still moves
    // Read after the draw, so entry i is the value that i + 1 draws lead to.
    values.push_back(s.Anim.Cursor.CurrentValue());
  }
  const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1,
                                     2, 2, 2, 2, 2, 2, 2, kStrikeEnd};
  EXPECT_EQ(values, expected);
  s.Draw(nullptr, true);  // frozen: no step
  s.Draw(nullptr, false);
  EXPECT_EQ(s.Anim.Cursor.CurrentValue(), kStrikeEnd);
}

TEST_F(ShotTest, TheStrikeFollowsItsOwnerDownInTwoSteps) {
  PlayScene& scene = Stage(12);  // 2 substeps
  ASSERT_DOUBLE_EQ(ThePlayer.Y, 488.0);
  Shot s = Fired(ShotPage(0, 0), 0.0, 0.0, ThePlayer, kActionSword);
  for (int age = 0; age < 40; ++age) {
    Shot::FollowOwner(s, ThePlayer);
    // The strike starts 8 px above the owner's 488 and drops 4 px twice. The ages count calls, one
    // a substep, so with two substeps a step of 14 calls takes 7 frames.
    const double y = age <= 14 ? 480 : age <= 28 ? 484 : 488;
    ASSERT_DOUBLE_EQ(s.Y, y) << "age " << age;
  }
  EXPECT_EQ(s.MotionState, 40);
  const double cx = scene.AxisX.Position;
  // The owner's box is relative to the view, so the view's position is added. Facing right, the
  // strike begins one pixel past the box; facing left, its 32 px end one pixel before it.
  EXPECT_DOUBLE_EQ(s.X, ThePlayer.Anim.Box.Right + cx + 1);
  EXPECT_EQ(s.Facing, 1);
  ThePlayer.Facing = 0;
  Shot::FollowOwner(s, ThePlayer);
  EXPECT_DOUBLE_EQ(s.X, ThePlayer.Anim.Box.Left + cx - 32);
  EXPECT_EQ(s.Facing, 0);
}

TEST_F(ShotTest, KnockbackFromAStrikeAndAShot) {
  Stage(11);
  Actor target;
  ActionPage page = ShotPage(0, 0);
  page.Impact = 4;
  Shot strike = Fired(page, 0.0, 0.0, ThePlayer, kActionSword);
  strike.Facing = 0;
  target.KnockbackFromShot(strike);
  // The positive root of v * (v + 1) = 128, about 10.82, with the minus sign from the strike
  // facing left.
  EXPECT_NEAR(target.PushVx, -(std::sqrt(1.0 + 512.0) - 1.0) / 2.0, 1e-12);
  EXPECT_EQ(target.PushVy, 0.0);
  EXPECT_EQ(target.Pushed, 1);

  Actor other;
  Shot shot = Fired(page, 0.0);
  // A flying shot pushes along its own velocity instead of its facing: straight down here, so
  // nothing sideways.
  shot.Vx = 0;
  shot.Vy = 3;
  other.KnockbackFromShot(shot);
  EXPECT_EQ(other.PushVx, 0.0);
  EXPECT_GT(other.PushVy, 0.0);
}

}  // namespace
