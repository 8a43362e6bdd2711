/*
 * These tests hold the grid's answers against a plain scan that asks HitBox::Overlaps about each
 * box in turn. Boxes go in with Add under an id, Build follows, and only then do queries run;
 * Clear empties a grid for the next set. The random layouts compare the two answers id by id,
 * while the smaller tests pin down odd coordinates, the empty grid and reuse.
 */
#include "game/play/hit_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Sorting makes the visiting order irrelevant, but duplicates stay in, so a box reported twice
// fails the comparison.
std::vector<std::uint32_t> Found(const HitGrid& grid, const HitBox& q) {
  std::vector<std::uint32_t> ids;
  grid.Query(q, [&](std::uint32_t id) { ids.push_back(id); });
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The ids are indexes in ascending order, which matches the sorted result of Found as long as
// boxes are added under their index.
std::vector<std::uint32_t> Overlapping(const std::vector<HitBox>& boxes, const HitBox& q) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    if (HitBox::Overlaps(boxes[i], q)) ids.push_back(i);
  }
  return ids;
}

TEST(HitGridTest, AQueryFindsEveryOverlappingBoxOnceWhateverTheSizesAndSpread) {
  std::uint64_t s = 12345;
  auto next = [&](int n) {
    // The low bits of such a generator repeat quickly, so the upper 31 are used; they also fit an
    // int without a sign.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((s >> 33) % static_cast<std::uint64_t>(n));
  };
  struct Layout {
    int count, spread, smallest, largest;
  } layouts[] = {
      {500, 640, 16, 16},     // a screen of usual boxes
      {300, 640, 1, 64},      // mixed sizes
      {200, 40000, 8, 40},    // spread over a wide stage
      {100, 2000, 10, 900},   // giants among small ones
      {5, 100000, 1, 3},      // few, far apart
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.count * 1000 + l.largest);
    std::vector<HitBox> boxes;
    HitGrid grid;
    grid.Clear();
    for (int i = 0; i < l.count; ++i) {
      const double x = next(l.spread) - l.spread / 4 + (next(2) ? 0.5 : 0.0);
      const double y = next(l.spread) - l.spread / 4;
      const int w = l.smallest + next(l.largest - l.smallest + 1);
      const int h = l.smallest + next(l.largest - l.smallest + 1);
      // Edges are inclusive: a width of 16 at x 0 gives Right 15.
      boxes.push_back(HitBox{x, y, x + w - 1, y + h - 1});
      grid.Add(boxes.back(), static_cast<std::uint32_t>(i));
    }
    grid.Build();
    for (int k = 0; k < 400; ++k) {
      // Queries start up to 100 beyond the area on each side, so some meet nothing.
      const double x = next(l.spread + 200) - l.spread / 4 - 100;
      const double y = next(l.spread + 200) - l.spread / 4 - 100;
      const HitBox q{x, y, x + next(100), y + next(100)};
      ASSERT_EQ(Found(grid, q), Overlapping(boxes, q)) << "query " << k;
    }
    // Edges touching count.
    const HitBox& b = boxes[0];
    EXPECT_FALSE(Found(grid, HitBox{b.Right, b.Bottom, b.Right + 5, b.Bottom + 5}).empty());
  }
}

TEST(HitGridTest, BoxesThatAreNotNumbersMeetNothingAndBreakNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  HitGrid grid;
  grid.Add(HitBox{nan, 0, 10, 10}, 0);
  grid.Add(HitBox{0, 0, inf, 10}, 1);
  grid.Add(HitBox{5, 5, 20, 20}, 2);
  grid.Build();
  EXPECT_EQ(Found(grid, HitBox{0, 0, 30, 30}), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(Found(grid, HitBox{nan, nan, nan, nan}).empty());
  EXPECT_EQ(Found(grid, HitBox{-inf, -inf, inf, inf}), (std::vector<std::uint32_t>{1, 2}));
}

TEST(HitGridTest, AnEmptyGridAndAReusedOneFindWhatTheyHold) {
  HitGrid grid;
  grid.Build();
  EXPECT_TRUE(grid.Empty());
  EXPECT_TRUE(Found(grid, HitBox{0, 0, 100, 100}).empty());
  grid.Add(HitBox{0, 0, 15, 15}, 7);
  grid.Build();
  EXPECT_EQ(Found(grid, HitBox{10, 10, 12, 12}), std::vector<std::uint32_t>{7});
  // Without Clear, box 7 would still answer the query at 10.
  grid.Clear();
  grid.Add(HitBox{500, 500, 515, 515}, 3);
  grid.Build();
  EXPECT_TRUE(Found(grid, HitBox{10, 10, 12, 12}).empty());
  EXPECT_EQ(Found(grid, HitBox{515, 515, 600, 600}), std::vector<std::uint32_t>{3});
}

}  // namespace
