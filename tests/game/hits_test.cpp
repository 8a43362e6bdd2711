/*
 * Pins the rules of one hit pass, ResolveHits: bodies against bodies, attacks against bodies and
 * attacks against attacks, plus the object cap kept by LimitObjects. A test builds a stage, starts
 * it, moves figures onto one spot with Put, adds attacks and calls Resolve, then reads hit points,
 * points, sounds and survivors. Figures and cell items have to be in place before Start, while
 * live values such as Hp, Definition and Active are changed after it. Attacks are looked up by
 * Identity afterwards, since the pass may have removed them. The last test drives whole play
 * frames instead of single passes.
 */
#include <vector>

#include "game/hit_fixture.hpp"

namespace {

class HitsTest : public kztest::HitTest {
 protected:
  // Figures of the given factions in row 1, set up and active.
  PlayScene& StartWith(std::initializer_list<int> factions, int level = 10) {
    MakeStage(level);
    // Columns count up from 2 in the order of the list, so Nth(i) is the figure of the i-th
    // faction given. An empty list gives a stage without figures.
    int column = 2;
    for (int f : factions) Figure(column++, f);
    return Start();
  }
  // A penetrating shot keeps the identities of those it has hit in this list, which is what stops
  // a second hit on a later pass.
  static bool HitListHolds(const Shot& s, int identity) {
    return std::find(s.HitList.begin(), s.HitList.end(), identity) != s.HitList.end();
  }
};

// ---- body contact

TEST_F(HitsTest, BodiesOfTwoFactionsHurtEachOtherOncePerCooldown) {
  // Run at two substep counts because the cool-down is held in substeps: 30 frames are 30 * b of
  // them.
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    Sounds().clear();
    PlayScene& scene = StartWith({1, 3}, level);
    const int b = StageHeader.Substeps;
    Character& t = Nth(0);
    Character& a = Nth(1);
    t.Definition.Damage = a.Definition.Damage = 1;
    Put(t, 1200, 400);
    Put(a, 1210, 405);
    std::vector<int> hurt;  // frames whose first substep took a hit point from both
    for (int frame = 0; frame < 100; ++frame) {
      for (int i = 1; i <= b; ++i) {
        const int before = t.Hp;
        // Ageing is a step apart from the hit pass, done here once a substep. With b = 2, a
        // contact at frame 0, substep 1 has been aged 60 times by frame 30, substep 1, where it
        // has run out and the next hit lands.
        ThePlayer.AgeHitMemory();
        for (Character& c : CharacterList) c.AgeHitMemory();
        ASSERT_EQ(scene.ResolveHits(ThePlayer, CharacterList), kGoOn);
        if (t.Hp != before) {
          EXPECT_EQ(i, 1);
          EXPECT_EQ(a.Hp, t.Hp);
          hurt.push_back(frame);
        }
      }
    }
    EXPECT_EQ(hurt, (std::vector<int>{0, 30, 60, 90}));
    // Four contacts at damage 1 take 10 down to 6. A contact sounds once although it hurts two
    // bodies, hence four sounds and not eight.
    EXPECT_EQ(t.Hp, 6);
    EXPECT_EQ(Sounds(), std::vector<SoundId>(4, SoundId::Damage));
  }
}

TEST_F(HitsTest, BodiesOfOneFactionSolidOnesAndDeadOnesNeverTouch) {
  struct Case {
    const char* what;
    int factionA;
    int solid;
    int dead;
    int active;
  } cases[] = {
      {"one faction", 1, 0, 0, 1},
      {"solid", 2, 1, 0, 1},
      {"dead", 2, 0, 1, 1},
      {"off screen", 2, 0, 0, 0},
  };
  // Both figures lie on the same spot with damage 2, so a contact in any row would show as 8 hit
  // points. Each row has a single bar to the contact; the rows after the first use different
  // factions so that the faction rule cannot be what stops it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWith({1, c.factionA});
    Character& t = Nth(0);
    Character& a = Nth(1);
    t.Definition.Damage = a.Definition.Damage = 2;
    a.Definition.BlockLike = static_cast<std::int8_t>(c.solid);
    a.Dead = c.dead;
    a.Active = c.active;
    Put(t, 1200, 400);
    Put(a, 1200, 400);
    EXPECT_EQ(Resolve(), kGoOn);
    EXPECT_EQ(t.Hp, 10);
    EXPECT_EQ(a.Hp, 10);
    // An entry would start a cool-down, so a contact that is ruled out must leave none.
    EXPECT_TRUE(t.Memory->empty());
  }
}

