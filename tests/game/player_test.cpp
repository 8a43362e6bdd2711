/*
 * Checks what the player is made of when a stage is set up, and how its basic moves change it. The
 * set-up tests fill in the character's data and pages, call SetUpStage and read back the size, hit
 * boxes and action lists. The move tests then call Accelerate, MoveX, MoveY and SetMovementType
 * directly, without frames. ThePlayer is global and outlives a scene, so stage data must be
 * complete before SetUpStage, and what an earlier stage left behind has to be cleared by it.
 */
#include <string>
#include <vector>

#include "game/player_fixture.hpp"

namespace {

using kztest::kKeyAAdd;
using kztest::kKeyAChange;
using kztest::kKeyAutoAdd;
using kztest::kKeyAutoChange;
using kztest::kKeyBChange;
using kztest::Page;

class PlayerSetupTest : public kztest::PlayerTest {
 protected:
  // The action types in list order, so a comparison also checks the order in which pages were
  // placed.
  static std::vector<int> Types(int list) {
    std::vector<int> out;
    for (const ActionState& s : List(list)) out.push_back(s.Page.Type);
    return out;
  }
};

TEST_F(PlayerSetupTest, EnlargeBelowOnePlaysAtOneAndTheStageHoldsOne) {
  for (int enlarge : {0, -1, -100}) {
    CharacterData& d = FloorStage(11);
    d.Enlarge = static_cast<std::int8_t>(enlarge);
    SetUpStage();
    // The set-up corrects the stage's own cell as well as the player, so later readers of the cell
    // see the same scale.
    EXPECT_EQ(Cell(20, 13).Character.Enlarge, 1) << enlarge;
    EXPECT_EQ(ThePlayer.Enlarge(), 1);
    EXPECT_EQ(ThePlayer.Width, 16);
    EXPECT_EQ(ThePlayer.Height, 24);
  }
}

TEST_F(PlayerSetupTest, AWalkerOfScaleTwoStandsOnItsCell) {
  NewPlayStage(32, 15, 11, 0.5);
  CharacterData& d = PutPlayer(3, 5);
  d.Enlarge = 2;
  SetUpStage();
  EXPECT_DOUBLE_EQ(ThePlayer.X, 608.5);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, 464.0);
  EXPECT_EQ(ThePlayer.Width, 32);
  EXPECT_EQ(ThePlayer.Height, 48);
  const HitRecord& h1 = ThePlayer.HitBox1;
  const HitRecord& h2 = ThePlayer.HitBox2;
  EXPECT_EQ((std::vector<int>{h1.OffsetX, h1.OffsetY, h1.Width, h1.Height}),
            (std::vector<int>{0, 0, 32, 32}));
  // The small box stays centred when scaled: (32 - 4) / 2 = 14.
  EXPECT_EQ((std::vector<int>{h2.OffsetX, h2.OffsetY, h2.Width, h2.Height}),
            (std::vector<int>{14, 16, 4, 16}));
  // Boxes are laid from the whole part of the position, 608 for 608.5, and their far edge is
  // inclusive: 16 high ends 15 further on.
  EXPECT_DOUBLE_EQ(h2.Box.Left, 608 + 14);
  EXPECT_DOUBLE_EQ(h2.Box.Bottom, 464 + 16 + 15);
}

TEST_F(PlayerSetupTest, AFlyerTakesTheFlyingBody) {
  CharacterData& d = FloorStage(11);
  d.Flight = 2;
  SetUpStage();
  EXPECT_EQ(ThePlayer.Flying, 1);
  EXPECT_EQ(ThePlayer.BlockMode, kBlockStop);
  EXPECT_EQ(ThePlayer.Height, 16);
  EXPECT_EQ(ThePlayer.HitBox1.OffsetY, 2);
  EXPECT_EQ(ThePlayer.HitBox2.Height, 4);
}

