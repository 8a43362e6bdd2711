/*
 * Holds the stage editor's button rectangles, decides which buttons the present panel and layer
 * show, and carries out presses on the view, toolbar, name, page and palette-entry buttons. Each
 * handler tests the mouse itself and returns at once without a press, so running one for a button
 * that is merely pointed at changes nothing. The handlers work through shared scene state: Tool,
 * Mode, Panel, Page and the three Shown pointers, which IsButtonShown reads in part to hide what
 * does not apply. Button numbers tie the table, the layout and the visibility rules together, so
 * renumbering touches all three.
 */
#include "editor/edit_buttons.hpp"

#include "core/menu_cursor.hpp"
#include "core/sound.hpp"
#include "editor/edit_scene.hpp"
#include "gfx/display_present.hpp"
#include "stage/stage_globals.hpp"

// x, y, w, h, picture on the accessory sheet.
ScreenButton EditButtonTable[kScreenButtons] = {
    {0, 232, 32, 120, 128, 0},     // 0 view left by a page
    {0, 112, 32, 120, 160, 0},     // 1 view left by one
    {352, 112, 32, 120, 192, 0},   // 2 view right by one
    {352, 232, 32, 120, 224, 0},   // 3 view right by a page
    {192, 80, 160, 32, 96, 128},   // 4 view up by a page
    {32, 80, 160, 32, 96, 160},    // 5 view up by one
    {32, 352, 160, 32, 96, 192},   // 6 view down by one
    {192, 352, 160, 32, 96, 224},  // 7 view down by a page
    {8, 440, 64, 32, 256, 0},      // 8 top menu
    {80, 404, 64, 32, 256, 32},    // 9 test play
    {80, 440, 64, 32, 256, 64},    // 10 save
    {152, 404, 64, 32, 256, 96},   // 11 undo
    {152, 440, 64, 32, 256, 128},  // 12 grid
    {304, 406, 64, 64, 256, 160},  // 13 layer
    {224, 440, 0, 0, 256, 192},    // 14 no size: never hit, draws nothing
    {228, 404, 32, 32, 320, 0},    // 15 pen
    {260, 404, 32, 32, 352, 0},    // 16 fill
    {228, 436, 32, 32, 320, 32},   // 17 turn
    {260, 436, 32, 32, 352, 32},   // 18 pick
    {394, 128, 48, 32, 320, 64},   // 19 save the palette
    {438, 75, 64, 16, 320, 96},    // 20 name
    {604, 60, 16, 16, 384, 0},     // 21 previous page
    {620, 60, 16, 16, 384, 16},    // 22 next page
    {604, 78, 16, 16, 384, 0},     // 23 previous palette entry
    {620, 78, 16, 16, 384, 16},    // 24 next palette entry
    {604, 120, 32, 16, 384, 32},   // 25 copy parameters
    {604, 140, 32, 16, 384, 48},   // 26 paste parameters
    {604, 170, 32, 16, 384, 64},   // 27 copy the object
    {604, 190, 32, 16, 384, 80},   // 28 paste the object
};

namespace {

constexpr int kFirstParamButton = 33;
// Each row has two buttons, so 25 rows take 50 numbers, 33 to 82, the range IsButtonShown tests.
constexpr int kParamRows = 25;
constexpr int kViewCols = 20;
constexpr int kViewRows = 15;
// Pages run from 0 to this value inclusive, one more than kPagesPerPart.
constexpr int kLastPage = kPagesPerPart;

void Play(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }

// Not past the far end, then not below 0: a stage narrower than the view stays at 0.
int ClampView(int value, int last) {
  // The order matters: a stage 15 wide gives a last of -5, and the second test lifts the result
  // back to 0.
  if (value > last) value = last;
  if (value < 0) value = 0;
  return value;
}

// A Graphic of 0 marks a part the cell does not have.
bool HasCharacter(const StageCell& cell) { return cell.Character.Graphic != 0; }
bool HasItem(const StageCell& cell) { return cell.Item.Graphic != 0; }
bool HasBlock(const StageCell& cell) { return cell.Block.Graphic != 0; }

}  // namespace

