// The editor's screens as pictures, with the program folder's own sheets:
// the top menu, each layer with its palette, the four kinds of parameter
// page, a rectangle being dragged, full screen with its pointer, and the
// settings menus over the view.
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/edit_buttons.hpp"
#include "editor/editor_fixture.hpp"
#include "gfx/font.hpp"
#include "platform/fake/fake_window.hpp"
#include "platform/files.hpp"
#include "stage/stage_globals.hpp"
#include "support/golden_image.hpp"

namespace {

using kztest::PalettePoint;
using kztest::ViewPoint;

// Draws the editor over one dressed stage and compares the result with stored pictures. Before
// each test the fixture switches to the program folder's sheets and fills the stage. The test then
// opens the editor on a layer or a menu, sets the view, and steers it with fake mouse and key
// input or by writing the scene's fields. A Frame or a Tap comes right before each picture, so the
// latest state has been drawn. State asserted on the way shows that the input reached the intended
// page, so a mismatch after it points at the drawing.
class EditScreenImageTest : public kztest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    UseProgramPictures();
    Dress();
  }
  void TearDown() override {
    // MainFont is a global that only some tests create. It is released after each test, while what
    // the base fixture set up is still there.
    MainFont.Release();
    EditorTest::TearDown();
  }

  static void ExpectGolden(const std::string& name) {
    kztest::ExpectGoldenIn(std::filesystem::path(__FILE__).parent_path() / "golden",
                           TestBinaryFolder(), name);
  }
  // ASSERT_TRUE returns from this helper only: when the font cannot be made, the failure is
  // recorded but the calling test runs on.
  static void CreateMainFont() { ASSERT_TRUE(CreateFonts(&MainFont, &DefaultFontDesc, 1)); }

  // A stage with a little of everything in the view: a floor and steps of
  // several blocks, characters facing both ways, an invincible and a
  // block-like one, items, switches in use.
  static void Dress() {
    MakeStage(64, 20, 2, 17);
    for (int x = 0; x < 64; ++x) {
      Cell(x, 18).Block = PaletteCells[1 + x % 3].Block;
      Cell(x, 19).Block = PaletteCells[4].Block;
    }
    // The steps climb to the right, one cell each: (8, 17), (9, 16) and so on up to (12, 13), with
    // palette entries 13 to 17.
    for (int i = 0; i < 5; ++i) Cell(8 + i, 17 - i).Block = PaletteCells[13 + i].Block;
    Cell(14, 10).Block = PaletteCells[40].Block;
    Cell(15, 10).Block = PaletteCells[37].Block;
    const int characters[][3] = {{5, 17, 2}, {9, 16, 7}, {12, 13, 12}, {16, 9, 20}, {18, 17, 33}};
    for (const auto& c : characters) {
      CharacterData& part = Cell(c[0], c[1]).Character;
      part = PaletteCells[c[2]].Character;
      // Facing is set after the copy, which would overwrite it. Even entries get 0 and odd ones 1,
      // so entries 7 and 33 face the other way from 2, 12 and 20.
      part.Facing = static_cast<std::uint8_t>(c[2] % 2);
    }
    Cell(12, 13).Character.HitPoints = 255;
    Cell(16, 9).Character.BlockLike = 1;
    for (int i = 0; i < 6; ++i) {
      // Items go to columns 4, 6, up to 14 of row 15, taken from entries 1, 6, up to 26, with
      // switch numbers 1, 4, up to 16.
      ItemData& item = Cell(4 + 2 * i, 15).Item;
      item = PaletteCells[1 + 5 * i].Item;
      item.SwitchOperation = 1;
      item.SwitchNumber = static_cast<std::int8_t>(1 + 3 * i);
    }
    Cell(6, 17).Character.Group = 9;
    StageHeader.InitialSwitches = 0x00000421;
    // The named entries 5, 2 and 3 are the ones EachLayerWithItsPalette clicks on the three
    // layers.
    std::strcpy(PaletteNames.BlockNames[5], "ﾚﾝｶﾞ");
    std::strcpy(PaletteNames.CharacterNames[2], "敵の兵士");
    std::strcpy(PaletteNames.ItemNames[3], "金貨");
  }

  static kztest::Point EditButtonPoint(int i) {
    const ScreenButton& b = EditButtonTable[i];
    return {b.x + b.w / 2, b.y + b.h / 2};
  }
  // Writes the scene directly, so the editor must be open already. With ViewY 5 the view's 15 rows
  // are stage rows 5 to 19, the bottom of the 20-row stage.
  void View(int x, int y) {
    Editor()->ViewX = x;
    Editor()->ViewY = y;
  }
};

