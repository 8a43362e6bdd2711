// The edit operations: the four tools, placing a character so that the stage
// keeps one player, reads of palette entries, the single undo snapshot and
// the two clipboards behind the copy and paste buttons.
#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "core/input.hpp"
#include "core/logs.hpp"
#include "core/menu_cursor.hpp"
#include "core/message_box.hpp"
#include "core/sound.hpp"
#include "editor/edit_scene.hpp"
#include "platform/input.hpp"
#include "stage/stage_globals.hpp"

namespace {

void Play(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }

// Cells lie row by row: with Width 100, cell (5, 2) is index 2 * 100 + 5 = 205. y is widened
// before the multiplication so that the product is not computed in 32 bits.
StageCell& StageCellAt(int x, int y) {
  return CellAt(StageGrid, x + static_cast<long long>(y) * StageHeader.Width);
}

bool ValidPageIndex(int index) { return index >= 0 && index < kPagesPerPart; }

// The pattern cell a tiled pattern puts on offset d from where it starts.
int PatternOffset(int d, int size) {
  // The remainder takes the sign of d in C++, so cells left of or above the start need the
  // correction: d = -2 with size 3 gives -2, then 1, the same column as d = 1.
  const int r = d % size;
  return r < 0 ? r + size : r;
}

}  // namespace

int EditScene::CursorCellX() const { return ViewX + MainCursor.Column; }
int EditScene::CursorCellY() const { return ViewY + MainCursor.Row; }

bool EditScene::PanelPressed() const {
  const MouseState& m = EditWork.MouseState;
  return m.LeftPressed || m.RightPressed;
}

// ---- tools

void EditScene::PenTool() {
  const MouseState& m = EditWork.MouseState;
  if (m.LeftPressed) {
    // The press only takes the snapshot the whole stroke undoes to.
    Play(SoundId::Decide);
    SaveUndo();
    return;
  }
  if (m.LeftHeld) StampPattern();
}

// Puts the pattern down once with its top-left cell under the cursor. PenTool calls this on each
// frame the button stays held, after the press frame has saved the undo snapshot.
void EditScene::StampPattern() {
  const EditWorkRec& w = EditWork;
  const int x0 = CursorCellX();
  const int y0 = CursorCellY();
  // A size of zero or less stamps nothing, while the upper limit keeps the indices inside the
  // fixed pattern arrays.
  const int rows = std::min(w.PatternRows, kPatternRows);
  const int cols = std::min(w.PatternCols, kPatternCols);
  for (int i = 0; i < rows && y0 + i < StageHeader.Height; ++i) {
    for (int j = 0; j < cols; ++j) {
      const int x = x0 + j;
      // The pattern is cut off at the right edge. Without this test, a column past Width would
      // land at the start of the next row, because the index is linear.
      if (x >= StageHeader.Width) continue;
      const int y = y0 + i;
      StageCell& cell = StageCellAt(x, y);
      const BlockData& block = w.PenPattern.Blocks[i][j];
      const CharacterData& character = w.PenPattern.Characters[i][j];
      const ItemData& item = w.PenPattern.Items[i][j];
      // Shift wins over Control when both are down. Shift stamps characters and items and leaves
      // the blocks alone, Control stamps all three layers, and with neither key only the layer of
      // the current mode changes.
      if (plat::IsKeyDown(plat::VK_SHIFT)) {
        // Characters go through PlaceCharacter instead of a plain assignment, since one stamp may
        // overwrite the player or bring in a new one, which changes other cells too.
        PlaceCharacter(x, y, character);
        CopyItemData(&cell.Item, &item);
      } else if (plat::IsKeyDown(plat::VK_CONTROL)) {
        cell.Block = block;
        PlaceCharacter(x, y, character);
        CopyItemData(&cell.Item, &item);
      } else if (Mode == EditMode::EditBlocks) {
        cell.Block = block;
      } else if (Mode == EditMode::EditCharacters) {
        PlaceCharacter(x, y, character);
      } else if (Mode == EditMode::EditItems) {
        CopyItemData(&cell.Item, &item);
      }
    }
  }
}

