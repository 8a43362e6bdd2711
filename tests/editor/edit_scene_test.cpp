// The editor's modes, its entry and exit, the view geometry and the keys.
#include "editor/edit_scene.hpp"

#include <string>
#include <vector>

#include "core/music.hpp"
#include "editor/editor_fixture.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "game/game_globals.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_music.hpp"
#include "platform/files.hpp"

namespace {

using kztest::kCancel;
using kztest::kDecide;
using kztest::Point;

class EditSceneTest : public kztest::EditorTest {
 protected:
  // A colour the editor never fills with, to tell a drawn frame from an undrawn one.
  static void MarkBackBuffer() { DDFillSurface(&BackBuffer, 200); }
  // One pixel is enough: if it still has the marker colour after a frame, that frame did not draw
  // there.
  std::uint32_t Marked() { return PixelOf(&BackBuffer, 5, 5); }
};

TEST_F(EditSceneTest, TheFadeInTakesSixteenFramesThenTheTopMenu) {
  // Both values must be set before the first frame, which makes the editor and reads where it was
  // entered from.
  SceneEntryKind = kSceneSelect;
  CurrentScene = kSceneEditor;
  for (int i = 1; i <= 15; ++i) {
    // Decide and cancel take turns, to show that neither of them cuts the fade short.
    Frame(0, i % 2 ? kDecide : kCancel);
    ASSERT_EQ(Editor()->Mode, EditMode::FadeIn) << "frame " << i;
  }
  Frame();
  EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
}

TEST(TopMenuTextTest, EighteenRowsEachStartingWithTheArrowsBlank) {
  const std::string text = TopMenuText;
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(text.substr(start, end - start));
  }
  // The last row has no line break after it, so the loop leaves it over.
  rows.push_back(text.substr(start));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kTopMenuRows));
  for (const std::string& row : rows) EXPECT_EQ(row[0], ' ');
  EXPECT_EQ(rows[0], " ^ﾌﾞﾛｯｸ@ﾉﾊｲﾁ");
  EXPECT_EQ(rows[11], " BGMﾉｾｯﾃｲ");
  EXPECT_EQ(rows[17], " ﾓﾄﾞﾙ");
  // In UTF-8 each of these characters would take three bytes and the check would fail.
  EXPECT_EQ(static_cast<unsigned char>(rows[17][1]), 0xD3u) << "half-width katakana, one byte each";
}

TEST_F(EditSceneTest, TheTopMenuWrapsAndPlacesTheArrowBesideItsRow) {
  OpenEditor();
  EXPECT_EQ(MainCursor.Row, 0);
  Frame(kDirUp);
  EXPECT_EQ(MainCursor.Row, 17);
  EXPECT_EQ(MainCursor.X, 400);
  // Rows are 16 pixels apart from y 48, so the last row is at 320.
  EXPECT_EQ(MainCursor.Y, 48 + 16 * 17);
  EXPECT_TRUE(Played(SoundId::CursorMove));
  // A frame without a direction lets go of the key, so the next one counts as a new press.
  Frame();
  Frame(kDirDown);
  EXPECT_EQ(MainCursor.Row, 0);
  EXPECT_EQ(MainCursor.Y, 48);
}

TEST_F(EditSceneTest, DecideOnALayerRowStartsItsEditScreenAfresh) {
  OpenEditor();
  EditScene* e = Editor();
  // The state is filled with leftovers from an earlier edit; entering a layer must reset all of it
  // except the saved cursor, which becomes the edit cursor.
  e->UndoLayer = 2;
  e->Panel = PanelMode::PlacedObject;
  e->Tool = EditTool::Pick;
  e->ParamRow = 5;
  e->Page = 4;
  e->PageIndex = 3;
  EditWork.PenShape = PenShape::RectangleDrag;
  MainCursor.SavedColumn = 7;
  MainCursor.SavedRow = 9;
  // One step down from row 0 reaches row 1, the characters.
  Frame(kDirDown);
  Frame();
  // The marker goes on after the menu frames, which draw over the back buffer.
  MarkBackBuffer();
  const std::uint32_t mark = Marked();
  Frame(0, kDecide);
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(e->Mode, EditMode::EditCharacters);
  EXPECT_EQ(e->UndoLayer, 0);
  EXPECT_EQ(e->Panel, PanelMode::Palette);
  EXPECT_EQ(e->Tool, EditTool::Pen);
  EXPECT_EQ(e->ParamRow, 0);
  EXPECT_EQ(e->Page, 0);
  EXPECT_EQ(e->PageIndex, 0);
  EXPECT_EQ(EditWork.PenShape, PenShape::PatternArea);
  EXPECT_EQ(MainCursor.Column, 7);
  EXPECT_EQ(MainCursor.Row, 9);
  EXPECT_EQ(Marked(), mark) << "the decide frame draws nothing";
}

