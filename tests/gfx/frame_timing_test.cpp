#include "core/frame_timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "gfx/display_context.hpp"
#include "platform/fake/fakes.hpp"

namespace {

// Just short of where a 32-bit millisecond counter rolls over.
constexpr std::uint64_t kBeforeWrap = (std::uint64_t{1} << 32) - 300;

class FrameTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ResetFrameTiming();
    lpDTCon = nullptr;
  }
  void TearDown() override {
    lpDTCon = nullptr;
    ResetFrameTiming();
  }

  // The paced gate only runs under Direct3D; any non-null context will do.
  void UseDirect3D() { lpDTCon = reinterpret_cast<DTCon*>(&dummyContext_); }

  // Calls the gate once per millisecond, as the frame loop does with its
  // one-millisecond sleep, and returns the offsets from start of every opening.
  static std::vector<std::uint64_t> Openings(std::uint64_t start, std::uint64_t span,
                                             const std::function<bool()>& gate) {
    std::vector<std::uint64_t> opened;
    for (std::uint64_t t = 0; t < span; ++t) {
      plat::fake::Clock().now = start + t;
      if (gate()) opened.push_back(t);
    }
    return opened;
  }

  char dummyContext_ = 0;
};

struct GateCase {
  int fps;
  std::uint64_t start;
  std::uint64_t step;  // 0: open on every call
};

class FrameGateCases : public FrameTimingTest,
                       public ::testing::WithParamInterface<GateCase> {};

TEST_P(FrameGateCases, OpensEveryWholeFrameTime) {
  const GateCase c = GetParam();
  const auto opened = Openings(c.start, 600, [&] { return FrameGate(c.fps); });
  std::vector<std::uint64_t> expected;
  for (std::uint64_t t = 0; t < 600; t += c.step == 0 ? 1 : c.step) expected.push_back(t);
  EXPECT_EQ(opened, expected);
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndStarts, FrameGateCases,
    ::testing::Values(GateCase{30, 1000, 33}, GateCase{60, 1000, 16}, GateCase{0, 1000, 0},
                      // the same across the old 32-bit roll-over
                      GateCase{30, kBeforeWrap, 33}, GateCase{60, kBeforeWrap, 16},
                      GateCase{0, kBeforeWrap, 0}));

TEST_F(FrameTimingTest, FrameGateMeasuresFromTheLateOpeningAndDoesNotCatchUp) {
  auto at = [](std::uint64_t t) {
    plat::fake::Clock().now = 5000 + t;
    return FrameGate(30);
  };
  EXPECT_TRUE(at(0));
  EXPECT_TRUE(at(50));   // late frame
  EXPECT_FALSE(at(66));  // the original schedule's slot is gone
  EXPECT_FALSE(at(82));
  EXPECT_TRUE(at(83));   // 50 + 33
}

TEST_F(FrameTimingTest, PacedGateIsOpenUnderDirectDrawAndAtRateZero) {
  plat::fake::Clock().now = 100;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(PacedFrameGate(60));  // no Direct3D context
  UseDirect3D();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(PacedFrameGate(0));
  // Neither call started the schedule: the first real one opens at once.
  EXPECT_TRUE(PacedFrameGate(60));
  EXPECT_FALSE(PacedFrameGate(60));
}

class PacedGateStarts : public FrameTimingTest,
                        public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(PacedGateStarts, FollowsTheFractionalScheduleWithoutDrift) {
  UseDirect3D();
  const std::uint64_t start = GetParam();
  const auto opened = Openings(start, 10100, [] { return PacedFrameGate(60); });
  ASSERT_GE(opened.size(), 601u);

  // Frame k at start + 16.67 k, rounded up to the next whole millisecond the
  // loop sees, in every second: each second starts where the last one's
  // schedule ends, 1000 ms after it began.
  for (int k = 0; k < 601; ++k) {
    const double second = static_cast<double>(start + 1000 * static_cast<std::uint64_t>(k / 60));
    const double target = second + (1000.0 / 60) * (k % 60);
    const auto expected = static_cast<std::uint64_t>(std::ceil(target)) - start;
    ASSERT_EQ(opened[k], expected) << "frame " << k;
  }
  EXPECT_EQ(opened[59], 984u);
  EXPECT_EQ(opened[60], 1000u);
  EXPECT_EQ(opened[61], 1017u);
  // 600 frames take ten seconds, within one frame's length.
  EXPECT_NEAR(static_cast<double>(opened[600] - opened[0]), 10000.0, 1000.0 / 60);
  // Never two frames at once, in particular not across the 32-bit roll-over.
  for (std::size_t i = 1; i < opened.size(); ++i) {
    EXPECT_GE(opened[i] - opened[i - 1], 16u) << "after opening " << i - 1;
    EXPECT_LE(opened[i] - opened[i - 1], 17u) << "after opening " << i - 1;
  }
}

