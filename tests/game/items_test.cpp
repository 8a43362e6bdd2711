/*
 * Pins what items do to the play: when TouchItems counts a touch, what ApplyItem changes, how
 * KillCharacter applies a drop item, and how an item is drawn. Touch tests write the item into a
 * stage cell, call Start to build the live ItemList from the cells, and then place the player.
 * Effect tests go through Apply, which needs a started scene but skips the list and the touch, and
 * then read the result code and the scene's points, time, switches, next stage and messages. The
 * order of effects matters, because a death cuts off those that come after it. The drawing test
 * works on surfaces, without a scene.
 */
#include <cstring>

#include "game/hit_fixture.hpp"
#include "gfx/blit.hpp"
#include "gfx/surface.hpp"

namespace {

class ItemsTest : public kztest::HitTest {
 protected:
  // The player's body box at (x, y), 16 x 24.
  static void PlacePlayer(double x, double y) {
    ThePlayer.Width = 16;
    ThePlayer.Height = 24;
    Put(ThePlayer, x, y);
  }
  // Writes into the stage grid, so it has to come before Start. The returned reference lets a test
  // set further fields of the cell's item.
  static ItemData& PutItem(int column, int row, std::int8_t kind, std::int8_t score) {
    ItemData& d = Cell(column, row).Item;
    d = PlainItem();
    d.TouchKind = kind;
    d.Score = score;
    return d;
  }
  // An item that is not on the stage, applied on its own.
  int Apply(const ItemData& data) {
    ItemData copy = data;
    Item item;
    // The identity 99 belongs to no listed item, and since the item is not in ItemList, nothing
    // has to be removed after it is applied.
    item.Setup(99, copy, 0);
    return scene_->ApplyItem(&item);
  }
};

TEST_F(ItemsTest, AnItemIsTouchedByThePlayersBodyBoxWithEveryEdgeCounting) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutItem(3, 5, kTouchUsedUp, 1);
  PlayScene& scene = Start();
  ASSERT_EQ(ItemCount(ItemList), 1);
  const Item& item = ItemAt(ItemList, 0);
  EXPECT_DOUBLE_EQ(item.X, 615);
  EXPECT_DOUBLE_EQ(item.Right, 632);
  EXPECT_DOUBLE_EQ(item.Y, 488);
  EXPECT_DOUBLE_EQ(item.Bottom, 511);
  // The item ends at 632 and the player's box starts at its X. Half a pixel past the edge is a
  // miss, while 632.0 exactly is a touch, so positions are compared without rounding to whole
  // pixels.
  PlacePlayer(632.5, 488);
  EXPECT_EQ(scene.TouchItems(ThePlayer, ItemList), kGoOn);
  EXPECT_EQ(ItemCount(ItemList), 1);
  PlacePlayer(632.0, 488);
  EXPECT_EQ(scene.TouchItems(ThePlayer, ItemList), kGoOn);
  EXPECT_EQ(ItemCount(ItemList), 0);
  EXPECT_EQ(scene.Points, 1);
}

TEST_F(ItemsTest, AnUnlimitedItemWorksOncePerTouch) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutItem(3, 5, kTouchUnlimited, 3);
  PlayScene& scene = Start();
  const int identity = ItemAt(ItemList, 0).Identity;
  PlacePlayer(620, 490);
  scene.TouchItems(ThePlayer, ItemList);
  EXPECT_EQ(scene.Points, 3);
  // The player remembers the identity of an item it is touching. While it is remembered, further
  // passes do not apply the item again.
  EXPECT_FALSE(ThePlayer.IsNewTouch(identity));
  for (int i = 0; i < 5; ++i) scene.TouchItems(ThePlayer, ItemList);
  EXPECT_EQ(scene.Points, 3) << "nothing while staying";
  PlacePlayer(700, 490);
  // A pass made away from the item is run here, after which the item counts as new and the next
  // touch pays 3 more points.
  scene.TouchItems(ThePlayer, ItemList);
  EXPECT_TRUE(ThePlayer.IsNewTouch(identity));
  PlacePlayer(620, 490);
  scene.TouchItems(ThePlayer, ItemList);
  EXPECT_EQ(scene.Points, 6);
  EXPECT_EQ(ItemCount(ItemList), 1);
}

