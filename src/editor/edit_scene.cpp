/*
 * Runs the stage editor as a mode machine: each frame Update prepares the input and calls the
 * handler stored for the current Mode. Enter loads music and sheets, a fade leads to the top menu,
 * and its rows open an edit layer or a menu. On a layer, EditScreen reads keys and mouse, runs the
 * tool, then the buttons, and draws last, so the picture shows that frame's changes. EditWork, the
 * view's scroll and the Shown pointers carry state between these steps. The stage itself is global
 * and outlives the scene when test play takes over.
 */
#include "editor/edit_scene.hpp"

#include "core/input.hpp"
#include "core/menu_cursor.hpp"
#include "core/music.hpp"
#include "core/scene_enter.hpp"
#include "core/scene_ids.hpp"
#include "core/sound.hpp"
#include "editor/edit_buttons.hpp"
#include "game/game_globals.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/fade.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "stage/stage_ops.hpp"

// The line order is fixed by the modes: decide on row n sets Mode to n + 2. A line moved here must
// move in EditMode and in the kMenus table as well.
const char TopMenuText[] =
    " ^ﾌﾞﾛｯｸ@ﾉﾊｲﾁ\n"
    " ^ｷｬﾗ@ﾉﾊｲﾁ\n"
    " ^ｱｲﾃﾑ@ﾉﾊｲﾁ\n"
    " ^ﾀｲﾑ@ﾉﾍﾝｺｳ\n"
    " ^ｽｸﾛｰﾙ@ﾊﾝｲ\n"
    " ﾖｺﾉ^ｵｰﾄｽｸﾛｰﾙ@\n"
    " ﾀﾃﾉ^ｵｰﾄｽｸﾛｰﾙ@\n"
    " ﾊｲｹｲﾉﾍﾝｺｳ\n"
    " ﾖｺﾉ^ｻｲｽﾞ@ｦﾍﾝｺｳ\n"
    " ﾀﾃﾉ^ｻｲｽﾞ@ｦﾍﾝｺｳ\n"
    " ^ｸﾘｱ@\n"
    " BGMﾉｾｯﾃｲ\n"
    " ｼﾞｭｳﾘｮｸﾉﾍﾝｺｳ\n"
    " ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n"
    " ^ﾌﾚｰﾑﾚｰﾄ@ﾉﾍﾝｺｳ\n"
    " ^ﾃｽﾄﾌﾟﾚｲ@\n"
    " ^ｾｰﾌﾞ@ﾄ^ﾛｰﾄﾞ@\n"
    " ﾓﾄﾞﾙ";

// Window backgrounds, the three bitmap fonts, blocks, the four character
// sheets with their mirrors, shots, items and its copy, accessories, FontSP.
const int EditorSurfaceIds[kEditorSurfaceCount] = {27, 2,  3,  4,  5,  6,  7,  8,  9,
                                                   10, 11, 12, 13, 14, 24, 25, 26, 29};