TEST_F(EditSceneTest, CancelInTheTopMenuDoesNothing) {
  OpenEditor();
  Frame(kDirDown);
  Frame();
  Frame(0, kCancel);
  EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
  EXPECT_EQ(MainCursor.Row, 1);
  EXPECT_FALSE(Played(SoundId::Cancel));
}

TEST_F(EditSceneTest, CancelInAnEditScreenReturnsToItsRowAndSavesTheEditCursor) {
  OpenLayer(EditLayer::Items);
  // This is cell (4, 5): (100 - 32) / 16 is 4 and (200 - 112) / 16 is 5, both rounded down.
  MoveTo({100, 200});
  Frame();
  ASSERT_EQ(MainCursor.Column, 4);
  MarkBackBuffer();
  const std::uint32_t mark = Marked();
  Frame(0, kCancel);
  EXPECT_TRUE(Played(SoundId::Cancel));
  EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
  // The menu opens on the row of the layer just left, so a single decide goes back into it.
  EXPECT_EQ(MainCursor.Row, 2);
  EXPECT_EQ(MainCursor.SavedColumn, 4);
  EXPECT_EQ(MainCursor.SavedRow, 5);
  EXPECT_EQ(MainCursor.SavedX, 96);
  EXPECT_EQ(MainCursor.SavedY, 192);
  EXPECT_EQ(Marked(), mark);
  // Back into the layer on the same cell.
  Frame();
  Frame(0, kDecide);
  EXPECT_EQ(Editor()->Mode, EditMode::EditItems);
  EXPECT_EQ(MainCursor.Column, 4);
  EXPECT_EQ(MainCursor.Row, 5);
}

TEST_F(EditSceneTest, EverySettingsRowReturnsToTheTopMenuOnItsOwnRow) {
  // Cancel leaves the menus; music goes back at once (its chooser was
  // cancelled); test play fades out instead.
  OpenEditor();
  for (int row = 3; row < kTopMenuRows; ++row) {
    SCOPED_TRACE(row);
    MainCursor.Row = row;
    Frame(0, kztest::kDecide);
    // Modes follow the menu rows with an offset of 2; row 3 opens mode 5.
    ASSERT_EQ(Editor()->Mode, row + 2);
    if (row == 15) {
      Frame();
      EXPECT_EQ(Editor()->Mode, EditMode::FadeOut);
      // Test play would leave the editor, so the fade and the flag are taken back by hand and the
      // loop can go on with the same editor.
      Editor()->Mode = EditMode::TopMenu;
      TestPlayFlag = 0;
      continue;
    }
    Frame();
    if (row != 11) Tap(0, kztest::kCancel);
    EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
    // The step counter must be back at 0, or the next settings screen would start in the middle.
    EXPECT_EQ(Editor()->Step, 0);
    EXPECT_EQ(MainCursor.Row, row);
  }
  EXPECT_EQ(plat::fake::Dialogs().fileChoosers.size(), 1u);
}

struct FadeOutCase {
  int row;
  int rowAfter;
};