TEST_F(ItemsTest, OverlappingUsedUpItemsApplyInListOrderUntilOneEndsTheSubstep) {
  for (bool firstClears : {false, true}) {
    SCOPED_TRACE(firstClears);
    NewPlayStage(32, 15);
    PutPlayer(1, 13);
    // A StageClear of -1 clears nothing; 4 leads straight to stage 4.
    PutItem(3, 5, kTouchUsedUp, 2).StageClear = firstClears ? 4 : -1;
    PutItem(4, 5, kTouchUsedUp, 5);
    PlayScene& scene = Start();
    PlacePlayer(632, 490);  // 632..647: both items, 615..632 and 647..664
    const int result = scene.TouchItems(ThePlayer, ItemList);
    if (firstClears) {
      EXPECT_EQ(result, kStageCleared);
      EXPECT_EQ(scene.Points, 2);
      EXPECT_EQ(scene.NextStage, 4);
      // The item that cleared the stage is used up like any other, so the one left is the second,
      // which the ended substep did not reach.
      ASSERT_EQ(ItemCount(ItemList), 1);
      EXPECT_EQ(ItemAt(ItemList, 0).Data.Score, 5) << "the second stays, unapplied";
    } else {
      EXPECT_EQ(result, kGoOn);
      EXPECT_EQ(scene.Points, 7);
      EXPECT_EQ(ItemCount(ItemList), 0);
    }
  }
}

TEST_F(ItemsTest, HiddenHeldAndUntakeableItemsAreNotTouched) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutItem(3, 5, kTouchNever, 1);
  // Switch 7 is off at the start, so this item is hidden until bit 6 of SwitchBits is set.
  PutItem(4, 5, kTouchUsedUp, 1).AppearSwitch = 7;
  PlayScene& scene = Start();
  PlacePlayer(632, 490);
  EXPECT_EQ(scene.TouchItems(ThePlayer, ItemList), kGoOn);
  EXPECT_EQ(scene.Points, 0);
  EXPECT_EQ(ItemCount(ItemList), 2);
  // Now the switch shows the item, but the drop item flag still holds it back. Clearing the flag
  // as well, further down, is what lets the touch through.
  ItemAt(ItemList, 1).IsDropItem = 1;
  scene.SwitchBits = 1u << 6;
  scene.TouchItems(ThePlayer, ItemList);
  EXPECT_EQ(scene.Points, 0);
  ItemAt(ItemList, 1).IsDropItem = 0;
  scene.TouchItems(ThePlayer, ItemList);
  EXPECT_EQ(scene.Points, 1);
}

TEST_F(ItemsTest, ATimeOutEndsTheEffectsWithDeath) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayScene& scene = Start();
  ItemData d = PlainItem();
  d.TimeChange = -100;
  d.Score = 4;
  d.SwitchNumber = 3;
  d.SwitchOperation = 1;
  d.StageClear = 2;
  SetItemText(d, "message");
  // 50 - 100 would be -50; the time stops at 0 and the player dies. The score and the switch come
  // before that point, so they stand: switch 3 is bit 2.
  scene.TimeLeft = 50;
  EXPECT_EQ(Apply(d), kPlayerDies);
  EXPECT_EQ(scene.TimeLeft, 0);
  EXPECT_EQ(scene.Points, 4);
  EXPECT_EQ(scene.SwitchBits, 1u << 2);
  EXPECT_EQ(scene.NextStage, 0) << "its clear is not applied";
  EXPECT_STREQ(scene.Banner.Text, "") << "nor its message";
  EXPECT_TRUE(scene.MessageQueue.empty());
}

TEST_F(ItemsTest, TimeChangesStopAtTenMinutesAndLeaveNoLimitAlone) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayScene& scene = Start();
  ItemData d = PlainItem();
  d.TimeChange = 30;
  // 590 + 30 would be 620 and is held at 600.
  scene.TimeLeft = 590;
  EXPECT_EQ(Apply(d), kGoOn);
  EXPECT_EQ(scene.TimeLeft, 600);
  // 601, one above the highest limit, stands for no time limit, so a change of -100 leaves it as
  // it is.
  scene.TimeLeft = 601;
  d.TimeChange = -100;
  EXPECT_EQ(Apply(d), kGoOn);
  EXPECT_EQ(scene.TimeLeft, 601);
}