namespace {

constexpr std::uint16_t kDecideButton = 1;
constexpr std::uint16_t kCancelButton = 2;
constexpr int kBackgroundSlot = 30;
constexpr int kAccessorySlot = 26;
constexpr double kFadeStep = 6.0;
constexpr int kScreenFill = 16;
constexpr int kPenFrameColour = 39;
constexpr int kSwitchHoverColour = 64;

// The stage view: 20 x 15 cells of 16 pixels from (32, 112).
constexpr int kViewLeft = 32;
constexpr int kViewTop = 112;
constexpr int kViewCols = 20;
constexpr int kViewRows = 15;
constexpr int kViewCell = 16;
// The palette panel: 5 columns x 13 rows of 32-pixel entries, column-major.
constexpr int kPaletteLeft = 448;
constexpr int kPaletteTop = 64;
constexpr int kPaletteRight = 608;
constexpr int kPaletteBottom = 480;
constexpr int kPaletteCell = 32;
constexpr int kPaletteColumnEntries = 13;
// The switch strip: 32 boxes of 16 pixels, box n for switch n + 1.
constexpr int kStripLeft = 24;
constexpr int kStripTop = 24;
constexpr int kStripRight = 536;
constexpr int kStripBottom = 40;
constexpr int kStripBox = 16;

void Play(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }

// The upper bounds are exclusive: x runs 32..351 and y 112..351, so the cell found by division
// stays within 0..19 and 0..14.
bool InView(const MouseState& m) {
  return m.X >= kViewLeft && m.X < kViewLeft + kViewCols * kViewCell && m.Y >= kViewTop &&
         m.Y < kViewTop + kViewRows * kViewCell;
}
bool InPalette(const MouseState& m) {
  return m.X >= kPaletteLeft && m.X < kPaletteRight && m.Y >= kPaletteTop && m.Y < kPaletteBottom;
}
bool InStrip(const MouseState& m) {
  return m.X >= kStripLeft && m.X < kStripRight && m.Y >= kStripTop && m.Y < kStripBottom;
}

// Into 0..last; a stage narrower than the view has no room to scroll.
int ClampScroll(int value, int last) {
  if (value > last) value = last;
  if (value < 0) value = 0;
  return value;
}

// The 2 and 7 are the view's origin in cells: 32 / 16 and 112 / 16.
void PlaceCursorPixel(MenuCursor* cursor) {
  cursor->X = (cursor->Column + 2) * kViewCell;
  cursor->Y = (cursor->Row + 7) * kViewCell;
}

// Cut to 32 bits so that differences between two readings stay right when the counter wraps.
std::uint32_t TimeGetTime() { return static_cast<std::uint32_t>(plat::TimeMs()); }

}  // namespace

// The rectangle copy's extent on one axis, view-relative: the start s, the
// cursor c and the pattern's limit. Dragged past the limit (the view scrolled
// during the drag) the pattern keeps the limit and starts or ends at s.
void RectangleSpan(int s, int c, int limit, int* first, int* count) {
  // Both end cells count: s = 3, c = 7 gives 5 cells from 3. With s = 10, c = 3 and a limit of 5,
  // the 8 cells are cut to 5, and first is 10 - 4 = 6, so the span still ends at s.
  const int n = (s > c ? s - c : c - s) + 1;
  if (n > limit) {
    *count = limit;
    *first = s <= c ? s : s - (limit - 1);
  } else {
    *count = n;
    *first = s < c ? s : c;
  }
}

// The pattern size is set after ClearEditWork so that the clearing can't undo it: the pen starts
// as a single cell. Sheets and music wait for Enter, which Update reaches through RunEnterStep.
EditScene::EditScene() {
  FillHandlers();
  LayOutParamButtons(EditButtonTable);
  RebuildStageBackground(StageHeader);
  ClearEditWork();
  EditWork.PatternCols = 1;
  EditWork.PatternRows = 1;
  Mode = EditMode::Pending;
}

EditScene::~EditScene() {
  for (int id : EditorSurfaceIds) DDReleaseSurface(&SurfaceSlots[id]);
  // The background slot isn't in EditorSurfaceIds, so the loop above doesn't cover it.
  DDReleaseSurface(&SurfaceSlots[kBackgroundSlot]);
  // Test play plays this very stage once the editor has gone.
  if (!TestPlayFlag) {
    StageHeader.Width = 0;
    StageHeader.Height = 0;
    FreeCellTexts(StageGrid, 1);
    FreeCellTexts(UndoGrid, 1);
  }
  // The pen pattern's texts go in both cases; only the stage and undo grids are spared for test
  // play.
  FreePatternTexts();
}