// Fills in the rectangles from button 33 on; the lower ones keep their table values. An even
// offset from 33 is the left button of a row, an odd one the right: button 36 has offset 3, so it
// is the right button of row 1, at x 500 and y 125.
void LayOutParamButtons(ScreenButton* table) {
  for (int i = kFirstParamButton; i < kScreenButtons; ++i) {
    const int row = (i - kFirstParamButton) / 2;
    const bool plus = (i - kFirstParamButton) % 2 != 0;
    ScreenButton& b = table[i];
    b.x = plus ? 500 : 484;
    b.w = 16;
    b.h = 16;
    b.srcX = 384;
    b.srcY = plus ? 16 : 0;
    // The page's action type and use key sit above the other rows.
    if (row == kParamRows - 2) {
      // Rows 23 and 24, buttons 79 to 82, stand at y 77 and 93, directly above row 0 at 109.
      b.y = 77;
    } else if (row == kParamRows - 1) {
      b.y = 93;
    } else {
      b.y = 109 + 16 * row;
    }
  }
}

// The right and bottom edges are outside, so touching buttons never both hold a point: the pen
// covers x 228 to 259 and fill starts at 260. A width or height of 0 holds nothing.
bool ButtonHolds(const ScreenButton& button, int x, int y) {
  return button.x <= x && x < button.x + button.w && button.y <= y && y < button.y + button.h;
}

// Works by exclusion: a rule that matches hides the button, and a number no rule names is shown.
// The scroll bars and the toolbar up to 18 therefore stay visible in each mode.
bool EditScene::IsButtonShown(int i) const {
  // The palette panel counts as having no object even when a Shown pointer is still set.
  const bool noObject =
      Panel == PanelMode::Palette || (!ShownBlock && !ShownCharacter && !ShownItem);
  if (noObject && ((i >= 20 && i <= 28) || (i >= 33 && i <= 82))) return false;
  // Blocks keep only the first eight parameter rows, buttons 33 to 48.
  if (Mode == EditMode::EditBlocks && i >= 49 && i <= 82) return false;
  if (Mode == EditMode::EditCharacters || Mode == EditMode::EditItems) {
    // Page 0 has no action type or use key, so their two rows are hidden there. The later pages
    // hide the name button instead.
    if (Page == 0 && i >= 79 && i <= 82) return false;
    if (Page > 0 && i == 20) return false;
  }
  if (Panel != PanelMode::PaletteEntry && (i == 23 || i == 24)) return false;
  if (Panel == PanelMode::Palette && (i == 20 || i == 21 || i == 22)) return false;
  if (Panel == PanelMode::PlacedObject || Panel == PanelMode::PaletteEntry) {
    if (i == 19) return false;
    // Blocks have no pages to turn.
    if (Mode == EditMode::EditBlocks && (i == 21 || i == 22)) return false;
  }
  return true;
}

bool EditScene::LeftPressed() const { return EditWork.MouseState.LeftPressed != 0; }
bool EditScene::RightPressed() const { return EditWork.MouseState.RightPressed != 0; }

// ---- the view's scroll bars (0..7), on a left press

void EditScene::ScrollLeftPage(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  // Near the edge a page step is cut short: from column 12 it gives -8, which becomes 0. The sound
  // plays even when the view cannot move.
  ViewX = ClampView(ViewX - kViewCols, StageHeader.Width - kViewCols);
}

void EditScene::ScrollLeftOne(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  ViewX = ClampView(ViewX - 1, StageHeader.Width - kViewCols);
}

void EditScene::ScrollRightOne(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  ViewX = ClampView(ViewX + 1, StageHeader.Width - kViewCols);
}

void EditScene::ScrollRightPage(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  // In a stage 50 wide the last position is 30, so a page step from 25 reaches 45 and is brought
  // back to 30.
  ViewX = ClampView(ViewX + kViewCols, StageHeader.Width - kViewCols);
}

void EditScene::ScrollUpPage(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  // Vertical steps work the same way with 15 rows to a page.
  ViewY = ClampView(ViewY - kViewRows, StageHeader.Height - kViewRows);
}

void EditScene::ScrollUpOne(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  ViewY = ClampView(ViewY - 1, StageHeader.Height - kViewRows);
}

void EditScene::ScrollDownOne(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  ViewY = ClampView(ViewY + 1, StageHeader.Height - kViewRows);
}

