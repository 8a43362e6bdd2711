#pragma once
// Scene 3: the stage editor. One object while the scene is current, editing
// the stage globals in place; the pen's pattern and the mouse live in
// EditWork. The scene is a machine of 21 modes driven, like everything the
// edit screen calls, through one table of member functions.
//
// Files: edit_scene (modes, frame, mouse), edit_tools (pen, fill, turn, pick,
// undo, clipboards), edit_buttons (screen buttons), edit_params (the
// parameter buttons and steppers), edit_drawing (view, menu, palettes,
// marks), edit_pages (the parameter pages), edit_pictures (where each
// picture is on its sheet), edit_menus (the stage-settings modes 5..19),
// edit_files and edit_dialogs (saving and the two dialogs).
#include <cstdint>
#include <memory>

#include "editor/edit_work.hpp"
#include "stage/param_info.hpp"
#include "stage/stage_model.hpp"

struct SD;
struct MenuCursor;
struct ScreenButton;
struct PictureSource;
struct ListMenuLayout;

// The scene's modes; the top-menu row that leads to a mode is mode - 2.
namespace EditMode {
enum Value : int {
  Pending = -1,  // Update runs Enter first
  FadeIn = 0,
  TopMenu = 1,
  EditBlocks = 2,
  EditCharacters = 3,
  EditItems = 4,
  TimeLimitMenu = 5,
  ScrollRangeMenu = 6,
  AutoScrollXMenu = 7,
  AutoScrollYMenu = 8,
  BackgroundMenu = 9,
  WidthMenu = 10,
  HeightMenu = 11,
  ClearMenu = 12,
  BgmMenu = 13,
  GravityMenu = 14,
  HitCheckLevelMenu = 15,
  FrameRateMenu = 16,
  TestPlay = 17,
  SaveLoadMenu = 18,
  ReturnMenu = 19,
  FadeOut = 20,
};
}  // namespace EditMode

// The edited layer in the edit screen: mode - 2.
namespace EditLayer {
enum Value : int { Blocks = 0, Characters = 1, Items = 2 };
}  // namespace EditLayer

namespace EditTool {
enum Value : int { Pen = 0, Fill = 1, Turn = 2, Pick = 3 };
}  // namespace EditTool

// What the right-hand panel shows.
namespace PanelMode {
enum Value : int {
  Palette = 0,       // the layer's palette
  PlacedObject = 1,  // the part of the stage cell at PenTarget
  PaletteEntry = 2,  // palette entry PaletteEntry, under edit
};
}  // namespace PanelMode

inline constexpr int kTopMenuRows = 18;
// The top menu's rows, "\n" between them; each starts with a blank for the arrow.
extern const char TopMenuText[];

inline constexpr int kEditorSurfaceCount = 18;
// The BitmapList entries whose surfaces the editor makes.
extern const int EditorSurfaceIds[kEditorSurfaceCount];

// Handlers slot layout.
inline constexpr int kHandlerSlots = 108;
inline constexpr int kButtonSlot = 21;  // button i is slot 21 + i
inline constexpr int kToolSlot = 104;   // tool t is slot 104 + t
inline constexpr int kScreenButtons = 83;

// A right press this soon after the last one picks instead of starting a rectangle.
inline constexpr int kDoubleClickMs = 400;

class EditScene {
 public:
  EditScene();
  ~EditScene();
  EditScene(const EditScene&) = delete;
  EditScene& operator=(const EditScene&) = delete;

  void Update();

  using ModeHandler = void (EditScene::*)();
  using ButtonHandler = void (EditScene::*)(SD* target);
  // Mode and tool slots hold Run, button slots Press; empty slots neither.
  struct HandlerSlot {
    ModeHandler Run = nullptr;
    ButtonHandler Press = nullptr;
  };
  // Heap copies behind the copy and paste buttons; a new copy replaces the old.
  struct ParamClipboardRec {
    std::unique_ptr<BlockData> Block;
    std::unique_ptr<CharacterData> Character;
    std::unique_ptr<ItemData> Item;  // owns its text
    std::unique_ptr<ActionPage> Page;
    std::int32_t PageSourceKind = 0;  // Kind of the character it came from; 1 for an item
  };
  struct ObjectClipboardRec {
    std::unique_ptr<BlockData> Block;
    std::unique_ptr<CharacterData> Character;
    std::unique_ptr<ItemData> Item;
  };