TEST_F(HitsTest, AContactPushesBothAndSilentContactsPlayNothing) {
  StartWith({1, 2});
  Character& t = Nth(0);
  Character& a = Nth(1);
  Put(t, 1200, 400);
  Put(a, 1200, 400);
  // The impact is set on t alone, so the push goes one way: a receives it and t.PushVx stays 0.
  t.Definition.Impact = 4;
  t.Vx = 3.0;
  EXPECT_EQ(Resolve(), kGoOn);
  EXPECT_GT(a.PushVx, 0.0) << "pushed along the other's motion";
  EXPECT_EQ(t.PushVx, 0.0);
  EXPECT_EQ(Sounds(), std::vector<SoundId>{SoundId::Damage}) << "an impact sounds";
  ASSERT_EQ(t.Memory->size(), 1u);
  EXPECT_EQ((*t.Memory)[0].Identity, a.Identity);
  // The cool-down is 30 frames at the 10 substeps of the default level: 30 * 10 = 300.
  EXPECT_EQ((*t.Memory)[0].SubstepsLeft, 300);
  t.Definition.Impact = 0;
  // Without this the cool-down of the first contact would hold back the second one.
  t.Memory->clear();
  a.Memory->clear();
  Sounds().clear();
  Resolve();
  EXPECT_TRUE(Sounds().empty()) << "no damage and no impact: no sound";
  EXPECT_EQ(t.Memory->size(), 1u);
}

TEST_F(HitsTest, AContactThatKillsAppliesTheDropItemInsteadOfRemembering) {
  MakeStage();
  // The third argument gives the figure 1 hit point, so the contact's damage of 1 kills it. The
  // item put in its cell becomes its drop item, which is why the cell is filled before Start.
  Figure(2, 1, 1);
  Figure(3, 2);
  Cell(2, 1).Item = PlainItem();
  Cell(2, 1).Item.Score = 6;
  PlayScene& scene = Start();
  Character& t = Nth(0);
  Character& a = Nth(1);
  a.Definition.Damage = 1;
  Put(t, 1200, 400);
  Put(a, 1200, 400);
  EXPECT_EQ(Resolve(), kGoOn);
  EXPECT_EQ(t.Dead, 1);
  EXPECT_EQ(scene.Points, 6);
  // The killed figure gets no entry, while the survivor remembers the contact as usual.
  EXPECT_TRUE(t.Memory->empty());
  EXPECT_EQ(a.Memory->size(), 1u);
}

TEST_F(HitsTest, ThePlayerTouchingAnEnemyCanDie) {
  StartWith({1});
  Character& enemy = Nth(0);
  // Damage 10 takes the full 10 hit points in one contact. The pass reports this through its
  // result and leaves Dead at 0 for the caller.
  enemy.Definition.Damage = 10;
  Put(ThePlayer, 1200, 400);
  Put(enemy, 1205, 400);
  EXPECT_EQ(Resolve(), kPlayerDies);
  EXPECT_EQ(ThePlayer.Hp, 0);
  EXPECT_EQ(ThePlayer.Dead, 0) << "the frame marks the death";
  EXPECT_EQ(Heard(SoundId::Death), 0);
}

// ---- attacks

TEST_F(HitsTest, AShotWithoutPenetrationHitsEveryBodyOfOneFactionThenGoes) {
  StartWith({2, 2});
  Put(Nth(0), 1200, 400);
  Put(Nth(1), 1205, 400);
  const Shot& s = AddShot(0, 1210, 405);
  // Copied before the pass, which takes the shot out and leaves s referring to nothing.
  const int id = s.Identity;
  EXPECT_EQ(Resolve(), kGoOn);
  // The shot's default damage is 3, so one hit leaves 10 - 3 = 7, the value that marks a single
  // hit in the tests below.
  EXPECT_EQ(Nth(0).Hp, 7);
  EXPECT_EQ(Nth(1).Hp, 7);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(AttackCount(), 0u);
  EXPECT_TRUE(ThePlayer.Shots.empty());
  EXPECT_EQ(Sounds(), std::vector<SoundId>(2, SoundId::Damage));
}