TEST_F(PlayerSetupTest, TerritoryBytesDecodeToALightRange) {
  struct Case {
    int code, type, range;
  };
  // Codes 1 to 11 and 12 to 22 step the range by 32 from 0: 22 gives (22 - 12) * 32 = 320. From 23
  // and from 33 on, two codes share a range that starts at 32: 25 gives ((25 - 23) / 2 + 1) * 32 =
  // 64, and 127 gives ((127 - 33) / 2 + 1) * 32 = 1536.
  const Case cases[] = {{0, 0, 0},    {-1, 1, 0},   {-2, 2, 0},    {1, 3, 0},    {11, 3, 320},
                        {12, 4, 0},   {22, 4, 320}, {23, 5, 32},   {24, 5, 32},  {25, 5, 64},
                        {32, 5, 160}, {33, 6, 32},  {42, 6, 160},  {127, 6, 1536}};
  for (const Case& c : cases) {
    // No case expects -7, so an output that was not written shows up.
    int range = -7;
    int type = -7;
    Player::DecodeTrigger(range, type, static_cast<std::int8_t>(c.code));
    EXPECT_EQ(type, c.type) << c.code;
    EXPECT_EQ(range, c.range) << c.code;
  }
  // Codes below -2 leave both outputs as they were, so the caller's values survive.
  int range = 5;
  int type = 6;
  Player::DecodeTrigger(range, type, -3);
  Player::DecodeTrigger(range, type, -128);
  EXPECT_EQ(range, 5);
  EXPECT_EQ(type, 6);
}

TEST_F(PlayerSetupTest, PagesChangeAndAddToTheirLists) {
  struct Case {
    std::vector<std::pair<std::int8_t, std::int8_t>> pages;  // type, use key
    std::vector<int> listA;
  };
  // A change key empties its list before placing the page, so the later sword drops both the shot
  // and the jump added to it. An add key appends, except that kActionMoveKeysOff goes to the
  // front.
  const Case cases[] = {
      {{{kActionShot, kKeyAChange}, {kActionJump, kKeyAAdd}, {kActionSword, kKeyAChange}},
       {kActionSword}},
      {{{kActionSword, kKeyAChange}, {kActionJump, kKeyAAdd}}, {kActionSword, kActionJump}},
      {{{kActionShot, kKeyAChange}, {kActionMoveKeysOff, kKeyAAdd}},
       {kActionMoveKeysOff, kActionShot}},
      {{{kActionShot, 9}, {kActionShot, -3}, {kActionShot, 0}}, {}},  // no such keys
  };
  for (const Case& c : cases) {
    CharacterData& d = FloorStage(11);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      d.Pages[i] = Page(c.pages[i].first, c.pages[i].second);
    }
    SetUpStage();
    EXPECT_EQ(Types(0), c.listA);
    for (int list = 1; list < kPlayerActionLists; ++list) EXPECT_TRUE(List(list).empty());
  }
}