TEST_F(ItemsTest, HitPointChangesAreAPercentOfTheHitPointByteTowardZero) {
  struct Case {
    int hpByte, hp, change, hpAfter, result;
  } cases[] = {
      {10, 3, -50, 0, kPlayerDies},  // ChangeHp(-5)
      {7, 7, -50, 4, kGoOn},         // -3.5 is -3
      {10, 3, 30, 6, kGoOn},
      {255, 40, -100, 40, kGoOn},    // no hit points: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hpByte * 1000 + c.change);
    NewPlayStage(32, 15);
    PutPlayer(1, 13);
    Start();
    ThePlayer.Definition.HitPoints = static_cast<std::uint8_t>(c.hpByte);
    ThePlayer.Hp = c.hp;
    ItemData d = PlainItem();
    d.HitPointChange = static_cast<std::int8_t>(c.change);
    d.Score = 1;
    EXPECT_EQ(Apply(d), c.result);
    EXPECT_EQ(ThePlayer.Hp, c.hpAfter);
  }
}

TEST_F(ItemsTest, SwitchesAreSetClearedOrToggled) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayScene& scene = Start();
  ItemData d = PlainItem();
  // Switch n is bit n - 1, so 32 is the top bit. Operation 1 sets, 2 toggles and 0 clears.
  d.SwitchNumber = 32;
  d.SwitchOperation = 1;
  Apply(d);
  EXPECT_EQ(scene.SwitchBits, 0x80000000u);
  d.SwitchOperation = 2;
  d.SwitchNumber = 1;
  Apply(d);
  EXPECT_EQ(scene.SwitchBits, 0x80000001u);
  Apply(d);
  EXPECT_EQ(scene.SwitchBits, 0x80000000u);
  d.SwitchOperation = 0;
  d.SwitchNumber = 32;
  Apply(d);
  EXPECT_EQ(scene.SwitchBits, 0u);
  // A switch byte outside 1..32 wraps as the masks do: 33 is switch 1.
  d.SwitchOperation = 1;
  d.SwitchNumber = 33;
  Apply(d);
  EXPECT_EQ(scene.SwitchBits, 1u);
  // The bit is (n - 1) modulo 32: -1 - 1 = -2, which wraps to 30. Bit 0 from the step before stays
  // set.
  d.SwitchNumber = -1;  // bit 30
  Apply(d);
  EXPECT_EQ(scene.SwitchBits, 0x40000001u);
}

TEST_F(ItemsTest, AClearByteSetsTheNextStageAndAPauseShowsItsMessageFirst) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayScene& scene = Start();
  PlayStatus.Stage = 2;
  ItemData d = PlainItem();
  // 0 means the stage after the current one, here 2 + 1 = 3. A positive byte is taken as the stage
  // number itself.
  d.StageClear = 0;
  EXPECT_EQ(Apply(d), kStageCleared);
  EXPECT_EQ(scene.NextStage, 3);
  d.StageClear = 5;
  EXPECT_EQ(Apply(d), kStageCleared);
  EXPECT_EQ(scene.NextStage, 5);
  // With both a pause and a clear, kShowMessage is the result, yet NextStage is already set so
  // that the clear can follow. The text goes to MessageQueue and not to the banner.
  d.Pause = 1;
  d.StageClear = 7;
  SetItemText(d, "to 7");
  EXPECT_EQ(Apply(d), kShowMessage);
  ASSERT_EQ(scene.MessageQueue.size(), 1u);
  EXPECT_STREQ(scene.MessageQueue[0].Text, "to 7");
  EXPECT_EQ(scene.NextStage, 7) << "the clear follows the message";
  EXPECT_STREQ(scene.Banner.Text, "");
}

TEST_F(ItemsTest, APauseWithoutTextStillLeavesAMessageToShow) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayScene& scene = Start();
  ItemData d = PlainItem();
  d.Graphic = 9;
  // No text has been set at all here, yet the pause still queues one message, with an empty text
  // and width 0.
  d.Pause = 1;
  EXPECT_EQ(Apply(d), kShowMessage);
  ASSERT_EQ(scene.MessageQueue.size(), 1u);
  EXPECT_STREQ(scene.MessageQueue[0].Text, "");
  EXPECT_EQ(scene.MessageQueue[0].Width, 0);
  scene.MessageQueue.clear();
  // An empty text shows the item's icon in the banner, as any empty text.
  SetItemText(d, "");
  // Starts above 0 so that the 0 checked below can come from Apply alone.
  scene.BannerFrames = 50;
  EXPECT_EQ(Apply(d), kShowMessage);
  EXPECT_EQ(scene.MessageQueue.size(), 1u);
  EXPECT_EQ(scene.Banner.Graphic, 9);
  EXPECT_EQ(scene.BannerFrames, 0);
}

