/*
 * Checks where each shot formation puts its objects and how fast they leave, and how the same
 * formations place summoned characters and items. One owner stands at a known spot, Page builds an
 * action by hand, and FireShots, SummonCharacters or SummonItems runs it. SpawnObjectWatcher
 * passes every placement to Record, including probes that are removed again, while the scene's
 * lists show what was kept. A test that fires more than once clears gPlaced in between when it
 * checks the placements afresh.
 */
#include <cmath>
#include <vector>

#include "game/character_fixture.hpp"

namespace {

// A position in grid pixels and a speed in pixels a frame, in the order the formation made them.
struct Placed {
  int x, y;
  double vx, vy;
};
std::vector<Placed> gPlaced;
void Record(int x, int y, double vx, double vy, const ActionState&) {
  gPlaced.push_back({x, y, vx, vy});
}

// Formations of the enlarge-1 character in cell (3, 5): screen box
// (96, 160)-(127, 191) under the camera at (512, 320).
class FormationTest : public kztest::CharacterTest {
 protected:
  // The stage and the owner's definition must be in place before Start builds the list. owner_
  // points into CharacterList and is used while summons are added to it, so elements there must
  // keep their address.
  void SetUp() override {
    CharacterTest::SetUp();
    NewStage(1);
    PutRunner(3, 5, kMoveStationary, 0);
    scene_ = &Start();
    owner_ = &CharacterList.front();
    gPlaced.clear();
    SpawnObjectWatcher = Record;
  }
  // The page fields are bytes, hence the casts. Info means something else to each formation: a
  // gap, an angle, a number of rows or a radius.
  static ActionState Page(int formation, int count, int speed, int direction, int info = 0) {
    ActionState s;
    s.Page.Type = kActionShot;
    s.Page.Formation = static_cast<std::int8_t>(formation);
    s.Page.Count = static_cast<std::int8_t>(count);
    s.Page.Speed = static_cast<std::int8_t>(speed);
    s.Page.Direction = static_cast<std::int8_t>(direction);
    s.Page.FormationInfo = static_cast<std::int8_t>(info);
    s.Page.Enlarge = 1;
    s.Page.Faction = 1;
    return s;
  }
  void Fire(const ActionState& s) { FireShots(scene_->EnemyShots, *owner_, s, nullptr); }

  PlayScene* scene_ = nullptr;
  Character* owner_ = nullptr;
};

TEST_F(FormationTest, TheOwnerScreenBoxIsWhereTheFormationsStart) {
  Fire(Page(kFormationStraightA, 1, 4, kToRight));
  EXPECT_EQ(owner_->Anim.Box.Left, 96);
  EXPECT_EQ(owner_->Anim.Box.Top, 160);
  EXPECT_EQ(owner_->Anim.Box.Right, 127);
}

// A shot is 16 pixels, so one is centred on the owner at 480 + 8 = 488 and the others sit 16
// apart. Going right they start at 512 + 128 = 640, the pixel after the box, and going left at 608
// - 16 - 1 = 591. An info of 1 adds a 16-pixel gap, making the step 32.
TEST_F(FormationTest, StraightALinesUpAcrossTheDirection) {
  Fire(Page(kFormationStraightA, 3, 4, kToRight));
  ASSERT_EQ(gPlaced.size(), 3u);
  const int ys[] = {472, 488, 504};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gPlaced[i].x, 640);
    EXPECT_EQ(gPlaced[i].y, ys[i]);
    EXPECT_DOUBLE_EQ(gPlaced[i].vx, 4);
    EXPECT_DOUBLE_EQ(gPlaced[i].vy, 0);
  }
  gPlaced.clear();
  Fire(Page(kFormationStraightA, 3, 4, kToLeft, 1));
  ASSERT_EQ(gPlaced.size(), 3u);
  const int gapped[] = {456, 488, 520};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gPlaced[i].x, 591);
    EXPECT_EQ(gPlaced[i].y, gapped[i]);
    EXPECT_DOUBLE_EQ(gPlaced[i].vx, -4);
  }
  gPlaced.clear();
  owner_->Facing = 1;
  Fire(Page(kFormationStraightA, 1, 4, kToFront));
  Fire(Page(kFormationStraightA, 1, 4, kToBack));
  ASSERT_EQ(gPlaced.size(), 2u);
  EXPECT_EQ(gPlaced[0].x, 640);
  EXPECT_EQ(gPlaced[1].x, 591);
}