TEST_F(EditScreenImageTest, TopMenu) {
  OpenEditor();
  View(0, 5);
  Frame(kDirDown);
  Frame();
  ExpectGolden("edit_top_menu");
}

TEST_F(EditScreenImageTest, EachLayerWithItsPalette) {
  const char* names[3] = {"edit_blocks", "edit_characters", "edit_items"};
  const int entries[3] = {5, 2, 3};
  for (int layer = 0; layer < 3; ++layer) {
    SCOPED_TRACE(names[layer]);
    if (layer == 0) {
      OpenLayer(layer);
    } else {
      // The later layers reuse the open editor. This relies on the three edit modes being
      // consecutive, in the order of the layers.
      Editor()->Mode = EditMode::EditBlocks + layer;
    }
    View(0, 5);
    ClickAt(PalettePoint(entries[layer]));
    MoveTo(ViewPoint(7, 9));
    Frame();
    ExpectGolden(names[layer]);
  }
}

TEST_F(EditScreenImageTest, ABlockPageOfAPaletteEntry) {
  OpenLayer(EditLayer::Blocks);
  CreateMainFont();
  PaletteCells[5].Block.Action = 1;
  PaletteCells[5].Block.ActionValue = 9;
  ClickAt(PalettePoint(5), plat::kMouseRight);
  ASSERT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
  MoveTo({200, 420});
  Frame();
  ExpectGolden("edit_block_page");
}

TEST_F(EditScreenImageTest, ACharacterPageOfAPlacedCharacter) {
  OpenLayer(EditLayer::Characters);
  CreateMainFont();
  View(0, 5);
  EditScene* e = Editor();
  Cell(9, 16).Character.MovePattern = 3;
  // The page is opened by hand instead of by a click, so Panel, PenTarget and ShownCharacter must
  // all be set and name the same cell. The pointer goes there too: view row 11 plus ViewY 5 is
  // stage row 16.
  e->Panel = PanelMode::PlacedObject;
  EditWork.PenTarget = EditCell{9, 16};
  e->ShownCharacter = &Cell(9, 16).Character;
  MoveTo(ViewPoint(9, 11));
  Frame();
  ExpectGolden("edit_character_page");
}

TEST_F(EditScreenImageTest, AnItemPageWithItsMessage) {
  OpenLayer(EditLayer::Items);
  CreateMainFont();
  ItemData& item = PaletteCells[3].Item;
  SetItemText(item, "宝箱を見つけた！中には金貨が入っていた。\r\n次の行");
  item.Damage = -127;
  item.Sound = 2;
  ClickAt(PalettePoint(3), plat::kMouseRight);
  ASSERT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
  MoveTo({200, 420});
  Frame();
  ExpectGolden("edit_item_page");
}

TEST_F(EditScreenImageTest, AnActionPageWithItsPreviews) {
  OpenLayer(EditLayer::Characters);
  CreateMainFont();
  EditScene* e = Editor();
  ActionPage& page = PaletteCells[7].Character.Pages[0];
  page.Type = 1;
  page.UseKey = -1;
  page.Graphic = 4;
  page.AcquiredItem = 12;
  page.Formation = 2;
  page.FormationInfo = 30;
  ClickAt(PalettePoint(7), plat::kMouseRight);
  ASSERT_EQ(e->Panel, PanelMode::PaletteEntry);
  MoveTo(EditButtonPoint(22));
  ClickAt(EditButtonPoint(22));
  ASSERT_EQ(e->Page, 1);
  MoveTo({200, 420});
  Frame();
  ExpectGolden("edit_action_page");
}