TEST_F(ItemsTest, PlayerSettingsAndTheSoundFollowTheItem) {
  NewPlayStage(32, 15, 2);  // b = 2
  PutPlayer(1, 13);
  PlayScene& scene = Start();
  ItemData d = PlainItem();
  d.Damage = 7;
  d.Impact = 3;
  d.Speed = 5;
  d.MaxSpeed = 8;
  // Inertia type 0 wipes the inertia the player already has, so both parts are given a value
  // first.
  d.InertiaType = 0;
  d.Sound = 2;
  ThePlayer.InertiaVx = 1.5;
  ThePlayer.InertiaVy = -1.0;
  Apply(d);
  EXPECT_EQ(ThePlayer.Definition.Damage, 7);
  EXPECT_EQ(ThePlayer.Definition.Impact, 3);
  EXPECT_EQ(ThePlayer.Definition.Speed, 5);
  // The item's speeds are per frame and the player's are per substep. With b = 2, a Speed of 5
  // gives 2.5 and a MaxSpeed of 8 gives 4.
  EXPECT_DOUBLE_EQ(ThePlayer.WalkSpeed, 2.5);
  EXPECT_EQ(ThePlayer.Definition.MaxSpeed, 8);
  EXPECT_DOUBLE_EQ(ThePlayer.MaxSpeed, 4.0);
  EXPECT_EQ(ThePlayer.InertiaVx, 0.0);
  EXPECT_EQ(ThePlayer.InertiaVy, 0.0);
  EXPECT_EQ(Sounds(), std::vector<SoundId>{SoundId::Gem});
  // Out of the table's range: no sound.
  d.Sound = 17;
  Apply(d);
  d.Sound = -3;
  Apply(d);
  EXPECT_EQ(Sounds().size(), 1u);
  (void)scene;
}

TEST_F(ItemsTest, AnEnlargingItemGrowsThePlayerAboutItsCentreOnItsFeet) {
  NewPlayStage(32, 15);
  PutPlayer(3, 5);
  PlayScene& scene = SetUpStage();
  ASSERT_DOUBLE_EQ(ThePlayer.X, 616.5);
  ASSERT_DOUBLE_EQ(ThePlayer.Y, 488);
  ItemData d = PlainItem();
  // The centre stays at 616.5 + 8 = 624.5, so a width of 48 starts at 624.5 - 24 = 600.5. The feet
  // stay at 488 + 24 = 512, so a height of 72 starts at 440.
  d.Enlarge = 3;
  EXPECT_EQ(Apply(d), kGoOn);
  EXPECT_EQ(ThePlayer.Width, 48);
  EXPECT_EQ(ThePlayer.Height, 72);
  EXPECT_DOUBLE_EQ(ThePlayer.X, 600.5);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, 440);
  EXPECT_EQ(ThePlayer.Definition.Enlarge, 3);
  const HitRecord& b1 = ThePlayer.HitBox1;
  const HitRecord& b2 = ThePlayer.HitBox2;
  EXPECT_EQ(std::vector<int>({b1.OffsetX, b1.OffsetY, b1.Width, b1.Height}),
            std::vector<int>({0, 0, 48, 48}));
  // The narrow second box stays centred: 21 + 6 / 2 = 24, the middle of the 48 pixel width.
  EXPECT_EQ(std::vector<int>({b2.OffsetX, b2.OffsetY, b2.Width, b2.Height}),
            std::vector<int>({21, 24, 6, 24}));
  // Below 1 (other than "keep") plays at scale 1.
  for (std::int8_t small : {std::int8_t{0}, std::int8_t{-5}}) {
    d.Enlarge = small;
    Apply(d);
    EXPECT_EQ(ThePlayer.Width, 16);
    EXPECT_EQ(ThePlayer.Definition.Enlarge, 1);
    // Shrinking keeps the same centre, 600.5 + 24 - 8, so the player is back at its first X.
    EXPECT_DOUBLE_EQ(ThePlayer.X, 616.5);
  }
  (void)scene;
}