// The first shot stands on the floor line at 512 - 16 = 496, and the next are stacked upwards, 32
// apart with a gap of 1. A vertical direction has no side of its own, so the side comes from the
// owner's facing.
TEST_F(FormationTest, StraightBStandsOnTheOwnerFloorLine) {
  Fire(Page(kFormationStraightB, 2, 3, kToRight, 1));
  ASSERT_EQ(gPlaced.size(), 2u);
  EXPECT_EQ(gPlaced[0].y, 511 + 1 - 16);
  EXPECT_EQ(gPlaced[1].y, 511 + 1 - 16 - 32);
  EXPECT_EQ(gPlaced[0].x, 640);
  gPlaced.clear();
  owner_->Facing = 0;
  Fire(Page(kFormationStraightB, 1, 3, kToUp));
  ASSERT_EQ(gPlaced.size(), 1u);
  EXPECT_EQ(gPlaced[0].x, 591);
  EXPECT_DOUBLE_EQ(gPlaced[0].vy, -3);
}

// Info is the angle between neighbours, so four shots at 30 degrees lie at 45, 15, -15 and -45
// around the direction, from below to above: 4 * cos 15 = 3.8637 and 4 * sin 15 = 1.0353.
TEST_F(FormationTest, SpreadFansOutAroundAProbeThatGoesAgain) {
  Fire(Page(kFormationSpread, 4, 4, kToRight, 30));
  ASSERT_EQ(gPlaced.size(), 5u);  // the probe, then the fan
  const double expected[4][2] = {
      {2.8284, 2.8284}, {3.8637, 1.0353}, {3.8637, -1.0353}, {2.8284, -2.8284}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(gPlaced[i].x, 640) << i;
    EXPECT_EQ(gPlaced[i].y, 488) << i;
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(gPlaced[i + 1].vx, expected[i][0], 1e-4) << i;
    EXPECT_NEAR(gPlaced[i + 1].vy, expected[i][1], 1e-4) << i;
  }
  EXPECT_EQ(scene_->EnemyShots.size(), 4u);
  // The probe is taken out of the shot list and the attack lists, but the identity it used is not
  // given back.
  EXPECT_EQ(scene_->NextShotIdentity, 5);
  std::size_t attacks = 0;
  for (const AttackList& list : scene_->AttackLists) attacks += list.size();
  EXPECT_EQ(attacks, 4u);
}

// Rain starts at the edge of the view opposite its direction, whatever the owner's distance from
// it, and info is the number of lines. Across, the lines are centred on the owner: two lie at 488
// - 64 and 488 + 64, three at 488 and 128 to each side.
TEST_F(FormationTest, RainFallsInAColumnFromTheViewTop) {
  Fire(Page(kFormationRain, 3, 4, kToDown, 1));
  ASSERT_EQ(gPlaced.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gPlaced[i].x, 616) << i;
    EXPECT_EQ(gPlaced[i].y, 320 + 16 * i) << i;
    EXPECT_DOUBLE_EQ(gPlaced[i].vy, 4);
  }
  gPlaced.clear();
  Fire(Page(kFormationRain, 1, 4, kToLeft, 2));  // two rows, 64 to each side
  ASSERT_EQ(gPlaced.size(), 2u);
  EXPECT_EQ(gPlaced[0].x, 512 + 640 - 16);
  EXPECT_EQ(gPlaced[0].y, 488 - 64);
  EXPECT_EQ(gPlaced[1].y, 488 + 64);
  gPlaced.clear();
  Fire(Page(kFormationRain, 1, 4, kToRight, 3));  // three rows, 128 apart
  ASSERT_EQ(gPlaced.size(), 3u);
  EXPECT_EQ(gPlaced[0].x, 512);
  EXPECT_EQ(gPlaced[0].y, 488 - 128);
  EXPECT_EQ(gPlaced[2].y, 488 + 128);
}

