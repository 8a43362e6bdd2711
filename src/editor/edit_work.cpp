#include "editor/edit_work.hpp"

EditWorkRec EditWork;

void FreePatternTexts() {
  for (auto& row : EditWork.PenPattern.Items) {
    for (ItemData& item : row) FreeItemText(item);
  }
}

void ClearEditWork() {
  EditWorkRec& w = EditWork;
  w.PenShape = 0;
  w.PatternCols = 0;
  w.PatternRows = 0;
  // In place: the record is too big to build a fresh one on the stack.
  for (int r = 0; r < kPatternRows; ++r) {
    for (int c = 0; c < kPatternCols; ++c) {
      w.PenPattern.Blocks[r][c] = BlockData{};
      w.PenPattern.Characters[r][c] = CharacterData{};
      w.PenPattern.Items[r][c] = ItemData{};
    }
  }
  w.PenTarget = EditCell{};
  w.PatternEntry = 0;
  w.MouseState = ::MouseState{};
}