void EditScene::FillTool() {
  if (!EditWork.MouseState.LeftPressed) return;
  Play(SoundId::Decide);
  SaveUndo();
  const int x0 = CursorCellX();
  const int y0 = CursorCellY();
  // Taken by value before any painting: the start cell is the first one painted over, and every
  // later cell is still compared with the old block.
  FillSource = StageCellAt(x0, y0).Block;
  const std::size_t cells =
      static_cast<std::size_t>(StageHeader.Width) * static_cast<std::size_t>(StageHeader.Height);
  // The trailing parentheses zero the array, so every cell starts unmarked. The nothrow form
  // returns null on failure, which the next test relies on.
  FillMap.reset(new (std::nothrow) std::uint8_t[cells]());
  if (!FillMap) {
    FatalOutOfMemory();
    return;
  }
  FillDepth = 0;
  // The fill's stack can throw while it grows. Catching that here lets the marks be released and
  // FillDepth go back to 0 on this path as well.
  try {
    FloodFillStep(x0, y0, 0, 0);
  } catch (const std::bad_alloc&) {
    FatalOutOfMemory();
  }
  FillMap.reset();
  FillDepth = 0;
}

// The whole 4-connected area of cells whose block equals FillSource, painted
// with the pattern tiled from (x, y), which takes pattern cell (pc, pr). A
// stack of cells instead of a call per cell: an area of any size is filled,
// and a cell's pattern cell follows from its offset to the start whatever
// way the fill reached it.
void EditScene::FloodFillStep(int x, int y, int patternColumn, int patternRow) {
  const int width = StageHeader.Width;
  const int height = StageHeader.Height;
  // At least 1, unlike in StampPattern, because both sizes are divisors in PatternOffset.
  const int cols = std::clamp(EditWork.PatternCols, 1, kPatternCols);
  const int rows = std::clamp(EditWork.PatternRows, 1, kPatternRows);
  if (!FillMap || x < 0 || y < 0 || x >= width || y >= height) return;
  std::vector<std::int32_t> stack;
  auto visit = [&](int cx, int cy) {
    const std::int32_t i = cy * width + cx;
    // The marks are what ends the fill. If the pattern contains a block equal to FillSource, a
    // painted cell still matches, and without its mark it would be pushed again and again.
    if (FillMap[i] != 0) return;
    if (!(StageCellAt(cx, cy).Block == FillSource)) return;
    // Marked when pushed, not when popped, so a cell reached from several neighbours is on the
    // stack only once and the stack never holds more than the stage's cell count.
    FillMap[i] = 1;
    stack.push_back(i);
  };
  visit(x, y);
  while (!stack.empty()) {
    const std::int32_t i = stack.back();
    stack.pop_back();
    const int cx = i % width;
    const int cy = i / width;
    // Example: a fill started at x = 5 with pattern column 0 and 3 columns gives cell x = 3 the
    // offset -2, so it takes pattern column 1.
    const int pc = PatternOffset(patternColumn + cx - x, cols);
    const int pr = PatternOffset(patternRow + cy - y, rows);
    StageCellAt(cx, cy).Block = EditWork.PenPattern.Blocks[pr][pc];
    // The edges are tested before visit, which checks no bounds itself. In a stage 10 wide, (-1,
    // 2) would become index 19, the last cell of the row above.
    if (cx - 1 >= 0) visit(cx - 1, cy);
    if (cx + 1 < width) visit(cx + 1, cy);
    if (cy - 1 >= 0) visit(cx, cy - 1);
    if (cy + 1 < height) visit(cx, cy + 1);
    FillDepth = static_cast<std::int32_t>(stack.size());
  }
}

void EditScene::TurnTool() {
  if (!EditWork.MouseState.LeftPressed) return;
  Play(SoundId::Decide);
  // Flips the lowest bit, so a second press on the same cell turns the character back. No snapshot
  // is taken here; one from an earlier edit stays as it was.
  StageCellAt(CursorCellX(), CursorCellY()).Character.Facing ^= 1;
}

void EditScene::PickTool() {
  if (!EditWork.MouseState.LeftPressed) return;
  Play(SoundId::Decide);
  Pen_Parameter_In();
}