// The ring starts in the page's direction and turns by 360 / 4 = 90 degrees a shot: left, down,
// right, up.
TEST_F(FormationTest, BurstRingsOutInTheOrderOfItsAngles) {
  Fire(Page(kFormationBurst, 4, 4, kToLeft));
  ASSERT_EQ(gPlaced.size(), 4u);
  const double expected[4][2] = {{-4, 0}, {0, 4}, {4, 0}, {0, -4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gPlaced[i].x, 616);
    EXPECT_EQ(gPlaced[i].y, 488);
    EXPECT_NEAR(gPlaced[i].vx, expected[i][0], 1e-9) << i;
    EXPECT_NEAR(gPlaced[i].vy, expected[i][1], 1e-9) << i;
  }
}

// Info gives the radius in units of 16 pixels, so 10 is 160. Each shot's speed points back at the
// centre. Positions are whole pixels taken from sines and cosines, which is why they may be off by
// one.
TEST_F(FormationTest, SurroundClosesInOnTheCentre) {
  Fire(Page(kFormationSurround, 4, 4, kToRight, 10));
  ASSERT_EQ(gPlaced.size(), 4u);
  const int at[4][2] = {{616 + 160, 488}, {616, 488 - 160}, {616 - 160, 488}, {616, 488 + 160}};
  const double v[4][2] = {{-4, 0}, {0, 4}, {4, 0}, {0, -4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(gPlaced[i].x, at[i][0], 1) << i;
    EXPECT_NEAR(gPlaced[i].y, at[i][1], 1) << i;
    EXPECT_NEAR(gPlaced[i].vx, v[i][0], 1e-9) << i;
    EXPECT_NEAR(gPlaced[i].vy, v[i][1], 1e-9) << i;
  }
}

// A clone count of 2 means three volleys in all. Their speeds would be 4, 7 and 10, and the limit
// cuts the last two to 6.
TEST_F(FormationTest, VolleysGrowFasterByTheCloneSpeed) {
  ActionState s = Page(kFormationStraightA, 1, 4, kToRight);
  s.Page.CloneCount = 2;
  s.Page.CloneSpeed = 3;
  Fire(s);
  ASSERT_EQ(gPlaced.size(), 3u);
  EXPECT_DOUBLE_EQ(gPlaced[0].vx, 4);
  EXPECT_DOUBLE_EQ(gPlaced[1].vx, 6);  // held at the speed limit, 6 a frame
  EXPECT_DOUBLE_EQ(gPlaced[2].vx, 6);
}

TEST_F(FormationTest, NothingIsMadeAtFiveFramesASecond) {
  // PutTemplate gives the palette its full size, so it has to come before the write to entry 2.
  PutTemplate(1).Flight = 1;
  PaletteCells[2].Item.Graphic = 7;
  ActionState character = Page(kFormationStraightA, 1, 1, kToRight);
  character.Page.Type = kActionSummonCharacter;
  character.Page.Graphic = 1;
  ActionState item = character;
  item.Page.Type = kActionSummonItem;
  item.Page.Graphic = 2;
  scene_->MeasuredFps = 5;
  Fire(Page(kFormationStraightA, 3, 4, kToRight));
  EXPECT_TRUE(gPlaced.empty());
  SummonCharacters(*owner_, character, nullptr);
  SummonItems(*owner_, item, nullptr);
  EXPECT_TRUE(scene_->EnemyShots.empty());
  EXPECT_EQ(CharacterList.size(), 1u);
  EXPECT_TRUE(ItemList.empty());
  gPlaced.clear();
  scene_->MeasuredFps = 6;
  Fire(Page(kFormationStraightA, 3, 4, kToRight));
  SummonCharacters(*owner_, character, nullptr);
  SummonItems(*owner_, item, nullptr);
  // Three shots, one character and one item: the watcher sees all three kinds of object.
  EXPECT_EQ(gPlaced.size(), 5u);
  EXPECT_EQ(CharacterList.size(), 2u);
  EXPECT_EQ(ItemList.size(), 1u);
}

// Formation and direction bytes outside their tables are ignored instead of indexing past them,
// and so is a ring without shots.
TEST_F(FormationTest, BytesWithoutARowAndEmptyRingsPlaceNothing) {
  for (int formation : {6, -1, 100}) Fire(Page(formation, 3, 4, kToRight));
  for (int formation = 0; formation < kFormations; ++formation) {
    // Info 1 gives rain a line to fill, so an empty result is down to the direction.
    for (int direction : {6, 11, -1}) Fire(Page(formation, 3, 4, direction, 1));
  }
  for (int count : {0, -1}) {
    Fire(Page(kFormationBurst, count, 4, kToRight));
    Fire(Page(kFormationSurround, count, 4, kToRight, 10));
  }
  EXPECT_TRUE(gPlaced.empty());
  EXPECT_TRUE(scene_->EnemyShots.empty());
}

// A faction of -1 on the page is replaced by the owner's, which also picks the attack list the
// shots are entered in. Identities count from 0.
TEST_F(FormationTest, AShotPageFiresShotsOfTheOwnerFactionIntoTheList) {
  ActionState s = Page(kFormationStraightA, 3, 4, kToRight);
  s.Page.Faction = -1;  // the owner's
  s.Page.Graphic = 2;
  Fire(s);
  ASSERT_EQ(scene_->EnemyShots.size(), 3u);
  int i = 0;
  for (const Shot& shot : scene_->EnemyShots) {
    EXPECT_DOUBLE_EQ(shot.X, 640) << i;
    EXPECT_DOUBLE_EQ(shot.Y, 472 + 16 * i) << i;
    EXPECT_DOUBLE_EQ(shot.Vx, 4) << i;  // one substep a frame
    EXPECT_DOUBLE_EQ(shot.Vy, 0) << i;
    EXPECT_EQ(shot.Identity, i);
    EXPECT_EQ(shot.Faction, owner_->Faction);
    EXPECT_EQ(shot.WideMargin, 1);
    ++i;
  }
  EXPECT_EQ(scene_->AttackListAt(owner_->Faction).size(), 3u);
}

// The aim is taken from the probe's centre, and the fan of 20-degree steps is then turned around
// that line. With three shots the second lies on it, and turning leaves each speed at 4.
TEST_F(FormationTest, AnAimedSpreadIsCentredOnTheLineToThePlayer) {
  ActionState s = Page(kFormationSpread, 3, 4, kToRight, 20);
  s.Page.ShotMotion = kShotAimAtPlayer;
  Fire(s);
  ASSERT_EQ(scene_->EnemyShots.size(), 3u);  // the probe went again
  const Shot& middle = *std::next(scene_->EnemyShots.begin());
  // From the probe's centre (648, 496) to the player's (560.5, 756).
  const double dx = 560.5 - 648;
  const double dy = 756 - 496;
  EXPECT_NEAR(middle.Vx, 4 * dx / std::hypot(dx, dy), 1e-9);
  EXPECT_NEAR(middle.Vy, 4 * dy / std::hypot(dx, dy), 1e-9);
  for (const Shot& shot : scene_->EnemyShots) EXPECT_NEAR(std::hypot(shot.Vx, shot.Vy), 4, 1e-9);
}

// Summons, from the palette.
class SummonTest : public FormationTest {
 protected:
  // For a summon the page's Graphic is the palette entry of the template and not a picture.
  static ActionState Summon(int direction, int templateIndex = 1) {
    ActionState s = Page(kFormationStraightA, 1, 1, direction);
    s.Page.Type = kActionSummonCharacter;
    s.Page.Graphic = static_cast<std::int8_t>(templateIndex);
    return s;
  }
};

// Left and right set where the summon appears but not how it faces: it takes the owner's facing,
// and only back reverses it.
TEST_F(SummonTest, ASummonFacesByDirectionAndTurnsWhenSentBack) {
  struct Case {
    int direction;
    int facingRight, facingLeft;  // the summon's facing for the owner's
  };
  const Case cases[] = {{kToFront, 1, 0}, {kToBack, 0, 1}, {kToLeft, 1, 0}, {kToRight, 1, 0}};
  PutTemplate(1).Flight = 1;
  for (const Case& k : cases) {
    for (int ownerFacing : {1, 0}) {
      owner_->Facing = ownerFacing;
      // Summons of earlier rounds stay in the list, so growth is measured and not the total.
      const std::size_t before = CharacterList.size();
      SummonCharacters(*owner_, Summon(k.direction), &ThePlayer);
      ASSERT_EQ(CharacterList.size(), before + 1) << "direction " << k.direction;
      EXPECT_EQ(CharacterList.back().Facing, ownerFacing ? k.facingRight : k.facingLeft)
          << "direction " << k.direction << " owner facing " << ownerFacing;
    }
  }
}

// Clones start on the same spot, so the second and third solid ones overlap the first and are
// dropped, and a dropped one uses up no identity. Walkers may overlap: all three stay, each faster
// than the last by the clone speed, 2, 3 and 4.
TEST_F(SummonTest, ClonesThatWouldOverlapASolidOneAreNotKept) {
  CharacterData& solid = PutTemplate(1);
  solid.BlockLike = 1;
  solid.CloneCount = 2;
  const int identity = scene_->NextCharacterIdentity;
  SummonCharacters(*owner_, Summon(kToRight), &ThePlayer);
  ASSERT_EQ(CharacterList.size(), 2u);
  EXPECT_EQ(CharacterList.back().Identity, identity);
  EXPECT_EQ(scene_->NextCharacterIdentity, identity + 1);
  EXPECT_EQ(scene_->BodyListAt(2).size(), 1u);

  CharacterData& walker = PutTemplate(2);
  walker.CloneCount = 2;
  walker.Speed = 2;
  walker.CloneSpeed = 1;
  SummonCharacters(*owner_, Summon(kToLeft, 2), &ThePlayer);  // away from the solid one
  ASSERT_EQ(CharacterList.size(), 5u);
  const double speeds[] = {2, 3, 4};
  int i = 0;
  // Skips the owner and the solid summon, the first two in the list.
  for (auto it = std::next(CharacterList.begin(), 2); it != CharacterList.end(); ++it, ++i) {
    EXPECT_DOUBLE_EQ(it->PatternSpeed, speeds[i]);
    EXPECT_EQ(it->Identity, identity + 1 + i);
  }
  EXPECT_EQ(PaletteCells[2].Character.Speed, 2);  // the template stays
}

TEST_F(SummonTest, ASummonInsideAWallIsNotKept) {
  PutTemplate(1);
  // Grid cell (20, 15) starts at 20 * 32 = 640 and 15 * 32 = 480, right beside the owner.
  GridBlock(20, 15);  // where the summon sent right would stand
  const int identity = scene_->NextCharacterIdentity;
  SummonCharacters(*owner_, Summon(kToRight), &ThePlayer);
  EXPECT_EQ(CharacterList.size(), 1u);
  EXPECT_EQ(scene_->NextCharacterIdentity, identity);
}

TEST_F(SummonTest, SummonedItemsStandWhereTheFormationPutsThem) {
  if (PaletteCells.size() != kPaletteEntries) PaletteCells.assign(kPaletteEntries, StageCell{});
  PaletteCells[4].Item.Graphic = 7;
  ActionState s = Summon(kToRight, 4);
  s.Page.Type = kActionSummonItem;
  SummonItems(*owner_, s, nullptr);
  ASSERT_EQ(ItemList.size(), 1u);
  const Item& item = ItemList.back();
  EXPECT_DOUBLE_EQ(item.X, 640 + 7);
  // The sum comes to 488, the same line on which a single straight shot is centred.
  EXPECT_DOUBLE_EQ(item.Y, TruncInt(320.0) + 160 + 16 - 16 + 8);
  EXPECT_EQ(item.Anim.Graphic, 7);
  EXPECT_EQ(scene_->NextItemIdentity, 1);
  EXPECT_EQ(PaletteCells[4].Item.Enlarge, 0);  // the template stays
}

}  // namespace