TEST_F(EditSceneTest, TheFadeOutHandsOverToTheNextScene) {
  for (const FadeOutCase c : {FadeOutCase{7, 1}, FadeOutCase{15, 15}, FadeOutCase{0, 1}}) {
    SCOPED_TRACE(c.row);
    kztest::DestroyScenesWithEditor();
    kztest::MakeFreshStage();
    OpenEditor();
    MainCursor.Row = c.row;
    NextScene = kSceneSelect;
    Editor()->Mode = EditMode::FadeOut;
    int frames = 0;
    // The limit of 40 frames keeps the test from hanging if the scene never changes.
    while (CurrentScene == kSceneEditor && frames < 40) {
      Frame();
      ++frames;
    }
    ASSERT_EQ(CurrentScene, kSceneSelect);
    EXPECT_GT(frames, 1);
    // Leaving from row 15, test play, keeps the cursor on 15; from the other two rows it ends on
    // 1.
    EXPECT_EQ(MainCursor.Row, c.rowAfter);
    EXPECT_EQ(SceneEntryKind, kSceneEditor);
    ASSERT_TRUE(Editor());
    // The editor still exists for the rest of this frame. Scenes are exchanged at the start of the
    // next one, so code that runs in between can still meet it.
    EXPECT_EQ(Editor()->Mode, EditMode::Pending);
    Frame();
    EXPECT_FALSE(Editor()) << "the next frame's switch replaces the editor";
    ASSERT_TRUE(kztest::TheScenes.select);
  }
}

// ---- entry and exit

TEST_F(EditSceneTest, TheEditorPlaysItsOwnMusicOnceAcrossReentries) {
  // Stub files with the MIDI header's first four bytes stand at each path in the table, so the
  // player finds something to open.
  for (const MusicRow& row : MusicTable) kztest::WriteFile(plat::ToHostPath(row.Path), "MThd");
  TheMidiPlayer.Enable();
  ASSERT_TRUE(ResizeSound(&TheMidiPlayer, 1));
  std::vector<std::string>& log = plat::fake::Music().log;
  OpenEditor();
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, kMusicEdit);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "open midi\\Edit.mid");
  // Back from test play the same piece plays on.
  TestPlayFlag = 1;
  kztest::DestroyScenesWithEditor();
  OpenEditor(kScenePlay);
  // Entering again adds nothing to the log: the piece was neither closed nor opened a second time.
  EXPECT_EQ(log.size(), 2u);
  TheMidiPlayer.CloseAll();
}

TEST_F(EditSceneTest, FromTheSelectSceneThePaletteChoicesStartAtZero) {
  // The 9 is left over from an earlier visit, and entry from the select scene has to clear it.
  EditWork.PatternEntry = 9;
  OpenEditor(kSceneSelect);
  EXPECT_EQ(EditWork.PatternEntry, 0);
  EXPECT_EQ(Editor()->PaletteEntry, 0);
  EXPECT_EQ(Editor()->ParamRow, 0);
  EXPECT_EQ(Editor()->Page, 0);
  EXPECT_EQ(EditWork.PatternCols, 1);
  EXPECT_EQ(EditWork.PatternRows, 1);
  EXPECT_EQ(Editor()->ViewX, 0);
  EXPECT_FALSE(CloseWasPosted());
}

TEST_F(EditSceneTest, BackFromTestPlayTheViewCentresOnThePlayer) {
  MakeStage(64, 30, 40, 25);
  OpenEditor(kScenePlay);
  // The view starts 10 columns left of the player, 40 - 10 = 30. Its top row is held at 30 - 15 =
  // 15, the last that fits, so the player at row 25 is on view row 10.
  EXPECT_EQ(Editor()->ViewX, 30);
  EXPECT_EQ(Editor()->ViewY, 15);
  EXPECT_EQ(MainCursor.SavedColumn, 10);
  EXPECT_EQ(MainCursor.SavedRow, 10);
  EXPECT_EQ(MainCursor.Row, 0) << "the top menu opens on row 0";
  // The saved cursor is the edit cursor of every layer.
  Frame(0, kDecide);
  EXPECT_EQ(MainCursor.Column, 10);
  EXPECT_EQ(MainCursor.Row, 10);
}