// Makes the part under the cursor the one the panel shows and edits. The pointer set here leads
// into StageGrid itself, so parameter changes and pastes act on the stage directly, and it must be
// dropped once the grid's cells are replaced.
void EditScene::Pen_Parameter_In() {
  const int x = CursorCellX();
  const int y = CursorCellY();
  const long long n = static_cast<long long>(y) * StageHeader.Width + x;
  DebugLogF("Pen_Parameter_In nNum = %d", static_cast<int>(n));
  // A newly picked part opens on its base parameters, whatever page the previous one was showing.
  Page = 0;
  if (Mode >= EditMode::EditBlocks && Mode <= EditMode::EditItems) {
    StageCell& cell = CellAt(StageGrid, n);
    bool present = false;
    if (Mode == EditMode::EditBlocks) {
      // A part counts as present by its Graphic, not by its Kind; Graphic 0 is an empty cell in
      // all three layers.
      present = cell.Block.Graphic != 0;
      ShownBlock = present ? &cell.Block : nullptr;
    } else if (Mode == EditMode::EditCharacters) {
      present = cell.Character.Graphic != 0;
      ShownCharacter = present ? &cell.Character : nullptr;
    } else {
      present = cell.Item.Graphic != 0;
      ShownItem = present ? &cell.Item : nullptr;
    }
    if (present) {
      EditWork.PenTarget = EditCell{x, y};
      Panel = PanelMode::PlacedObject;
    } else {
      // Picking an empty cell closes the object view: no target, the palette back in the panel,
      // and the shown pointer of this layer already null.
      EditWork.PenTarget = EditCell{-1, -1};
      Panel = PanelMode::Palette;
      PickHeld = 0;
    }
  }
  DebugLogF("Pen_Parameter_In Out");
}

// ---- one player

void EditScene::PlaceCharacter(int x, int y, const CharacterData& part) {
  // A copy, because part may refer to a stage cell that the steps below overwrite before the final
  // assignment.
  const CharacterData placed = part;
  StageCell& target = StageCellAt(x, y);
  // Player over player needs no search: the count stays at one, and the moving step below would
  // only create a second player to be removed again.
  if (target.Character.Kind == CharacterPlayer && placed.Kind == CharacterPlayer) {
    target.Character = placed;
    return;
  }
  if (target.Character.Kind == CharacterPlayer) {
    // The player moves to the first cell without a character. On a stage
    // with none it takes the first other cell, never the one being written.
    StageCell* home = nullptr;
    for (StageCell& cell : StageGrid) {
      if (&cell != &target && cell.Character.Kind == CharacterNone) {
        home = &cell;
        break;
      }
    }
    if (!home) {
      for (StageCell& cell : StageGrid) {
        if (&cell != &target) {
          home = &cell;
          break;
        }
      }
    }
    // The displaced player is rebuilt from palette entry 1, so it takes the palette's parameters
    // and not those it had in the overwritten cell. A stage of a single cell has no home, and its
    // player is simply replaced.
    if (home) home->Character = PaletteCharacter(1);
  }
  if (placed.Kind == CharacterPlayer) {
    // A new player: the old one goes.
    for (StageCell& cell : StageGrid) {
      if (cell.Character.Kind == CharacterPlayer) {
        // PaletteCharacter(0) comes back as CharacterOther, so this cell stops counting as the
        // player; Graphic 0 then makes it read as empty when picked. This runs before the target
        // is written, so the new player is not the one found.
        cell.Character = PaletteCharacter(0);
        cell.Character.Graphic = 0;
        break;
      }
    }
  }
  target.Character = placed;
}

// ---- palette reads; an entry is a signed byte

BlockData EditScene::PaletteBlock(int entry) {
  return CellAt(PaletteCells, static_cast<std::int8_t>(entry)).Block;
}

CharacterData EditScene::PaletteCharacter(int entry) {
  const int e = static_cast<std::int8_t>(entry);
  // Works on a copy: Kind and Facing follow from the entry number and override what the palette
  // stores, without changing the palette.
  CharacterData part = CellAt(PaletteCells, e).Character;
  // Entry 1 is the player, facing right; every other entry another character.
  part.Kind = e == 1 ? CharacterPlayer : CharacterOther;
  part.Facing = e == 1 ? 1 : 0;
  return part;
}

ItemData EditScene::PaletteItem(int entry) {
  return CellAt(PaletteCells, static_cast<std::int8_t>(entry)).Item;
}

// ---- undo

