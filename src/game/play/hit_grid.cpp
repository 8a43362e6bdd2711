/*
 * Sorts boxes into buckets by their top-left corner so that a query reads only nearby ones. Boxes
 * wait in pending_ until Build picks a bucket size from their extents, then moves each either to
 * sorted_, grouped by bucket, or to large_, which every query tests. The order is Clear, Add,
 * Build, then queries. Build uses up the pending boxes, so building again without new ones leaves
 * nothing to find.
 */
#include "game/play/hit_grid.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestCell = 16.0;
// Buckets per box at most, beyond a floor for small passes.
constexpr std::size_t kBucketsPerBox = 4;
constexpr std::size_t kBucketFloor = 1024;

bool Finite(const HitBox& b) {
  return std::isfinite(b.Left) && std::isfinite(b.Top) && std::isfinite(b.Right) &&
         std::isfinite(b.Bottom);
}

}  // namespace

void HitGrid::Clear() {
  pending_.clear();
  sorted_.clear();
  large_.clear();
  bucketStart_.clear();
  count_ = 0;
  columns_ = rows_ = 0;
}

void HitGrid::Add(const HitBox& box, std::uint32_t id) {
  pending_.push_back(Entry{box, id});
  ++count_;
}

void HitGrid::Build() {
  sorted_.clear();
  large_.clear();
  columns_ = rows_ = 0;
  // Boxes per size class: class k holds those less than 16 << k across.
  constexpr int kClasses = 24;
  std::size_t bySize[kClasses + 1] = {};
  std::size_t finite = 0;
  for (const Entry& e : pending_) {
    if (!Finite(e.box)) continue;
    const double extent = std::max(e.box.Right - e.box.Left, e.box.Bottom - e.box.Top);
    int k = 0;
    while (k < kClasses && !(extent < kSmallestCell * static_cast<double>(1 << k))) ++k;
    ++bySize[k];
    if (finite++ == 0) {
      bounds_ = e.box;
    } else {
      bounds_.Left = std::min(bounds_.Left, e.box.Left);
      bounds_.Top = std::min(bounds_.Top, e.box.Top);
      bounds_.Right = std::max(bounds_.Right, e.box.Right);
      bounds_.Bottom = std::max(bounds_.Bottom, e.box.Bottom);
    }
  }
  // Without a finite box there are no bounds to divide, so all boxes go to the always tested list
  // and zero columns tell Query to skip the buckets.
  if (finite == 0) {
    large_.swap(pending_);
    pending_.clear();
    return;
  }
  // Buckets big enough for all but a few boxes; the few giants are tested
  // by every query rather than making every bucket large.
  int k = 0;
  std::size_t above = finite - bySize[0];
  while (k < kClasses && above > finite / 8 + 8) above -= bySize[++k];
  cell_ = kSmallestCell * static_cast<double>(1 << k);
  // Grown while the buckets would far outnumber the boxes.
  const double spanX = bounds_.Right - bounds_.Left;
  const double spanY = bounds_.Bottom - bounds_.Top;
  const double most = static_cast<double>(std::max(kBucketFloor, kBucketsPerBox * finite));
  while ((spanX / cell_ + 1.0) * (spanY / cell_ + 1.0) > most) cell_ *= 2.0;
  inverse_ = 1.0 / cell_;
  originX_ = bounds_.Left;
  originY_ = bounds_.Top;
  columns_ = static_cast<int>(spanX * inverse_) + 1;
  rows_ = static_cast<int>(spanY * inverse_) + 1;
  const std::size_t buckets = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  auto bucketOf = [&](const Entry& e) {
    return static_cast<std::size_t>(RowOf(e.box.Top)) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(ColumnOf(e.box.Left));
  };
  auto fits = [&](const Entry& e) {
    // Strictly smaller, because Query looks back just one bucket size for corners.
    return Finite(e.box) && e.box.Right - e.box.Left < cell_ && e.box.Bottom - e.box.Top < cell_;
  };
  bucketStart_.assign(buckets + 1, 0);
  for (const Entry& e : pending_) {
    if (fits(e)) ++bucketStart_[bucketOf(e) + 1];
  }
  // Counts sit one slot late, so summing turns them into starts: 2, 0, 3 become 0, 2, 2, 5.
  for (std::size_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
  sorted_.resize(bucketStart_[buckets]);
  next_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (const Entry& e : pending_) {
    if (fits(e)) {
      sorted_[next_[bucketOf(e)]++] = e;
    } else {
      large_.push_back(e);
    }
  }
  pending_.clear();
}