TEST_F(EditScreenImageTest, ARectangleBeingDragged) {
  OpenLayer(EditLayer::Blocks);
  View(0, 5);
  ClickAt(PalettePoint(5));
  Clock().now += 1000;
  PressAt(ViewPoint(3, 8), plat::kMouseRight);
  // The button is never released, so the frame catches the drag midway: from stage cell (3, 13) to
  // (10, 18), 8 by 6 cells.
  MoveTo(ViewPoint(10, 13));
  Frame();
  ExpectGolden("edit_rectangle_drag");
}

TEST_F(EditScreenImageTest, FullScreenDrawsItsOwnPointer) {
  // The display set up by the base fixture has to go before Start can set up the full-screen one,
  // and the editor is opened only after that.
  DDRelease();
  ASSERT_TRUE(Start(0, 32, 0));
  OpenLayer(EditLayer::Items);
  View(10, 5);
  Editor()->GridShown = 1;
  // Full screen reads the mouse on the screen, and the fake window is not at
  // the screen's top left.
  const plat::Rect client = plat::fake::Window().ClientRect();
  const kztest::Point p = ViewPoint(5, 6);
  // MoveTo takes window coordinates, so the client origin is subtracted first. With p.x 120 and
  // client.left 100, MoveTo gets 23, which is 123 on the screen, the p.x + 3 asserted below.
  MoveTo({p.x - client.left + 3, p.y - client.top + 2});
  Frame();
  ASSERT_EQ(EditWork.MouseState.X, p.x + 3);
  ExpectGolden("edit_full_screen");
}

TEST_F(EditScreenImageTest, TheTimeMenu) {
  StageHeader.TimeLimit = 300;
  OpenEditor();
  View(0, 5);
  OpenMenu(3);
  Tap(kDirUp);
  ASSERT_EQ(StageHeader.TimeLimit, 310);
  ExpectGolden("edit_time_menu");
}

TEST_F(EditScreenImageTest, TheHitCheckLevelMenu) {
  SetHitCheckLevel(StageHeader, 14);
  OpenEditor();
  View(0, 5);
  OpenMenu(13);
  Tap(kDirUp);
  ASSERT_EQ(StageHeader.HitCheckLevel, 15);
  ExpectGolden("edit_hit_check_menu");
}

TEST_F(EditScreenImageTest, TheScrollRangeMenuChangingALimit) {
  StageHeader.ScrollMinX = 3;
  OpenEditor();
  View(0, 5);
  OpenMenu(4);
  Tap(kDirDown);
  Tap(kDirDown);
  Tap(0, kztest::kDecide);
  // Checked before the next tap because from here the down key changes the limit.
  ASSERT_EQ(Editor()->Step, 2);
  Tap(kDirDown);
  ASSERT_EQ(StageHeader.ScrollMaxX, 44);
  ExpectGolden("edit_scroll_range_menu");
}

TEST_F(EditScreenImageTest, TheBackgroundMenu) {
  OpenEditor();
  View(0, 5);
  OpenMenu(7);
  Tap(kDirDown);
  Tap(kDirDown);
  ASSERT_EQ(MainCursor.Row, 1);
  ExpectGolden("edit_background_menu");
}

TEST_F(EditScreenImageTest, TheSaveAndLoadMenuItsSavedNoteAndItsConfirmation) {
  std::string cwd;
  ASSERT_TRUE(plat::GetCurrentDirectory(&cwd));
  std::snprintf(CurrentStageFiles.CurrentStagePath, kPathBytes, "%s\\s.stgkx443", cwd.c_str());
  OpenEditor();
  View(0, 5);
  OpenMenu(16);
  Tap(kDirUp);
  Tap(kDirUp);
  Tap(kDirUp);
  Tap(kDirUp);
  ASSERT_EQ(MainCursor.Row, 3);
  ExpectGolden("edit_save_load_menu");
  // These taps carry on from row 3 asserted above, so adding or moving rows in this menu changes
  // what decide lands on.
  Tap(kDirUp);
  Tap(kDirUp);
  Tap(0, kztest::kDecide);
  ASSERT_EQ(Editor()->Step, 2);
  ExpectGolden("edit_save_load_saved");
  Tap(0, kztest::kDecide);
  Tap(kDirUp);
  Tap(0, kztest::kDecide);
  ASSERT_EQ(Editor()->Step, 3);
  ExpectGolden("edit_save_load_new");
}

}  // namespace