void EditScene::SaveUndo() {
  const long long cells = static_cast<long long>(StageHeader.Width) * StageHeader.Height;
  for (long long i = 0; i < cells; ++i) {
    StageCell& undo = CellAt(UndoGrid, i);
    const StageCell& cell = CellAt(StageGrid, i);
    undo.Block = cell.Block;
    undo.Character = cell.Character;
    CopyItemData(&undo.Item, &cell.Item);
  }
  // Modes 2, 3 and 4 become 1, 2 and 3, leaving 0 free to mean that there is nothing to undo.
  UndoLayer = Mode - 1;
}

void EditScene::Undo(CellVector& grid) {
  if (UndoLayer < 1 || UndoLayer > 3) return;
  // The size is the current one, so the snapshot fits only while width and height are what they
  // were in SaveUndo.
  const long long cells = static_cast<long long>(StageHeader.Width) * StageHeader.Height;
  for (long long i = 0; i < cells; ++i) {
    StageCell& cell = CellAt(grid, i);
    const StageCell& undo = CellAt(UndoGrid, i);
    cell.Block = undo.Block;
    cell.Character = undo.Character;
    CopyItemData(&cell.Item, &undo.Item);
  }
  // The snapshot is used up: a second undo does nothing until SaveUndo runs again.
  UndoLayer = 0;
}

// ---- item copies and clipboard slots

void CopyItemData(ItemData* target, const ItemData* source) {
  if (!target || !source || target == source) return;
  try {
    *target = *source;
  } catch (const std::bad_alloc&) {
    // The assignment may have stopped partway, so the target is left without a text.
    target->Text.Reset();
    FatalOutOfMemory();
    return;
  }
  // A text only counts with a length to go with it.
  if (source->TextLength <= 0) target->Text.Reset();
}

namespace {

template <typename Part>
void ReplaceSlot(std::unique_ptr<Part>* slot, const Part* part) {
  // A null part leaves the slot alone, so copying with nothing shown keeps the earlier copy. The
  // old copy is freed before the new one is made, so part must not point into the slot.
  if (!slot || !part) return;
  slot->reset();
  slot->reset(new (std::nothrow) Part(*part));
  if (!*slot) FatalOutOfMemory();
}

}  // namespace

void ClipBlock(std::unique_ptr<BlockData>* slot, const BlockData* part) { ReplaceSlot(slot, part); }

void ClipCharacter(std::unique_ptr<CharacterData>* slot, const CharacterData* part) {
  ReplaceSlot(slot, part);
}

void ClipActionPage(std::unique_ptr<ActionPage>* slot, const ActionPage* page) {
  ReplaceSlot(slot, page);
}

void ClipItem(std::unique_ptr<ItemData>* slot, const ItemData* part) {
  if (!slot || !part) return;
  slot->reset();
  // Starts from an empty item and fills it through CopyItemData, so the clipboard follows the same
  // rule for texts and failed allocations as other item copies.
  slot->reset(new (std::nothrow) ItemData());
  if (!*slot) {
    FatalOutOfMemory();
    return;
  }
  CopyItemData(slot->get(), part);
}

// ---- copy and paste buttons (25..28)

void EditScene::CopyParams(SD*) {
  if (!PanelPressed()) return;
  Play(SoundId::Decide);
  // Set even when nothing gets copied: the click has been used by the panel either way.
  PanelClick = 1;
  ParamClipboardRec& clip = ParamClipboard;
  if (Mode == EditMode::EditBlocks) {
    ClipBlock(&clip.Block, ShownBlock);
  } else if (Mode == EditMode::EditCharacters && ShownCharacter) {
    if (Page == 0) {
      ClipCharacter(&clip.Character, ShownCharacter);
    } else if (ValidPageIndex(PageIndex)) {
      // Characters and items share this one page slot, so a page copied from either replaces the
      // other's. PageSourceKind decides later where it may be pasted.
      ClipActionPage(&clip.Page, &ShownCharacter->Pages[PageIndex]);
      clip.PageSourceKind = ShownCharacter->Kind;
    }
  } else if (Mode == EditMode::EditItems && ShownItem) {
    if (Page == 0) {
      ClipItem(&clip.Item, ShownItem);
    } else if (ValidPageIndex(PageIndex)) {
      ClipActionPage(&clip.Page, &ShownItem->Pages[PageIndex]);
      // Item pages go where the player's go.
      clip.PageSourceKind = CharacterPlayer;
    }
  }
}

