// The save and load menu (mode 18): a new stage after a confirmation,
// saving and loading the stage and the palette, and the default palette.
// Step 0 enters, 1 is the list, 2 the "saved" note, 3 the confirmation.
#include "core/input.hpp"
#include "core/menu_cursor.hpp"
#include "core/sound.hpp"
#include "editor/edit_menus.hpp"
#include "editor/edit_pictures.hpp"
#include "editor/edit_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/widgets.hpp"
#include "stage/stage_loading.hpp"

// One line for each SaveLoadRow value, in the same order: the cursor's row is matched against that
// enum, so a line moved here must move there too.
const char SaveLoadMenuText[] =
    " ｼﾝｷｻｸｾｲ\n ^ｽﾃｰｼﾞ@ﾉ^ｾｰﾌﾞ@\n ^ｽﾃｰｼﾞ@ﾉ^ﾆｭｰｾｰﾌﾞ@\n ^ｽﾃｰｼﾞ@ﾉ^ﾛｰﾄﾞ@\n ^ﾊﾟﾚｯﾄ@ﾉﾐ^ﾆｭｰｾｰﾌﾞ@\n"
    " ^ﾊﾟﾚｯﾄ@ﾉﾐ^ﾛｰﾄﾞ@\n ^ﾃﾞﾌｫﾙﾄﾊﾟﾚｯﾄ@ﾉｼﾃｲ\n ﾓﾄﾞﾙ";
const char SavedText[] = "^ｾｰﾌﾞ@ｼﾏｼﾀ!";
const char DiscardWarningText[] = "ｲﾏﾉ^ｽﾃｰｼﾞ@ﾄ^ﾊﾟﾚｯﾄ@ｦﾊｷｼﾏｽ";
// Row 0 is kConfirmDiscardRow; the other row leaves the stage as it is.
const char DiscardMenuText[] = " ｼﾝｷｻｸｾｲ\n ﾓﾄﾞﾙ";

namespace {

constexpr std::uint16_t kDecideButton = 1;
constexpr std::uint16_t kCancelButton = 2;
constexpr int kScreenFill = 16;
constexpr int kFrameColour = 31;
constexpr int kFont32Sheet = 2;
constexpr int kCell32 = 32;
constexpr int kCell16 = 16;
constexpr int kRowHeight = 32;

enum SaveLoadStep { kEnter = 0, kList = 1, kSaved = 2, kConfirm = 3 };

enum SaveLoadRow {
  kNewRow = 0,
  kSaveRow = 1,
  kSaveAsNewRow = 2,
  kLoadRow = 3,
  kSavePaletteRow = 4,
  kLoadPaletteRow = 5,
  kDefaultPaletteRow = 6,
  kReturnRow = 7,
};

// The list, and the confirmation's two rows under its warning.
constexpr int kListX = 64;
constexpr int kListY = 112;
constexpr int kListW = 512;
constexpr int kListH = 256;
constexpr int kConfirmX = 160;
constexpr int kConfirmY = 192;
constexpr int kConfirmW = 320;
constexpr int kConfirmH = 96;
constexpr int kWarningY = 200;
constexpr int kConfirmRowsY = 224;
constexpr int kConfirmDiscardRow = 0;
constexpr int kSavedX = 176;
constexpr int kSavedY = 224;
constexpr int kSavedW = 288;
constexpr int kSavedH = 32;

void Play(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }
SD* Sheet(int slot) { return &SurfaceSlots[slot]; }
bool DecidePressed() { return (MainInput.Buttons & kDecideButton) != 0; }
bool CancelPressed() { return (MainInput.Buttons & kCancelButton) != 0; }

// Sets the row and its pixel position together, since DrawArrow uses only the pixels. Row 7 of the
// list stands at y 112 + 32 * 7 = 336.
void PlaceCursor(int row, int x, int firstRowY) {
  MainCursor.Column = 0;
  MainCursor.Row = row;
  MainCursor.X = x;
  MainCursor.Y = firstRowY + kRowHeight * row;
}

void MoveCursor(int x, int firstRowY, int lastRow) {
  MoveGridCursor(&MainInput, &MainCursor, 0, kRowHeight, x, firstRowY, 0, lastRow);
  PlayCursorMoveSound(&MainInput, 2, GroupOf(SoundId::CursorMove));
}

void DrawArrow(SD* target) {
  DDBlt(target, MainCursor.X, MainCursor.Y, kCell32, kCell32, Sheet(kAccessorySheet), 0, 0, 1);
}

void DrawFont32Window(SD* target, int x, int y, int w, int h, const char* text) {
  DrawWindowText(target, x, y, w, h, Sheet(kWindowSheet), 1, kFrameColour, Sheet(kFont32Sheet),
                 kCell32, kCell32, text, 0);
}

}  // namespace

