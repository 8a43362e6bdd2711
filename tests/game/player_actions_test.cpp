/*
 * Runs the player's action pages and checks on which frames their sounds, moves, jumps and strikes
 * happen. A test first writes pages into the character data, because set-up turns them into the
 * action entries that List returns; StartPlay or SetUpStage must follow. Then it either steps
 * whole frames with keys held, or calls one action function directly on an entry whose counters it
 * has set by hand. Results are read back from the shared ThePlayer, the live scene and the record
 * of sounds played. Frame lists count from 0, the first step after set-up.
 */
#include <cmath>
#include <vector>

#include "game/player_fixture.hpp"

namespace {

using kztest::kKeyAChange;
using kztest::kKeyAutoChange;
using kztest::kKeyBChange;
using kztest::Page;

constexpr std::uint16_t kButtonA = 1;
constexpr std::uint16_t kButtonB = 2;

class PlayerActionsTest : public kztest::PlayerTest {
 protected:
  // Frames after which the player's animation had just started sequence seq.
  static bool JustStarted(int seq) {
    // The tick is 1 and not 0 because the cursor has already been advanced once in the frame that
    // started the sequence.
    const AnimCursor& c = ThePlayer.Anim.Cursor;
    return c.sequence == seq && c.step == 0 && c.tick == 1;
  }
  // Steps until the player stands on the floor.
  // Steps until the player stands on the floor, and then until its jump,
  // live from set-up, has ended and waits for a press.
  void Land() {
    // The limit of 10 steps turns a player that never lands into a failed assertion rather than an
    // endless loop. No button is held here, so a later press counts as a new one.
    for (int i = 0; i < 10 && !ThePlayer.ContactDown; ++i) Step();
    ASSERT_EQ(ThePlayer.ContactDown, 1);
    Step();
    Step();
  }
};

TEST_F(PlayerActionsTest, AHeldShotRepeatsEverySixFramesOfItsRun) {
  // Interval and run length count in units of 6 frames: 5 shots fill 30 frames and interval 10
  // spans 60, so the run begun at frame 1 is followed by one at 61.
  CharacterData& d = FloorStage(12);  // 2 substeps
  ActionPage& p = d.Pages[0];
  p = Page(kActionShot, kKeyAChange, 5, 10);
  p.HitPointCost = 1;
  StartPlay();
  std::vector<int> sounds;
  std::vector<int> starts;
  std::vector<int> hpDrops;
  int hp = ThePlayer.Hp;
  for (int f = 0; f < 100; ++f) {
    // Frame 0 is left without a press because set-up makes each button wait for a release; held
    // from the start, the button would be ignored.
    Step(0, f == 0 ? 0 : kButtonA);
    if (Played(SoundId::Shot)) sounds.push_back(f);
    if (JustStarted(3)) starts.push_back(f);
    if (ThePlayer.Hp < hp) hpDrops.push_back(f);
    hp = ThePlayer.Hp;
  }
  const std::vector<int> expected = {1, 7, 13, 19, 25, 61, 67, 73, 79, 85};
  EXPECT_EQ(sounds, expected);
  EXPECT_EQ(starts, expected);
  // The cost is taken once for a run, when it begins, and not for each of its five shots.
  EXPECT_EQ(hpDrops, (std::vector<int>{1, 61}));
  EXPECT_EQ(ThePlayer.Hp, 8);
  EXPECT_EQ(ThePlayer.BarFramesLeft > 0, true);
}

TEST_F(PlayerActionsTest, AnAutomaticShotStartsAfterIntervalLessTiming) {
  // Interval 20 is 120 frames and timing 5 is 30, so the first shot falls after 120 - 30 = 90
  // frames, which is frame 89 counted from 0. The next ones follow 120 frames apart.
  FloorStage(11).Pages[0] = Page(kActionShot, kKeyAutoChange, 1, 20, 5);
  StartPlay();
  EXPECT_EQ(SoundFrames(SoundId::Shot, 340, 0, 0), (std::vector<int>{89, 209, 329}));
}

TEST_F(PlayerActionsTest, OneAttackAnimationAtATime) {
  for (int level : {11, 12}) {
    CharacterData& d = FloorStage(level);
    // Interval 20, or 120 frames, is longer than the 20 frames watched, so neither button can
    // shoot twice and each list shows just the first start.
    d.Pages[0] = Page(kActionShot, kKeyAChange, 1, 20);
    d.Pages[1] = Page(kActionShot, kKeyBChange, 1, 20);
    d.Pages[1].Graphic = 2;  // the Fire sound tells B's shot apart
    StartPlay();
    std::vector<int> shotA;
    std::vector<int> shotB;
    for (int f = 0; f < 20; ++f) {
      Step(0, f == 0 ? 0 : kButtonA | kButtonB);
      if (Played(SoundId::Shot)) shotA.push_back(f);
      if (Played(SoundId::Fire)) shotB.push_back(f);
      if (f == 12 && level == 12) {
        // Started in the frame's second substep, after the first cleared
        // the busy flags.
        EXPECT_EQ(List(1).front().Remaining, 12 - 1);
      }
    }
    EXPECT_EQ(shotA, (std::vector<int>{1})) << level;
    // A's attack animation occupies frames 1 to 12 and B's press waits meanwhile. With one substep
    // B starts at 13; with two, the flags are cleared early enough for B to start within frame 12.
    EXPECT_EQ(shotB, (std::vector<int>{level == 11 ? 13 : 12})) << level;
  }
}

TEST_F(PlayerActionsTest, TooFewHitPointsPlayErrorOncePerSecond) {
  CharacterData& d = FloorStage(11);
  d.HitPoints = 3;
  d.Pages[0] = Page(kActionShot, kKeyAChange, 1, 0);
  // A cost equal to the hit points left is refused too: 3 of 3 would leave none, so the run never
  // starts and Remaining stays 0.
  d.Pages[0].HitPointCost = 3;
  StartPlay();
  // The counter has to pass 60 before Error may sound again, and it restarts from 0, so the sounds
  // are 61 frames apart.
  EXPECT_EQ(SoundFrames(SoundId::Error, 190, 0, kButtonA), (std::vector<int>{61, 122, 183}));
  EXPECT_EQ(ThePlayer.Hp, 3);
  EXPECT_EQ(List(0).front().Remaining, 0);
}

TEST_F(PlayerActionsTest, AutomaticMoveKeysOffStopsTheWalk) {
  // Timing equal to the interval makes the wait 0, so the lock is on from frame 0. It returns
  // every 10 x 6 = 60 frames.
  FloorStage(11).Pages[0] = Page(kActionMoveKeysOff, kKeyAutoChange, 1, 10, 10);
  StartPlay();
  std::vector<int> walking;
  for (int f = 0; f < 70; ++f) {
    const double x = ThePlayer.X;
    Step(f == 0 ? 0 : kDirRight);
    if (ThePlayer.X != x) walking.push_back(f);
  }
  std::vector<int> expected;
  // Walking resumes at frame 7, stops again at 60 and resumes at 67, exactly one interval after
  // the first time.
  for (int f = 7; f < 60; ++f) expected.push_back(f);
  for (int f = 67; f < 70; ++f) expected.push_back(f);
  EXPECT_EQ(walking, expected);
}

TEST_F(PlayerActionsTest, ActionKeysOffClearsTheButtonsForTheFrame) {
  CharacterData& d = FloorStage(11);
  d.Pages[0] = Page(kActionActionKeysOff, kKeyAutoChange, 1, 20, 20);  // from frame 0
  d.Pages[1] = Page(kActionShot, kKeyBChange, 1, 0);
  StartPlay();
  // Held through the lock, the shot waits for it to end.
  const std::vector<int> shots = SoundFrames(SoundId::Shot, 20, 0, kButtonB);
  ASSERT_FALSE(shots.empty());
  // The same frame on which walking resumes after a lock of this length. The press is only hidden,
  // not used up, so the button need not be let go first.
  EXPECT_EQ(shots.front(), 7);
}

TEST_F(PlayerActionsTest, AJumpPressedInTheFirstFrameDoesNotJump) {
  FloorStage(11).Pages[0] = Page(kActionJump, kKeyAChange, 5);
  StartPlay();
  const double y = ThePlayer.Y;
  Step(0, kButtonA);
  // Y grows downward: the player may fall in this frame, but a jump would make Y smaller.
  EXPECT_GE(ThePlayer.Y, y);
  EXPECT_EQ(ThePlayer.Jumping, 0);
}

TEST_F(PlayerActionsTest, AHeldJumpRisesItsFullHeight) {
  FloorStage(11, 0.5).Pages[0] = Page(kActionJump, kKeyAChange, 5);
  StartPlay();
  const ActionState& jump = List(0).front();
  EXPECT_NEAR(jump.Speed, -8.9908, 1e-4);
  EXPECT_NEAR(jump.Speed / 0.9775, -9.1978, 1e-4);  // the player's factor, once
  // Gravity 0.5 uses up the speed in 8.9908 / 0.5 = 17.98 frames, and the hold limit is 18.
  EXPECT_EQ(JumpHoldLimit(jump.Speed), 18);
  Land();
  const double y = ThePlayer.Y;
  for (int f = 0; f <= 16; ++f) {
    Step(0, kButtonA);
    EXPECT_EQ(ThePlayer.JumpEnded, 0) << f;
  }
  // Gravity is added before each move, so 17 frames rise 17 x 8.9908 - 0.5 x (1 + 2 + ... + 17) =
  // 152.844 - 76.5 = 76.344 px.
  EXPECT_NEAR(y - ThePlayer.Y, 76.344, 1e-3);
  Step(0, kButtonA);  // frame 17 of the jump
  EXPECT_EQ(ThePlayer.JumpEnded, 1);
}

TEST_F(PlayerActionsTest, AShortPressCutsTheRise) {
  FloorStage(11, 0.5).Pages[0] = Page(kActionJump, kKeyAChange, 5);
  StartPlay();
  Land();
  const double y = ThePlayer.Y;
  Step(0, kButtonA);
  EXPECT_NEAR(ThePlayer.Vy, -8.9908 + 0.5, 1e-4);
  Step();
  // Letting go keeps 0.3 of the upward speed before gravity is added: -8.4908 becomes -2.5472,
  // then -2.0472.
  EXPECT_NEAR(ThePlayer.Vy, (-8.9908 + 0.5) * 0.3 + 0.5, 1e-4);
  EXPECT_EQ(ThePlayer.JumpEnded, 1);
  for (int f = 2; f <= 5; ++f) Step();
  // The six moves are 8.491, 2.047, 1.547, 1.047, 0.547 and 0.047 px. After them the speed is
  // about to turn downward, so this is the top of the short jump.
  EXPECT_NEAR(y - ThePlayer.Y, 13.727, 1e-3);
}

TEST_F(PlayerActionsTest, AJumpHeldThroughTheLandingWaitsForARelease) {
  FloorStage(11, 0.5).Pages[0] = Page(kActionJump, kKeyAChange, 5);
  StartPlay();
  Land();
  // Standing, gravity moves the player within a pixel of the floor.
  const double floorY = ThePlayer.Y;
  // Rise and fall take about 18 frames each, so 60 frames are enough to be back on the floor with
  // the button still down.
  for (int f = 0; f < 60; ++f) Step(0, kButtonA);
  EXPECT_NEAR(ThePlayer.Y, floorY, 1.0);  // down again, and no second jump
  for (int f = 0; f < 20; ++f) {
    Step(0, kButtonA);
    EXPECT_NEAR(ThePlayer.Y, floorY, 1.0) << f;
  }
  // One frame without the button is what arms the jump again; the first frame of a new jump
  // already rises about 8.5 px, well past the limit of 5.
  Step();
  Step(0, kButtonA);
  EXPECT_LT(ThePlayer.Y, floorY - 5);
}

TEST_F(PlayerActionsTest, TheJumpSoundPlaysInTheFramesLastSubstep) {
  FloorStage(12, 0.5).Pages[0] = Page(kActionJump, kKeyAChange, 5);
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  // Set-up leaves the player in the air, and this test skips Land, so the state is cleared by hand
  // to let the jump begin.
  p.Falling = 0;
  ActionState& jump = List(0).front();
  InputState input;
  input.Buttons = kButtonA;
  scene.SubstepIndex = 1;
  StopSounds();
  PlayerActionJump(p, jump, input);
  // The comparison can be exact because the action is called alone and no gravity step has touched
  // the speed.
  EXPECT_EQ(p.Vy, jump.Speed);
  EXPECT_EQ(p.Jumping, 1);
  EXPECT_FALSE(Played(SoundId::Jump));
  // JumpHandled allows one call per substep. Clearing it stands for the start of the next substep;
  // the last call below leaves it set, and so changes nothing.
  p.JumpHandled = 0;
  scene.SubstepIndex = 2;
  PlayerActionJump(p, jump, input);
  EXPECT_TRUE(Played(SoundId::Jump));
  EXPECT_EQ(p.JumpHold, 2);
  // Once per substep only.
  const int hold = p.JumpHold;
  PlayerActionJump(p, jump, input);
  EXPECT_EQ(p.JumpHold, hold);
}

TEST_F(PlayerActionsTest, ARiderJumpsHigherInTheLastSubstep) {
  FloorStage(12, 0.5).Pages[0] = Page(kActionJump, kKeyAChange, 5);
  PlayScene& scene = SetUpStage();
  Player& p = ThePlayer;
  p.Falling = 0;
  p.Riding = 1;
  ActionState& jump = List(0).front();
  InputState input;
  input.Buttons = kButtonA;
  scene.SubstepIndex = 1;
  PlayerActionJump(p, jump, input);
  // On a ride the first substep neither jumps nor ends the ride; both wait for the last substep.
  EXPECT_EQ(p.Vy, 0.0);
  EXPECT_EQ(p.Riding, 1);
  p.JumpHandled = 0;
  scene.SubstepIndex = 2;
  PlayerActionJump(p, jump, input);
  // The factor is the float value of 1.02 widened to double, and an exact comparison needs all its
  // digits.
  EXPECT_EQ(p.Vy, jump.Speed * 1.0199999809265137);
  EXPECT_EQ(p.Riding, 0);
}

TEST_F(PlayerActionsTest, ASwordRunMakesOneStrikeThatEndsWithItsAnimation) {
  // A run of length 4 lasts 24 frames, 1 to 24, while the strike lives only 21. The strike is not
  // repeated within the run as a shot would be.
  FloorStage(11).Pages[0] = Page(kActionSword, kKeyAChange, 4, 0);
  StartPlay();
  std::vector<int> sounds;
  std::vector<int> values;
  for (int f = 0; f <= 24; ++f) {
    Step(0, f == 0 ? 0 : kButtonA);
    if (Played(SoundId::Sword)) sounds.push_back(f);
    if (f >= 1 && f <= 21) {
      ASSERT_EQ(ThePlayer.Shots.size(), 1u) << f;
      values.push_back(ThePlayer.Shots.front().Anim.Cursor.CurrentValue());
    }
    if (f == 1) {
      const Shot& strike = ThePlayer.Shots.front();
      EXPECT_EQ(strike.IsShot, 0);
      EXPECT_EQ(strike.PassesBlocks, 1);
      EXPECT_EQ(strike.Anim.Graphic, 1);
      EXPECT_EQ(Live().AttackListAt(0).size(), 1u);
      EXPECT_EQ(Live().NextShotIdentity, 1);
      // The box is in screen pixels and X in stage pixels, so the scroll position is added; the
      // strike begins one pixel beyond the player's right edge.
      EXPECT_DOUBLE_EQ(strike.X, ThePlayer.Anim.Box.Right + Live().AxisX.Position + 1);
    }
    if (f == 22) {
      EXPECT_TRUE(ThePlayer.Shots.empty());
      EXPECT_TRUE(Live().AttackListAt(0).empty());
    }
  }
  // Each picture lasts 7 frames, but the value is read after the frame has advanced the cursor, so
  // the first shows 6 times: 6 + 7 + 7 and one end value make the 21 frames.
  std::vector<int> expected(6, 0);
  expected.insert(expected.end(), 7, 1);
  expected.insert(expected.end(), 7, 2);
  expected.push_back(kStrikeEnd);
  EXPECT_EQ(values, expected);
  EXPECT_EQ(sounds, (std::vector<int>{1}));
  Step(0, kButtonA);  // frame 25: the run is over, a new one begins
  EXPECT_TRUE(Played(SoundId::Sword));
  EXPECT_EQ(ThePlayer.Shots.size(), 1u);
}

TEST_F(PlayerActionsTest, SetUpMakesHeldButtonsWaitForARelease) {
  // The wait is set whether or not the button is down at set-up. The zero is written with its type
  // because the list needs a single element type.
  for (std::uint16_t heldAtSetUp : {std::uint16_t{0}, kButtonA}) {
    FloorStage(11).Pages[0] = Page(kActionShot, kKeyAChange, 1, 0);
    MainInput.Buttons = heldAtSetUp;
    SetUpStage();
    EXPECT_EQ(List(0).front().WaitForRelease, 1) << heldAtSetUp;
  }
  // Held from before the first frame: nothing until it is let go.
  FloorStage(11).Pages[0] = Page(kActionShot, kKeyAChange, 1, 0);
  StartPlay();
  for (int f = 0; f < 10; ++f) {
    Step(0, kButtonA);
    EXPECT_FALSE(Played(SoundId::Shot)) << f;
  }
  Step();
  Step(0, kButtonA);
  EXPECT_TRUE(Played(SoundId::Shot));
}

TEST_F(PlayerActionsTest, ActionTypesBeyondTheTableDoNothing) {
  CharacterData& d = FloorStage(11);
  d.Pages[0] = Page(14, kKeyAChange, 1, 0);
  // The types lie on both sides of the table, and this one is automatic, so it comes up without
  // any press. Dispatch has to check the lower bound as well as the upper.
  d.Pages[1] = Page(-1, kKeyAutoChange, 1, 0);
  d.Pages[2] = Page(127, kKeyBChange, 1, 0);
  StartPlay();
  const double x = ThePlayer.X;
  for (int f = 0; f < 30; ++f) Step(0, f == 0 ? 0 : kButtonA | kButtonB);
  EXPECT_DOUBLE_EQ(ThePlayer.X, x);
  EXPECT_TRUE(ThePlayer.Shots.empty());
  EXPECT_EQ(ThePlayer.Dead, 0);
}

TEST_F(PlayerActionsTest, MovesTransparencyFacingAndWarps) {
  CharacterData& d = FloorStage(11);
  d.Pages[0] = Page(kActionMoveA, kKeyAChange, 1, 0);
  d.Pages[0].Impact = 2;  // 32 px over the run
  d.Pages[0].Direction = kToFront;
  d.Pages[1] = Page(kActionMoveB, kKeyBChange, 1, 0);
  d.Pages[1].Direction = kToUp;  // a walker cannot move up
  d.Pages[1].Speed = 5;
  SetUpStage();
  Player& p = ThePlayer;
  InputState input;
  ActionState& move = List(0).front();
  // Setting Remaining to Duration is how a run begins; the direct call has no key handling to do
  // it.
  move.Remaining = move.Duration;
  const double vx = p.Vx;
  PlayerActionMove(p, move, input);
  // Duration is 6 at one substep, so each call adds a sixth of the 32 px.
  EXPECT_NEAR(p.Vx - vx, 32.0 / 6.0, 1e-12);
  EXPECT_EQ(move.Remaining, 5);
  ActionState& up = List(1).front();
  up.Remaining = up.Duration;
  PlayerActionMove(p, up, input);
  // A move that is not allowed ends its whole run at once instead of counting from 6 to 5.
  EXPECT_EQ(up.Remaining, 0);
  EXPECT_EQ(p.Vy, 0.0);

  ActionState hide;
  // Only the call that finds Remaining equal to Duration plays the sound; later calls just count
  // down.
  hide.Duration = hide.Remaining = 12;
  StopSounds();
  PlayerActionTransparent(p, hide, input);
  EXPECT_EQ(p.HiddenByAction, 1);
  EXPECT_TRUE(Played(SoundId::Invisible));
  StopSounds();
  PlayerActionTransparent(p, hide, input);
  EXPECT_FALSE(Played(SoundId::Invisible));
  EXPECT_EQ(hide.Remaining, 10);

  ActionState turn;
  turn.Duration = turn.Remaining = 12;
  turn.RepeatStep = 6;
  p.Facing = 1;
  for (int i = 0; i < 12; ++i) PlayerActionReverseFacing(p, turn, input);
  EXPECT_EQ(p.Facing, 1);  // turned at 12 and at 6
  EXPECT_EQ(p.SavedFacing, 1);
  // A single call at a multiple of RepeatStep turns once, so the facing now stays changed.
  turn.Remaining = 6;
  PlayerActionReverseFacing(p, turn, input);
  EXPECT_EQ(p.Facing, 0);
  EXPECT_EQ(p.SavedFacing, 0);

  // A warp into a block fails with Error, at most once a second.
  GridBlock(p.Cells.Right + 2, p.Cells.Top);
  ActionState warp;
  warp.Remaining = 1;
  warp.Page.Direction = kToRight;
  warp.WarpDistance = 48;
  const double x = p.X;
  // 61 is just past the one-second limit at one substep. The failed warp resets the counter, which
  // is why the second failure is silent.
  p.FailSoundCounter = 61;
  StopSounds();
  PlayerActionWarp(p, warp, input);
  EXPECT_DOUBLE_EQ(p.X, x);
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_EQ(warp.Remaining, 0);
  warp.Remaining = 1;
  StopSounds();
  PlayerActionWarp(p, warp, input);
  EXPECT_FALSE(Played(SoundId::Error));
  warp.Remaining = 1;
  warp.Page.Direction = kToLeft;
  PlayerActionWarp(p, warp, input);
  EXPECT_DOUBLE_EQ(p.X, x - 48);
  EXPECT_TRUE(Played(SoundId::Invisible));
}

TEST_F(PlayerActionsTest, CountDownStopsAtZero) {
  struct Case {
    int start, after;
    bool done;
  };
  // The result tells whether the counter is at zero after the call, so 1 already counts as done,
  // and a negative start is pulled up to 0 rather than counted further.
  for (const Case& c : {Case{3, 2, false}, Case{1, 0, true}, Case{0, 0, true}, Case{-5, 0, true}}) {
    int counter = c.start;
    EXPECT_EQ(CountDown(counter), c.done) << c.start;
    EXPECT_EQ(counter, c.after) << c.start;
  }
}

TEST_F(PlayerActionsTest, ANegativeJumpPowerDoesNotJump) {
  FloorStage(11, 0.5).Pages[0] = Page(kActionJump, kKeyAChange, -5);
  StartPlay();
  // A negative power gives speed 0, so a press adds no upward speed and Y stays a number within a
  // pixel of the floor.
  EXPECT_EQ(List(0).front().Speed, 0.0);
  Land();
  const double y = ThePlayer.Y;
  for (int f = 0; f < 10; ++f) {
    Step(0, kButtonA);
    EXPECT_NEAR(ThePlayer.Y, y, 1.0);
    EXPECT_FALSE(std::isnan(ThePlayer.Y));
  }
}

TEST_F(PlayerActionsTest, TheFailSoundWaitsASecondOfSubsteps) {
  FloorStage(12);  // 2 substeps: 120
  SetUpStage();
  // The counter must be greater than 60 x 2 = 120. A silent call leaves it unchanged, so counting
  // is up to the caller; a sound sets it back to 0.
  int counter = 120;
  StopSounds();
  PlayFailSound(*GroupOf(SoundId::Error), counter);
  EXPECT_FALSE(Played(SoundId::Error));
  EXPECT_EQ(counter, 120);
  counter = 121;
  PlayFailSound(*GroupOf(SoundId::Error), counter);
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_EQ(counter, 0);
}

TEST_F(PlayerActionsTest, TheDeathEndsOnTheEightyFirstUnfrozenDraw) {
  FloorStage(11);
  SetUpStage();
  SD target;  // no display: nothing is drawn, the count still runs
  for (int i = 1; i <= 80; ++i) {
    ASSERT_FALSE(ThePlayer.DrawDeath(&target, false)) << i;
    // The frozen call between the others must not count, or the death would end after half as many
    // unfrozen draws.
    ASSERT_FALSE(ThePlayer.DrawDeath(&target, true));
  }
  EXPECT_EQ(ThePlayer.DeathCounter, 80);
  EXPECT_TRUE(ThePlayer.DrawDeath(nullptr, false));
  // A graphic no sheet holds is not drawn, death included, and still ends.
  ThePlayer.DeathCounter = 0;
  for (int g : {0, 52, -3, 127}) {
    ThePlayer.Anim.Graphic = g;
    ThePlayer.Draw(&target, false);
    ThePlayer.DrawDeath(&target, false);
  }
  EXPECT_EQ(ThePlayer.DeathCounter, 4);
}

TEST_F(PlayerActionsTest, DrawingAdvancesTheAnimationHiddenOrNot) {
  FloorStage(11);
  SetUpStage();
  Player& p = ThePlayer;
  p.Anim.Cursor.Start(1);  // walking: 16 frames of 1, then 0
  p.HiddenByAction = 1;
  for (int i = 0; i < 16; ++i) p.Draw(nullptr, false);
  EXPECT_EQ(p.Anim.Cursor.CurrentValue(), 0);
  // The sixteenth draw moved to a new step with tick 0; a frozen draw keeps it there, where an
  // unfrozen one would make it 1.
  p.Draw(nullptr, true);
  EXPECT_EQ(p.Anim.Cursor.tick, 0);
}

TEST_F(PlayerActionsTest, TheLightMaskIsCutAroundThePlayer) {
  CharacterData& d = FloorStage(11);
  d.Territory = 25;  // ahead, 2 cells
  SetUpStage();
  Player& p = ThePlayer;
  ASSERT_EQ(p.LightType, 5);
  ASSERT_EQ(p.LightRange, 64);
  p.Anim.Box.Left = 304;
  p.Anim.Box.Top = 224;
  p.Anim.Box.SpriteWidth = p.Anim.Box.SpriteHeight = 32;
  int sx = 0;
  int sy = 0;
  p.Facing = 1;
  ASSERT_TRUE(LightMaskSource(p, 1408, 1088, sx, sy));
  // The player's middle is at (320, 240), the middle of the screen, so the centred window starts
  // at (1408 - 640) / 2 = 384 and (1088 - 480) / 2 = 304. Facing right moves it 48 px left to 336,
  // which puts the light ahead; facing left gives 432.
  EXPECT_EQ(sx, 336);
  EXPECT_EQ(sy, 304);
  p.Facing = 0;
  LightMaskSource(p, 1408, 1088, sx, sy);
  EXPECT_EQ(sx, 432);
  // Near an edge the window stays inside the mask.
  p.Anim.Box.Left = -1000;
  p.Anim.Box.Top = 2000;
  LightMaskSource(p, 1408, 1088, sx, sy);
  // Unclamped, the far left position would ask for a window beyond the mask's right side, and the
  // low one for a negative top.
  EXPECT_EQ(sx, 1408 - 640);
  EXPECT_EQ(sy, 0);
  // Round lights sit on the player.
  p.LightType = 3;
  p.Anim.Box.Left = 304;
  p.Anim.Box.Top = 224;
  LightMaskSource(p, 1408, 1088, sx, sy);
  // No shift for facing here: 384 is the centred value, although the player still faces left.
  EXPECT_EQ(sx, 384);
  p.LightType = 0;
  EXPECT_FALSE(LightMaskSource(p, 1408, 1088, sx, sy));
  SD target;
  DrawLightMask(p, &target);  // no darkness: nothing
  DrawLightMask(p, nullptr);
}

}  // namespace
