#pragma once
// The editor's one work record: the pen's pattern, the frame the view shows
// for it, the selected stage cell and the mouse as the edit screen polled it.
// It outlives the scene object only by accident of being global; the scene
// clears it when it is made and releases its texts when it goes.
#include <cstdint>

#include "core/input.hpp"
#include "stage/stage_model.hpp"

// What the view frames at the cursor (EditWorkRec::PenShape).
namespace PenShape {
enum Value : int {
  PatternArea = 0,    // a frame of the pattern's size at the cursor
  SingleCell = 1,     // the cursor cell
  PenTarget = 2,      // the cell of PenTarget
  RectangleDrag = 3,  // the rectangle the right button is dragging
};
}  // namespace PenShape

inline constexpr int kPatternCols = 20;
inline constexpr int kPatternRows = 15;

// Pattern cell n is [n / 20][n % 20]: row stride 20.
struct PenPatternRec {
  BlockData Blocks[kPatternRows][kPatternCols];
  CharacterData Characters[kPatternRows][kPatternCols];
  ItemData Items[kPatternRows][kPatternCols];  // each owns its text
};

// A stage cell; (-1, -1) is none.
struct EditCell {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct EditWorkRec {
  std::int32_t PenShape = 0;
  std::int32_t PatternCols = 0;  // 1..20
  std::int32_t PatternRows = 0;  // 1..15
  PenPatternRec PenPattern;
  EditCell PenTarget;             // the selected placed object, or where a rectangle started
  std::int32_t PatternEntry = 0;  // palette entry the pattern came from; -1 none
  ::MouseState MouseState;
};

extern EditWorkRec EditWork;

// Every field back to zero, the pattern's texts released.
void ClearEditWork();
// Releases the texts of the pattern's 300 items.
void FreePatternTexts();