TEST_F(PlayerSetupTest, ActionStatesStartIdleOrCountingAndWaitForARelease) {
  CharacterData& d = FloorStage(12);  // 2 substeps
  // Interval and timing count in units of 6 frames. The interval becomes 10 * 6 * 2 = 120
  // substeps, and an automatic page starts with (10 - 3) * 6 * 2 = 84 left. A page on a button
  // starts idle instead.
  d.Pages[0] = Page(kActionShot, kKeyAChange, 1, 10, 3);
  d.Pages[1] = Page(kActionShot, kKeyAutoChange, 1, 10, 3);
  d.Pages[2] = Page(kActionShot, kKeyAutoAdd, 1, 6, 10);  // negative: 0
  d.Pages[3] = Page(kActionJump, kKeyBChange, 5);
  d.Pages[4] = Page(kActionSummonCharacter, 8);  // list D
  d.Pages[5] = Page(kActionShot, 6);  // list B, added
  MainInput.Buttons = 0;  // nothing held at set-up: still every button waits
  SetUpStage();
  const ActionState& a = List(0).front();
  EXPECT_EQ(a.Countdown, kIdleCountdown);
  EXPECT_EQ(a.Interval, 10 * 6 * 2);
  EXPECT_EQ(a.WaitForRelease, 1);
  EXPECT_EQ(a.ListIndex, 0);
  ASSERT_EQ(List(kAutomaticList).size(), 2u);
  EXPECT_EQ(List(kAutomaticList)[0].Countdown, (10 - 3) * 6 * 2);
  EXPECT_EQ(List(kAutomaticList)[1].Countdown, 0);
  EXPECT_EQ(List(kAutomaticList)[0].WaitForRelease, 0);
  EXPECT_EQ(List(kAutomaticList)[0].ListIndex, kAutomaticList);
  const ActionState& jump = List(1).front();
  EXPECT_EQ(jump.Remaining, 1);  // live from the start
  EXPECT_EQ(jump.WaitForRelease, 1);
  // Keys 5 to 8 add to the lists of buttons 1 to 4, so 6 is stored as 2 and 8 as 4.
  EXPECT_EQ(List(1).back().Page.UseKey, 2);  // an add key is kept as its button
  EXPECT_EQ(List(3).front().Page.UseKey, 4);
  EXPECT_EQ(List(3).front().Page.Speed, 1);

  // During play an item's page waits only while its button is down.
  InputState input;
  // Button 1 drives list A, so the new page must wait for its release. With 2 held instead, list
  // A's button is up and the page is ready at once.
  input.Buttons = 1;
  ThePlayer.ApplyActionPage(Page(kActionShot, kKeyAAdd), input);
  EXPECT_EQ(List(0).back().WaitForRelease, 1);
  input.Buttons = 2;
  // Returns the list's new length: the page from the set-up, the one applied above and this one
  // make 3.
  EXPECT_EQ(ThePlayer.AppendActionState(Page(kActionShot, kKeyAAdd), 0, input), 3);
  EXPECT_EQ(List(0).back().WaitForRelease, 0);
  // An index past the last list or below the first adds nothing and returns 0.
  EXPECT_EQ(ThePlayer.AppendActionState(Page(kActionShot, kKeyAAdd), 5, input), 0);
  EXPECT_EQ(ThePlayer.AppendActionState(Page(kActionShot, kKeyAAdd), -1, input), 0);
}

TEST_F(PlayerSetupTest, SetUpEmptiesWhatThePreviousStageLeft) {
  FloorStage(11).Pages[0] = Page(kActionShot, kKeyAChange);
  SetUpStage();
  // Leaves a shot, a touched item, a busy attack and a running counter in the player, none of
  // which belongs to the next stage.
  Shot s;
  s.Setup(0, ThePlayer, kActionShot, Page(kActionShot, 0), ThePlayer.X, ThePlayer.Y, 1, 0);
  ThePlayer.Shots.Add(s);
  ThePlayer.TouchedItems.push_back(3);
  ThePlayer.AttackBusy[2] = 1;
  ThePlayer.FailSoundCounter = 40;
  FloorStage(11);
  SetUpStage();
  EXPECT_TRUE(ThePlayer.Shots.empty());
  EXPECT_TRUE(ThePlayer.TouchedItems.empty());
  EXPECT_TRUE(List(0).empty());
  EXPECT_EQ(ThePlayer.AttackBusy[2], 0);
  EXPECT_EQ(ThePlayer.FailSoundCounter, 0);
  EXPECT_EQ(ThePlayer.JumpReady, 1);
  EXPECT_TRUE(ThePlayer.Memory);
}

TEST_F(PlayerSetupTest, ShutdownReleasesThePlayersListsAndMayRunAgain) {
  FloorStage(11).Pages[0] = Page(kActionShot, kKeyAChange);
  SetUpStage();
  Shot s;
  s.Setup(0, ThePlayer, kActionShot, Page(kActionShot, 0), ThePlayer.X, ThePlayer.Y, 1, 0);
  ThePlayer.Shots.Add(s);
  // The scene goes first and its global pointer with it, then the play objects. The second call
  // finds the lists already released and must leave them empty.
  scene_.reset();
  CurrentPlayScene = nullptr;
  FreePlayObjects();
  FreePlayObjects();
  EXPECT_TRUE(ThePlayer.Shots.empty());
  EXPECT_TRUE(List(0).empty());
  EXPECT_FALSE(ThePlayer.Memory);
}