TEST_F(HitsTest, AUsedUpShotMeetsNoFurtherFaction) {
  StartWith({3, 2});
  Put(Nth(0), 1200, 400);
  Put(Nth(1), 1200, 400);
  AddShot(0, 1200, 400);
  // Bodies are walked by faction number, not in the order they were placed. The shot meets Nth(1),
  // of faction 2, first and is used up before faction 3 has its turn.
  Resolve();
  EXPECT_EQ(Nth(0).Hp, 10) << "faction 3 comes after faction 2";
  EXPECT_EQ(Nth(1).Hp, 7);
}

TEST_F(HitsTest, AnAttackNeverHurtsItsOwnFactionAndOffScreenOnesTakeNoPart) {
  StartWith({1, 1});
  Put(Nth(0), 1200, 400);
  Put(Nth(1), 1400, 400);
  Nth(1).Active = 0;
  // Three separate bars to a hit: own is of the figure's faction, away lies on an inactive figure,
  // and idle is itself inactive. A shot that is barred is not used up either.
  const int own = AddShot(1, 1200, 400).Identity;
  const int away = AddShot(0, 1400, 400).Identity;
  Shot& idle = AddShot(0, 1200, 400);
  idle.Active = 0;
  Resolve();
  EXPECT_EQ(Nth(0).Hp, 10);
  EXPECT_EQ(Nth(1).Hp, 10);
  EXPECT_TRUE(Alive(own));
  EXPECT_TRUE(Alive(away));
  EXPECT_TRUE(Alive(idle.Identity));
}

TEST_F(HitsTest, APenetratingShotHitsEachCharacterOnceAndStopsAtASolidOne) {
  StartWith({2, 2, 2});
  for (int i = 0; i < 3; ++i) Put(Nth(i), 1200 + 4 * i, 400);
  Shot& s = AddShot(0, 1204, 400);
  s.Page.CharacterPenetration = 1;
  // The shot rests on the three bodies for three passes. Without the hit list it would take 3 * 3
  // points and leave 1 instead of 7.
  for (int call = 0; call < 3; ++call) EXPECT_EQ(Resolve(), kGoOn);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Nth(i).Hp, 7);
    EXPECT_TRUE(HitListHolds(s, Nth(i).Identity));
  }
  EXPECT_TRUE(Alive(s.Identity));

  // PassesBlocks decides whether a solid figure ends a penetrating shot. Even where it does, the
  // shot is taken out after the walk through the faction, so Nth(1) is still hit.
  for (int passes : {0, 1}) {
    SCOPED_TRACE(passes);
    StartWith({2, 2});
    Nth(0).Definition.BlockLike = 1;
    Put(Nth(0), 1200, 400);
    Put(Nth(1), 1204, 400);
    Shot& t = AddShot(0, 1202, 400);
    t.Page.CharacterPenetration = 1;
    t.PassesBlocks = passes;
    const int id = t.Identity;
    Resolve();
    EXPECT_EQ(Nth(0).Hp, 7);
    EXPECT_EQ(Nth(1).Hp, 7) << "the walk goes on through the faction";
    EXPECT_EQ(Alive(id), passes == 1);
  }
}

TEST_F(HitsTest, ASolidCharacterWithoutHitPointsStopsPlainShotsSilently) {
  for (int passes : {0, 1}) {
    SCOPED_TRACE(passes);
    Sounds().clear();
    StartWith({2});
    Character& wall = Nth(0);
    wall.Definition.BlockLike = 1;
    // A byte of 255 means no hit points. It is written after the start, so Hp keeps its 10 and any
    // loss would show.
    wall.Definition.HitPoints = 255;
    Put(wall, 1200, 400);
    Shot& s = AddShot(0, 1200, 400);
    // An impact with motion would push an ordinary body; here neither a push nor a sound may come
    // of it.
    s.Page.Impact = 5;
    s.Vx = 4.0;
    s.PassesBlocks = passes;
    const int id = s.Identity;
    EXPECT_EQ(Resolve(), kGoOn);
    EXPECT_EQ(wall.Hp, 10);
    EXPECT_EQ(wall.PushVx, 0.0);
    EXPECT_TRUE(Sounds().empty());
    // The shot has no character penetration, so it is PassesBlocks alone that carries it through
    // the wall.
    EXPECT_EQ(Alive(id), passes == 1);
  }
}