void EditScene::ScrollDownPage(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::CursorMove);
  ViewY = ClampView(ViewY + kViewRows, StageHeader.Height - kViewRows);
}

// ---- the toolbar (8..19), on a left press

void EditScene::OpenMenuButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  // SaveCursor is called while MainCursor still has its old row; the reset comes after it.
  SaveCursor(&MainCursor);
  MainCursor.Row = 0;
  Mode = EditMode::TopMenu;
}

void EditScene::TestPlayButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  BeginTestPlay();
}

void EditScene::SaveButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  SaveStage(1);
}

void EditScene::UndoButton(SD*) {
  if (!LeftPressed()) return;
  // With UndoLayer at 0 the press is refused with the error sound, and Undo is not called.
  if (UndoLayer == 0) {
    Play(SoundId::Error);
    return;
  }
  Play(SoundId::Decide);
  Undo(StageGrid);
}

void EditScene::GridButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  GridShown = GridShown ? 0 : 1;
}

// Moves on to the next layer in one of two ways. With a palette panel up it steps through the
// three layers in turn; with a placed object it goes only to layers its cell has a part in, and
// points the panel at that part.
void EditScene::LayerButton(SD*) {
  if (!LeftPressed()) return;
  // Fill works on blocks and turn on characters only.
  if (Tool == EditTool::Fill || Tool == EditTool::Turn) {
    Play(SoundId::Error);
    return;
  }
  Play(SoundId::Decide);
  if (Panel == PanelMode::Palette || Panel == PanelMode::PaletteEntry) {
    // Adding 1 relies on the edit modes having consecutive values with EditItems last.
    Mode = Mode == EditMode::EditItems ? EditMode::EditBlocks : Mode + 1;
    // Blocks show no page buttons, so a page carried over from another layer could not be turned
    // back there.
    Page = 0;
    // The palette entry stays under edit.
    if (Panel == PanelMode::PaletteEntry) PanelClick = 1;
    return;
  }
  const EditCell target = EditWork.PenTarget;
  // An x of -1 means no cell is picked, as PickToolButton leaves it.
  if (target.x == -1) return;
  StageCell& cell =
      CellAt(StageGrid, target.x + static_cast<long long>(target.y) * StageHeader.Width);
  // The next layer round the cycle that the cell has a part in.
  int next = Mode;
  if (Mode == EditMode::EditBlocks) {
    next = HasCharacter(cell) ? EditMode::EditCharacters
           : HasItem(cell)    ? EditMode::EditItems
                              : Mode;
  } else if (Mode == EditMode::EditCharacters) {
    next = HasItem(cell) ? EditMode::EditItems : HasBlock(cell) ? EditMode::EditBlocks : Mode;
  } else if (Mode == EditMode::EditItems) {
    next = HasBlock(cell)       ? EditMode::EditBlocks
           : HasCharacter(cell) ? EditMode::EditCharacters
                                : Mode;
  }
  if (next != Mode) Page = 0;
  Mode = next;
  // All three are cleared first, so that only the new layer's pointer is set. It points into the
  // cell itself, not into a copy.
  ShownBlock = nullptr;
  ShownCharacter = nullptr;
  ShownItem = nullptr;
  if (Mode == EditMode::EditBlocks) ShownBlock = &cell.Block;
  if (Mode == EditMode::EditCharacters) ShownCharacter = &cell.Character;
  if (Mode == EditMode::EditItems) ShownItem = &cell.Item;
}

// The pen keeps the current layer, while fill and turn below force theirs.
void EditScene::PenToolButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  Tool = EditTool::Pen;
  EditWork.PenShape = PenShape::PatternArea;
  Panel = PanelMode::Palette;
  PickHeld = 0;
}

void EditScene::FillToolButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  Tool = EditTool::Fill;
  EditWork.PenShape = PenShape::PatternArea;
  Panel = PanelMode::Palette;
  PickHeld = 0;
  // LayerButton refuses to change layers while fill is the tool, so the mode set here holds. The
  // turn tool relies on the same rule for characters.
  Mode = EditMode::EditBlocks;
}

void EditScene::TurnToolButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  Tool = EditTool::Turn;
  EditWork.PenShape = PenShape::SingleCell;
  Panel = PanelMode::Palette;
  PickHeld = 0;
  Mode = EditMode::EditCharacters;
}

