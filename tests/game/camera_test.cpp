/*
 * Checks how the scroll axes of a play scene come out of the stage header and how they clamp,
 * drift, lock and go back to the player, plus the scene's switch bits. The tests lay out a stage,
 * put the player and call SetUpStage, which turns the header into ScrollAxis values. Header writes
 * therefore come before that call and changes to an axis after it.
 */
#include "game/play/camera.hpp"

#include "game/play_fixture.hpp"

namespace {

using CameraTest = kztest::PlayTest;

struct LimitCase {
  const char* name;
  int width, height;
  int minX, maxX, minY, maxY;  // scroll limits in stage cells
  int axis;
  int min, max;        // the axis's range
  int lowest, highest;  // the positions the clamp allows
};

// A limit counts cells from the stage's start, and the maximum adds the view's 20 x 15 cells: 5
// and 2 on the 64-wide stage give 1024 + 5 * 32 = 1184 and 1024 + (2 + 20) * 32 = 1728. Less the
// 640-pixel view, 1728 allows 1088, which is under the minimum, so the clamp settles on 1184. -1
// leaves the stage's own end in force.
TEST_F(CameraTest, ScrollLimitsGiveTheRangeTheViewStaysIn) {
  const LimitCase cases[] = {
      {"32 x 15 horizontally", 32, 15, -1, -1, -1, -1, kAxisX, 512, 1536, 512, 896},
      {"32 x 15 vertically", 32, 15, -1, -1, -1, -1, kAxisY, 320, 800, 320, 320},
      {"64 wide, 5 and 2", 64, 15, 5, 2, -1, -1, kAxisX, 1184, 1728, 1184, 1184},
      {"64 wide, 30 and 2: max raised", 64, 15, 30, 2, -1, -1, kAxisX, 1984, 1984, 1984, 1984},
      {"30 high, 2 and 10", 32, 30, -1, -1, 2, 10, kAxisY, 384, 1120, 384, 640},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewPlayStage(c.width, c.height);
    PutPlayer(1, c.height - 2);
    StageHeader.ScrollMinX = c.minX;
    StageHeader.ScrollMaxX = c.maxX;
    StageHeader.ScrollMinY = c.minY;
    StageHeader.ScrollMaxY = c.maxY;
    PlayScene& scene = SetUpStage();
    ScrollAxis& a = c.axis == kAxisX ? scene.AxisX : scene.AxisY;
    EXPECT_EQ(a.Min, c.min);
    EXPECT_EQ(a.Max, c.max);
    a.Position = -100000;
    a.Clamp();
    EXPECT_EQ(a.Position, c.lowest);
    EXPECT_EQ(a.AtEdge, 1);
    a.Position = 100000;
    a.Clamp();
    EXPECT_EQ(a.Position, c.highest);
    EXPECT_EQ(a.AtEdge, 1);
    // A range shrunk to one point has no inside to test.
    if (c.highest - c.lowest > 2) {
      a.Position = c.lowest + 1.5;
      a.Clamp();
      EXPECT_EQ(a.Position, c.lowest + 1.5);
      EXPECT_EQ(a.AtEdge, 0);
    }
  }
}

// A margin lies on both sides of the stage: 32 + 64 + 32 = 128 cells across and 10 + 15 + 10 = 35
// down. The shift of 7 goes with 2^7 = 128.
TEST_F(CameraTest, TheStageAndGridExtentsFollowTheHeader) {
  NewPlayStage(64, 15);
  PutPlayer(1, 13);
  PlayScene& scene = SetUpStage();
  EXPECT_EQ(scene.AxisX.Margin, 32);
  EXPECT_EQ(scene.AxisX.StageNear, 1024);
  EXPECT_EQ(scene.AxisX.StageFar, 3072);
  EXPECT_EQ(scene.AxisX.GridPixels, 4096);
  EXPECT_EQ(scene.AxisX.GridCells, 128);
  EXPECT_EQ(scene.AxisX.GridShift, 7);
  EXPECT_EQ(scene.AxisY.Margin, 10);
  EXPECT_EQ(scene.AxisY.StageNear, 320);
  EXPECT_EQ(scene.AxisY.StageFar, 800);
  EXPECT_EQ(scene.AxisY.GridPixels, 1120);
  EXPECT_EQ(scene.AxisY.GridCells, 35);
  EXPECT_EQ(scene.AxisY.GridShift, 0);
}

struct ScrollCase {
  int level;
  int value;
  double speed;
  int locked;
};

TEST_F(CameraTest, AutoScrollIsADriftPerSubstepOrALock) {
  const ScrollCase cases[] = {
      {12, 10, 0.5, 0},   // b = 2: 60 pixels a second at 60 frames
      {10, -120, -1.2, 0},
      {10, 121, 0.0, 1},
      {10, 0, 0.0, 0},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " value " << c.value);
    NewPlayStage(64, 30, c.level);
    PutPlayer(20, 20);
    StageHeader.AutoScrollX = c.value;
    StageHeader.AutoScrollY = c.value;
    PlayScene& scene = SetUpStage();
    for (ScrollAxis* a : {&scene.AxisX, &scene.AxisY}) {
      EXPECT_DOUBLE_EQ(a->Speed, c.speed);
      EXPECT_EQ(a->Locked, c.locked);
      // 100 pixels past the minimum leaves room for a step either way, so no limit hides the
      // drift.
      a->Position = a->Min + 100;
      a->Advance();
      EXPECT_DOUBLE_EQ(a->Position, a->Min + 100 + c.speed);
    }
  }
}