class PlayerMoveTest : public kztest::PlayerTest {};

TEST_F(PlayerMoveTest, AccelerationByInertiaType) {
  CharacterData& d = FloorStage(11);
  d.MaxSpeed = 5;
  SetUpStage();
  Player& p = ThePlayer;
  const double a = 3.0 / 60.0;
  struct Case {
    int type;
    double start;
    int direction;
    double inertiaVx;
  };
  // Speed 3 changes the inertia by 3 / 60 = 0.05 a call. Direction 0 is left and 1 is right, so
  // from 2.0 a push to the left is a turn and gives 1.9. Near the limit, -4.99 - 0.05 would be
  // -5.04 and is held at -5.
  const Case cases[] = {
      {1, 2.0, 0, 2.0 - 2 * a},   // turning brakes twice as hard
      {1, -2.0, 0, -2.0 - a},     // on the way: once
      {1, -2.0, 1, -2.0 + 2 * a},
      {2, 2.0, 0, 2.0 - a},       // inertia B never doubles
      {1, -4.99, 0, -5.0},        // held at the limit
      {1, -5.0, 0, -5.0},
      {7, 1.0, 0, 1.0},           // no such type
  };
  for (const Case& c : cases) {
    p.Definition.InertiaType = static_cast<std::int8_t>(c.type);
    p.InertiaVx = c.start;
    // A marker: with these inertia types Accelerate must leave Vx alone.
    p.Vx = 0.25;
    p.Accelerate(c.direction, 3.0);
    EXPECT_DOUBLE_EQ(p.InertiaVx, c.inertiaVx) << c.type << " " << c.start;
    EXPECT_EQ(p.Vx, 0.25);
  }
  // Without inertia the speed goes straight into Vx or Vy, with its sign taken from the direction;
  // 2 is up and 3 is down.
  p.Definition.InertiaType = 0;
  p.Accelerate(0, 3.0);
  EXPECT_EQ(p.Vx, -3.0);
  p.Accelerate(3, 2.0);
  EXPECT_EQ(p.Vy, 2.0);
  p.Definition.InertiaType = 1;
  p.InertiaVy = 0;
  p.Accelerate(2, 3.0);
  EXPECT_DOUBLE_EQ(p.InertiaVy, -a);
}

TEST_F(PlayerMoveTest, AWalkerFallingOutOfTheStageDies) {
  NewPlayStage(32, 15, 11, 0.5);
  PutPlayer(3, 13);  // no floor
  SetUpStage();
  Player& p = ThePlayer;
  int code = 0;
  // The bound of 200 ends the loop if the fall is not reported, and the check after it then fails.
  for (int i = 0; i < 200 && code != kPlayerFellOut; ++i) {
    p.ApplyGravity();
    code = p.MoveY();
  }
  EXPECT_EQ(code, kPlayerFellOut);
  EXPECT_GE(p.Bottom, CameraAxis(kAxisY).StageFar - 1);
  // A flyer is held in the camera range instead.
  p.SetMovementType(1);
  p.Vy = 30;
  EXPECT_NE(p.MoveY(), kPlayerFellOut);
}

TEST_F(PlayerMoveTest, APushReplacesTheWalkAndTheLimitHolds) {
  FloorStage(11);
  SetUpStage();
  Player& p = ThePlayer;
  const double x = p.X;
  p.Vx = 2;
  // The push stands in for walk and inertia instead of adding to them: X moves by -3, not by 2 + 1
  // - 3 = 0.
  p.PushVx = -3;
  p.InertiaVx = 1;
  EXPECT_EQ(p.MoveX(), 0);
  EXPECT_DOUBLE_EQ(p.X, x - 3);
  EXPECT_EQ(p.InertiaVx, 1.0);  // untouched while pushed
  p.PushVx = 0;
  // Far over the stage's limit, to show that the cut is stored in Vx itself and not just applied
  // to the move.
  p.Vx = 500;
  p.InertiaVx = 0;
  p.MoveX();
  EXPECT_DOUBLE_EQ(p.Vx, StageHeader.SpeedLimitPerSubstep);
}