  std::int32_t Mode = EditMode::Pending;
  std::int32_t Step = 0;  // inside a menu mode
  HandlerSlot Handlers[kHandlerSlots];
  std::int32_t Tool = EditTool::Pen;
  std::int32_t ViewX = 0;  // stage cell in the view's top-left corner
  std::int32_t ViewY = 0;
  std::int32_t Panel = PanelMode::Palette;
  std::int32_t GridShown = 0;
  // The fill's marks, one byte per stage cell, alive during a fill only.
  std::unique_ptr<std::uint8_t[]> FillMap;
  std::int32_t FillDepth = 0;  // cells waiting on the fill's stack
  BlockData FillSource;
  std::int32_t UndoLayer = 0;   // 0 none; else the layer + 1 the snapshot was taken in
  std::int32_t PanelClick = 0;  // a panel button acted on this frame's click
  // The parts the panel shows and the parameter buttons change: into
  // PaletteCells in panel mode 2, into StageGrid in panel mode 1.
  BlockData* ShownBlock = nullptr;
  CharacterData* ShownCharacter = nullptr;
  ItemData* ShownItem = nullptr;
  ParamClipboardRec ParamClipboard;
  ObjectClipboardRec ObjectClipboard;
  std::int32_t PaletteEntry = 0;     // 1..64, edited in panel mode 2
  std::int32_t ParamRow = 0;         // 0..24, of the last parameter button used
  std::int32_t Page = 0;             // 0 base parameters, 1..12 an action page
  std::int32_t PageIndex = 0;        // Page - 1 while Page > 0
  std::uint32_t LastRightPress = 0;  // ms of the last right press that picked nothing
  std::int32_t PickHeld = 0;         // from a double right-click until a left release in the view

  // ---- modes and the frame (edit_scene.cpp)
  void Enter();
  void FadeIn();
  void TopMenu();
  void EditScreen();
  void FadeOutToScene();
  // Whether view cell (column, row) shows a cell of the stage.
  bool IsInStage(int column, int row) const;
  // Scrolls the view to the player start; its view cell comes back through the pointers.
  void CenterViewOnStart(int* column, int* row);
  void ScrollViewByKeys(MenuCursor* cursor);
  void TrackMouseCursor(MenuCursor* cursor, EditWorkRec* work);
  void HandleMouse();
  void CopyRectangleToPattern();
  void PalettePanelPress(int entry);
  void ButtonPass();
  void DrawEditScreen();

  // ---- tools, undo, palette reads, clipboards (edit_tools.cpp)
  void PenTool();
  void FillTool();
  void TurnTool();
  void PickTool();
  void Pen_Parameter_In();
  void FloodFillStep(int x, int y, int patternColumn, int patternRow);
  void SaveUndo();
  void Undo(CellVector& grid);
  void PlaceCharacter(int x, int y, const CharacterData& part);
  BlockData PaletteBlock(int entry);
  CharacterData PaletteCharacter(int entry);
  ItemData PaletteItem(int entry);
  void CopyParams(SD* target);
  void PasteParams(SD* target);
  void CopyObject(SD* target);
  void PasteObject(SD* target);

  // ---- screen buttons and the parameter panel (edit_buttons.cpp)
  bool IsButtonShown(int i) const;
  void ScrollLeftPage(SD* target);
  void ScrollLeftOne(SD* target);
  void ScrollRightOne(SD* target);
  void ScrollRightPage(SD* target);
  void ScrollUpPage(SD* target);
  void ScrollUpOne(SD* target);
  void ScrollDownOne(SD* target);
  void ScrollDownPage(SD* target);
  void OpenMenuButton(SD* target);
  void TestPlayButton(SD* target);
  void SaveButton(SD* target);
  void UndoButton(SD* target);
  void GridButton(SD* target);
  void LayerButton(SD* target);
  void PenToolButton(SD* target);
  void FillToolButton(SD* target);
  void TurnToolButton(SD* target);
  void PickToolButton(SD* target);
  void SavePaletteButton(SD* target);
  void NameButton(SD* target);
  void PrevPage(SD* target);
  void NextPage(SD* target);
  void PrevPaletteEntry(SD* target);
  void NextPaletteEntry(SD* target);
  void ParamButton(SD* target);

  // ---- the parameter steppers (edit_params.cpp)
  // Steps the value at field by its type; the range is the row's description.
  void StepParam(void* field, int step, int row, int type);
  void StepParamU8(void* field, int step, int row);
  void StepParamS16(void* field, int step, int row);
  void StepParamU16(void* field, int step, int row);
  // The description of a row of the shown part of the layer, on the current page.
  ParamInfo ShownParamInfo(int row) const;

  // ---- drawing (edit_drawing.cpp)
  void DrawTopMenuText(SD* target);
  void DrawStatusLine(SD* target);
  void DrawViewBackground(SD* target);
  void DrawViewBlocks(SD* target);
  void DrawViewCharacters(SD* target);
  void DrawViewItems(SD* target);
  void DrawButtons(SD* target, const ScreenButton* table);
  void DrawBlockPalette(SD* target);
  void DrawCharacterPalette(SD* target);
  void DrawItemPalette(SD* target);
  void DrawBlockPage(SD* target, BlockData* part);
  void DrawCharacterPage(SD* target, CharacterData* part);
  void DrawItemPage(SD* target, ItemData* part);
  void DrawCenterMarks(SD* target);
  void DrawGrid(SD* target);
  void DrawPenFrame(SD* target, int paletteNumber);
  void DrawCursorCell(SD* target, const MenuCursor* cursor);
  void DrawMouseHint(SD* target);
  void DrawSwitchUsage(SD* target);
  void DrawSwitchHover(SD* target, int paletteNumber);
  void DrawPenPreview(SD* target);