TEST_F(EditSceneTest, TheViewNearTheStageEdgesStaysInsideTheStage) {
  struct Case {
    int px, py, viewX, viewY, column, row;
  };
  // At the far corner the view stops at 64 - 20 = 44 and 30 - 15 = 15, which puts the player on
  // the last view cell (19, 14).
  for (const Case c : {Case{3, 2, 0, 0, 3, 2}, Case{63, 29, 44, 15, 19, 14}}) {
    SCOPED_TRACE(c.px);
    kztest::DestroyScenesWithEditor();
    kztest::MakeFreshStage();
    MakeStage(64, 30, c.px, c.py);
    OpenEditor(kScenePlay);
    EXPECT_EQ(Editor()->ViewX, c.viewX);
    EXPECT_EQ(Editor()->ViewY, c.viewY);
    EXPECT_EQ(MainCursor.SavedColumn, c.column);
    EXPECT_EQ(MainCursor.SavedRow, c.row);
  }
}

TEST_F(EditSceneTest, EnteringClearsEverySwitchMask) {
  for (StageCell& c : StageGrid) c.Block.SwitchMask = 0xDEADBEEF;
  OpenEditor();
  for (const StageCell& c : StageGrid) ASSERT_EQ(c.Block.SwitchMask, 0u);
}

TEST_F(EditSceneTest, TheEditorMakesItsEighteenSurfacesAndReleasesThemWithTheStage) {
  // One text sits in the stage and one in the palette, because only the first may disappear with
  // the editor. The count taken next includes both.
  SetItemText(Cell(3, 3).Item, "stage text");
  SetItemText(PaletteCells[14].Item, "palette text");
  const long texts = ItemText::LiveCount();
  OpenLayer(EditLayer::Items);
  for (int id : EditorSurfaceIds) EXPECT_NE(SurfaceSlots[id].lpDDS, nullptr) << id;
  // Texts in the pen, the undo grid and a clipboard.
  PressAt(kztest::PalettePoint(14));
  ReleaseAt(kztest::PalettePoint(14));
  // The stamp takes an undo snapshot, with its own copy of the stage's text, and puts the pen's
  // text into cell (5, 5).
  PressAt(kztest::ViewPoint(5, 5));
  Frame();
  ReleaseAt(kztest::ViewPoint(5, 5));
  ASSERT_TRUE(Cell(5, 5).Item.Text);
  ClipItem(&Editor()->ObjectClipboard.Item, &Cell(5, 5).Item);
  EXPECT_GT(ItemText::LiveCount(), texts + 2);
  kztest::DestroyScenesWithEditor();
  for (int id : EditorSurfaceIds) EXPECT_EQ(SurfaceSlots[id].lpDDS, nullptr) << id;
  EXPECT_EQ(SurfaceSlots[30].lpDDS, nullptr) << "the stage background";
  EXPECT_EQ(StageHeader.Width, 0);
  EXPECT_EQ(StageHeader.Height, 0);
  EXPECT_TRUE(StageGrid.empty());
  EXPECT_TRUE(UndoGrid.empty());
  // Everything the editor copied is gone, and so is the stage's own text: one less than before it
  // opened.
  EXPECT_EQ(ItemText::LiveCount(), texts - 1) << "only the palette keeps its text";
}

TEST_F(EditSceneTest, ForTestPlayTheStageOutlivesTheEditor) {
  SetItemText(Cell(3, 3).Item, "stage text");
  OpenEditor();
  const long texts = ItemText::LiveCount();
  // The flag must be set before the editor is destroyed, since that is when it decides whether the
  // stage goes too.
  TestPlayFlag = 1;
  kztest::DestroyScenesWithEditor();
  EXPECT_EQ(StageHeader.Width, 32);
  EXPECT_EQ(StageGrid.size(), 480u);
  // The undo grid stays along with the stage, at 32 x 15 = 480 cells.
  EXPECT_EQ(UndoGrid.size(), 480u);
  EXPECT_STREQ(Cell(3, 3).Item.Text.Get(), "stage text");
  EXPECT_EQ(ItemText::LiveCount(), texts);
}