TEST_F(PlayerMoveTest, WalkingAndFlyingChangeTheBody) {
  FloorStage(11);
  SetUpStage();
  Player& p = ThePlayer;
  const double y = p.Y;
  const double bottom = p.Bottom;
  // Set to left so that the turn to the right on taking off can be seen.
  p.Facing = 0;
  p.SetMovementType(1);
  EXPECT_EQ(p.Flying, 1);
  EXPECT_EQ(p.Height, 16);
  // The body shrinks from 24 to 16 at the top: Y goes down by 8 and the feet stay where they were.
  // Landing again reverses it.
  EXPECT_DOUBLE_EQ(p.Y, y + 8);
  EXPECT_DOUBLE_EQ(p.Bottom, bottom);
  EXPECT_EQ(p.Facing, 1);
  EXPECT_EQ(p.Definition.Flight, 1);
  p.Vx = p.Vy = p.InertiaVx = 1;
  p.SetMovementType(0);
  EXPECT_EQ(p.Flying, 0);
  EXPECT_EQ(p.Height, 24);
  EXPECT_DOUBLE_EQ(p.Y, y);
  EXPECT_EQ(p.Vx, 0.0);
  EXPECT_EQ(p.InertiaVx, 0.0);
  EXPECT_EQ(p.Falling, 1);
  EXPECT_TRUE(Has(Debug(), "Jump Clear 2 !"));
  EXPECT_EQ(p.ContactDown, 0);  // the re-checks leave no contacts
}

TEST_F(PlayerMoveTest, AnEnlargedBodyChangesWithItsScale) {
  NewPlayStage(32, 15, 11, 0.5);
  CharacterData& d = PutPlayer(3, 5);
  d.Enlarge = 3;
  for (int c = 0; c < 32; ++c) PutBlock(c, 6);
  SetUpStage();
  Player& p = ThePlayer;
  p.SetMovementType(2);
  // Each figure is the flying body's times 3: 16 becomes 48, the first box's offset 2 becomes 6,
  // and the small box's 7 and 2 become 21 and 6.
  EXPECT_EQ(p.Width, 48);
  EXPECT_EQ(p.Height, 48);
  EXPECT_EQ(p.Anim.Box.SpriteWidth, 96);
  EXPECT_EQ(p.HitBox1.OffsetX, 0);
  EXPECT_EQ(p.HitBox1.OffsetY, 6);
  EXPECT_EQ(p.HitBox2.OffsetX, 21);
  EXPECT_EQ(p.HitBox2.Width, 6);
  // Back at scale 1 the offsets are the plain ones again, and the box is placed anew from the
  // current X.
  p.SetScale(1, 3);
  EXPECT_EQ(p.Width, 16);
  EXPECT_EQ(p.HitBox2.OffsetX, 7);
  EXPECT_DOUBLE_EQ(p.HitBox2.Box.Left, static_cast<int>(p.X) + 7);
}

TEST_F(PlayerMoveTest, StopAndFacing) {
  FloorStage(11);
  SetUpStage();
  Player& p = ThePlayer;
  p.WalkAnimation = 1;
  p.Anim.Cursor.Start(1);
  p.Vx = p.Vy = 3;
  p.Stop();
  EXPECT_EQ(p.Vx, 0.0);
  EXPECT_EQ(p.Vy, 3.0);  // a walker keeps its fall
  EXPECT_EQ(p.Anim.Cursor.CurrentSequence(), 0);
  EXPECT_EQ(p.WalkAnimation, 0);
  p.Facing = 1;
  p.SaveFacing();
  // Changed between saving and restoring, so the 1 can come only from the saved value.
  p.Facing = 0;
  p.RestoreFacing();
  EXPECT_EQ(p.Facing, 1);
}

}  // namespace