TEST_P(PacedGateStarts, AStallIsNotMadeUpBeyondItsOwnSecond) {
  UseDirect3D();
  const std::uint64_t start = GetParam();
  const auto before = Openings(start, 500, [] { return PacedFrameGate(60); });
  ASSERT_EQ(before.size(), 30u);
  // Five seconds without a call, then a call every millisecond: the rest of
  // the stalled second comes at once, then the schedule starts afresh.
  const auto after = Openings(start + 5500, 1000, [] { return PacedFrameGate(60); });
  ASSERT_GE(after.size(), 31u);
  for (std::size_t i = 0; i < 31; ++i) EXPECT_EQ(after[i], i) << "opening " << i;
  for (std::size_t i = 31; i < after.size(); ++i) {
    EXPECT_GE(after[i] - after[i - 1], 16u) << "after opening " << i - 1;
  }
  EXPECT_LE(after.size(), 31u + 60u);
}

INSTANTIATE_TEST_SUITE_P(Starts, PacedGateStarts, ::testing::Values(1000, kBeforeWrap));

class FpsCounterStarts : public FrameTimingTest,
                         public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(FpsCounterStarts, ReportsZeroForTheFirstSecondThenTheCount) {
  const std::uint64_t start = GetParam();
  auto frame = [&](std::uint64_t t) {
    plat::fake::Clock().now = start + t;
    return FpsCounter(1);
  };
  for (std::uint64_t t = 0; t < 1000; t += 10) EXPECT_EQ(frame(t), 0) << "at " << t;
  EXPECT_EQ(frame(1000), 100);  // frames 0..990; this one closes the window
  for (std::uint64_t t = 1010; t < 2000; t += 10) EXPECT_EQ(frame(t), 100);
  // The closing frame at 1000 was counted in neither window.
  EXPECT_EQ(frame(2000), 99);
  EXPECT_EQ(FpsCounter(0), 99);
}

INSTANTIATE_TEST_SUITE_P(Starts, FpsCounterStarts, ::testing::Values(0, kBeforeWrap));

TEST_F(FrameTimingTest, FpsCounterClosesOnlyAfterMoreThan999Ms) {
  auto frame = [](std::uint64_t t) {
    plat::fake::Clock().now = 7000 + t;
    return FpsCounter(1);
  };
  EXPECT_EQ(frame(0), 0);
  EXPECT_EQ(frame(500), 0);
  EXPECT_EQ(frame(999), 0);  // exactly 999 ms: still counted
  EXPECT_EQ(frame(1000), 3);
}

TEST_F(FrameTimingTest, FpsCounterQueryNeitherCountsNorCloses) {
  plat::fake::Clock().now = 0;
  EXPECT_EQ(FpsCounter(1), 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(FpsCounter(0), 0);
  plat::fake::Clock().now = 1500;
  EXPECT_EQ(FpsCounter(0), 0);  // a query does not close the window
  EXPECT_EQ(FpsCounter(1), 1);  // only the first frame was counted
}

TEST_F(FrameTimingTest, FrameCounterResetQueryAndCountOf60) {
  EXPECT_EQ(FrameCounter(0, 60), 0);
  EXPECT_EQ(FrameCounter(2, 60), 1);  // right after the reset
  for (int mode : {1, 3, -1, 7}) {
    SCOPED_TRACE(mode);
    FrameCounter(0, 60);
    for (int i = 1; i < 60; ++i) {
      EXPECT_EQ(FrameCounter(mode, 60), 0) << "frame " << i;
      EXPECT_EQ(FrameCounter(2, 60), 0);
    }
    EXPECT_EQ(FrameCounter(mode, 60), 1);  // the 60th frame ticks and wraps
    EXPECT_EQ(FrameCounter(2, 60), 1);
    EXPECT_EQ(FrameCounter(mode, 60), 0);
  }
}

TEST_F(FrameTimingTest, ResetForgetsEveryGatesState) {
  plat::fake::Clock().now = 0;
  for (int i = 0; i < 10; ++i) FpsCounter(1);
  plat::fake::Clock().now = 1000;
  EXPECT_EQ(FpsCounter(1), 10);
  EXPECT_TRUE(FrameGate(30));
  FrameCounter(1, 60);
  UseDirect3D();
  EXPECT_TRUE(PacedFrameGate(60));

  ResetFrameTiming();
  EXPECT_EQ(FpsCounter(0), 0);
  EXPECT_EQ(FrameCounter(2, 60), 1);
  plat::fake::Clock().now = 1001;
  EXPECT_TRUE(FrameGate(30));      // a fresh gate opens at its first call
  EXPECT_TRUE(PacedFrameGate(60));  // and so does a fresh schedule
}

}  // namespace