TEST_F(ItemsTest, AWarpPlacesThePlayerOnEachAxisItGives) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  Start();
  const double y = ThePlayer.Y;
  ItemData d = PlainItem();
  d.WarpX = 5;
  Apply(d);
  // Warp bytes count from the stage's own first cell, which lies 16 columns and 10 rows inside the
  // grid. Column 5 is grid column 21, so X is 21 * 32 + 8.5 = 680.5.
  EXPECT_DOUBLE_EQ(ThePlayer.X, (5 + 16) * 32 + 8.5);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, y);
  // -1 leaves an axis alone, so this second warp moves Y and keeps the X of the first.
  d.WarpX = -1;
  d.WarpY = 3;
  Apply(d);
  EXPECT_DOUBLE_EQ(ThePlayer.X, (5 + 16) * 32 + 8.5);
  EXPECT_DOUBLE_EQ(ThePlayer.Y, (3 + 10) * 32 + 8);
}

TEST_F(ItemsTest, AHiddenOrEmptyItemDoesNothing) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayScene& scene = Start();
  ItemData d = PlainItem();
  d.Score = 5;
  // Three bars, tried one at a time: a switch that is off, a kind that is never touched, and
  // graphic 0. The one before is lifted before the next is set, so each must stop the score of 5
  // by itself.
  d.AppearSwitch = 2;
  EXPECT_EQ(Apply(d), kGoOn);
  d.AppearSwitch = 0;
  d.TouchKind = kTouchNever;
  EXPECT_EQ(Apply(d), kGoOn);
  d.TouchKind = kTouchUsedUp;
  d.Graphic = 0;
  EXPECT_EQ(Apply(d), kGoOn);
  EXPECT_EQ(scene.ApplyItem(nullptr), kGoOn);
  EXPECT_EQ(scene.Points, 0);
}

TEST_F(ItemsTest, TheStagesPointsCountEveryCloneAndEveryItem) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  CharacterData& c = PutCharacter(5, 5);
  c.CloneCount = 2;
  Cell(5, 5).Item = PlainItem();
  Cell(5, 5).Item.Score = 5;
  PutItem(8, 8, kTouchNever, 3);
  PlayScene& scene = Start();
  ASSERT_EQ(CharacterList.size(), 3u);
  // The character and its two clones each carry the drop item: 3 * 5 = 15, and the placed item
  // adds 3 although it can never be touched.
  EXPECT_EQ(scene.MaxPoints, 18);
  // A summoned item comes after the count.
  ItemList.push_back(ItemAt(ItemList, 0));
  EXPECT_EQ(scene.MaxPoints, 18);
}

TEST_F(ItemsTest, ACharacterKilledOutsideTheHitRulesLeavesItsDropItemOnce) {
  struct Case {
    std::int8_t clear, pause, kind;
    int result, mode;
  } cases[] = {
      {-1, 0, kTouchUsedUp, kGoOn, kStatePlaying},
      {3, 0, kTouchUsedUp, kStageCleared, kStateClearTally},
      {-1, 1, kTouchUsedUp, kShowMessage, kStateMessages},
      {3, 0, kTouchNever, kGoOn, kStatePlaying},
  };
  // KillCharacter marks the body dead, applies its drop item and moves Mode to match the result.
  // In the last row the item is of the kind that is never touched, so its clear and its points are
  // both left out although the body still dies.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clear * 100 + c.pause * 10 + c.kind);
    NewPlayStage(32, 15);
    PutPlayer(1, 13);
    PutCharacter(5, 5);
    Cell(5, 5).Item = PlainItem();
    Cell(5, 5).Item.Score = 4;
    Cell(5, 5).Item.StageClear = c.clear;
    Cell(5, 5).Item.Pause = c.pause;
    Cell(5, 5).Item.TouchKind = c.kind;
    PlayScene& scene = Start();
    scene.Mode = kStatePlaying;
    Character& victim = Nth(0);
    EXPECT_EQ(scene.KillCharacter(victim), c.result);
    EXPECT_EQ(victim.Dead, 1);
    EXPECT_EQ(scene.Mode, c.mode);
    EXPECT_EQ(scene.Points, c.kind == kTouchNever ? 0 : 4);
  }
}

TEST_F(ItemsTest, ADropItemThatKillsThePlayerScreams) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutCharacter(5, 5);
  Cell(5, 5).Item = PlainItem();
  Cell(5, 5).Item.HitPointChange = -100;
  PlayScene& scene = Start();
  StopSounds();
  // A change of -100 percent takes every hit point. Here the player's Dead flag is set and Scream
  // is played within the call, whereas a hit pass leaves the flag to its caller.
  EXPECT_EQ(scene.KillCharacter(Nth(0)), kPlayerDies);
  EXPECT_EQ(ThePlayer.Dead, 1);
  EXPECT_TRUE(Played(SoundId::Scream));
}