// Fills one table used for three things: modes at their own number, buttons from kButtonSlot and
// tools from kToolSlot. Modes and tools use Run, buttons use Press, because a button handler also
// takes the surface.
void EditScene::FillHandlers() {
  // In mode order from TimeLimitMenu on, which is also the order of the top menu's rows 3..17.
  static const ModeHandler kMenus[15] = {
      &EditScene::TimeLimitMenu,   &EditScene::ScrollRangeMenu,   &EditScene::AutoScrollXMenu,
      &EditScene::AutoScrollYMenu, &EditScene::BackgroundMenu,    &EditScene::WidthMenu,
      &EditScene::HeightMenu,      &EditScene::ClearMenu,         &EditScene::BgmMenu,
      &EditScene::GravityMenu,     &EditScene::HitCheckLevelMenu, &EditScene::FrameRateMenu,
      &EditScene::StartTestPlay,   &EditScene::SaveLoadMenu,      &EditScene::ReturnMenu,
  };
  // Buttons 0..28; 14 has no size and no handler.
  static const ButtonHandler kButtons[29] = {
      &EditScene::ScrollLeftPage,   &EditScene::ScrollLeftOne,     &EditScene::ScrollRightOne,
      &EditScene::ScrollRightPage,  &EditScene::ScrollUpPage,      &EditScene::ScrollUpOne,
      &EditScene::ScrollDownOne,    &EditScene::ScrollDownPage,    &EditScene::OpenMenuButton,
      &EditScene::TestPlayButton,   &EditScene::SaveButton,        &EditScene::UndoButton,
      &EditScene::GridButton,       &EditScene::LayerButton,       nullptr,
      &EditScene::PenToolButton,    &EditScene::FillToolButton,    &EditScene::TurnToolButton,
      &EditScene::PickToolButton,   &EditScene::SavePaletteButton, &EditScene::NameButton,
      &EditScene::PrevPage,         &EditScene::NextPage,          &EditScene::PrevPaletteEntry,
      &EditScene::NextPaletteEntry, &EditScene::CopyParams,        &EditScene::PasteParams,
      &EditScene::CopyObject,       &EditScene::PasteObject,
  };
  // In the order of EditTool, since HandleMouse adds Tool to kToolSlot to find the entry.
  static const ModeHandler kTools[4] = {&EditScene::PenTool, &EditScene::FillTool,
                                        &EditScene::TurnTool, &EditScene::PickTool};
  Handlers[EditMode::FadeIn].Run = &EditScene::FadeIn;
  Handlers[EditMode::TopMenu].Run = &EditScene::TopMenu;
  Handlers[EditMode::EditBlocks].Run = &EditScene::EditScreen;
  Handlers[EditMode::EditCharacters].Run = &EditScene::EditScreen;
  Handlers[EditMode::EditItems].Run = &EditScene::EditScreen;
  for (int i = 0; i < 15; ++i) Handlers[EditMode::TimeLimitMenu + i].Run = kMenus[i];
  Handlers[EditMode::FadeOut].Run = &EditScene::FadeOutToScene;
  for (int i = 0; i < 29; ++i) Handlers[kButtonSlot + i].Press = kButtons[i];
  // Slots of buttons 29..32 stay empty.
  for (int i = 33; i < kScreenButtons; ++i)
    Handlers[kButtonSlot + i].Press = &EditScene::ParamButton;
  for (int t = 0; t < 4; ++t) Handlers[kToolSlot + t].Run = kTools[t];
}

void EditScene::Update() {
  ApplyAutoRepeat(&MainInput);
  ApplyOneShotButtons(&MainInput, 0xFFFF);
  RunEnterStep(&Mode, [this] { Enter(); });
  // Checked after the enter step, which is handed Mode and may change it. A mode outside the
  // range, such as Pending, has no handler and the frame passes idle.
  if (Mode < EditMode::FadeIn || Mode > EditMode::FadeOut) return;
  // The handler is looked up once, so a mode it sets takes effect in the next frame.
  const ModeHandler handler = Handlers[Mode].Run;
  if (handler) (this->*handler)();
}

