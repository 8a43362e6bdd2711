// The handler table, the screen buttons' rectangles, which of them are live,
// and what the view, toolbar and panel buttons do when they are clicked.
#include "editor/edit_buttons.hpp"

#include <cstring>
#include <set>
#include <string>

#include "core/scene_ids.hpp"
#include "editor/editor_fixture.hpp"
#include "game/game_globals.hpp"

namespace {

using kztest::Point;

// Drives the buttons through the fixture's mouse calls, or sets the scene's fields directly when
// only the set of live buttons matters. The tests name buttons by their index in EditButtonTable:
// 0 to 7 scroll, 8 to 13 are menu, test play, save, undo, grid and layer, 15 to 18 choose tools,
// 19 saves the palette, and 20 to 28 and 33 to 82 belong to the panel.
class EditButtonsTest : public kztest::EditorTest {
 protected:
  // The live buttons among 19..82 for a layer, panel mode and page; 29..32
  // count as live but have no size.
  std::set<int> Live(int layer, int panel, int page, bool shown = true) {
    EditScene* e = Editor();
    // Relies on the three edit modes being consecutive from EditBlocks, in the order of EditLayer.
    e->Mode = EditMode::EditBlocks + layer;
    e->Panel = panel;
    e->Page = page;
    StageCell& cell = PaletteCells[5];
    e->ShownBlock = shown ? &cell.Block : nullptr;
    e->ShownCharacter = shown ? &cell.Character : nullptr;
    e->ShownItem = shown ? &cell.Item : nullptr;
    std::set<int> live;
    for (int i = 19; i < kScreenButtons; ++i) {
      if (i >= 29 && i <= 32) continue;
      if (e->IsButtonShown(i)) live.insert(i);
    }
    return live;
  }
  // Both ends are included and more is merged in, so calls nest: Range(0, 18, Range(20, 78)) is 0
  // to 78 without 19.
  static std::set<int> Range(int first, int last, std::set<int> more = {}) {
    for (int i = first; i <= last; ++i) more.insert(i);
    return more;
  }
  // Every live button, 29..32 included.
  static std::set<int> AllLive() {
    // Unlike Live, this changes nothing in the scene and starts from button 0, so a test has to
    // set mode, panel and page beforehand.
    std::set<int> live;
    for (int i = 0; i < kScreenButtons; ++i) {
      if (Editor()->IsButtonShown(i)) live.insert(i);
    }
    return live;
  }
  static Point Centre(int i) {
    const ScreenButton& b = EditButtonTable[i];
    return {b.x + b.w / 2, b.y + b.h / 2};
  }
  // A click on button i with either mouse button: the press frame, then the release.
  void Click(int i, int button = plat::kMouseLeft) { ClickAt(Centre(i), button); }
  // Panel mode 2 on palette entry e, as a right click on the palette leaves it.
  void EditEntry(int e) {
    EditScene* s = Editor();
    s->Panel = PanelMode::PaletteEntry;
    s->PaletteEntry = e;
    s->ShownBlock = &PaletteCells[e].Block;
    s->ShownCharacter = &PaletteCells[e].Character;
    s->ShownItem = &PaletteCells[e].Item;
  }
};

// Button i has its handler at slot i + 21: slot 21 is button 0, slot 35 is button 14, and slots 46
// to 49 are the clipboard buttons 25 to 28. Inserting a slot before them would shift the buttons
// onto each other's actions.
TEST_F(EditButtonsTest, TheHandlerTableHasItsSlotsInPlace) {
  OpenEditor();
  const EditScene* e = Editor();
  EXPECT_EQ(e->Handlers[0].Run, &EditScene::FadeIn);
  EXPECT_EQ(e->Handlers[1].Run, &EditScene::TopMenu);
  for (int slot : {2, 3, 4}) EXPECT_EQ(e->Handlers[slot].Run, &EditScene::EditScreen);
  EXPECT_EQ(e->Handlers[5].Run, &EditScene::TimeLimitMenu);
  EXPECT_EQ(e->Handlers[17].Run, &EditScene::StartTestPlay);
  EXPECT_EQ(e->Handlers[19].Run, &EditScene::ReturnMenu);
  EXPECT_EQ(e->Handlers[20].Run, &EditScene::FadeOutToScene);
  EXPECT_EQ(e->Handlers[21].Press, &EditScene::ScrollLeftPage);
  EXPECT_EQ(e->Handlers[35].Press, nullptr) << "button 14";
  EXPECT_EQ(e->Handlers[46].Press, &EditScene::CopyParams);
  EXPECT_EQ(e->Handlers[47].Press, &EditScene::PasteParams);
  EXPECT_EQ(e->Handlers[48].Press, &EditScene::CopyObject);
  EXPECT_EQ(e->Handlers[49].Press, &EditScene::PasteObject);
  // These belong to buttons 29 to 32, which count as live but have no size, so no click can land
  // on them.
  for (int slot = 50; slot <= 53; ++slot) {
    EXPECT_EQ(e->Handlers[slot].Press, nullptr) << slot;
    EXPECT_EQ(e->Handlers[slot].Run, nullptr) << slot;
  }
  // Slots 54 to 103 are buttons 33 to 82: 25 parameter rows of two buttons each, sharing one
  // handler.
  for (int slot = 54; slot <= 103; ++slot)
    EXPECT_EQ(e->Handlers[slot].Press, &EditScene::ParamButton);
  EXPECT_EQ(e->Handlers[104].Run, &EditScene::PenTool);
  EXPECT_EQ(e->Handlers[105].Run, &EditScene::FillTool);
  EXPECT_EQ(e->Handlers[106].Run, &EditScene::TurnTool);
  EXPECT_EQ(e->Handlers[107].Run, &EditScene::PickTool);
}

// Buttons come in pairs, odd at x 484 and even at x 500. Row n = (i - 33) / 2 lies at y = 109 +
// 16n, so button 77 is row 22 at 109 + 352 = 461. The last two rows break this: 79 to 82 sit above
// the first row, at 77 and 93.
TEST_F(EditButtonsTest, TheParameterButtonsAreLaidOutInRows) {
  OpenEditor();
  struct Case {
    int i, x, y, srcY;
  };
  for (const Case c : {Case{33, 484, 109, 0}, Case{34, 500, 109, 16}, Case{35, 484, 125, 0},
                       Case{77, 484, 461, 0}, Case{78, 500, 461, 16}, Case{79, 484, 77, 0},
                       Case{80, 500, 77, 16}, Case{81, 484, 93, 0}, Case{82, 500, 93, 16}}) {
    const ScreenButton& b = EditButtonTable[c.i];
    EXPECT_EQ(b.x, c.x) << c.i;
    EXPECT_EQ(b.y, c.y) << c.i;
    EXPECT_EQ(b.w, 16) << c.i;
    EXPECT_EQ(b.h, 16) << c.i;
    EXPECT_EQ(b.srcX, 384) << c.i;
    EXPECT_EQ(b.srcY, c.srcY) << c.i;
  }
  for (int i = 29; i <= 32; ++i) EXPECT_FALSE(ButtonHolds(EditButtonTable[i], 0, 0)) << i;
  EXPECT_FALSE(ButtonHolds(EditButtonTable[14], 224, 440));
  // Right and bottom edges are exclusive: the button covers x up to 635 and y up to 135, so 636
  // and 136 fall outside.
  EXPECT_TRUE(ButtonHolds(EditButtonTable[25], 604, 120));
  EXPECT_TRUE(ButtonHolds(EditButtonTable[25], 635, 135));
  EXPECT_FALSE(ButtonHolds(EditButtonTable[25], 636, 135));
  EXPECT_FALSE(ButtonHolds(EditButtonTable[25], 604, 136));
}

// In these sets 20 is the name, 21 and 22 turn pages, 23 and 24 step through palette entries, 25
// to 28 are the clipboards, and the parameter rows start at 33. Blocks have 8 rows (33 to 48) and
// no page buttons; page 0 of a character has 23 rows (33 to 78).
TEST_F(EditButtonsTest, WhichButtonsLiveFollowsThePanel) {
  OpenEditor();
  // The palette panel: the palette-save button, no panel buttons.
  EXPECT_EQ(Live(EditLayer::Blocks, PanelMode::Palette, 0), std::set<int>{19});
  EXPECT_EQ(Live(EditLayer::Items, PanelMode::Palette, 3), std::set<int>{19});
  // A placed object shows its name, pages and clipboards, no entry steppers.
  EXPECT_EQ(Live(EditLayer::Blocks, PanelMode::PlacedObject, 0),
            Range(33, 48, {20, 25, 26, 27, 28}));
  EXPECT_EQ(Live(EditLayer::Characters, PanelMode::PlacedObject, 0),
            Range(33, 78, {20, 21, 22, 25, 26, 27, 28}));
  // An action page has all 25 rows and no name.
  EXPECT_EQ(Live(EditLayer::Items, PanelMode::PlacedObject, 4),
            Range(33, 82, {21, 22, 25, 26, 27, 28}));
  // A palette entry has its steppers too.
  EXPECT_EQ(Live(EditLayer::Blocks, PanelMode::PaletteEntry, 0),
            Range(33, 48, {20, 23, 24, 25, 26, 27, 28}));
  // Page 1 is an action page, so compared with page 0 the rows reach 82 and the name button 20
  // drops out.
  EXPECT_EQ(Live(EditLayer::Characters, PanelMode::PaletteEntry, 1), Range(21, 28, Range(33, 82)));
  // Nothing shown: only what the palette panel has, less the palette save.
  EXPECT_EQ(Live(EditLayer::Characters, PanelMode::PlacedObject, 0, false), std::set<int>{});
}

}  // namespace

