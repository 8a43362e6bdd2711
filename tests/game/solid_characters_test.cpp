/*
 * Tests how solid characters push, carry and crush walkers, flyers and the player. The first tests
 * place two or three characters by hand and call one scene method, where a result of 0 means the
 * object lives on and 2 that it is crushed. The next ones play whole frames to see the same rules
 * hold in motion. The last ones run the same situation with the solid index and with plain scans
 * and demand identical results. A collision compares the box saved at the start of a substep with
 * the present one, so hand-made cases save, move, set speeds and clear contacts in that order.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/character_fixture.hpp"

namespace {

using kztest::CharacterTest;

// Writes the box directly and tells no index, so it suits an object that is in no list; a listed
// character has to go through MoveTo. Right and Bottom are the last pixels inside the box, hence
// the - 1.
void Place(ObjectCore& o, double x, double y) {
  o.X = x;
  o.Y = y;
  o.Right = x + o.Width - 1;
  o.Bottom = y + o.Height - 1;
}

// Puts an actor at (x, y) through its own moves, so every index hears of it.
void MoveTo(Actor& a, double x, double y) {
  // Both coordinates are written before either after-move step runs, so those steps already see
  // the final place.
  a.X = x;
  a.Y = y;
  a.AfterMoveX();
  a.AfterMoveY();
}

class SolidTest : public CharacterTest {
 protected:
  // A walker and a solid character on the stage, nothing else.
  void SetUp() override {
    CharacterTest::SetUp();
    NewStage(1);
  }
  // Returns the stage data of the cell, which a test can still change until Start builds the
  // characters from it.
  static CharacterData& PutSolid(int column, int row) {
    CharacterData& d = PutCharacter(column, row);
    d.BlockLike = 1;
    d.Group = 126;
    return d;
  }
  // The walker moved to (x, y), having come from saved (x, y).
  static void Walk(Character& w, double x, double y, double fromX, double fromY, double vx,
                   double vy) {
    // The box is saved between two moves, which tells the collision where the walker came from and
    // so on which side to push it out. Contacts are cleared last, so those found afterwards come
    // from the collision under test.
    MoveTo(w, fromX, fromY);
    w.SaveBox();
    MoveTo(w, x, y);
    w.Vx = vx;
    w.Vy = vy;
    w.ClearContacts();
  }
};

TEST_F(SolidTest, ASideOnPushLeavesHalfAPixel) {
  PutRunner(2, 13, kMoveStationary, 0, 0);
  PutSolid(7, 13);  // x 736.5 .. 767.5
  PlayScene& scene = Start();
  Character& w = Nth(0);
  Character& c = Nth(1);
  c.SaveBox();
  // The walker is 16 px wide, so its right edge goes from 735.5, clear of the solid at 736.5, to
  // 738.5, two pixels inside. It is set back to 735: touching would be 735.5, and half a pixel is
  // left between them.
  Walk(w, 723.5, 738, 720.5, 738, 2, 0);
  EXPECT_EQ(scene.CollideSolidCharacters(w, CharacterList), 0);
  EXPECT_DOUBLE_EQ(w.Right, c.X - 1.5);
  EXPECT_EQ(w.ContactRight, 1);
  EXPECT_EQ(w.TurnRequest, 1);
  // The mirror image, entering from the right: 764.5 is pushed out to 767.5 + 1.5 = 769.
  Walk(w, c.Right - 3, 738, c.Right + 3, 738, -2, 0);
  EXPECT_EQ(scene.CollideSolidCharacters(w, CharacterList), 0);
  EXPECT_DOUBLE_EQ(w.X, c.Right + 1.5);
  EXPECT_EQ(w.ContactLeft, 1);
}

TEST_F(SolidTest, OutOfABlockAPushedWalkerStepsBackAtMostOneAndAHalfPixels) {
  PutRunner(2, 13, kMoveStationary, 0, 0);
  PutSolid(7, 13);    // right edge 767.5
  PutBlock(8, 13);    // grid column 24: 768 .. 799
  PlayScene& scene = Start();
  Character& w = Nth(0);
  Character& c = Nth(1);
  c.SaveBox();
  Walk(w, c.Right - 3, 738, c.Right + 3, 738, -2, 0);
  EXPECT_EQ(scene.CollideSolidCharacters(w, CharacterList), 0);
  // The push to 769 lands the walker in the block that starts at 768. The way back is limited to
  // 1.5 px, so it ends at 767.5 even though it still overlaps the block there.
  EXPECT_NEAR(w.X, c.Right + 1.5 - 1.5, 1e-9);
}

TEST_F(SolidTest, APlayerAgainstAWallDiesWhenASolidCharacterPressesIt) {
  PutBlock(1, 14);
  PutSolid(7, 13);
  PlayScene& scene = Start();
  Character& c = Nth(0);
  c.SaveBox();
  Player& p = ThePlayer;
  MoveTo(p, 700.5, 744);
  p.SaveBox();
  // Here the solid character does the moving and the player stands still, so Walk is not used. The
  // solid's saved box lies to the right, which makes the push go left.
  MoveTo(c, p.Right - 1.5, 736);
  p.Vx = p.Vy = 0;
  p.ClearContacts();
  EXPECT_EQ(scene.CollideSolidCharacters(p, CharacterList), 0);  // pushed, nothing behind
  MoveTo(p, 700.5, 744);
  p.ClearContacts();
  // Set after ClearContacts, which would wipe it. The flag alone stands for the wall: with it the
  // same push has nowhere to go and kills.
  p.ContactLeft = 1;  // the wall
  EXPECT_EQ(scene.CollideSolidCharacters(p, CharacterList), 2);
}

TEST_F(SolidTest, ASolidWalkerFallingOnAStandingPlayerCrushesIt) {
  PutSolid(7, 5);
  PlayScene& scene = Start();
  Character& c = Nth(0);
  Player& p = ThePlayer;
  MoveTo(c, 592, 677);
  c.SaveBox();
  MoveTo(c, 592, 680);
  c.Vy = 3;
  MoveTo(p, 600, 700);
  p.SaveBox();
  p.Vx = p.Vy = 0;
  p.ClearContacts();
  // The floor is likewise given as a contact flag, with no block under the player. Held between it
  // and the falling character, the player is crushed.
  p.ContactDown = 1;  // on the floor
  EXPECT_EQ(scene.CollideSolidCharacters(p, CharacterList), 2);
  // Without a floor it is only pushed down, at the character's speed.
  MoveTo(p, 600, 700);
  p.ClearContacts();
  EXPECT_EQ(scene.CollideSolidCharacters(p, CharacterList), 0);
  EXPECT_DOUBLE_EQ(p.Y, c.Bottom + 1);
  EXPECT_DOUBLE_EQ(p.Vy, 3);
  EXPECT_EQ(p.ContactUp, 1);
}

TEST_F(SolidTest, ARisingCeilingCarriesAJumperOnlyIntoFreeSpace) {
  for (bool blocked : {false, true}) {
    NewStage(1);
    PutRunner(2, 4, kMoveStationary, 0, 0);
    PutSolid(7, 5);
    PlayScene& scene = Start();
    // GridBlock counts grid cells of 32 px, so row 21 starts at 672. The walker is 30 px tall: at
    // 641 it ends at 670, clear of the row, but carried down to 643 it would end at 672.
    if (blocked) GridBlock(18, 21);  // only the box moved down meets it
    Character& w = Nth(0);
    Character& c = Nth(1);
    MoveTo(c, 592, 613);
    c.SaveBox();
    MoveTo(c, 592, 611);  // rising
    c.Vy = -2;
    Walk(w, 600, 641, 600, 644, 0, -3);
    EXPECT_EQ(scene.CollideSolidCharacters(w, CharacterList), 0);
    if (blocked) {
      // The carry is refused as a whole: neither the position nor the speed changes.
      EXPECT_DOUBLE_EQ(w.Y, 641);
      EXPECT_DOUBLE_EQ(w.Vy, -3);
    } else {
      EXPECT_DOUBLE_EQ(w.Y, c.Bottom + 1);
      // The walker was rising at 3 and takes over the ceiling's slower 2, and its jump counts as
      // ended.
      EXPECT_DOUBLE_EQ(w.Vy, -2);
      EXPECT_EQ(w.JumpEnded, 1);
    }
  }
}

TEST_F(SolidTest, FlyersDieAtStopAtOrPassThroughSolidCharacters) {
  struct Case {
    int flight;
    int result;
    bool pushed;
  };
  // Flight 3 dies on contact, 1 passes through untouched and 2 is stopped.
  for (const Case& k : {Case{3, 2, false}, Case{1, 0, false}, Case{2, 0, true}}) {
    NewStage(1);
    PutRunner(2, 5, kMoveStationary, 0, k.flight);
    PutSolid(7, 5);
    PlayScene& scene = Start();
    Character& f = Nth(0);
    Character& c = Nth(1);
    c.SaveBox();
    // The flyer's right edge goes from 5 px before the solid to 2 px inside it.
    Walk(f, c.X - 13, c.Y + 1, c.X - 20, c.Y + 1, 2, 0);
    const double x = f.X;
    EXPECT_EQ(scene.CollideSolidCharacters(f, CharacterList), k.result) << "flight " << k.flight;
    if (k.pushed) {
      // A stopped flyer ends exactly against the solid, without the half pixel a walker is kept
      // away.
      EXPECT_DOUBLE_EQ(f.X, c.X - f.Width);
      EXPECT_EQ(f.ContactRight, 1);
    } else {
      EXPECT_DOUBLE_EQ(f.X, x) << "flight " << k.flight;
    }
  }
}

TEST_F(SolidTest, AFlyerIsNeverCrushed) {
  PutRunner(2, 5, kMoveStationary, 0, 2);
  PutSolid(7, 5);
  PutSolid(9, 5);
  PlayScene& scene = Start();
  Character& f = Nth(0);
  MoveTo(Nth(1), 600, 480);
  MoveTo(Nth(2), 614, 480);
  Nth(1).SaveBox();
  Nth(2).SaveBox();
  // The saved and the present box are the same, so there is no side it came from, and the second
  // solid, 614 to 645, covers its whole width of 630 to 645. The flyer still survives.
  Walk(f, 630, 482, 630, 482, 0, 0);  // overlapping both
  EXPECT_EQ(scene.CollideSolidCharacters(f, CharacterList), 0);
  EXPECT_EQ(f.Dead, 0);
}

TEST_F(SolidTest, DeadSwitchedOffAndPlainCharactersNeverPush) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as none of the lambdas captures anything.
    void (*change)(Character& c);
  };
  const Case cases[] = {
      {"dead", [](Character& c) { c.Dead = 1; }},
      {"switched off", [](Character& c) { c.AppearanceMask = 1u << 4; }},
      {"not solid", [](Character& c) { c.Definition.BlockLike = 0; }},
      {"itself", [](Character& c) { c.Identity = 1; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NewStage(1);
    PutRunner(2, 13, kMoveStationary, 0, 0);
    PutSolid(7, 13);
    PlayScene& scene = Start();
    Character& w = Nth(0);
    Character& c = Nth(1);
    ASSERT_EQ(w.Identity, 1);
    c.SaveBox();
    k.change(c);
    // Moves the character nowhere, but runs its after-move steps again now that its fields have
    // changed.
    MoveTo(c, c.X, c.Y);
    // The same walk that is pushed back in the side-on test, so an X still at 723.5 shows that no
    // push took place.
    Walk(w, 723.5, 738, 720.5, 738, 2, 0);
    EXPECT_EQ(scene.CollideSolidCharacters(w, CharacterList), 0);
    EXPECT_DOUBLE_EQ(w.X, 723.5);
    EXPECT_EQ(w.ContactRight, 0);
    EXPECT_FALSE(scene.TouchesSolidCharacter(w, CharacterList));
  }
}

TEST_F(SolidTest, CornersCoveredNowOrAtTheStartCrush) {
  PutRunner(2, 4, kMoveStationary, 0, 0);
  PutSolid(7, 5);
  PutSolid(9, 5);
  PlayScene& scene = Start();
  Character& w = Nth(0);
  MoveTo(w, 700, 500);  // corners (700, 500), (715, 500), (700, 528), (715, 528)
  // The size is changed before MoveTo, because the right and bottom edges are worked out from it.
  for (int i : {1, 2}) Nth(i).Width = Nth(i).Height = 64;
  MoveTo(Nth(1), 650, 480);  // covers the left ones: 650 .. 713
  MoveTo(Nth(2), 714, 480);  // the right ones: 714 .. 777
  const HitBox now{w.X, w.Y, w.Right, w.Bottom};
  EXPECT_TRUE(scene.IsCrushed(w, now));
  MoveTo(Nth(2), 720, 480);  // the right corners only at the start
  // With the second solid at 720, the corner at x 715 falls in the gap between 713 and 720.
  EXPECT_FALSE(scene.IsCrushed(w, now));
  // All four corners of the starting box are covered: 710 lies in 650 .. 713 and 725 in 720 ..
  // 783. Either box being fully covered is enough, even by two different solids.
  EXPECT_TRUE(scene.IsCrushed(w, HitBox{710, 500, 725, 529}));
}

TEST_F(SolidTest, ARiderMovesWithItsPlatform) {
  PutRunner(2, 4, kMoveStationary, 0, 0);
  PutSolid(7, 5);
  PlayScene& scene = Start();
  Character& w = Nth(0);
  Character& c = Nth(1);
  w.Riding = 1;
  w.RidingIdentity = c.Identity;
  // The platform's box as the rider last saw it. The ride's step is the difference from the
  // present box, here 2 across and 1 down.
  w.RiddenLast = HitBox{c.X, c.Y, c.Right, c.Bottom};
  MoveTo(c, c.X + 2, c.Y + 1);
  w.Vx = 0.5;
  w.Vy = 7;
  EXPECT_EQ(scene.RideCharacter(w, CharacterList), 0);
  // The step is added to the walker's own sideways speed, 0.5 + 2, while the vertical speed is
  // replaced by the platform's, so the 7 is lost.
  EXPECT_DOUBLE_EQ(w.Vx, 2.5);
  EXPECT_DOUBLE_EQ(w.Vy, 1);
  w.Flying = 1;
  w.Vx = 0;
  scene.RideCharacter(w, CharacterList);
  EXPECT_DOUBLE_EQ(w.Vx, 0);
}

// The platform stage: a walker linked on a flying solid platform, played.
class RideTest : public CharacterTest {
 protected:
  // Plays a platform moving 2 px a frame sideways and sink px down, with a walker standing on it.
  // The link must exist as soon as play begins, and the walker must stay one pixel above the
  // platform after every frame without starting to fall.
  void Play(int sink) {
    NewStage(1);
    PutBlock(1, 14);
    PutRunner(5, 9, kMoveStationary, 0, 0);
    CharacterData& platform = PutRunner(5, 10, kMoveSideStraight, 2, 2);
    platform.BlockLike = 1;
    platform.SubSpeed = static_cast<std::int8_t>(sink);
    EnterPlay();
    Character& w = Nth(0);
    Character& c = Nth(1);
    ASSERT_EQ(w.Riding, 1);
    ASSERT_EQ(w.RidingIdentity, c.Identity);
    EXPECT_DOUBLE_EQ(w.Bottom, 639);
    EXPECT_DOUBLE_EQ(c.Y, 640);
    for (int frame = 1; frame <= 60; ++frame) {
      const double x = w.X;
      const double y = c.Y;
      Frame();
      EXPECT_DOUBLE_EQ(w.X - x, 2) << frame;
      EXPECT_DOUBLE_EQ(c.Y - y, sink) << frame;
      EXPECT_DOUBLE_EQ(w.Bottom, c.Y - 1) << frame;
      EXPECT_EQ(w.Riding, 1) << frame;
      EXPECT_EQ(w.Falling, 0) << frame;
    }
  }
};

TEST_F(RideTest, ALinkedWalkerGainsThePlatformStepEveryFrame) { Play(0); }

TEST_F(RideTest, ALinkedWalkerFollowsASinkingPlatformWithoutFalling) { Play(1); }

TEST_F(RideTest, APlayerStandingOnAPlatformGoesWithIt) {
  NewStage(1);
  PutBlock(1, 14);
  // Cell (1, 13) is emptied, since the player is placed at (5, 9) instead.
  Cell(1, 13).Character = CharacterData{};
  PutPlayer(5, 9);
  CharacterData& platform = PutRunner(5, 10, kMoveSideStraight, 2, 2);
  platform.BlockLike = 1;
  platform.SubSpeed = 1;
  EnterPlay();
  Character& c = Nth(0);
  ASSERT_EQ(ThePlayer.Riding, 1);
  for (int frame = 1; frame <= 30; ++frame) {
    const double x = ThePlayer.X;
    Frame();
    EXPECT_DOUBLE_EQ(ThePlayer.X - x, 2) << frame;
    EXPECT_DOUBLE_EQ(ThePlayer.Bottom, c.Y - 1) << frame;
  }
  EXPECT_EQ(ThePlayer.Dead, 0);
}

// The player played against solid characters.
class CrushTest : public CharacterTest {};

TEST_F(CrushTest, APlayerWalkingIntoAWallDiesWhenASolidCharacterPressesIt) {
  NewStage(1);
  for (int column = 0; column < 32; ++column) PutBlock(column, 14);
  Cell(1, 13).Character = CharacterData{};
  PutPlayer(5, 13).Speed = 2;
  PutBlock(4, 13);  // the wall: x up to 671
  CharacterData& pusher = PutRunner(8, 13, kMoveSideStraight, 2, 2);
  pusher.BlockLike = 1;
  pusher.Facing = 0;
  EnterPlay();
  Character& c = Nth(0);
  // Left is held so that the player keeps pressing against the wall, which ends at 671. The solid
  // starts at 768.5 and comes 2 px nearer a frame: after 40 frames it is at 688.5, just clear of
  // the player's right edge at 687.5, and frame 41 brings it to 686.5.
  for (int frame = 1; frame <= 40; ++frame) Frame(kDirLeft);
  EXPECT_EQ(ThePlayer.Dead, 0);
  EXPECT_DOUBLE_EQ(ThePlayer.X, 672.5);  // against the wall
  EXPECT_GT(c.X, ThePlayer.Right);
  Frame(kDirLeft);  // frame 41: the character reaches it
  EXPECT_EQ(ThePlayer.Dead, 1);
  EXPECT_LE(c.X, 672.5 + 15);  // over the right edge the player had at the wall
  EXPECT_TRUE(Has(Debug(), "Dead1"));
}

TEST_F(CrushTest, ASolidWalkerFallingOnAStandingPlayerCrushesIt) {
  NewStage(1);
  for (int column = 0; column < 32; ++column) PutBlock(column, 14);
  Cell(1, 13).Character = CharacterData{};
  PutPlayer(5, 13);
  PutRunner(5, 8, kMoveStationary, 0, 0).BlockLike = 1;
  EnterPlay();
  Character& c = Nth(0);
  int died = 0;
  // Ends at the first frame with a dead player, so the positions checked below are those of the
  // crush; died stays 0 if 60 frames pass without one.
  for (int frame = 1; frame <= 60 && !died; ++frame) {
    Frame();
    if (ThePlayer.Dead) died = frame;
  }
  ASSERT_GT(died, 0);
  EXPECT_GE(c.Bottom, ThePlayer.Y);  // it came down on the player
  EXPECT_TRUE(Has(Debug(), "Dead1"));
}

// The index must give the plain scans' results in their order.
class SolidIndexTest : public CharacterTest {};

// What a collision may change in the object. The numbers are compared bit by bit, without a
// tolerance, so even a difference between 0.0 and -0.0 counts. The arrays are compared one at a
// time to keep padding inside the struct out of it.
struct Outcome {
  int result;
  double numbers[12];
  int flags[13];
  bool operator==(const Outcome& o) const {
    return result == o.result && std::memcmp(numbers, o.numbers, sizeof numbers) == 0 &&
           std::memcmp(flags, o.flags, sizeof flags) == 0;
  }
};

// The lists fill the 12 numbers and 13 flags exactly. One more entry needs a larger array, while a
// missing one would be zero on both sides and compare equal unnoticed.
Outcome OutcomeOf(int result, const Character& a) {
  return Outcome{result,
                 {a.X, a.Y, a.Vx, a.Vy, a.InertiaVx, a.InertiaVy, a.RiddenLast.Left,
                  a.RiddenLast.Top, a.RiddenLast.Right, a.RiddenLast.Bottom, a.Right, a.Bottom},
                 {a.ContactLeft, a.ContactRight, a.ContactUp, a.ContactDown, a.Riding,
                  a.RidingIdentity, a.TurnRequest, a.Jumping, a.JumpEnded, a.CeilingBlock,
                  a.Falling, a.FallCounter, a.Pushed}};
}

TEST_F(SolidIndexTest, RandomLayoutsCollideAsThePlainScansDo) {
  NewStage(10);
  for (int i = 0; i < 16; ++i) PutCharacter(2 + i % 8, 2 + i / 8);
  PlayScene& scene = Start();
  // The fixed seed makes a failing layout number come up again on the next run.
  std::mt19937 random(17);
  auto uniform = [&random](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
  auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int crushed = 0;
  int pushed = 0;
  for (int layout = 0; layout < 2000; ++layout) {
    // Blocks here and there, characters crowded over a few buckets.
    for (int column = 18; column < 26; ++column) {
      for (int row = 17; row < 25; ++row) {
        FieldCell& cell = GridBlock(column, row, kBlockSolid);
        // Each cell first gets a block and is then emptied again in about 92 of 100 cases, which
        // also clears away the previous layout.
        if (!chance(0.08)) cell = FieldCell{};
      }
    }
    // With just the lowest bit on, a character with mask 2 is switched off and one with mask 0 is
    // not.
    scene.SwitchBits = 1;
    for (Character& c : CharacterList) {
      c.Definition.BlockLike = chance(0.8) ? 1 : 0;
      // The flag was written directly, so the index has to be told, or it would go on with the
      // solid characters of the previous layout.
      scene.SolidIndex.NoteAdded();  // a character's solidity changed
      c.Dead = chance(0.1) ? 1 : 0;
      c.AppearanceMask = chance(0.1) ? 2u : 0u;
      c.Width = c.Height = chance(0.3) ? 64 : 32;
      MoveTo(c, std::floor(uniform(600, 760)) + 0.5 * pick(0, 1), std::floor(uniform(560, 760)));
      // A starting box up to 3 px away, as if the character had just moved; its size must match
      // the one chosen above.
      c.Saved = HitBox{c.X + pick(-3, 3), c.Y + pick(-3, 3), 0, 0};
      c.Saved.Right = c.Saved.Left + c.Width - 1;
      c.Saved.Bottom = c.Saved.Top + c.Height - 1;
      c.Vx = uniform(-3, 3);
      c.Vy = uniform(-3, 3);
    }
    Character object = Nth(0);
    // The object is a copy of a listed character. An identity that no other has keeps the original
    // from being skipped as the object itself.
    object.Identity = 999;
    object.Definition.BlockLike = 0;
    object.Flying = chance(0.3) ? 1 : 0;
    object.BlockMode = static_cast<std::uint8_t>(pick(0, 2));
    object.Width = chance(0.5) ? 16 : 32;
    object.Height = chance(0.5) ? 30 : 60;
    Place(object, std::floor(uniform(590, 770)) + 0.5, std::floor(uniform(550, 770)));
    object.Saved = HitBox{object.X + pick(-4, 4), object.Y + pick(-6, 6), 0, 0};
    object.Saved.Right = object.Saved.Left + object.Width - 1;
    object.Saved.Bottom = object.Saved.Top + object.Height - 1;
    object.Vx = uniform(-4, 4);
    object.Vy = uniform(-4, 4);
    object.PushVy = chance(0.1) ? -1 : 0;
    object.Riding = chance(0.3) ? 1 : 0;
    object.RidingIdentity = Nth(pick(0, 15)).Identity;
    object.ClearContacts();
    object.ContactLeft = chance(0.1);
    object.ContactDown = chance(0.2);
    // The collision changes the object it is given, so each search gets its own copy of the same
    // start.
    Character indexed = object;
    Character plain = object;
    scene.UseSolidIndex = true;
    // OutcomeOf takes the object by reference and reads it after the collision has returned,
    // whichever argument is evaluated first.
    const Outcome a = OutcomeOf(scene.CollideSolidCharacters(indexed, CharacterList), indexed);
    scene.UseSolidIndex = false;
    const Outcome b = OutcomeOf(scene.CollideSolidCharacters(plain, CharacterList), plain);
    ASSERT_TRUE(a == b) << "layout " << layout;
    // Counts how often something happened, since two searches that found nothing would also agree.
    crushed += a.result == 2;
    pushed += indexed.X != object.X || indexed.Y != object.Y;
  }
  // The layouts did collide, and in many ways.
  EXPECT_GT(crushed, 100);
  EXPECT_GT(pushed, 500);
}

// A hash of everything that moves, after every substep.
std::vector<std::uint64_t> gHashes;

// In the manner of FNV-1a, but with a whole 64-bit word at a time. Multiplying after each xor
// makes the order of the values matter, so two characters that swap places change the hash.
void Mix(std::uint64_t& h, std::uint64_t v) {
  h ^= v;
  h *= 1099511628211ull;
}
void MixDouble(std::uint64_t& h, double d) {
  // Takes the bits of the number rather than a rounded value, so a difference in the last place
  // shows.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  Mix(h, bits);
}

// Called by the scene after a substep; it reads the global player and character list and adds one
// hash. The list's size goes in first, so a removed character changes the hash as well.
void HashSubstep(PlayScene&) {
  std::uint64_t h = 14695981039346656037ull;
  Mix(h, CharacterList.size());
  for (const Actor* a : {static_cast<const Actor*>(&ThePlayer)}) {
    MixDouble(h, a->X);
    MixDouble(h, a->Y);
  }
  for (const Character& c : CharacterList) {
    for (double d : {c.X, c.Y, c.Vx, c.Vy, c.RiddenLast.Left, c.RiddenLast.Top}) MixDouble(h, d);
    for (int i : {c.Identity, c.Facing, c.ContactLeft, c.ContactRight, c.ContactUp,
                  c.ContactDown, c.Riding, c.RidingIdentity, c.Dead, c.TurnRequest}) {
      Mix(h, static_cast<std::uint64_t>(i));
    }
  }
  gHashes.push_back(h);
}

class MixedStageTest : public CharacterTest {
 protected:
  // 200 characters of every kind on a 64 x 15 stage at ten substeps.
  void Build() {
    NewStage(10, 0.4, 64);
    for (int column = 0; column < 64; ++column) PutBlock(column, 14);
    // These posts stand on the floor in every ninth column, which is why the loop below leaves out
    // columns divisible by 9.
    for (int column = 0; column < 64; column += 9) PutBlock(column, 13);
    for (int column = 10; column < 50; ++column) PutBlock(column, 7);
    // The player walled in on the left, out of everyone's way.
    for (int row = 10; row < 14; ++row) PutBlock(3, row);
    int placed = 0;
    // Facing and range follow from the column, so both runs get the same stage. The pointer
    // returned lets a caller set one more field.
    auto put = [&](int column, int row, int pattern, int speed, int flight, int solid) {
      CharacterData& d = PutRunner(column, row, pattern, speed, flight);
      d.BlockLike = static_cast<std::int8_t>(solid);
      d.Facing = static_cast<std::uint8_t>(column % 2);
      d.MoveRange = static_cast<std::int8_t>(1 + column % 3);
      d.HitPoints = 255;
      ++placed;
      return &d;
    };
    for (int column = 4; column < 63; ++column) {
      if (column % 9 == 0) continue;
      // Walkers on the floor, every third one solid and carrying another.
      const bool solidWalker = column % 3 == 0;
      // Column 12, for example, gets a solid walker of speed 1 with another on top of it, and over
      // the upper floor a rider on a solid platform that sinks, as 12 is divisible by 4.
      put(column, 13, kMoveGroundTurn, 1 + column % 4, 0, solidWalker ? 1 : 0);
      if (solidWalker) put(column, 12, kMoveGroundTurn, 1, 0, 0);
      // Riders on flying solid platforms over the upper floor, some sinking.
      if (column >= 12 && column < 48 && column % 2 == 0) {
        put(column, 4, kMoveStationary, 0, 0, 0);
        put(column, 5, kMoveSideSwingA, 1 + column % 3, 2, 1)->SubSpeed =
            static_cast<std::int8_t>(column % 4 == 0 ? 1 : 0);
      }
      // Walkers on the upper floor.
      if (column >= 11 && column < 49 && column % 2 == 1) {
        put(column, 6, kMoveGroundTurn, 2, 0, column % 5 == 0 ? 1 : 0);
      }
      // Flyers of every block mode, solid flyers that sink onto walkers,
      // circling ones, homers and chargers.
      if (column % 3 == 1) put(column, 10, kMoveSideStraight, 2, 1 + column % 3, 0);
      // The last term is (column % 4) % 3, so the flight runs through 1, 2, 3 and 1 again,
      // covering the three ways a flyer meets a solid character.
      if (column % 3 == 2) put(column, 8, kMoveSideStraight, 1 + column % 3, 1 + column % 4 % 3, 0);
      if (column % 4 == 2) put(column, 11, kMoveVerticalSwingA, 1, 2, 1);
      if (column % 7 == 3) put(column, 9, kMoveCircle, 3, 1, column % 2);
      if (column % 5 == 0) put(column, 3, kMoveHoming, 2, 2, 0)->Damage = 1;
      if (column % 6 == 1) put(column, 2, kMoveCharge, 3, 2, column % 4 == 1 ? 1 : 0);
      if (column % 8 == 5) put(column, 1, kMoveStationary, 0, 2, 1);
    }
    ASSERT_GE(placed, 200);
  }
  // Plays 120 frames from a newly built stage and returns a copy of the hashes, as the next run
  // clears the shared list. The old scenes go first so that nothing carries over, and the search
  // mode and the watcher are set once the scene is live, before the first counted frame.
  std::vector<std::uint64_t> Run(bool indexed) {
    kztest::DestroyScenes();
    Build();
    EnterPlay();
    Live().UseSolidIndex = indexed;
    Live().SubstepWatcher = HashSubstep;
    gHashes.clear();
    for (int frame = 0; frame < 120; ++frame) Frame();
    return gHashes;
  }
};

TEST_F(MixedStageTest, AMixedStagePlaysTheSameWithTheIndexAsWithPlainScans) {
  const std::vector<std::uint64_t> indexed = Run(true);
  // Read before the second run, which builds the character list anew.
  const std::size_t characters = CharacterList.size();
  const std::vector<std::uint64_t> plain = Run(false);
  // 120 frames of ten substeps. A smaller count would mean the watcher was not called for each of
  // them.
  ASSERT_EQ(indexed.size(), 1200u);
  EXPECT_GT(characters, 100u);  // some died on the way (blocks, crushing)
  ASSERT_EQ(indexed.size(), plain.size());
  // Comparing one by one names the first substep where the runs part, which is where the cause is
  // to be sought.
  for (std::size_t i = 0; i < indexed.size(); ++i) {
    ASSERT_EQ(indexed[i], plain[i]) << "substep " << i + 1;
  }
}

}  // namespace