void EditScene::Enter() {
  PlayMusic(&TheMidiPlayer, 0, kMusicEdit, MusicTable[kMusicEdit].Path,
            MusicTable[kMusicEdit].LoopStart, 0);
  if (!DDCreateSurfaceFromBitmapList(SurfaceSlots, EditorSurfaceIds, kEditorSurfaceCount)) {
    // The exception is a plain string, so only a handler for const char* or a catch-all receives
    // it.
    throw "DDCreateSurfaceFromBitmapList Error";
  }
  // Must come before CenterViewOnStart, which writes the saved column and row that clearing could
  // wipe.
  ClearCursor(&MainCursor);
  if (SceneEntryKind == kScenePlay) {
    // Back from test play: the edit cursor waits on the player start.
    CenterViewOnStart(&MainCursor.SavedColumn, &MainCursor.SavedRow);
  } else {
    EditWork.PatternEntry = 0;
    PaletteEntry = 0;
    ParamRow = 0;
  }
  Page = 0;
  // The play scene may have left the cycling ramps turned.
  if (DDPalette) DDPalette->SetEntries(0, 192, 62, &BasePalette[192]);
  FreePatternTexts();
  // Clears the switch masks of the whole grid, so none from play remain on the blocks.
  for (StageCell& cell : StageGrid) cell.Block.SwitchMask = 0;
}