TEST_F(EditSceneTest, ASurfaceThatCannotBeMadeClosesTheProgram) {
  // The bitmap goes before the first frame, because the surfaces are made on entry. The failure
  // posts a close message and the frame still finishes in FadeIn.
  std::filesystem::remove("bmp/Block.bmp");
  SceneEntryKind = kSceneSelect;
  CurrentScene = kSceneEditor;
  Frame();
  EXPECT_EQ(Editor()->Mode, EditMode::FadeIn);
  EXPECT_TRUE(CloseWasPosted());
  EXPECT_TRUE(Has(Debug(), "DDCreateSurfaceFromBitmapList Error"));
}

// ---- view geometry

TEST_F(EditSceneTest, TheMouseInTheViewPicksTheEditCursorsCell) {
  OpenLayer(EditLayer::Blocks);
  MoveTo({100, 200});
  Frame();
  EXPECT_EQ(MainCursor.Column, 4);
  EXPECT_EQ(MainCursor.Row, 5);
  EXPECT_EQ(MainCursor.X, 96);
  EXPECT_EQ(MainCursor.Y, 192);
  // These points lie just past the view's edges, or further to the right. The view covers x 32 to
  // 351 and y 112 to 351, and outside it the cursor keeps its last cell.
  for (const Point p : {Point{400, 200}, Point{31, 200}, Point{100, 352}, Point{352, 111}}) {
    MoveTo(p);
    Frame();
    EXPECT_EQ(MainCursor.Column, 4) << p.x << "," << p.y;
    EXPECT_EQ(MainCursor.Row, 5);
  }
  MoveTo({351, 351});
  Frame();
  EXPECT_EQ(MainCursor.Column, 19);
  EXPECT_EQ(MainCursor.Row, 14);
}

TEST_F(EditSceneTest, PalettePointsNameTheirEntriesColumnByColumn) {
  OpenLayer(EditLayer::Blocks);
  struct Case {
    Point p;
    int entry;
  };
  // Entries are 32 pixels square from (448, 64), 13 to a column. (500, 100) is column 1, row 1, so
  // 13 + 1 = 14; (607, 479) is the last pixel of column 4, row 12, so 52 + 12 = 64.
  for (const Case c : {Case{{500, 100}, 14}, Case{{607, 479}, 64}, Case{{448, 64}, 0},
                       Case{{479, 95}, 0}, Case{{480, 64}, 13}, Case{{448, 96}, 1}}) {
    SCOPED_TRACE(c.entry);
    ClickAt(c.p);
    EXPECT_EQ(EditWork.PatternEntry, c.entry);
    EXPECT_EQ(EditWork.PenPattern.Blocks[0][0],
              PaletteCells[static_cast<std::size_t>(c.entry)].Block);
  }
}

TEST_F(EditSceneTest, TheSwitchStripTogglesTheInitialSwitches) {
  OpenLayer(EditLayer::Blocks);
  // Switches are 16 pixels wide from x 24: (107 - 24) / 16 is 5, so bit 5 flips. The later click
  // at x 110 hits the same switch and clears it again.
  ClickAt({107, 30});
  EXPECT_EQ(StageHeader.InitialSwitches, 1u << 5);
  ClickAt({535, 39});
  EXPECT_EQ(StageHeader.InitialSwitches, (1u << 5) | (1u << 31));
  ClickAt({24, 24});
  EXPECT_EQ(StageHeader.InitialSwitches, (1u << 5) | (1u << 31) | 1u);
  ClickAt({110, 25});
  EXPECT_EQ(StageHeader.InitialSwitches, (1u << 31) | 1u);
  // Outside the strip, and a right press in it, change nothing.
  ClickAt({536, 30});
  // The strip covers y 24 to 39, so 40 is the first row below it, as x 536 was the first column to
  // its right.
  ClickAt({200, 40});
  ClickAt({200, 30}, plat::kMouseRight);
  EXPECT_EQ(StageHeader.InitialSwitches, (1u << 31) | 1u);
}

TEST_F(EditSceneTest, AStripPressPlaysDecide) {
  OpenLayer(EditLayer::Blocks);
  PressAt({107, 30});
  EXPECT_TRUE(Played(SoundId::Decide));
}

// ---- keys

