#pragma once
// A bucket grid of boxes for one pass of the hit rules: boxes that do not
// move while the pass runs are added once, then every box a query box
// overlaps is found without looking at the others. Storage is kept between
// passes, so a pass allocates nothing once the sizes have been reached.
#include <cstdint>
#include <vector>

#include "game/objects/object_core.hpp"

class HitGrid {
 public:
  void Clear();
  // id is the caller's number for the box.
  void Add(const HitBox& box, std::uint32_t id);
  // Sorts the boxes into their buckets; call after the last Add.
  void Build();
  bool Empty() const { return count_ == 0; }

  // Calls visit(id) for every box that overlaps query (all edges inclusive),
  // each once, in no particular order.
  template <typename Visit>
  void Query(const HitBox& query, Visit&& visit) const;

 private:
  struct Entry {
    HitBox box;
    std::uint32_t id;
  };
  int ColumnOf(double x) const {
    const double c = (x - originX_) * inverse_;
    if (!(c >= 0.0)) return 0;
    if (c >= columns_) return columns_ - 1;
    return static_cast<int>(c);
  }
  int RowOf(double y) const {
    const double r = (y - originY_) * inverse_;
    if (!(r >= 0.0)) return 0;
    if (r >= rows_) return rows_ - 1;
    return static_cast<int>(r);
  }

  std::vector<Entry> pending_;  // as added
  std::vector<Entry> sorted_;   // by bucket
  std::vector<std::uint32_t> bucketStart_;  // bucket b holds sorted_[start[b], start[b + 1])
  std::vector<std::uint32_t> next_;  // filling cursors
  std::vector<Entry> large_;    // boxes wider or taller than a bucket, tested always
  std::size_t count_ = 0;
  HitBox bounds_;  // of every box in the buckets
  double originX_ = 0.0;
  double originY_ = 0.0;
  double cell_ = 16.0;
  double inverse_ = 1.0 / 16.0;
  int columns_ = 0;
  int rows_ = 0;
};

template <typename Visit>
void HitGrid::Query(const HitBox& q, Visit&& visit) const {
  for (const Entry& e : large_) {
    if (HitBox::Overlaps(e.box, q)) visit(e.id);
  }
  if (columns_ == 0 || !HitBox::Overlaps(bounds_, q)) return;
  // A box sits in the bucket of its top-left corner and is smaller than a
  // bucket, so one that overlaps q starts less than a bucket before it.
  const int c0 = ColumnOf(q.Left - cell_);
  const int c1 = ColumnOf(q.Right);
  const int r0 = RowOf(q.Top - cell_);
  const int r1 = RowOf(q.Bottom);
  for (int r = r0; r <= r1; ++r) {
    const std::size_t rowBase = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_);
    const std::uint32_t begin = bucketStart_[rowBase + static_cast<std::size_t>(c0)];
    const std::uint32_t end = bucketStart_[rowBase + static_cast<std::size_t>(c1) + 1];
    for (std::uint32_t k = begin; k < end; ++k) {
      const Entry& e = sorted_[k];
      if (HitBox::Overlaps(e.box, q)) visit(e.id);
    }
  }
}