void EditScene::FadeIn() {
  DDFillSurface(&BackBuffer, kScreenFill);
  DrawViewBackground(&BackBuffer);
  DrawViewBlocks(&BackBuffer);
  DrawViewCharacters(&BackBuffer);
  // Called once a frame until it reports the end; the picture is redrawn each time beneath the
  // changing palette.
  if (DDFadeIn(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) {
    Mode = EditMode::TopMenu;
  }
}

void EditScene::TopMenu() {
  MoveGridCursor(&MainInput, &MainCursor, 0, 16, 400, 48, 0, kTopMenuRows - 1);
  PlayCursorMoveSound(&MainInput, 2, GroupOf(SoundId::CursorMove));
  if (MainInput.Buttons & kDecideButton) {
    Play(SoundId::Decide);
    const int row = MainCursor.Row;
    // Rows 0..2 become the layer modes 2..4, which is why Mode - 2 serves as the layer number
    // elsewhere.
    Mode = row + 2;
    if (row <= 2) {
      // A layer: the edit screen starts afresh, on the edit cursor it left.
      UndoLayer = 0;
      Panel = PanelMode::Palette;
      Tool = EditTool::Pen;
      ParamRow = 0;
      Page = 0;
      PageIndex = 0;
      EditWork.PenShape = PenShape::PatternArea;
      // Brings back the cell saved when the layer was left, or the player start that Enter stored
      // after test play.
      RestoreCursor(&MainCursor);
    }
    return;  // nothing is drawn in the frame decide was handled
  }
  SD* target = &BackBuffer;
  DDFillSurface(target, kScreenFill);
  DrawViewBackground(target);
  DrawViewBlocks(target);
  DrawViewCharacters(target);
  DrawViewItems(target);
  DrawTopMenuText(target);
  DrawStatusLine(target);
  DDBlt(target, MainCursor.X, MainCursor.Y, 16, 16, &SurfaceSlots[kAccessorySlot], 112, 0, 1);
}

void EditScene::EditScreen() {
  PollMouse(&EditWork.MouseState, kMouseHeld | kMousePressed | kMouseReleased, DDWindowed);
  // Keys scroll the view first; the mouse then sets the cursor, so while it is over the view its
  // position wins.
  ScrollViewByKeys(&MainCursor);
  TrackMouseCursor(&MainCursor, &EditWork);
  if (MainInput.Buttons & kCancelButton) {
    Play(SoundId::Cancel);
    // Saving must precede the next line, which reuses Row for the top menu: leaving the item
    // layer, Mode 4, selects row 2.
    SaveCursor(&MainCursor);
    MainCursor.Row = Mode - 2;
    Mode = EditMode::TopMenu;
    return;
  }
  // The mouse goes before the buttons on purpose. A press that opens a palette entry is cleared in
  // PalettePanelPress, so neither ButtonPass nor the closing test below sees it; otherwise the
  // panel could close in the frame it opened.
  HandleMouse();
  ButtonPass();
  const MouseState& m = EditWork.MouseState;
  // A click anywhere but on a panel button ends the palette entry's edit.
  if (Panel == PanelMode::PaletteEntry && PanelClick == 0 && (m.LeftPressed || m.RightPressed)) {
    Play(SoundId::Decide);
    Panel = PanelMode::Palette;
    PickHeld = 0;
  }
  DrawEditScreen();
}

// Calls the handler of a shown button as soon as the pointer is over it, pressed or not. Handlers
// test the press themselves; ParamButton relies on this to mark the row under the pointer.
void EditScene::ButtonPass() {
  const MouseState& m = EditWork.MouseState;
  // Reset before the loop, so after it the flag tells EditScreen whether a panel button took this
  // frame's click.
  PanelClick = 0;
  for (int i = 0; i < kScreenButtons; ++i) {
    // Visibility is asked again for each button, so a handler that changes the panel affects the
    // buttons after it in the same pass.
    if (!IsButtonShown(i) || !ButtonHolds(EditButtonTable[i], m.X, m.Y)) continue;
    const ButtonHandler handler = Handlers[kButtonSlot + i].Press;
    if (handler) (this->*handler)(&BackBuffer);
  }
}

void EditScene::DrawEditScreen() {
  SD* target = &BackBuffer;
  DDFillSurface(target, kScreenFill);
  DrawViewBackground(target);
  DrawViewBlocks(target);
  DrawViewCharacters(target);
  DrawSwitchUsage(target);
  DrawViewItems(target);
  const int layer = Mode - 2;
  if (Panel == PanelMode::PaletteEntry) {
    StageCell& entry = CellAt(PaletteCells, PaletteEntry);
    if (layer == EditLayer::Blocks) DrawBlockPage(target, &entry.Block);
    if (layer == EditLayer::Characters) DrawCharacterPage(target, &entry.Character);
    if (layer == EditLayer::Items) DrawItemPage(target, &entry.Item);
  } else if (Panel == PanelMode::Palette) {
    if (layer == EditLayer::Blocks) DrawBlockPalette(target);
    if (layer == EditLayer::Characters) DrawCharacterPalette(target);
    if (layer == EditLayer::Items) DrawItemPalette(target);
    if (Tool == EditTool::Pen) DrawPenPreview(target);
  } else if (Panel == PanelMode::PlacedObject) {
    // Widened before the product so a large stage can't overflow int. The empty target (-1, -1)
    // gives -1 - Width, which is negative, and no page is drawn.
    const long long n =
        EditWork.PenTarget.x + static_cast<long long>(EditWork.PenTarget.y) * StageHeader.Width;
    if (n >= 0) {
      StageCell& cell = CellAt(StageGrid, n);
      if (layer == EditLayer::Blocks) DrawBlockPage(target, &cell.Block);
      if (layer == EditLayer::Characters) DrawCharacterPage(target, &cell.Character);
      if (layer == EditLayer::Items) DrawItemPage(target, &cell.Item);
    }
  }
  // From here on the order is stacking order: buttons, grid, marks and frames go over the view and
  // panel, and the pointer over everything.
  DrawButtons(target, EditButtonTable);
  if (GridShown) DrawGrid(target);
  DrawCenterMarks(target);
  DrawCursorCell(target, &MainCursor);
  DrawMouseHint(target);
  DrawPenFrame(target, kPenFrameColour);
  DrawSwitchHover(target, kSwitchHoverColour);
  // Full screen shows no system pointer over the picture.
  if (!DDWindowed) {
    const MouseState& m = EditWork.MouseState;
    DDBlt(target, m.X, m.Y, 8, 8, &SurfaceSlots[kAccessorySlot], 96, 32, 1);
  }
}

// Takes a cell relative to the view and adds the scroll, since a small stage leaves part of the
// view outside it.
bool EditScene::IsInStage(int column, int row) const {
  const int x = ViewX + column;
  const int y = ViewY + row;
  return x >= 0 && x < StageHeader.Width && y >= 0 && y < StageHeader.Height;
}

// Puts the start near the middle and returns its cell within the view. In a stage 40 wide, a start
// at x 30 gives ViewX 20 and column 10; a start at x 3 is held at ViewX 0 and gives column 3.
void EditScene::CenterViewOnStart(int* column, int* row) {
  const CellPos start = FindPlayerStart(StageHeader, StageGrid);
  ViewX = ClampScroll(start.x - 10, StageHeader.Width - kViewCols);
  ViewY = ClampScroll(start.y - 7, StageHeader.Height - kViewRows);
  *column = start.x - ViewX;
  *row = start.y - ViewY;
}

void EditScene::ScrollViewByKeys(MenuCursor* cursor) {
  const std::uint16_t d = MainInput.Directions;
  const int lastX = StageHeader.Width - kViewCols;
  const int lastY = StageHeader.Height - kViewRows;
  SoundGroup* move = GroupOf(SoundId::CursorMove);
  // With control held, each direction has its own test, so a diagonal moves both axes and plays
  // the sound twice.
  if (plat::IsKeyDown(plat::VK_CONTROL)) {
    // A page in every held direction.
    if (d & kDirLeft) {
      ViewX = ClampScroll(ViewX - kViewCols, lastX);
      PlaySoundGroup(move, kPlayOnce);
    }
    if (d & kDirRight) {
      ViewX = ClampScroll(ViewX + kViewCols, lastX);
      PlaySoundGroup(move, kPlayOnce);
    }
    if (d & kDirUp) {
      ViewY = ClampScroll(ViewY - kViewRows, lastY);
      PlaySoundGroup(move, kPlayOnce);
    }
    if (d & kDirDown) {
      ViewY = ClampScroll(ViewY + kViewRows, lastY);
      PlaySoundGroup(move, kPlayOnce);
    }
  } else if (d & kDirLeft) {
    // One cell in the first held direction; the sound plays even at the edge.
    PlaySoundGroup(move, kPlayOnce);
    // Nothing has moved, so the cursor's pixels needn't be set again.
    if (ViewX <= 0) return;
    --ViewX;
  } else if (d & kDirRight) {
    PlaySoundGroup(move, kPlayOnce);
    if (ViewX >= StageHeader.Width - 1) return;
    if (++ViewX > lastX) ViewX = lastX;
  } else if (d & kDirUp) {
    PlaySoundGroup(move, kPlayOnce);
    if (ViewY <= 0) return;
    --ViewY;
  } else if (d & kDirDown) {
    PlaySoundGroup(move, kPlayOnce);
    if (ViewY >= StageHeader.Height - 1) return;
    if (++ViewY > lastY) ViewY = lastY;
  }
  // Column and Row stay as they were: after a scroll the cursor stands at the same place on
  // screen, over another stage cell.
  PlaceCursorPixel(cursor);
}

// Mouse (100, 130) gives column 4, row 1 and puts the cursor at pixel (96, 128). Outside the view
// the cursor keeps its last cell.
void EditScene::TrackMouseCursor(MenuCursor* cursor, EditWorkRec* work) {
  const MouseState& m = work->MouseState;
  if (!InView(m)) return;
  cursor->Column = (m.X - kViewLeft) / kViewCell;
  cursor->Row = (m.Y - kViewTop) / kViewCell;
  PlaceCursorPixel(cursor);
}

// Sorts the mouse by area: view, palette, switch strip. In the view the tool runs first, then the
// right button's double click, the end of a held pick, and the rectangle copy; the early returns
// keep one event from counting twice.
void EditScene::HandleMouse() {
  MouseState& m = EditWork.MouseState;
  if (InView(m)) {
    if (!IsInStage(MainCursor.Column, MainCursor.Row)) return;
    // A held pick suspends the tools, and the range test keeps Tool from indexing outside its four
    // slots.
    if (PickHeld == 0 && Tool >= EditTool::Pen && Tool <= EditTool::Pick) {
      const ModeHandler tool = Handlers[kToolSlot + Tool].Run;
      if (tool) (this->*tool)();
    }
    if (m.RightPressed) {
      const std::uint32_t t = TimeGetTime();
      // Unsigned subtraction survives the wrap: a press at 0xFFFFFFFB and one at 5 are 10 ms
      // apart.
      if (t - LastRightPress <= static_cast<std::uint32_t>(kDoubleClickMs)) {
        Play(SoundId::Decide);
        PickHeld = 1;
        Pen_Parameter_In();
        return;
      }
      // A first press is only noted and goes on below, where with the pen or fill tool it also
      // starts a rectangle.
      LastRightPress = TimeGetTime();
    }
    if (PickHeld == 1 && m.LeftReleased) {
      Play(SoundId::Decide);
      // (-1, -1) means no target, both for DrawEditScreen and for the rectangle's release below.
      EditWork.PenTarget = EditCell{-1, -1};
      Panel = PanelMode::Palette;
      PickHeld = 0;
      if (Mode == EditMode::EditBlocks) ShownBlock = nullptr;
      if (Mode == EditMode::EditCharacters) ShownCharacter = nullptr;
      if (Mode == EditMode::EditItems) ShownItem = nullptr;
      return;
    }
    if ((Tool != EditTool::Pen && Tool != EditTool::Fill) || PickHeld != 0) return;
    if (m.RightPressed) {
      Play(SoundId::Invisible);
      // Kept in stage coordinates, so the start stays on its cell when the view scrolls during the
      // drag.
      EditWork.PenTarget = EditCell{ViewX + MainCursor.Column, ViewY + MainCursor.Row};
      EditWork.PenShape = PenShape::RectangleDrag;
      return;
    }
    if (m.RightHeld || !m.RightReleased) return;
    // A release without a start, for instance after a pick has cleared the target, must copy
    // nothing.
    if (EditWork.PenTarget.x == -1 || EditWork.PenTarget.y == -1) return;
    CopyRectangleToPattern();
    EditWork.PenShape = PenShape::PatternArea;
    return;
  }
  if (InPalette(m)) {
    // The division must come before the product to drop the pixels within a column. Mouse (490,
    // 100) is column 1, row 1: entry 13 + 1 = 14.
    const int entry = (m.X - kPaletteLeft) / kPaletteCell * kPaletteColumnEntries +
                      (m.Y - kPaletteTop) / kPaletteCell;
    PalettePanelPress(entry);
    return;
  }
  if (InStrip(m) && m.LeftPressed) {
    Play(SoundId::Decide);
    // A press toggles the switch. At x 60 the box is 36 / 16 = 2, so bit 2 flips; the unsigned 1
    // keeps the shift valid for box 31.
    StageHeader.InitialSwitches ^= 1u << ((m.X - kStripLeft) / kStripBox);
  }
}

void EditScene::CopyRectangleToPattern() {
  EditWorkRec& w = EditWork;
  int left = 0;
  int top = 0;
  // The start is turned view-relative to match the cursor. It can lie outside the view after
  // scrolling, and RectangleSpan then limits the size to what the pattern holds.
  RectangleSpan(w.PenTarget.x - ViewX, MainCursor.Column, kPatternCols, &left, &w.PatternCols);
  RectangleSpan(w.PenTarget.y - ViewY, MainCursor.Row, kPatternRows, &top, &w.PatternRows);
  const long long width = StageHeader.Width;
  // Both loops also stop at the stage's far edges, so no cell past them is read.
  for (int i = 0; i < w.PatternRows && ViewY + top + i < StageHeader.Height; ++i) {
    for (int j = 0; j < w.PatternCols && ViewX + left + j < StageHeader.Width; ++j) {
      const StageCell& cell = CellAt(StageGrid, ViewX + left + j + (ViewY + top + i) * width);
      BlockData& block = w.PenPattern.Blocks[i][j];
      CharacterData& character = w.PenPattern.Characters[i][j];
      ItemData& item = w.PenPattern.Items[i][j];
      // Shift is tested before control, so it wins when both are held: it copies characters and
      // items, control copies all three parts, and no key copies the current layer alone.
      if (plat::IsKeyDown(plat::VK_SHIFT)) {
        character = cell.Character;
        CopyItemData(&item, &cell.Item);
      } else if (plat::IsKeyDown(plat::VK_CONTROL)) {
        block = cell.Block;
        character = cell.Character;
        CopyItemData(&item, &cell.Item);
      } else if (Mode == EditMode::EditBlocks) {
        block = cell.Block;
      } else if (Mode == EditMode::EditCharacters) {
        character = cell.Character;
      } else if (Mode == EditMode::EditItems) {
        CopyItemData(&item, &cell.Item);
      }
    }
  }
}

void EditScene::PalettePanelPress(int entry) {
  if (Panel != PanelMode::Palette) return;
  MouseState& m = EditWork.MouseState;
  // With the pick tool a left click edits the entry, as a right click does with the others, so it
  // must not load the pen.
  if (m.LeftPressed && Tool != EditTool::Pick) {
    // The entry's part of the layer becomes a 1 x 1 pen; entry 0 erases.
    Play(SoundId::Decide);
    PenPatternRec& p = EditWork.PenPattern;
    // Only the layer's own part is replaced; the other two parts of the pattern cell keep their
    // contents.
    if (Mode == EditMode::EditBlocks) p.Blocks[0][0] = PaletteBlock(entry);
    if (Mode == EditMode::EditCharacters) p.Characters[0][0] = PaletteCharacter(entry);
    if (Mode == EditMode::EditItems) {
      const ItemData item = PaletteItem(entry);
      CopyItemData(&p.Items[0][0], &item);
    }
    EditWork.PatternEntry = entry;
    EditWork.PatternCols = 1;
    EditWork.PatternRows = 1;
  }
  if (m.RightPressed || (m.LeftPressed && Tool == EditTool::Pick)) {
    // Entry 0 is the eraser and can't be edited.
    if (entry == 0) {
      Play(SoundId::Error);
      return;
    }
    // Edit the entry itself; this click must reach no button.
    Play(SoundId::Decide);
    PaletteEntry = entry;
    StageCell& cell = CellAt(PaletteCells, entry);
    // All three pointers are set whatever the layer. They point into PaletteCells itself, so a
    // parameter button changes the entry directly, with no copy to write back.
    ShownBlock = &cell.Block;
    ShownCharacter = &cell.Character;
    ShownItem = &cell.Item;
    Panel = PanelMode::PaletteEntry;
    Page = 0;
    m.LeftPressed = 0;
    m.RightPressed = 0;
  }
}

void EditScene::FadeOutToScene() {
  // Nothing below runs until the fade has ended, so the scene changes only once the screen is
  // dark.
  if (!DDFadeOut(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) return;
  // Row 15 is the test play line of the top menu and is passed on as it is; any other way out
  // hands over row 1.
  if (MainCursor.Row != 15) MainCursor.Row = 1;
  Mode = EditMode::Pending;
  CurrentScene = NextScene;
  SceneEntryKind = kSceneEditor;
}