TEST_F(ItemsTest, APlayItemOwnsItsTextSoTheStagesReleaseLeavesItWhole) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PutItem(3, 5, kTouchUsedUp, 0);
  SetItemText(Cell(3, 5).Item, "kept");
  PlayScene& scene = Start();
  // The stage's texts are freed between the start and the touch. If the live item shared the
  // cell's text instead of owning a copy, the banner would read freed memory.
  FreeCellTexts(StageGrid, 1);
  PlacePlayer(620, 490);
  scene.TouchItems(ThePlayer, ItemList);
  EXPECT_STREQ(scene.Banner.Text, "kept");
}

}  // namespace

namespace {

class ItemDrawTest : public kztest::HitTest {};

TEST_F(ItemDrawTest, AnItemIsDrawnFromItsCellOfTheSheetAndAnimatesUnlessFrozen) {
  ASSERT_TRUE(DisplayTest::Start(0, 16, 1));
  SD target;
  ASSERT_TRUE(DDCreateSurface(&target, 640, 480, 0, 0, 0, 0, 0));
  // Items are drawn from this shared slot, so the test fills it with a sheet of its own and
  // releases it at the end.
  SD& sheet = SurfaceSlots[24];
  ASSERT_TRUE(DDCreateSurface(&sheet, 256, 416, 0, 0, 0, 0, 0));
  DDFillRect(&sheet, 0, 0, 256, 416, 3);
  // Graphic 14: the second column pair, row 1; frame 0 at x 64, frame 1 at 96.
  DDFillRect(&sheet, 64, 32, 32, 32, 5);
  DDFillRect(&sheet, 96, 32, 32, 32, 9);
  // Expected colours are read back from the sheet, as the fill value need not be the stored pixel
  // value. They have to differ, or a change of frame could not be seen.
  const std::uint32_t frame0 = PixelOf(&sheet, 64, 32);
  const std::uint32_t frame1 = PixelOf(&sheet, 96, 32);
  ASSERT_NE(frame0, frame1);
  ItemData d = PlainItem();
  d.Graphic = 14;
  Item item;
  item.Setup(1, d, 0);
  item.Anim.Box.Left = 100;
  item.Anim.Box.Top = 50;
  DDFillRect(&target, 0, 0, 640, 480, 1);
  const std::uint32_t ground = PixelOf(&target, 0, 0);
  item.Draw(&target, true);
  EXPECT_EQ(PixelOf(&target, 100, 50), frame0);
  // The cell is 32 pixels wide and high, so 131, 81 is its last pixel and column 132 is already
  // background.
  EXPECT_EQ(PixelOf(&target, 131, 81), frame0);
  EXPECT_EQ(PixelOf(&target, 132, 50), ground);
  // Frozen draws must not move the animation cursor either; if they did, the count of unfrozen
  // draws below would come out short.
  for (int i = 0; i < 40; ++i) item.Draw(&target, true);
  EXPECT_EQ(PixelOf(&target, 110, 60), frame0) << "frozen, the frame stays";
  int firstChange = -1;
  for (int i = 0; i < 31 && firstChange < 0; ++i) {
    item.Draw(&target, false);
    if (PixelOf(&target, 110, 60) == frame1) firstChange = i;
  }
  // Each draw advances the cursor first: the 15th shows the second frame.
  EXPECT_EQ(firstChange, 14);
  // Transparent, or a graphic the sheet does not hold: nothing is drawn.
  for (std::int8_t bad : {std::int8_t{0}, std::int8_t{52}, std::int8_t{-3}}) {
    DDFillRect(&target, 0, 0, 640, 480, 1);
    item.Anim.Graphic = bad;
    item.Draw(&target, false);
    EXPECT_EQ(PixelOf(&target, 110, 60), ground) << int{bad};
  }
  item.Anim.Graphic = 14;
  item.Data.Transparent = 1;
  DDFillRect(&target, 0, 0, 640, 480, 1);
  item.Draw(&target, false);
  EXPECT_EQ(PixelOf(&target, 110, 60), ground);
  DDReleaseSurface(&sheet);
  DDReleaseSurface(&target);
}

}  // namespace