TEST_F(HitsTest, ASwordStrikeHitsEachBodyOnceAndStays) {
  StartWith({2, 3});
  Put(Nth(0), 1200, 400);
  Put(Nth(1), 1200, 400);
  Shot& strike = AddShot(0, 1200, 400);
  // An attack with IsShot 0 is not used up, so one pass takes it through faction 2 and on to
  // faction 3. If it hit anew on each of the four passes, 12 points would be due from a body that
  // has 10.
  strike.IsShot = 0;
  for (int call = 0; call < 4; ++call) Resolve();
  EXPECT_EQ(Nth(0).Hp, 7);
  EXPECT_EQ(Nth(1).Hp, 7);
  EXPECT_TRUE(Alive(strike.Identity));
}

TEST_F(HitsTest, AHitWithoutDamageOrImpactIsSilentButStillUsesTheShot) {
  StartWith({2});
  Put(Nth(0), 1200, 400);
  // The fourth argument is the damage. A hit for 0 still counts as a hit, which is what ends the
  // shot.
  const int id = AddShot(0, 1200, 400, 0).Identity;
  Resolve();
  EXPECT_EQ(Nth(0).Hp, 10);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_FALSE(Alive(id));
}

// ---- kills

TEST_F(HitsTest, AKillSoundsAppliesTheDropItemAndLeavesTheBodyToLaterShots) {
  MakeStage();
  Figure(2, 2, 1);
  Cell(2, 1).Item = PlainItem();
  Cell(2, 1).Item.Score = 4;
  PlayScene& scene = Start();
  Put(Nth(0), 1200, 400);
  AddShot(0, 1200, 400);
  // The first shot kills the figure and is used up. This one overlaps the same body but finds it
  // dead, so it has nothing to hit and lives on.
  const int second = AddShot(0, 1202, 402).Identity;
  EXPECT_EQ(Resolve(), kGoOn);
  EXPECT_EQ(Nth(0).Dead, 1);
  EXPECT_EQ(scene.Points, 4);
  // A killing hit plays Death in place of Damage, not both.
  EXPECT_EQ(Sounds(), std::vector<SoundId>{SoundId::Death});
  EXPECT_TRUE(Alive(second)) << "a dead body takes no more shots";
}

TEST_F(HitsTest, AClearingKillEndsThePassAtOnce) {
  MakeStage();
  Figure(2, 2, 1);
  Figure(3, 3);
  Cell(2, 1).Item = PlainItem();
  // A StageClear of 0 leads to the stage after the current one, so Stage 1 gives NextStage 2. The
  // clear returns from inside the walk, ahead of the step that removes used shots; that is why the
  // shot is still found below.
  Cell(2, 1).Item.StageClear = 0;
  PlayScene& scene = Start();
  PlayStatus.Stage = 1;
  Put(Nth(0), 1200, 400);
  Put(Nth(1), 1200, 400);
  const int id = AddShot(0, 1200, 400).Identity;
  EXPECT_EQ(Resolve(), kStageCleared);
  EXPECT_EQ(scene.NextStage, 2);
  EXPECT_EQ(Nth(1).Hp, 10);
  EXPECT_TRUE(Alive(id)) << "the pass ended before the shot was taken out";
}

TEST_F(HitsTest, ThePlayerHitToZeroDiesWithoutTheDeathSound) {
  StartWith({});
  // Fewer points than the shot's damage of 3, so the hit overshoots zero. The death is told by the
  // result, without a Death sound from the pass.
  ThePlayer.Hp = 2;
  Put(ThePlayer, 1200, 400);
  AddShot(1, 1200, 400);
  EXPECT_EQ(Resolve(), kPlayerDies);
  EXPECT_EQ(Heard(SoundId::Death), 0);
}