TEST_F(CameraTest, BackToFollowingCentresOnThePlayerAtOnce) {
  NewPlayStage(64, 15, 12);
  PutPlayer(40, 5);
  StageHeader.AutoScrollX = 121;
  PlayScene& scene = SetUpStage();
  scene.AxisX.Position = 1500;
  scene.AxisX.AtEdge = 1;
  scene.AxisX.SetSpeed(10);
  EXPECT_DOUBLE_EQ(scene.AxisX.Speed, 0.5);
  EXPECT_EQ(scene.AxisX.Locked, 0);
  EXPECT_EQ(scene.AxisX.Position, 1500);  // a drift does not move it at once
  // X - (320 - 8) puts the middle of the 16-pixel body on the middle of the 640-pixel view.
  scene.AxisX.SetSpeed(0);
  EXPECT_DOUBLE_EQ(scene.AxisX.Position, ThePlayer.X - (320 - 8));
  EXPECT_EQ(scene.AxisX.AtEdge, 1);  // left as it was
  scene.AxisX.SetSpeed(121);
  EXPECT_EQ(scene.AxisX.Locked, 1);
  // Following from a player near the stage's left end stops at the minimum.
  ThePlayer.X = 1050;
  scene.AxisX.SetSpeed(0);
  EXPECT_EQ(scene.AxisX.Position, scene.AxisX.Min);
}

// Bits 5 share 4 with mask 6 and nothing with mask 2. Switch n becomes bit n - 1, so 3 gives 4,
// and switch 0 gives the mask that is active without any bit.
TEST_F(CameraTest, FlagsAreActiveWithoutAMaskOrWithASharedBit) {
  NewPlayStage(32, 15);
  PutPlayer(1, 13);
  PlayScene& scene = SetUpStage();
  EXPECT_EQ(scene.SwitchBits, 0u);
  EXPECT_TRUE(scene.IsFlagActive(0));
  EXPECT_FALSE(scene.IsFlagActive(4));
  scene.SwitchBits = 4 | 1;
  EXPECT_TRUE(scene.IsFlagActive(4));
  EXPECT_TRUE(scene.IsFlagActive(6));
  EXPECT_FALSE(scene.IsFlagActive(2));
  EXPECT_EQ(SwitchMaskOf(3), 4u);
  EXPECT_EQ(SwitchMaskOf(32), 0x80000000u);
  EXPECT_EQ(SwitchMaskOf(0), 0u);
}

}  // namespace