class EditSceneKeysTest : public EditSceneTest {
 protected:
  void SetUp() override {
    EditSceneTest::SetUp();
    // On this stage the view can move to x 44 and y 15 at most, the limits the tests below run
    // into.
    MakeStage(64, 30, 1, 28);
    OpenLayer(EditLayer::Blocks);
    // With the mouse in the view, each frame would put the edit cursor under it and hide what the
    // keys do.
    MoveTo(kztest::kAwayPoint);
    Frame();
  }
  // One keyboard frame with the view at (x, y), the keys released afterwards.
  void Step(int x, int y, std::uint16_t directions, bool ctrl) {
    Editor()->ViewX = x;
    Editor()->ViewY = y;
    Key(plat::VK_CONTROL, ctrl);
    Frame(directions);
    // Sound and cursor are noted before the second frame, which only releases the keys.
    moved_ = Played(SoundId::CursorMove);
    cursorX_ = MainCursor.X;
    Key(plat::VK_CONTROL, false);
    Frame();
  }
  bool moved_ = false;
  int cursorX_ = 0;
};

TEST_F(EditSceneKeysTest, AtTheEdgesTheKeysOnlyPlayTheirSound) {
  // 999 is no cell's position, so any new placing of the cursor would show.
  MainCursor.X = 999;
  Step(0, 0, kDirLeft, false);
  EXPECT_TRUE(moved_);
  EXPECT_EQ(Editor()->ViewX, 0);
  EXPECT_EQ(cursorX_, 999) << "the cursor stays put";
  Step(44, 0, kDirRight, false);
  EXPECT_TRUE(moved_);
  EXPECT_EQ(Editor()->ViewX, 44);
  Step(0, 0, kDirUp, false);
  EXPECT_EQ(Editor()->ViewY, 0);
  Step(0, 15, kDirDown, false);
  EXPECT_EQ(Editor()->ViewY, 15);
}

// One axis moves per frame. Right goes before down, up before down and left before right.
TEST_F(EditSceneKeysTest, WithoutCtrlTheFirstDirectionMovesOneCell) {
  Step(10, 5, kDirRight | kDirDown, false);
  EXPECT_EQ(Editor()->ViewX, 11);
  EXPECT_EQ(Editor()->ViewY, 5);
  Step(10, 5, kDirUp | kDirDown, false);
  EXPECT_EQ(Editor()->ViewY, 4);
  Step(10, 5, kDirLeft | kDirRight, false);
  EXPECT_EQ(Editor()->ViewX, 9);
  Step(10, 5, kDirDown, false);
  EXPECT_EQ(Editor()->ViewY, 6);
}

// A page is the size of the view, 20 columns or 15 rows, and both axes move in the same frame.
// From (5, 2) right and down gives 25 and 17, and 17 is held at 15.
TEST_F(EditSceneKeysTest, WithCtrlEveryDirectionMovesAPageUpToTheEdge) {
  Step(40, 10, kDirRight, true);
  EXPECT_EQ(Editor()->ViewX, 44);
  Step(40, 10, kDirDown, true);
  EXPECT_EQ(Editor()->ViewY, 15);
  Step(25, 12, kDirLeft | kDirUp, true);
  EXPECT_EQ(Editor()->ViewX, 5);
  EXPECT_EQ(Editor()->ViewY, 0);
  Step(5, 2, kDirRight | kDirDown, true);
  EXPECT_EQ(Editor()->ViewX, 25);
  EXPECT_EQ(Editor()->ViewY, 15);
  Step(3, 3, kDirLeft, true);
  EXPECT_EQ(Editor()->ViewX, 0);
}

TEST_F(EditSceneKeysTest, AScrollPlacesTheCursorOnItsCellAgain) {
  MainCursor.Column = 3;
  MainCursor.Row = 4;
  MainCursor.X = 999;
  Step(10, 5, kDirRight, false);
  // The position is worked out again from the cell: 32 + 3 * 16 is 80 and 112 + 4 * 16 is 176.
  // Column and row stay, so the cursor keeps its place on screen while the stage moves under it.
  EXPECT_EQ(cursorX_, 80);
  EXPECT_EQ(MainCursor.Y, 176);
}

}  // namespace