TEST_F(HitsTest, APausingDropItemLetsTheWalkGoOnAndAsksForTheMessage) {
  MakeStage();
  Figure(2, 2, 1);
  Figure(3, 2);
  Cell(2, 1).Item = PlainItem();
  // A pause does not end the pass as a clear does: the message is queued, the walk goes on to
  // Nth(1), and kShowMessage is handed back when the pass is over.
  Cell(2, 1).Item.Pause = 1;
  SetItemText(Cell(2, 1).Item, "stop");
  PlayScene& scene = Start();
  Put(Nth(0), 1200, 400);
  Put(Nth(1), 1200, 400);
  AddShot(0, 1200, 400);
  EXPECT_EQ(Resolve(), kShowMessage);
  EXPECT_EQ(Nth(0).Dead, 1);
  EXPECT_EQ(Nth(1).Hp, 7);
  ASSERT_EQ(scene.MessageQueue.size(), 1u);
  EXPECT_STREQ(scene.MessageQueue[0].Text, "stop");
}

TEST_F(HitsTest, AShotsAcquiredItemIsAppliedOnEveryHit) {
  StartWith({2, 2});
  // AcquiredItem is an index into PaletteCells, and the item there is applied once per body hit:
  // two bodies at 2 points make 4.
  PaletteCells.assign(kPaletteEntries, StageCell{});
  PaletteCells[6].Item = PlainItem();
  PaletteCells[6].Item.Score = 2;
  PaletteCells[0].Item = PlainItem();
  PaletteCells[0].Item.Score = 100;
  Put(Nth(0), 1200, 400);
  Put(Nth(1), 1200, 400);
  AddShot(0, 1200, 400).Page.AcquiredItem = 6;
  Resolve();
  EXPECT_EQ(scene_->Points, 4);
  // An index outside the palette falls back on entry 0.
  AddShot(0, 1200, 400).Page.AcquiredItem = 90;
  Resolve();
  EXPECT_EQ(scene_->Points, 204);
}

// ---- cancelling