void EditScene::PickToolButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  Tool = EditTool::Pick;
  EditWork.PenShape = PenShape::PenTarget;
  // Forgets the earlier pick. With the target at -1 and the pointers null, LayerButton finds no
  // cell, and IsButtonShown hides the object buttons until something is shown again.
  EditWork.PenTarget = EditCell{-1, -1};
  ShownBlock = nullptr;
  ShownCharacter = nullptr;
  ShownItem = nullptr;
  Panel = PanelMode::Palette;
  PickHeld = 0;
}

void EditScene::SavePaletteButton(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  SavePalette();
}

// ---- the panel's name, page and palette-entry buttons (20..24)

void EditScene::NameButton(SD*) {
  if (!LeftPressed()) return;
  PanelClick = 1;
  StageCell& cell =
      Panel == PanelMode::PlacedObject
          ? CellAt(StageGrid, EditWork.PenTarget.x +
                                  static_cast<long long>(EditWork.PenTarget.y) * StageHeader.Width)
          : CellAt(PaletteCells, PaletteEntry);
  int graphic = 0;
  // Points to rows of kPaletteNameBytes characters, so names[graphic] is the buffer of one name.
  // It stays null outside the three edit modes, which the check below turns into the error sound.
  char(*names)[kPaletteNameBytes] = nullptr;
  if (Mode == EditMode::EditBlocks) {
    graphic = cell.Block.Graphic;
    names = PaletteNames.BlockNames;
  } else if (Mode == EditMode::EditCharacters) {
    graphic = cell.Character.Graphic;
    names = PaletteNames.CharacterNames;
  } else if (Mode == EditMode::EditItems) {
    graphic = cell.Item.Graphic;
    names = PaletteNames.ItemNames;
  }
  // The tables hold graphics 0..64; a damaged file can carry any other.
  if (!names || graphic < 0 || graphic >= kPaletteEntries) {
    Play(SoundId::Error);
    return;
  }
  Play(SoundId::Decide);
  // Dialog mode encloses just the name edit. The refusals return before it is switched on, so it
  // is not left on by them.
  DDSetDialogMode(1);
  EditPaletteName(names[graphic]);
  DDSetDialogMode(0);
}

void EditScene::PrevPage(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  PanelClick = 1;
  if (--Page < 0) Page = kLastPage;
  // PageIndex is one less than Page: page 1 has index 0, and page 0 gives -1, so it must not be
  // used as an index there.
  PageIndex = Page - 1;
}

void EditScene::NextPage(SD*) {
  if (!LeftPressed()) return;
  Play(SoundId::Decide);
  PanelClick = 1;
  // Going past the last page returns to page 0, the reverse of the wrap in PrevPage.
  if (++Page > kLastPage) Page = 0;
  PageIndex = Page - 1;
}

void EditScene::PrevPaletteEntry(SD*) {
  if (!LeftPressed() && !RightPressed()) return;
  Play(SoundId::Decide);
  PanelClick = 1;
  // The left button steps by 1 and the right by 10; if both are pressed, left wins. The range
  // starts at 1, which leaves entry 0 out.
  PaletteEntry = StepInRange(PaletteEntry, LeftPressed() ? -1 : -10, 1, kPaletteEntries - 1);
  StageCell& cell = CellAt(PaletteCells, PaletteEntry);
  // All three parts are set whatever the mode, because LayerButton changes layers in this panel
  // without setting the pointers again.
  ShownBlock = &cell.Block;
  ShownCharacter = &cell.Character;
  ShownItem = &cell.Item;
}

void EditScene::NextPaletteEntry(SD*) {
  if (!LeftPressed() && !RightPressed()) return;
  Play(SoundId::Decide);
  PanelClick = 1;
  // Same steps as PrevPaletteEntry, but upward. The pointers below must follow the new entry, or
  // the panel would go on showing the old one.
  PaletteEntry = StepInRange(PaletteEntry, LeftPressed() ? 1 : 10, 1, kPaletteEntries - 1);
  StageCell& cell = CellAt(PaletteCells, PaletteEntry);
  ShownBlock = &cell.Block;
  ShownCharacter = &cell.Character;
  ShownItem = &cell.Item;
}