  // ---- the file choosers (edit_files.cpp)
  // The stage's music, relative to the program folder.
  void SelectBgmFile();
  // 1 when written straight to the current file, else 0 (a chooser was
  // shown, or the write failed).
  int SaveStage(int overwriteAllowed);
  // 0 when the chosen file could not be loaded, else 1.
  int LoadStage();
  int SavePalette();
  int LoadPalette();
  // Remembers the palette "new" starts from in the editor configuration.
  int SelectDefaultPalette();
  // After a load, a resize or "new" the parts the panel showed are gone.
  void ForgetShownParts();

  // ---- the dialogs (edit_dialogs.cpp)
  // The name dialog on one 32-byte palette name; the message dialog on an
  // item's text and pause flag. The callers put the display in dialog mode.
  void EditPaletteName(char* name);
  void EditItemMessage(ItemData* item);

  // ---- stage-settings modes 5..19 (edit_menus.cpp)
  void TimeLimitMenu();
  void ScrollRangeMenu();
  void AutoScrollXMenu();
  void AutoScrollYMenu();
  void BackgroundMenu();
  void WidthMenu();
  void HeightMenu();
  void ClearMenu();
  void BgmMenu();
  void GravityMenu();
  void HitCheckLevelMenu();
  void FrameRateMenu();
  void StartTestPlay();
  void SaveLoadMenu();
  void ReturnMenu();

 private:
  void FillHandlers();
  // The stage cell under the edit cursor.
  int CursorCellX() const;
  int CursorCellY() const;
  // Pastes and copies act on a press of either button.
  bool PanelPressed() const;
  void StampPattern();
  // Back to the top menu on this mode's row.
  void ReturnToTopMenu();
  // One frame of a list menu: the cursor moves over its rows, Cancel goes back
  // to the top menu. True when Decide chose a row, for the caller to act on;
  // a frame that leaves the menu draws nothing.
  bool ListMenuFrame(const ListMenuLayout& list);
  // The menus' shared parts (edit_menus.cpp): decide or cancel leaving a
  // value menu (cancelled tells which), the stage view behind a window, and
  // test play begun from the menu or the button.
  bool LeftValueMenu(bool* cancelled);
  // A value menu that wraps in min..max; true once it has left.
  bool StepWrappingValue(std::int32_t* value, std::int32_t* backup, int min, int max);
  void DrawMenuBackdrop(SD* target, bool fill);
  void BeginTestPlay();
  bool SaveLoadChoice();
  void DrawSaveLoadMenu(SD* target);
  // The button pass's left press, and either press for the buttons that step.
  bool LeftPressed() const;
  bool RightPressed() const;
  // The layer the edit screen shows, by mode.
  int Layer() const { return Mode - EditMode::EditBlocks; }
  // The field of a row of the shown part on the current page, and its type;
  // null when the layer has no shown part.
  void* ShownParamField(int row, int* type);
  void ResetDependentParams(int row);
  void ResetParam(int row);
  // Parts of the parameter pages (edit_pages.cpp).
  void DrawPageFrame(SD* target);
  void DrawActionPreviews(SD* target, const ActionPage& page);
  void DrawBaseHeading(SD* target, const PictureSource& picture, int graphic,
                       const char (*names)[kPaletteNameBytes]);
};

// The rectangle copy's extent on one axis, view-relative, from the drag's
// start s and the cursor c: the first cell and the count, at most limit.
void RectangleSpan(int s, int c, int limit, int* first, int* count);

// The stepping rule on plain ints: from min a step down wraps to max, from
// max a step up to min; anything else moves and is clamped into min..max.
int StepInRange(int value, int step, int min, int max);
// The signed-byte stepper: the stepping rule within min..max.
void StepParamS8(void* field, int step, int min, int max);

// Item parts between their owners (stage cells, undo grid, palette, pattern,
// clipboards): all the fields, and a text of the target's own when the source
// has one and a positive TextLength.
void CopyItemData(ItemData* target, const ItemData* source);
// Replace a clipboard slot with a fresh heap copy; a failed allocation closes
// the program through FatalOutOfMemory and leaves the slot empty.
void ClipBlock(std::unique_ptr<BlockData>* slot, const BlockData* part);
void ClipCharacter(std::unique_ptr<CharacterData>* slot, const CharacterData* part);
void ClipItem(std::unique_ptr<ItemData>* slot, const ItemData* part);
void ClipActionPage(std::unique_ptr<ActionPage>* slot, const ActionPage* page);