// Runs one step a frame and then draws, so a step change shows in the same frame. When
// SaveLoadChoice has left for the top menu, the draw is skipped.
void EditScene::SaveLoadMenu() {
  switch (Step) {
    case kEnter:
      // The list opens on the row that goes back, so a decide made at once changes nothing.
      PlaceCursor(kReturnRow, kListX, kListY);
      Step = kList;
      break;
    case kList:
      if (SaveLoadChoice()) return;
      break;
    case kSaved:
      // Only decide leaves the note.
      if (DecidePressed()) {
        Play(SoundId::Decide);
        // Pairs with the SaveCursor made when the save succeeded, and puts the arrow back on the
        // list.
        RestoreCursor(&MainCursor);
        Step = kList;
      }
      break;
    case kConfirm:
      MoveCursor(kConfirmX, kConfirmRowsY, 1);
      // Decide is tested first and wins when both buttons come in the same frame.
      if (DecidePressed()) {
        Play(SoundId::Decide);
        // The second row skips this block and shares the way back to the list, with no data
        // touched.
        if (MainCursor.Row == kConfirmDiscardRow) {
          // The view keeps its scroll: cells past a smaller stage show empty.
          ResetEditorData();
          ForgetShownParts();
        }
        // Both ways out set the cursor afresh on the row that opened the confirmation, because the
        // confirmation has moved it to other coordinates.
        PlaceCursor(kNewRow, kListX, kListY);
        Step = kList;
      } else if (CancelPressed()) {
        Play(SoundId::Cancel);
        PlaceCursor(kNewRow, kListX, kListY);
        Step = kList;
      }
      break;
    default:
      break;
  }
  DrawSaveLoadMenu(&BackBuffer);
}

// The list's step; true when the menu has gone back to the top menu.
bool EditScene::SaveLoadChoice() {
  MoveCursor(kListX, kListY, kReturnRow);
  // A cancel counts only without decide, the same priority as in the confirmation.
  if (CancelPressed() && !DecidePressed()) {
    Play(SoundId::Cancel);
    ReturnToTopMenu();
    return true;
  }
  if (!DecidePressed()) return false;
  Play(SoundId::Decide);
  switch (MainCursor.Row) {
    case kNewRow:
      SaveCursor(&MainCursor);
      // Starts on the second row, at y 224 + 32 = 256, so discarding the stage takes a deliberate
      // move up.
      PlaceCursor(1, kConfirmX, kConfirmRowsY);
      Step = kConfirm;
      break;
    case kSaveRow:
      // Only a result of 1 brings up the note; after any other result the list simply stays. The
      // cursor is saved for the note's RestoreCursor.
      if (SaveStage(1) == 1) {
        SaveCursor(&MainCursor);
        Step = kSaved;
      }
      break;
    case kSaveAsNewRow:
      // The result isn't looked at here, so this row never leads to the note.
      SaveStage(0);
      break;
    case kLoadRow:
      LoadStage();
      break;
    case kSavePaletteRow:
      SavePalette();
      break;
    case kLoadPaletteRow:
      LoadPalette();
      break;
    case kDefaultPaletteRow:
      SelectDefaultPalette();
      break;
    // Takes kReturnRow, the one row without a case of its own.
    default:
      ReturnToTopMenu();
      return true;
  }
  return false;
}

// The confirmation replaces the list and returns early; the note is laid over it.
void EditScene::DrawSaveLoadMenu(SD* target) {
  if (Step == kConfirm) {
    DrawMenuBackdrop(target, true);
    DrawWindow(target, kConfirmX, kConfirmY, kConfirmW, kConfirmH, Sheet(kWindowSheet), 1,
               kFrameColour);
    // The warning uses the 16-pixel font above the rows, whose 32-pixel cells must match
    // kRowHeight for the arrow to line up.
    DrawBitmapText(target, kConfirmX, kWarningY, kCell16, kCell16, Sheet(kFont16Sheet),
                   DiscardWarningText);
    DrawBitmapText(target, kConfirmX, kConfirmRowsY, kCell32, kCell32, Sheet(kFont32Sheet),
                   DiscardMenuText);
    DrawArrow(target);
    return;
  }
  // The note goes over the list as it stood, without the screen's fill.
  DrawMenuBackdrop(target, Step != kSaved);
  DrawFont32Window(target, kListX, kListY, kListW, kListH, SaveLoadMenuText);
  // The note offers no choice, so it is drawn without the arrow.
  if (Step == kSaved) {
    DrawFont32Window(target, kSavedX, kSavedY, kSavedW, kSavedH, SavedText);
  } else {
    DrawArrow(target);
  }
}
