#pragma once
// An index over the character list for the collision of solid characters: a
// grid of 64-pixel buckets holding the solid characters, so that a query
// visits only those near a box, in list order, and a map from identity to
// character for the ride links. Both are made again from the list when they
// may be out of date: the grid when a solid character moved, and both when a
// character came (NoteAdded) or the list's size changed (a character went).
// A character's solidity never changes in play; code that changes it must
// note it as an arrival.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "game/objects/character.hpp"

class SolidCharacterIndex {
 public:
  void NoteSolidMoved() { moved_ = true; }
  void NoteAdded() { added_ = true; }
  // Forgets everything (the list is being replaced).
  void Clear();

  // The grid size in pixels (the play grid); a change makes the grid again.
  void SetArea(int widthPixels, int heightPixels);

  // Calls visit(Character&) for every solid character of list whose box may
  // meet the closed box, in list order, until it returns true; characters
  // left out certainly do not meet it. The callback must not change the list
  // or move solid characters.
  template <typename Visit>
  void ForEachNear(CharacterListRec& list, double left, double top, double right, double bottom,
                   Visit&& visit) {
    Refresh(list);
    int c0, r0, c1, r1;
    if (!BucketRange(left, top, right, bottom, c0, r0, c1, r1)) return;
    if (c0 == c1 && r0 == r1) {
      // One bucket holds each character once, already in list order.
      const int b = c0 + r0 * columns_;
      for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
        if (visit(*solids_[entries_[k]])) return;
      }
      return;
    }
    Gather(c0, r0, c1, r1);
    for (std::uint32_t i : scratch_) {
      if (visit(*solids_[i])) return;
    }
  }

  // The first character of list with that identity, or null.
  Character* Find(CharacterListRec& list, int identity);

  // The positions of list's solid characters, in list order.
  const std::vector<CharacterListRec::iterator>& SolidPositions(CharacterListRec& list);

 private:
  void Refresh(CharacterListRec& list);
  // Collects the solids again when the list changed; true when it did.
  bool RefreshList(CharacterListRec& list);
  // The solid characters of the list, in its order.
  void Collect(CharacterListRec& list);
  // The buckets from the solids' boxes.
  void Rebuild();
  void RebuildIdentities(CharacterListRec& list);
  // False when the box has no place on the grid (not a number).
  bool BucketRange(double left, double top, double right, double bottom, int& c0, int& r0,
                   int& c1, int& r1) const;
  // The solids of the buckets, each once, ascending, into scratch_.
  void Gather(int c0, int r0, int c1, int r1);

  const CharacterListRec* list_ = nullptr;
  std::size_t size_ = 0;  // the list's size when the grid was made
  bool moved_ = true;
  bool added_ = true;
  bool identitiesStale_ = true;
  int widthPixels_ = 0;
  int heightPixels_ = 0;
  int columns_ = 1;
  int rows_ = 1;
  std::vector<Character*> solids_;       // the solid characters in list order
  std::vector<CharacterListRec::iterator> positions_;  // and where they stand
  std::vector<std::uint32_t> start_;     // bucket b holds entries_[start_[b] .. start_[b + 1])
  std::vector<std::uint32_t> entries_;   // positions in solids_, ascending per bucket
  std::vector<std::uint32_t> seen_;      // the query that last met each solid
  std::uint32_t query_ = 0;
  std::vector<std::uint32_t> scratch_;
  std::unordered_map<std::int32_t, Character*> byIdentity_;
};