namespace {

TEST_F(EditButtonsTest, LiveButtonsByPanelLayerAndPage) {
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  EXPECT_EQ(AllLive(), Range(0, 19, Range(29, 32)));
  // A placed block: 8 parameter rows, its name and the clipboards.
  e->Panel = PanelMode::PlacedObject;
  e->ShownBlock = &PaletteCells[3].Block;
  EXPECT_EQ(AllLive(), Range(0, 18, Range(25, 48, {20})));
  // The block's part gone: nothing of the panel.
  e->ShownBlock = nullptr;
  EXPECT_EQ(AllLive(), Range(0, 18, Range(29, 32)));
  e->Mode = EditMode::EditCharacters;
  EditEntry(3);
  EXPECT_EQ(AllLive(), Range(0, 18, Range(20, 78)));
  e->Mode = EditMode::EditItems;
  e->Page = 3;
  EXPECT_EQ(AllLive(), Range(0, 18, Range(21, 82)));
}

// The limits follow from a view of 20 by 15 cells: on a 64 by 30 stage ViewX ends at 64 - 20 = 44
// and ViewY at 30 - 15 = 15. Buttons 1, 2, 5 and 6 move by one cell, the others by a larger step,
// 20 cells sideways, so 40 + 20 is cut to 44.
TEST_F(EditButtonsTest, TheScrollBarsMoveTheViewWithinTheStage) {
  MakeStage(64, 30, 1, 28);
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  struct Case {
    int button, fromX, fromY, toX, toY;
  };
  for (const Case c :
       {Case{3, 40, 0, 44, 0}, Case{0, 3, 0, 0, 0}, Case{7, 0, 10, 0, 15}, Case{2, 43, 0, 44, 0},
        Case{2, 44, 0, 44, 0}, Case{1, 5, 0, 4, 0}, Case{1, 0, 0, 0, 0}, Case{4, 0, 14, 0, 0},
        Case{5, 0, 1, 0, 0}, Case{6, 0, 14, 0, 15}, Case{6, 0, 15, 0, 15}, Case{0, 30, 2, 10, 2}}) {
    SCOPED_TRACE(c.button);
    e->ViewX = c.fromX;
    e->ViewY = c.fromY;
    PressAt(Centre(c.button));
    EXPECT_TRUE(Played(SoundId::CursorMove));
    EXPECT_EQ(e->ViewX, c.toX);
    EXPECT_EQ(e->ViewY, c.toY);
    ReleaseAt(Centre(c.button));
    EXPECT_EQ(e->ViewX, c.toX) << "only a press moves the view";
  }
  // A right click moves nothing.
  e->ViewX = 10;
  Click(3, plat::kMouseRight);
  EXPECT_EQ(e->ViewX, 10);
}

TEST_F(EditButtonsTest, UndoWithoutASnapshotIsRefused) {
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  const CellVector before = StageGrid;
  PressAt(Centre(11));
  EXPECT_TRUE(Played(SoundId::Error));
  EXPECT_FALSE(Played(SoundId::Decide));
  EXPECT_EQ(StageGrid, before);
  ReleaseAt(Centre(11));
  // With a snapshot the button undoes.
  e->SaveUndo();
  e->UndoLayer = 1;
  // The change has to come after the snapshot; without it the grid would equal before even if the
  // button did nothing.
  Cell(3, 3).Block.Graphic = 9;
  PressAt(Centre(11));
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(StageGrid, before);
}

TEST_F(EditButtonsTest, TheMenuTestPlayGridAndSaveButtons) {
  OpenLayer(EditLayer::Characters);
  EditScene* e = Editor();
  Click(12);
  EXPECT_EQ(e->GridShown, 1);
  Click(12);
  EXPECT_EQ(e->GridShown, 0);
  PressAt(Centre(10));
  EXPECT_TRUE(Played(SoundId::Decide)) << "the save button";
  ReleaseAt(Centre(10));
  PressAt(Centre(19));
  EXPECT_TRUE(Played(SoundId::Decide)) << "the palette's save button";
  ReleaseAt(Centre(19));
  MoveTo(kztest::ViewPoint(6, 4));
  // This frame lets the editor take in cell (6, 4) before the next press moves the mouse to the
  // menu button. The saved column and row must come from here.
  Frame();
  PressAt(Centre(8));
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(e->Mode, EditMode::TopMenu);
  EXPECT_EQ(MainCursor.Row, 0);
  EXPECT_EQ(MainCursor.SavedColumn, 6) << "the edit cursor is kept for the way back";
  EXPECT_EQ(MainCursor.SavedRow, 4);
}

// The press only prepares the test play: it sets the flag, the stage path and the next scene, and
// the mode turns to the fade-out that leads there.
TEST_F(EditButtonsTest, TheTestPlayButtonStartsTheFadeToPlay) {
  std::strcpy(CurrentStageFiles.CurrentStagePath, "user_data\\stgk\\a.stgkx443");
  OpenLayer(EditLayer::Blocks);
  PressAt(Centre(9));
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(TestPlayFlag, 1);
  EXPECT_STREQ(PlayStagePath, "user_data\\stgk\\a.stgkx443");
  EXPECT_EQ(NextScene, kScenePlay);
  EXPECT_EQ(Editor()->Mode, EditMode::FadeOut);
}

TEST_F(EditButtonsTest, TheToolButtons) {
  // Starting on the items layer makes the forced changes visible: fill goes to blocks and turn to
  // characters.
  OpenLayer(EditLayer::Items);
  EditScene* e = Editor();
  Click(16);
  EXPECT_EQ(e->Tool, EditTool::Fill);
  EXPECT_EQ(e->Mode, EditMode::EditBlocks);
  EXPECT_EQ(EditWork.PenShape, PenShape::PatternArea);
  Click(17);
  EXPECT_EQ(e->Tool, EditTool::Turn);
  EXPECT_EQ(e->Mode, EditMode::EditCharacters);
  EXPECT_EQ(EditWork.PenShape, PenShape::SingleCell);
  // State as an earlier pick could leave it, so that choosing the tool has something to clear: the
  // shown part, the panel, the held flag and the target, which becomes (-1, -1).
  e->Panel = PanelMode::PlacedObject;
  e->ShownCharacter = &Cell(2, 2).Character;
  e->PickHeld = 1;
  EditWork.PenTarget = EditCell{2, 2};
  Click(18);
  EXPECT_EQ(e->Tool, EditTool::Pick);
  EXPECT_EQ(EditWork.PenShape, PenShape::PenTarget);
  EXPECT_EQ(EditWork.PenTarget.x, -1);
  EXPECT_EQ(EditWork.PenTarget.y, -1);
  EXPECT_EQ(e->ShownBlock, nullptr);
  EXPECT_EQ(e->ShownCharacter, nullptr);
  EXPECT_EQ(e->ShownItem, nullptr);
  EXPECT_EQ(e->Panel, PanelMode::Palette);
  EXPECT_EQ(e->PickHeld, 0);
  Click(15);
  EXPECT_EQ(e->Tool, EditTool::Pen);
  EXPECT_EQ(EditWork.PenShape, PenShape::PatternArea);
  EXPECT_EQ(e->Mode, EditMode::EditCharacters) << "the pen keeps the layer";
}

TEST_F(EditButtonsTest, TheLayerButtonCyclesTheLayers) {
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  e->Page = 5;
  for (int want : {EditMode::EditCharacters, EditMode::EditItems, EditMode::EditBlocks}) {
    PressAt(Centre(13));
    EXPECT_TRUE(Played(SoundId::Decide));
    EXPECT_EQ(e->Mode, want);
    EXPECT_EQ(e->Page, 0);
    ReleaseAt(Centre(13));
  }
  // Under the fill or the turn tool it is refused.
  for (int tool : {EditTool::Fill, EditTool::Turn}) {
    // Assigned directly and not clicked, since a click on the turn tool would also move the editor
    // to the characters layer.
    e->Tool = tool;
    PressAt(Centre(13));
    EXPECT_TRUE(Played(SoundId::Error));
    EXPECT_EQ(e->Mode, EditMode::EditBlocks);
    ReleaseAt(Centre(13));
  }
  // A palette entry under edit stays under edit.
  e->Tool = EditTool::Pen;
  EditEntry(7);
  Click(13);
  EXPECT_EQ(e->Mode, EditMode::EditCharacters);
  EXPECT_EQ(e->Panel, PanelMode::PaletteEntry);
}

TEST_F(EditButtonsTest, OnAPlacedObjectTheLayerButtonGoesToThePartsTheCellHas) {
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  StageCell& cell = Cell(4, 3);
  cell.Block.Graphic = 5;
  // An empty character makes the button skip that layer: blocks go straight to items, then back to
  // blocks.
  cell.Character = CharacterData{};
  cell.Item.Graphic = 8;
  e->Panel = PanelMode::PlacedObject;
  EditWork.PenTarget = EditCell{4, 3};
  e->ShownBlock = &cell.Block;
  e->Page = 2;
  Click(13);
  EXPECT_EQ(e->Mode, EditMode::EditItems);
  EXPECT_EQ(e->Page, 0);
  EXPECT_EQ(e->ShownItem, &cell.Item);
  EXPECT_EQ(e->ShownBlock, nullptr);
  EXPECT_EQ(e->ShownCharacter, nullptr);
  Click(13);
  EXPECT_EQ(e->Mode, EditMode::EditBlocks);
  EXPECT_EQ(e->ShownBlock, &cell.Block);
  EXPECT_EQ(e->ShownItem, nullptr);
  // A cell with only a block keeps its layer.
  cell.Item.Graphic = 0;
  e->Page = 0;
  Click(13);
  EXPECT_EQ(e->Mode, EditMode::EditBlocks);
  EXPECT_EQ(e->ShownBlock, &cell.Block);
  EXPECT_EQ(e->Panel, PanelMode::PlacedObject);
}

// Pages run from 0 to 12 and both buttons wrap. On the pages after the first, PageIndex is Page -
// 1: page 12 gives 11 and page 1 gives 0.
TEST_F(EditButtonsTest, ThePageButtonsWrapRoundThirteenPages) {
  OpenLayer(EditLayer::Characters);
  EditScene* e = Editor();
  EditEntry(4);
  Click(21);
  EXPECT_EQ(e->Page, 12);
  EXPECT_EQ(e->PageIndex, 11);
  EXPECT_EQ(e->Panel, PanelMode::PaletteEntry) << "a panel button's click keeps the entry";
  Click(22);
  EXPECT_EQ(e->Page, 0);
  Click(22);
  EXPECT_EQ(e->Page, 1);
  EXPECT_EQ(e->PageIndex, 0);
}

TEST_F(EditButtonsTest, ThePaletteEntryButtonsStepAndWrap) {
  OpenLayer(EditLayer::Items);
  EditScene* e = Editor();
  struct Case {
    int button, mouse, from, to;
  };
  // Entries run from 1 to 64. A left click steps by one and wraps; a right click steps by ten but
  // stops at the end first and wraps only from there, so 5 goes to 1, and 1 goes to 64.
  for (const Case c : {Case{23, plat::kMouseLeft, 1, 64}, Case{23, plat::kMouseRight, 5, 1},
                       Case{23, plat::kMouseRight, 1, 64}, Case{24, plat::kMouseRight, 60, 64},
                       Case{24, plat::kMouseRight, 64, 1}, Case{24, plat::kMouseLeft, 9, 10},
                       Case{23, plat::kMouseRight, 30, 20}}) {
    SCOPED_TRACE(std::to_string(c.button) + " from " + std::to_string(c.from));
    EditEntry(c.from);
    e->Page = 3;
    PressAt(Centre(c.button), c.mouse);
    EXPECT_TRUE(Played(SoundId::Decide));
    EXPECT_EQ(e->PaletteEntry, c.to);
    EXPECT_EQ(e->ShownBlock, &PaletteCells[c.to].Block);
    EXPECT_EQ(e->ShownCharacter, &PaletteCells[c.to].Character);
    EXPECT_EQ(e->ShownItem, &PaletteCells[c.to].Item);
    EXPECT_EQ(e->Page, 3);
    ReleaseAt(Centre(c.button), c.mouse);
    EXPECT_EQ(e->Panel, PanelMode::PaletteEntry);
  }
}

TEST_F(EditButtonsTest, TheNameButtonRefusesAGraphicWithoutAName) {
  OpenLayer(EditLayer::Characters);
  EditScene* e = Editor();
  EditEntry(6);
  PressAt(Centre(20));
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(e->PanelClick, 1);
  ReleaseAt(Centre(20));
  // A damaged file's graphic past the 65 names.
  for (int graphic : {65, 100, -3}) {
    // All three values fit std::int8_t. The field is signed and can hold -3, so the name lookup
    // needs a lower bound besides the upper one of 64.
    PaletteCells[6].Character.Graphic = static_cast<std::int8_t>(graphic);
    PressAt(Centre(20));
    EXPECT_TRUE(Played(SoundId::Error)) << graphic;
    EXPECT_FALSE(Played(SoundId::Decide)) << graphic;
    EXPECT_EQ(e->Panel, PanelMode::PaletteEntry);
    ReleaseAt(Centre(20));
  }
}

}  // namespace
