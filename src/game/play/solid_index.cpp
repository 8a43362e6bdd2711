/*
 * Sorts the solid characters of one list into 64-pixel buckets, so that a query for a box need not
 * look at all of them, and also finds characters by identity. RefreshList collects the list again
 * when it has changed, Refresh lays the buckets out anew if something moved, and the identity
 * table waits until Find needs it. Gathered results are put back into list order. Plain pointers
 * into the list are held, so an arrival or a move must be flagged before the next query.
 */
#include "game/play/solid_index.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBucketShift = 6;  // 64-pixel buckets: a 32-pixel character meets at most 2 x 2

// The bucket of a coordinate, held inside 0 .. count - 1.
int BucketOf(double v, int count) {
  // Places outside the area fall into the edge buckets, so they can still be found. The upper test
  // comes before the cast, which a huge value would overflow. With enough buckets, 130 gives 130
  // >> 6 = 2.
  if (v <= 0) return 0;
  // floor(v) / 64 reaches the last bucket exactly when v does its start.
  if (v >= static_cast<double>(count - 1) * (1 << kBucketShift)) return count - 1;
  return static_cast<int>(v) >> kBucketShift;
}

}  // namespace

void SolidCharacterIndex::Clear() {
  list_ = nullptr;
  size_ = 0;
  // The raised flags make the next use collect the list and lay everything out anew.
  moved_ = added_ = identitiesStale_ = true;
  solids_.clear();
  positions_.clear();
  entries_.clear();
  byIdentity_.clear();
}

void SolidCharacterIndex::SetArea(int widthPixels, int heightPixels) {
  if (widthPixels == widthPixels_ && heightPixels == heightPixels_) return;
  widthPixels_ = widthPixels;
  heightPixels_ = heightPixels;
  // Rounded up, so 650 pixels give 11 columns, the last one partly used.
  columns_ = std::max(1, (widthPixels + (1 << kBucketShift) - 1) >> kBucketShift);
  rows_ = std::max(1, (heightPixels + (1 << kBucketShift) - 1) >> kBucketShift);
  moved_ = true;
}

bool SolidCharacterIndex::RefreshList(CharacterListRec& list) {
  // A character that went shows in the size (every arrival is noted), so no
  // pointer of a stale index is ever followed.
  const bool changed = added_ || &list != list_ || list.size() != size_;
  if (changed) {
    identitiesStale_ = true;
    Collect(list);
    moved_ = true;  // the grid is made again at the next query
  }
  return changed;
}

void SolidCharacterIndex::Refresh(CharacterListRec& list) {
  RefreshList(list);
  if (moved_) Rebuild();
}

const std::vector<CharacterListRec::iterator>& SolidCharacterIndex::SolidPositions(
    CharacterListRec& list) {
  RefreshList(list);
  return positions_;
}

void SolidCharacterIndex::Collect(CharacterListRec& list) {
  list_ = &list;
  size_ = list.size();
  added_ = false;
  solids_.clear();
  positions_.clear();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->IsSolid()) continue;
    solids_.push_back(&*it);
    positions_.push_back(it);
  }
}

bool SolidCharacterIndex::BucketRange(double left, double top, double right, double bottom,
                                      int& c0, int& r0, int& c1, int& r1) const {
  // On false the four outputs stay unset and must not be read.
  if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) return false;
  if (right < left || bottom < top) return false;  // an empty box meets nothing
  c0 = BucketOf(left, columns_);
  c1 = BucketOf(right, columns_);
  r0 = BucketOf(top, rows_);
  r1 = BucketOf(bottom, rows_);
  return true;
}

void SolidCharacterIndex::Rebuild() {
  moved_ = false;
  const std::size_t buckets = static_cast<std::size_t>(columns_) * rows_;
  // start_[b] becomes the first entry of bucket b and start_[b + 1] the end: counts of 2, 0 and 3
  // give 0, 2, 2, 5. A character across a bucket border is entered in all the buckets it covers.
  start_.assign(buckets + 1, 0);
  // Counted, then placed: every bucket lists its solids in list order.
  auto eachBucket = [this](const Character& c, auto&& f) {
    int c0, r0, c1, r1;
    if (!BucketRange(c.X, c.Y, c.Right, c.Bottom, c0, r0, c1, r1)) return;
    for (int r = r0; r <= r1; ++r) {
      for (int col = c0; col <= c1; ++col) f(static_cast<std::size_t>(col + r * columns_));
    }
  };
  for (const Character* c : solids_) eachBucket(*c, [this](std::size_t b) { ++start_[b + 1]; });
  for (std::size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
  entries_.resize(start_[buckets]);
  std::vector<std::uint32_t>& fill = scratch_;
  fill.assign(start_.begin(), start_.end() - 1);
  for (std::uint32_t i = 0; i < solids_.size(); ++i) {
    eachBucket(*solids_[i], [&](std::size_t b) { entries_[fill[b]++] = i; });
  }
  seen_.assign(solids_.size(), 0);
  query_ = 0;
  scratch_.clear();
}

void SolidCharacterIndex::Gather(int c0, int r0, int c1, int r1) {
  // Stamping with the query number drops repeats without clearing seen_ each time. When the number
  // wraps to 0, old stamps could match again, so they are wiped and counting restarts at 1.
  if (++query_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    query_ = 1;
  }
  scratch_.clear();
  for (int r = r0; r <= r1; ++r) {
    for (int col = c0; col <= c1; ++col) {
      const int b = col + r * columns_;
      for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
        const std::uint32_t i = entries_[k];
        if (seen_[i] == query_) continue;
        seen_[i] = query_;
        scratch_.push_back(i);
      }
    }
  }
  // The indices follow list order, so sorting them restores it after the walk by buckets.
  std::sort(scratch_.begin(), scratch_.end());
}

Character* SolidCharacterIndex::Find(CharacterListRec& list, int identity) {
  Refresh(list);
  if (identitiesStale_) RebuildIdentities(list);
  auto it = byIdentity_.find(identity);
  return it == byIdentity_.end() ? nullptr : it->second;
}

void SolidCharacterIndex::RebuildIdentities(CharacterListRec& list) {
  // Filled from the whole list, so Find also gives characters that are not solid.
  byIdentity_.clear();
  byIdentity_.reserve(list.size());
  for (Character& c : list) byIdentity_.try_emplace(c.Identity, &c);  // the first one counts
  identitiesStale_ = false;
}
