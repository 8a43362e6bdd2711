/*
 * Checks single characters on a small stage: where set-up places them, how their group and trigger
 * bytes decode, when they are active, and how their action pages, moves, drawing and death run.
 * The tests write CharacterData into a stage cell, call Start to build CharacterList from it, and
 * then drive the character's own methods by hand instead of playing frames. Changes to the
 * definition thus belong before Start and changes to the live character after it. Shot timing is
 * seen through SpawnObjectWatcher, a global hook that notes the frame of every shot.
 */
#include <cmath>
#include <string>
#include <vector>

#include "game/character_fixture.hpp"

namespace {

using kztest::CharacterTest;

// One definition and the placement expected from it. The hit boxes are offsets from the
// character's truncated position, so they hold for any cell.
struct PlacementCase {
  const char* name;
  int enlarge;
  int solid;
  double x, y;
  int width, height;
  int hit1[4];  // offset x, offset y, width, height
  int hit2[4];
};

// Cell (3, 5) has its left edge at 512 + 3 * 32 = 608 and its last pixel row at 511. A character
// is centred across the cell at 608 + (32 - width) / 2 + 0.5, which gives 616.5 for width 16 and
// 592.5 for width 64, and its Y is 512 - height. A solid one fills whole cells, yet at enlarge 1
// its first hit box keeps the walker's smaller size.
TEST_F(CharacterTest, SetUpPlacesAndSizesByEnlargeAndSolidity) {
  const PlacementCase cases[] = {
      {"walker", 1, 0, 616.5, 482, 16, 30, {2, 8, 12, 22}, {0, 0, 16, 30}},
      {"walker enlarge 2", 2, 0, 608.5, 452, 32, 60, {4, 16, 24, 44}, {0, 0, 32, 60}},
      {"walker enlarge 0", 0, 0, 616.5, 482, 16, 30, {2, 8, 12, 22}, {0, 0, 16, 30}},
      {"solid", 1, 1, 608.5, 480, 32, 32, {2, 8, 12, 22}, {0, 0, 32, 32}},
      {"solid enlarge 2", 2, 1, 592.5, 448, 64, 64, {0, 0, 64, 64}, {0, 0, 64, 64}},
  };
  for (const PlacementCase& k : cases) {
    SCOPED_TRACE(k.name);
    NewStage();
    CharacterData& d = PutCharacter(3, 5);
    d.Enlarge = static_cast<std::int8_t>(k.enlarge);
    d.BlockLike = static_cast<std::int8_t>(k.solid);
    Start();
    ASSERT_EQ(CharacterList.size(), 1u);
    const Character& c = CharacterList.front();
    EXPECT_DOUBLE_EQ(c.X, k.x);
    EXPECT_DOUBLE_EQ(c.Y, k.y);
    EXPECT_EQ(c.Width, k.width);
    EXPECT_EQ(c.Height, k.height);
    EXPECT_DOUBLE_EQ(c.Bottom, 511);  // every size stands on the cell's bottom
    // An enlarge of 0 is stored as 1, so later code can multiply by it.
    EXPECT_EQ(c.Definition.Enlarge, k.enlarge == 0 ? 1 : k.enlarge);
    const HitRecord* records[] = {&c.HitBox1, &c.HitBox2};
    const int* expected[] = {k.hit1, k.hit2};
    for (int i = 0; i < 2; ++i) {
      const HitRecord& r = *records[i];
      EXPECT_EQ(r.OffsetX, expected[i][0]) << "hit box " << i + 1;
      EXPECT_EQ(r.OffsetY, expected[i][1]) << "hit box " << i + 1;
      EXPECT_EQ(r.Width, expected[i][2]) << "hit box " << i + 1;
      EXPECT_EQ(r.Height, expected[i][3]) << "hit box " << i + 1;
      // Boxes are built from the truncated position and their far edges are inclusive: the
      // walker's first box starts at 616 + 2 = 618 and ends at 482 + 8 + 22 - 1 = 511.
      EXPECT_DOUBLE_EQ(r.Box.Left, TruncInt(c.X) + r.OffsetX);
      EXPECT_DOUBLE_EQ(r.Box.Bottom, TruncInt(c.Y) + r.OffsetY + r.Height - 1);
    }
  }
}

// Ranges are in pixels, 32 to a step. The near codes start at no range, (11 - 1) * 32 = 320 and
// (22 - 12) * 32 = 320, while the ahead codes start at one block: (23 - 22) * 32 = 32 and (127 -
// 32) * 32 = 3040.
TEST_F(CharacterTest, TriggerCodesDecodeIntoRangesAndTypes) {
  struct Case {
    int code, range, type;
  };
  const Case cases[] = {
      {-2, 0, kTriggerOnceRidden}, {-1, 0, kTriggerWhileRidden}, {0, 0, kTriggerAlways},
      {1, 0, kTriggerNearA},       {11, 320, kTriggerNearA},     {12, 0, kTriggerNearB},
      {22, 320, kTriggerNearB},    {23, 32, kTriggerAheadA},     {32, 320, kTriggerAheadA},
      {33, 32, kTriggerAheadB},    {127, 3040, kTriggerAheadB},
  };
  for (const Case& k : cases) {
    // 77 and 9 are marks that no decoded code yields, so an output left unwritten shows up.
    int range = 77;
    int type = 9;
    Character::DecodeTrigger(range, type, static_cast<std::int8_t>(k.code));
    EXPECT_EQ(range, k.range) << "code " << k.code;
    EXPECT_EQ(type, k.type) << "code " << k.code;
  }
  // Codes below -2 write neither output, so a caller has to give both a value beforehand.
  for (int code : {-3, -128}) {
    int range = 77;
    int type = 9;
    Character::DecodeTrigger(range, type, static_cast<std::int8_t>(code));
    EXPECT_EQ(range, 77) << "code " << code;
    EXPECT_EQ(type, 9) << "code " << code;
  }
}

// A near zone reaches the range plus half the character's width to both sides of its centre: code
// 3 gives 116 - 64 - 16 = 36 and 116 + 64 + 16 = 196. An ahead zone covers just the side it faces,
// from the centre to 116 + 32 + 16 = 164. Touching an end with one pixel of the body counts.
TEST_F(CharacterTest, TriggerZonesLieAroundOrAheadOfTheScreenBox) {
  NewStage();
  PutCharacter(3, 5);
  Start();
  Character& c = CharacterList.front();
  c.Anim.Box.Left = 100;  // centre 116, half width 16
  c.Anim.Box.Right = 131;
  // The player's body left edge on the screen (its sprite inset is 8).
  auto holds = [&](int code, int facing, int bodyLeft) {
    c.Facing = facing;
    int range = 0;
    int type = 0;
    Character::DecodeTrigger(range, type, static_cast<std::int8_t>(code));
    // The trigger looks at the body, which is the sprite box less its inset on each side, so the
    // inset is taken off here to put the body's edge exactly at bodyLeft.
    ThePlayer.Anim.Box.Left = bodyLeft - ThePlayer.Anim.Box.InsetX;
    ThePlayer.Anim.Box.Right = ThePlayer.Anim.Box.Left + ThePlayer.Anim.Box.SpriteWidth - 1;
    // A fresh latch for each call keeps an earlier hit from deciding a later one.
    std::int32_t latch = 0;
    return c.CheckTrigger(ThePlayer, latch, range, type);
  };
  ASSERT_EQ(ThePlayer.Anim.Box.InsetX, 8);  // body 16 wide: right = left + 15
  // Code 3, two blocks near: 36 .. 196.
  EXPECT_TRUE(holds(3, 1, 196));
  EXPECT_FALSE(holds(3, 1, 197));
  EXPECT_TRUE(holds(3, 1, 36 - 15));
  EXPECT_FALSE(holds(3, 1, 35 - 15));
  // Code 23, one block ahead: 116 .. 164 facing right, 68 .. 116 facing left.
  EXPECT_TRUE(holds(23, 1, 164));
  EXPECT_FALSE(holds(23, 1, 165));
  EXPECT_TRUE(holds(23, 1, 116 - 15));
  EXPECT_FALSE(holds(23, 1, 115 - 15));
  EXPECT_TRUE(holds(23, 0, 116));
  EXPECT_FALSE(holds(23, 0, 117));
  EXPECT_TRUE(holds(23, 0, 68 - 15));
  EXPECT_FALSE(holds(23, 0, 67 - 15));
}

// The latch belongs to the caller, one for each trigger. The B types and the once-ridden type set
// it on their first hit and hold from then on, while the A types and the while-ridden type are
// judged anew each time and leave it at 0.
TEST_F(CharacterTest, BTriggersLatchAndRiddenTriggersAskForThisCharacter) {
  NewStage();
  PutCharacter(3, 5);
  Start();
  Character& c = CharacterList.front();
  c.Facing = 1;
  c.Anim.Box.Left = 100;
  c.Anim.Box.Right = 131;
  ThePlayer.Anim.Box.Left = 110;
  ThePlayer.Anim.Box.Right = 141;
  std::int32_t nearB = 0;
  std::int32_t aheadB = 0;
  EXPECT_TRUE(c.CheckTrigger(ThePlayer, nearB, 64, kTriggerNearB));
  EXPECT_TRUE(c.CheckTrigger(ThePlayer, aheadB, 32, kTriggerAheadB));
  ThePlayer.Anim.Box.Left = 600;  // far away now
  ThePlayer.Anim.Box.Right = 631;
  EXPECT_TRUE(c.CheckTrigger(ThePlayer, nearB, 64, kTriggerNearB));
  EXPECT_TRUE(c.CheckTrigger(ThePlayer, aheadB, 32, kTriggerAheadB));
  std::int32_t nearA = 0;
  EXPECT_FALSE(c.CheckTrigger(ThePlayer, nearA, 64, kTriggerNearA));

  std::int32_t whileRidden = 0;
  std::int32_t onceRidden = 0;
  ThePlayer.Riding = 1;
  // Riding some other character must not set this one off.
  ThePlayer.RidingIdentity = c.Identity + 1;
  EXPECT_FALSE(c.CheckTrigger(ThePlayer, whileRidden, 0, kTriggerWhileRidden));
  ThePlayer.RidingIdentity = c.Identity;
  EXPECT_TRUE(c.CheckTrigger(ThePlayer, whileRidden, 0, kTriggerWhileRidden));
  EXPECT_TRUE(c.CheckTrigger(ThePlayer, onceRidden, 0, kTriggerOnceRidden));
  ThePlayer.Riding = 0;
  EXPECT_FALSE(c.CheckTrigger(ThePlayer, whileRidden, 0, kTriggerWhileRidden));
  EXPECT_TRUE(c.CheckTrigger(ThePlayer, onceRidden, 0, kTriggerOnceRidden));
  EXPECT_EQ(whileRidden, 0);
}

// Bytes 6 to 65 and 66 to 125 fit three codes a group, the second block being kind B. 10 is (10 -
// 6) / 3 = 1, remainder 1: bit 1 << 1 = 2 with the Y test off. 65 is 59 / 3 = 19, remainder 2: bit
// 1 << 19 = 0x80000 with the X test off.
TEST_F(CharacterTest, GroupBytesGiveBitKindAndViewRule) {
  struct Case {
    int group;
    std::uint32_t bit;
    int kind, viewXOff, viewYOff;
  };
  const Case cases[] = {
      {4, 0, kActivationB, 0, 1},          {10, 2, kActivationA, 0, 1},
      {65, 0x80000, kActivationA, 1, 0},   {125, 0x80000, kActivationB, 1, 0},
      {126, 0, kActivationAll, 1, 1},      {0, 0, kActivationA, 0, 0},
      // Outside the table: no group, all, and both axes tested.
      {127, 0, kActivationAll, 0, 0},      {-1, 0, kActivationAll, 0, 0},
  };
  for (const Case& k : cases) {
    NewStage();
    PutCharacter(3, 5).Group = static_cast<std::int8_t>(k.group);
    Start();
    const Character& c = CharacterList.front();
    EXPECT_EQ(c.ActivationBit, k.bit) << "group " << k.group;
    EXPECT_EQ(c.ActivationKind, k.kind) << "group " << k.group;
    EXPECT_EQ(c.ViewXOff, k.viewXOff) << "group " << k.group;
    EXPECT_EQ(c.ViewYOff, k.viewYOff) << "group " << k.group;
  }
}

// Runs the activation step alone on a stage wide enough to hold characters far outside the view.
class ActivationTest : public CharacterTest {
 protected:
  // A 64-wide stage: the view shows stage columns 0 .. 19.
  void SetUp() override {
    CharacterTest::SetUp();
    NewStage(1, 0.4, 64);
  }
  static CharacterData& Flyer(int column, int group) {
    CharacterData& d = PutCharacter(column, 5);
    d.Group = static_cast<std::int8_t>(group);
    d.Flight = 1;
    return d;
  }
  // The activation of one substep; which characters run.
  static std::vector<bool> Run(PlayScene& scene) {
    std::uint32_t word = 0;
    // The first pass has to finish before any SwitchTest, because a member later in the list may
    // be the one in view that sets the bit for the whole group.
    for (Character& c : CharacterList) c.InView = c.ApplySwitch(word) ? 1 : 0;
    std::vector<bool> runs;
    for (Character& c : CharacterList) runs.push_back(c.SwitchTest(word));
    scene.ActivationWord = word;
    return runs;
  }
};

TEST_F(ActivationTest, AGroupRunsWhileAnyMemberIsInView) {
  Flyer(3, 6);
  Flyer(50, 6);
  Flyer(51, 0);  // no group, out of view
  PlayScene& scene = Start();
  EXPECT_DOUBLE_EQ(scene.AxisX.Position, 1024);
  EXPECT_EQ(Run(scene), (std::vector<bool>{true, true, false}));
  // The view now starts (1800 - 1024) / 32 = 24.25 columns into the stage and is 20 wide, so
  // columns 3, 50 and 51 all lie outside.
  scene.AxisX.Position = 1800;  // both members out of view
  EXPECT_EQ(Run(scene), (std::vector<bool>{false, false, false}));
}

// Once the B member has run, both of its view tests are switched off. It then counts as in view
// anywhere and goes on setting the group's bit, which also carries the A member at column 50 that
// was never in view.
TEST_F(ActivationTest, ABMemberThatRanOnceKeepsItsGroupRunning) {
  Flyer(3, 66);   // group 1, B
  Flyer(50, 6);   // group 1, A
  PlayScene& scene = Start();
  EXPECT_EQ(Run(scene), (std::vector<bool>{true, true}));
  EXPECT_EQ(Nth(0).ViewXOff, 1);
  EXPECT_EQ(Nth(0).ViewYOff, 1);
  scene.AxisX.Position = 1800;
  EXPECT_EQ(Run(scene), (std::vector<bool>{true, true}));
}

TEST_F(ActivationTest, OutOfViewAJumpingWalkerGoesOnAndAFlyerFreezes) {
  CharacterData& walker = PutCharacter(50, 5);
  walker.Flight = 0;
  Flyer(51, 0);
  PlayScene& scene = Start();
  Nth(0).Jumping = 1;
  Nth(1).Jumping = 1;
  EXPECT_EQ(Run(scene), (std::vector<bool>{true, false}));
  Nth(0).Jumping = 0;
  Nth(0).Falling = 1;  // falling counts only once it has run
  EXPECT_EQ(Run(scene), (std::vector<bool>{true, false}));
  // The earlier runs left this set, and without it falling no longer keeps an unseen walker going.
  Nth(0).ActivatedOnce = 0;
  EXPECT_EQ(Run(scene), (std::vector<bool>{false, false}));
}

// The frames in which a character's formations went off.
int gFrame = 0;
// Filled by RecordFrame through the hook, which takes a plain function and so needs globals. Each
// case clears it before it starts counting.
std::vector<int> gFired;
void RecordFrame(int, int, double, double, const ActionState&) { gFired.push_back(gFrame); }

struct TimingCase {
  const char* name;
  int level;  // 1 or 2: b = 1 or 2
  int useTime, interval, timing, variant;
  std::vector<int> frames;  // the first ones
};

// An interval counts six frames a unit, so 20 repeats every 120 frames, and the shots of one use
// are also six frames apart: 120, 126, 132. A short interval is stretched: 3 would make 18 frames,
// but the shots at 19, 43 and 67 are 24 apart. Level 2 fires on the same frames as level 1, as
// cycles are measured in frames and not in substeps.
TEST_F(CharacterTest, ShotPagesFireOnTheirCycles) {
  const TimingCase cases[] = {
      {"interval 20", 1, 1, 20, 0, 0, {120, 240, 360}},
      {"interval 20 at b = 2", 2, 1, 20, 0, 0, {120, 240, 360}},
      {"use time 3", 1, 3, 20, 0, 0, {120, 126, 132, 240}},
      {"interval 3", 1, 1, 3, 0, 0, {19, 43, 67}},
      {"interval 3, variant 1", 1, 1, 3, 0, 1, {7, 48, 72}},
      {"interval 3, timing 3", 1, 1, 3, 3, 0, {1, 19, 43}},
      {"use time 0", 1, 0, 20, 0, 0, {}},
  };
  for (const TimingCase& k : cases) {
    SCOPED_TRACE(k.name);
    SystemSettings.ActionDelayVariant = k.variant;
    NewStage(k.level);
    CharacterData& d = PutRunner(3, 5, kMoveStationary, 0);
    ActionPage& page = d.Pages[0];
    page.Type = kActionShot;
    page.Duration = static_cast<std::int8_t>(k.useTime);
    page.Interval = static_cast<std::int8_t>(k.interval);
    page.Timing = static_cast<std::int8_t>(k.timing);
    page.HitPointCost = 1;
    page.Count = 1;
    page.Speed = 4;
    page.Enlarge = 1;
    d.HitPoints = 100;
    PlayScene& scene = Start();
    Character& c = CharacterList.front();
    gFired.clear();
    SpawnObjectWatcher = RecordFrame;
    std::vector<int> hpAfter;
    for (gFrame = 1; gFrame <= 400; ++gFrame) {
      // The handler runs once a substep, so a level with two substeps calls it twice for the same
      // gFrame.
      for (int i = 0; i < StageHeader.Substeps; ++i) c.UpdateActions(ThePlayer, scene.EnemyShots);
      // Samples before the first shot of the 120-frame cases, after the third shot of the
      // use-time-3 case, and at the end.
      if (gFrame == 119 || gFrame == 132 || gFrame == 400) hpAfter.push_back(c.Hp);
    }
    SpawnObjectWatcher = nullptr;
    // 400 frames hold more shots than the case lists, so only the leading ones are compared. The
    // min keeps the range valid when too few went off.
    const std::vector<int> first(gFired.begin(),
                                 gFired.begin() + std::min(gFired.size(), k.frames.size()));
    EXPECT_EQ(first, k.frames);
    if (k.frames.empty()) {
      EXPECT_TRUE(gFired.empty());
      EXPECT_EQ(hpAfter, (std::vector<int>{100, 100, 100}));  // never pays
    }
    if (k.useTime == 3) {
      EXPECT_EQ(hpAfter[0], 100);
      EXPECT_EQ(hpAfter[1], 99);  // one cost for three shots
    }
  }
}

// The animation takes 30 frames up to the shot. With interval 20 it starts at frame 90 for the
// shot at 120. With interval 3 the shot comes at frame 19, 18 frames after the first, so the
// animation is joined 30 - 18 = 12 ticks in.
TEST_F(CharacterTest, TheAttackAnimationStartsWhereTheWindUpEnds) {
  struct Case {
    int interval, cycleFrame, tick;
  };
  for (const Case& k : {Case{20, 90, 0}, Case{3, 1, 12}}) {
    NewStage(1);
    CharacterData& d = PutRunner(3, 5, kMoveStationary, 0);
    d.Pages[0].Type = kActionShot;
    d.Pages[0].Duration = 1;
    d.Pages[0].Interval = static_cast<std::int8_t>(k.interval);
    PlayScene& scene = Start();
    Character& c = CharacterList.front();
    for (int frame = 1; frame < k.cycleFrame; ++frame) c.UpdateActions(ThePlayer, scene.EnemyShots);
    EXPECT_NE(c.Anim.Cursor.CurrentSequence(), 2) << "interval " << k.interval;
    c.UpdateActions(ThePlayer, scene.EnemyShots);
    EXPECT_EQ(c.Anim.Cursor.CurrentSequence(), 2) << "interval " << k.interval;
    EXPECT_EQ(c.Anim.Cursor.tick, k.tick) << "interval " << k.interval;
  }
}

// Empty pages are dropped when the list is built, so a place in Actions is not a page number: page
// 2 becomes entry 1 and page 3 entry 2. The forced speed of 1 applies to summoned characters and
// not to summoned items.
TEST_F(CharacterTest, SummonPagesGetSpeedOneAndOtherPagesKeepTheirs) {
  NewStage();
  CharacterData& d = PutRunner(3, 5, kMoveStationary, 0);
  d.Pages[0].Type = kActionSummonCharacter;
  d.Pages[0].Speed = 7;
  d.Pages[2].Type = kActionShot;
  d.Pages[2].Speed = 7;
  d.Pages[3].Type = kActionSummonItem;
  d.Pages[3].Speed = 7;
  Start();
  const ActionList& actions = *CharacterList.front().Actions;
  ASSERT_EQ(actions.size(), 3u);  // the empty page 1 is left out
  EXPECT_EQ(actions[0].Page.Speed, 1);
  EXPECT_EQ(actions[1].Page.Speed, 7);
  EXPECT_EQ(actions[2].Page.Speed, 7);
}

// A jump waits for a floor cell instead of being lost, and its first use costs nothing. The launch
// speed fits a rise of 5 * 16 = 80 pixels when gravity acts before each move: 9.1978 * (9.1978 -
// 0.5) / (2 * 0.5) is about 80.
TEST_F(CharacterTest, AJumpGoesOffInTheCycleFirstStandingSubstepAndTheFirstIsFree) {
  NewStage(11, 0.5);  // one substep, gravity 0.5
  PutBlock(3, 6);
  CharacterData& d = PutRunner(3, 5, kMoveStationary, 0, 0);
  d.Pages[0].Type = kActionJump;
  d.Pages[0].Duration = 5;  // jump power
  d.Pages[0].HitPointCost = 2;
  PlayScene& scene = Start();
  Character& c = CharacterList.front();
  c.Falling = 0;
  c.UpdateActions(ThePlayer, scene.EnemyShots);  // no floor yet: it waits
  EXPECT_DOUBLE_EQ(c.Vy, 0);
  // CellIndex takes grid cells, so the stage's margins of 16 columns and 10 rows are added to
  // block (3, 6).
  c.FloorCell = scene.CellIndex(3 + 16, 6 + 10);
  c.UpdateActions(ThePlayer, scene.EnemyShots);
  EXPECT_NEAR(c.Vy, -9.1978, 1e-4);
  EXPECT_EQ(c.Hp, 10);
  EXPECT_EQ(c.Jumped, 1);
  c.Vy = 0;  // landed
  // No collision runs here, so the landing is written by hand to let the next jump start.
  c.Jumping = c.JumpEnded = 0;
  c.UpdateActions(ThePlayer, scene.EnemyShots);
  EXPECT_EQ(c.Hp, 8);  // the next cycle pays
  EXPECT_NEAR(c.Vy, -9.1978, 1e-4);
}

// The cost is paid ahead of the shot, on frame 120. When it takes the last hit point,
// UpdateActions returns true at once and Remaining keeps its full six frames, so the caller must
// treat the character as dead from that result.
TEST_F(CharacterTest, AShotCostThatKillsEndsTheHandlerBeforeItCountsDown) {
  NewStage();
  CharacterData& d = PutRunner(3, 5, kMoveStationary, 0);
  d.HitPoints = 1;
  d.Pages[0].Type = kActionShot;
  d.Pages[0].Duration = 1;
  d.Pages[0].Interval = 20;
  d.Pages[0].HitPointCost = 1;
  d.Pages[0].Count = 1;
  PlayScene& scene = Start();
  Character& c = CharacterList.front();
  for (int frame = 1; frame < 120; ++frame) {
    ASSERT_FALSE(c.UpdateActions(ThePlayer, scene.EnemyShots)) << frame;
  }
  EXPECT_TRUE(c.UpdateActions(ThePlayer, scene.EnemyShots));
  EXPECT_EQ(c.Hp, 0);
  EXPECT_EQ((*c.Actions)[0].Remaining, 6);
}

// The lookup gives the do-nothing action for bytes outside the table and also for a known type
// that characters do not have, so callers never need to test for null.
TEST_F(CharacterTest, TypeBytesWithoutARowDoNothing) {
  EXPECT_EQ(CharacterActionFor(kActionSword), &CharacterActionNone);
  EXPECT_EQ(CharacterActionFor(12), &CharacterActionNone);
  EXPECT_EQ(CharacterActionFor(-1), &CharacterActionNone);
  EXPECT_EQ(CharacterActionFor(kActionWarp), &CharacterActionWarp);
  NewStage();
  CharacterData& d = PutRunner(3, 5, kMoveStationary, 0);
  d.Pages[0].Type = 100;
  d.Pages[0].Duration = 1;
  d.Pages[0].HitPointCost = 1;
  PlayScene& scene = Start();
  Character& c = CharacterList.front();
  const double x = c.X;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(c.UpdateActions(ThePlayer, scene.EnemyShots));
  EXPECT_DOUBLE_EQ(c.X, x);
}

// The grid's edges and the stage's bottom are different limits. The flyer's box ends at 1091 + 30
// - 1 = 1120, the first pixel past the grid's 35 * 32. The walker is already caught below 25 * 32
// = 800, where the stage ends and the grid goes on. MoveX and MoveY report these with different
// codes, and 0 means it stays.
TEST_F(CharacterTest, MovesLeaveTheListAtTheGridEdgesAndDieBelowTheStage) {
  struct Case {
    const char* name;
    int flying;
    double x, y, vx, vy;
    int horizontal, vertical;
  };
  const Case cases[] = {
      {"off the grid's left", 1, 0.5, 480, -2, 0, 4, 0},
      {"flyer off the grid's top", 1, 600, 0.5, 0, -2, 0, 8},
      {"flyer off the grid's bottom", 1, 600, 35 * 32 - 31, 0, 2, 0, 8},
      {"walker below the stage", 0, 600, 25 * 32 - 20, 0, 2, 0, 7},
      {"walker inside", 0, 600, 480, 1, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NewStage();
    PutRunner(3, 5, kMoveStationary, 0, k.flying);
    Start();
    Character& c = CharacterList.front();
    c.X = k.x;
    c.Y = k.y;
    // X and Y were written directly, so the steps that follow a move are called here to bring the
    // boxes along.
    c.AfterMoveX();
    c.AfterMoveY();
    c.Vx = k.vx;
    c.Vy = k.vy;
    EXPECT_EQ(c.MoveX(), k.horizontal);
    EXPECT_EQ(c.MoveY(), k.vertical);
    EXPECT_DOUBLE_EQ(c.HitBox2.Box.Left, TruncInt(c.X));  // the hit boxes moved along
  }
}

// A sheet holds 13 graphics, one to a row, and each sheet has a slot for either facing: 14 is
// sheet 1, row 1, slot 8 or 9, and 51 is sheet 3, row 12, slot 12 facing left. Being solid moves
// 256 pixels right and 255 hit points 128 more. Graphics from 52 up and negative ones get slot -1.
TEST_F(CharacterTest, TheSheetCellFollowsGraphicFacingSolidityAndHitPoints) {
  NewStage();
  PutCharacter(3, 5).Graphic = 14;
  Start();
  Character& c = CharacterList.front();
  c.Facing = 1;
  Character::SheetCell cell = c.SheetCellFor(1);
  EXPECT_EQ(cell.Slot, 9);
  EXPECT_EQ(cell.X, 32);
  EXPECT_EQ(cell.Y, 32);
  c.Facing = 0;
  EXPECT_EQ(c.SheetCellFor(1).Slot, 8);
  c.Definition.BlockLike = 1;
  EXPECT_EQ(c.SheetCellFor(1).X, 32 + 256);
  c.Definition.HitPoints = 255;
  EXPECT_EQ(c.SheetCellFor(1).X, 32 + 256 + 128);
  c.Anim.Graphic = 51;
  EXPECT_EQ(c.SheetCellFor(0).Slot, 12);
  EXPECT_EQ(c.SheetCellFor(0).Y, 12 * 32);
  for (int g : {52, -1, 100}) {
    c.Anim.Graphic = g;
    EXPECT_EQ(c.SheetCellFor(0).Slot, -1) << "graphic " << g;
  }
}

// The animation clock lives in Draw, so it has to be called for hidden characters too. A frozen
// call does not count, which is why value 0 still stands after 14 plain calls and one frozen one.
TEST_F(CharacterTest, DrawingAdvancesTheAnimationEvenWhenNothingIsShown) {
  NewStage();
  PutCharacter(3, 5).Graphic = 60;  // no sheet holds it
  Start();
  Character& c = CharacterList.front();
  ASSERT_EQ(c.Anim.Cursor.CurrentSequence(), 1);  // walking: 0 for 15 frames, then 1
  for (int i = 0; i < 14; ++i) c.Draw(nullptr, false);
  c.Draw(nullptr, true);
  EXPECT_EQ(c.Anim.Cursor.CurrentValue(), 0);
  c.Draw(nullptr, false);
  EXPECT_EQ(c.Anim.Cursor.CurrentValue(), 1);
  c.HiddenByAction = 1;
  for (int i = 0; i < 15; ++i) c.Draw(nullptr, false);
  EXPECT_EQ(c.Anim.Cursor.CurrentValue(), 0);
}

// The counter goes up on unfrozen calls alone, and the eleventh returns true to say that the death
// is over. A transparent character is over on its first call, with its counter untouched.
TEST_F(CharacterTest, ADeathLastsElevenUnfrozenFramesOrNoneWhenTransparent) {
  NewStage();
  PutCharacter(3, 5).Graphic = 60;
  PutCharacter(4, 5).Transparent = 1;
  Start();
  Character& c = Nth(0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(c.DrawDeath(nullptr, false)) << i;
    EXPECT_FALSE(c.DrawDeath(nullptr, true)) << i;
  }
  EXPECT_EQ(c.DeathCounter, 10);  // the spread was 0, 4, ... 36
  EXPECT_TRUE(c.DrawDeath(nullptr, false));
  EXPECT_TRUE(Nth(1).DrawDeath(nullptr, false));
  EXPECT_EQ(Nth(1).DeathCounter, 0);
}

// Identities are given from 1 in set-up, and the lookup goes by identity and not by place: after
// the first is erased, identity 2 is found at the front of the list.
TEST_F(CharacterTest, OnlyCreatedCharactersAreFoundByIdentityAndErasedOnesAreNot) {
  NewStage();
  PutCharacter(3, 5);
  PutCharacter(4, 5);
  PlayScene& scene = Start();
  ASSERT_EQ(Nth(1).Identity, 2);
  EXPECT_EQ(scene.CharacterWithIdentity(2), &Nth(1));
  EXPECT_EQ(scene.CharacterWithIdentity(0), nullptr);  // the player is not a character
  CharacterList.erase(CharacterList.begin());
  EXPECT_EQ(scene.CharacterWithIdentity(1), nullptr);
  EXPECT_EQ(scene.CharacterWithIdentity(2), &Nth(0));
  CharacterData d = Cell(3, 5).Character;
  // The callback places the new character and returns true to keep it. Characters added this way
  // also get their own Actions and Memory.
  Character* made = AddCharacter(CharacterList, 9, d, nullptr, [](Character& c) {
    c.PlaceAtCell(5, 5);
    return true;
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(scene.CharacterWithIdentity(9), made);
  EXPECT_TRUE(made->Actions);
  EXPECT_TRUE(made->Memory);
}

}  // namespace