void EditScene::PasteParams(SD*) {
  if (!PanelPressed()) return;
  PanelClick = 1;
  const ParamClipboardRec& clip = ParamClipboard;
  bool acted = false;
  if (Mode == EditMode::EditBlocks) {
    if (clip.Block && ShownBlock) {
      *ShownBlock = *clip.Block;
      acted = true;
    }
  } else if (Mode == EditMode::EditCharacters && ShownCharacter) {
    CharacterData& shown = *ShownCharacter;
    if (Page == 0) {
      // The base parameters only: the pages stay the character's own.
      if (clip.Character && clip.Character->Kind == shown.Kind) {
        // The clipboard holds a whole character, and assigning it overwrites the pages too; they
        // are set aside here and put back afterwards.
        ActionPage pages[kPagesPerPart];
        std::copy(std::begin(shown.Pages), std::end(shown.Pages), pages);
        shown = *clip.Character;
        std::copy(std::begin(pages), std::end(pages), shown.Pages);
        // Palette entries are stored with Facing 0; PaletteCharacter supplies the facing when one
        // is read.
        if (Panel == PanelMode::PaletteEntry) shown.Facing = 0;
        acted = true;
      }
    } else if (clip.Page && clip.PageSourceKind == shown.Kind && ValidPageIndex(PageIndex)) {
      shown.Pages[PageIndex] = *clip.Page;
      acted = true;
    }
  } else if (Mode == EditMode::EditItems && ShownItem) {
    ItemData& shown = *ShownItem;
    if (Page == 0) {
      if (clip.Item) {
        ActionPage pages[kPagesPerPart];
        std::copy(std::begin(shown.Pages), std::end(shown.Pages), pages);
        // CopyItemData brings over every field, so these two bytes, like the pages, are saved
        // first to stay the item's own.
        std::uint8_t tail[2] = {shown.Unused394[0], shown.Unused394[1]};
        CopyItemData(&shown, clip.Item.get());
        std::copy(std::begin(pages), std::end(pages), shown.Pages);
        shown.Unused394[0] = tail[0];
        shown.Unused394[1] = tail[1];
        acted = true;
      }
    } else if (clip.Page && clip.PageSourceKind == CharacterPlayer && ValidPageIndex(PageIndex)) {
      shown.Pages[PageIndex] = *clip.Page;
      acted = true;
    }
  }
  Play(acted ? SoundId::Decide : SoundId::Error);
}

void EditScene::CopyObject(SD*) {
  if (!PanelPressed()) return;
  Play(SoundId::Decide);
  PanelClick = 1;
  if (Mode == EditMode::EditBlocks) ClipBlock(&ObjectClipboard.Block, ShownBlock);
  if (Mode == EditMode::EditCharacters) ClipCharacter(&ObjectClipboard.Character, ShownCharacter);
  if (Mode == EditMode::EditItems) ClipItem(&ObjectClipboard.Item, ShownItem);
}

// Replaces the whole part, action pages included, whichever page is open; PasteParams changes
// either the base parameters or one page. Each layer has its own slot, so a copied block survives
// copying a character.
void EditScene::PasteObject(SD*) {
  if (!PanelPressed()) return;
  PanelClick = 1;
  Play(SoundId::Decide);
  const ObjectClipboardRec& clip = ObjectClipboard;
  bool acted = false;
  if (Mode == EditMode::EditBlocks) {
    if (clip.Block && ShownBlock) {
      *ShownBlock = *clip.Block;
      acted = true;
    }
  } else if (Mode == EditMode::EditCharacters) {
    // The same Kind rule as in PasteParams keeps a paste from adding or removing a player.
    if (clip.Character && ShownCharacter && clip.Character->Kind == ShownCharacter->Kind) {
      *ShownCharacter = *clip.Character;
      if (Panel == PanelMode::PaletteEntry) ShownCharacter->Facing = 0;
      acted = true;
    }
  } else if (Mode == EditMode::EditItems) {
    if (clip.Item && ShownItem) {
      CopyItemData(ShownItem, clip.Item.get());
      acted = true;
    }
  }
  Play(acted ? SoundId::Decide : SoundId::Error);
}