TEST_F(HitsTest, CancellingAttacksTakeOutWhatTheyMeet) {
  // The attack whose flag is set is the one that goes when it meets an attack of another faction;
  // a plain one stays. In the second row B carries the flag and goes while A stays. In the first
  // row A and B both carry it and both go, and the plain C is left.
  struct Case {
    const char* what;
    int cancelsA, cancelsB, cancelsC;  // A of faction 0; B, C of faction 2
    bool aStays, bStays, cStays;
  } cases[] = {
      {"both cancel", 1, 1, 0, false, false, true},
      {"the canceller alone", 0, 1, 0, true, false, true},
      {"one canceller over two plain ones", 1, 0, 0, false, true, true},
      {"neither", 0, 0, 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWith({});
    Shot& a = AddShot(0, 1200, 400);
    Shot& b = AddShot(2, 1205, 400);
    Shot& d = AddShot(2, 1210, 400);
    a.CancelsAttacks = c.cancelsA;
    b.CancelsAttacks = c.cancelsB;
    d.CancelsAttacks = c.cancelsC;
    // Off screen: cancelling needs no active flag.
    a.Active = b.Active = d.Active = 0;
    const int ia = a.Identity, ib = b.Identity, ic = d.Identity;
    EXPECT_EQ(Resolve(), kGoOn);
    EXPECT_EQ(Alive(ia), c.aStays);
    EXPECT_EQ(Alive(ib), c.bStays);
    EXPECT_EQ(Alive(ic), c.cStays);
  }
}

TEST_F(HitsTest, AShotTakenOutByOneCancellerIsNotThereForTheNext) {
  StartWith({});
  // Faction 0: a plain shot then a canceller; faction 1: a canceller that
  // the plain shot takes out first, so the second never meets it.
  const int plain = AddShot(0, 1200, 400).Identity;
  Shot& late = AddShot(0, 1200, 400);
  late.CancelsAttacks = 1;
  Shot& target = AddShot(1, 1200, 400);
  target.CancelsAttacks = 1;
  const int lateId = late.Identity, targetId = target.Identity;
  // The walk follows the list. The plain shot meets target, whose flag costs it its place; late
  // then finds nothing to meet, so its own flag does it no harm. Had late come first, late and
  // target would both be gone.
  Resolve();
  EXPECT_TRUE(Alive(plain));
  EXPECT_FALSE(Alive(targetId));
  EXPECT_TRUE(Alive(lateId));
}

// ---- the cap

TEST_F(HitsTest, TheNewestObjectsOverTheCapGo) {
  StartWith({});
  PlayScene& scene = *scene_;
  for (std::size_t i = 0; i < kObjectCap; ++i) AddShot(1, 1200, 400).Active = 0;
  // Exactly at the cap nothing is dropped; the call after one more shot has to drop one.
  scene.LimitObjects(ThePlayer.Shots, CharacterList, scene.EnemyShots);
  EXPECT_EQ(scene.EnemyShots.size(), kObjectCap);
  EXPECT_EQ(scene.AttackListAt(1).size(), kObjectCap);
  const int newest = AddShot(1, 1200, 400).Identity;
  scene.LimitObjects(ThePlayer.Shots, CharacterList, scene.EnemyShots);
  EXPECT_EQ(scene.EnemyShots.size(), kObjectCap);
  EXPECT_EQ(scene.AttackListAt(1).size(), kObjectCap);
  // Identities run on by one, so newest - 1 is the shot added just before the dropped one. The
  // attack list holds pointers into EnemyShots, so a shot and its pointer have to go together or
  // the list would point at a dead object.
  EXPECT_EQ(scene.EnemyShots.back().Identity, newest - 1);
  EXPECT_EQ(scene.AttackListAt(1).back(), &scene.EnemyShots.back());
}

TEST_F(HitsTest, TheNewestCharacterOverTheCapLeavesItsBodyList) {
  StartWith({4});
  PlayScene& scene = *scene_;
  Character extra = Nth(0);
  // The bound is inclusive, which leaves the list one over the cap. Since the copies are pushed
  // directly, they have to be entered in the body list by hand.
  for (std::size_t i = CharacterList.size(); i <= kObjectCap; ++i) {
    CharacterList.push_back(extra);
    scene.BodyListAt(4).push_back(&CharacterList.back());
  }
  ASSERT_EQ(CharacterList.size(), kObjectCap + 1);
  // Kept for its address alone: the character is gone after LimitObjects, so the pointer may be
  // compared but not read.
  const Character* newest = &CharacterList.back();
  scene.LimitObjects(ThePlayer.Shots, CharacterList, scene.EnemyShots);
  EXPECT_EQ(CharacterList.size(), kObjectCap);
  const BodyList& bodies = scene.BodyListAt(4);
  EXPECT_EQ(bodies.size(), kObjectCap);
  EXPECT_EQ(std::find(bodies.begin(), bodies.end(), newest), bodies.end());
}

}  // namespace

namespace {

class HitsInPlayTest : public kztest::HitTest {};

TEST_F(HitsInPlayTest, ThePlayFrameRunsTheHitsAndTheItemsEverySubstep) {
  NewPlayStage(32, 15, 1);
  for (int c = 0; c < 32; ++c) PutBlock(c, 14);
  PutPlayer(1, 13).Speed = 4;
  CharacterData& enemy = PutCharacter(4, 13);
  enemy.Damage = 3;
  // A faction other than the player's is needed, as bodies of one faction do not touch.
  enemy.Faction = 1;
  ItemData& gem = Cell(8, 13).Item;
  gem = PlainItem();
  gem.Score = 2;
  EnterPlay();
  PlayScene& scene = Live();
  int hurtFrame = -1;
  // The gem's points end the loop. At 4 pixels a frame the seven columns of 32 to the gem take
  // some 56 frames, so 120 leaves room to spare.
  for (int frame = 0; frame < 120 && scene.Points == 0; ++frame) {
    Frame(kDirRight);
    if (hurtFrame < 0 && ThePlayer.Hp < 10) {
      hurtFrame = frame;
      EXPECT_EQ(ThePlayer.Hp, 7);
      EXPECT_TRUE(Played(SoundId::Damage));
    }
  }
  EXPECT_GE(hurtFrame, 0) << "the player walked into the enemy";
  EXPECT_EQ(ThePlayer.Hp, 7) << "once within the cool-down";
  EXPECT_EQ(scene.Points, 2) << "and on to the gem";
  EXPECT_EQ(ItemCount(ItemList), 0);
}

}  // namespace
