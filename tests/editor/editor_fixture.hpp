#pragma once
// The editor runs frame by frame on the fakes as scene 3 beside the game's
// scenes, with the program folder's pictures, a windowed DirectDraw display
// at 32 bits, the fake mouse and the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "core/menu_cursor.hpp"
#include "editor/edit_dialogs.hpp"
#include "editor/edit_drawing.hpp"
#include "editor/edit_menus.hpp"
#include "editor/edit_scene.hpp"
#include "editor/edit_work.hpp"
#include "game/scene_fixture.hpp"
#include "gfx/fade.hpp"
#include "gfx/palette.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/input.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_ops.hpp"

namespace kztest {

inline EditScene* TheEditor = nullptr;

// The shell's scene switch with the editor's slot added: every other scene
// goes before the requested one is made.
inline void SetSceneWithEditor(int n) {
  if (n == kSceneEditor && TheEditor) return;
  if (n != kSceneEditor) {
    delete TheEditor;
    TheEditor = nullptr;
  }
  SetScene(n);  // for scene 3 this only deletes the game's scenes
  if (n == kSceneEditor) TheEditor = new EditScene();
}

inline void DestroyScenesWithEditor() {
  delete TheEditor;
  TheEditor = nullptr;
  DestroyScenes();
}

// Points of the edit screen.
struct Point {
  int x;
  int y;
};
// The screen point of view cell (column, row).
constexpr Point ViewPoint(int column, int row) {
  return {32 + 16 * column + 8, 112 + 16 * row + 8};
}
// The screen point of palette entry e.
constexpr Point PalettePoint(int e) { return {448 + 32 * (e / 13) + 16, 64 + 32 * (e % 13) + 16}; }
constexpr Point kAwayPoint{10, 10};  // on no button, outside the view, the panels and the strip

class EditorTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ClearEditWork();
    ResetMenuBackups();
    ResetEditDialogs();
    WriteEditorPictures();
    ResetEditDrawing();
    MakeFreshStage();
    textsAtStart_ = ItemText::LiveCount();
  }
  void TearDown() override {
    DestroyScenesWithEditor();
    ClearEditWork();
    ResetMenuBackups();
    ResetEditDialogs();
    ResetStageGlobals();
    SceneTest::TearDown();
  }

  // Small stand-ins for every sheet the editor makes and for the stage
  // background: the tests look at what the editor does, not at its pictures,
  // and making the program's own sheets on the software display is slow.
  static void WriteEditorPictures() {
    WriteStartBitmaps();
    SaveBitmap("bmp/Back_Grass.bmp",
               IndexedBitmap(64, 64, [](int x, int y) { return (x / 8 + y / 8) % 2 ? 120 : 16; }));
  }

  // The program folder's own sheets instead of the stand-ins, for tests that
  // look at the pictures; before the editor is opened.
  static void UseProgramPictures() {
    const std::filesystem::path from = TestBinaryFolder().parent_path() / "game" / "bmp";
    for (const char* name :
         {"Palette.bmp", "Window.bmp", "Font32.bmp", "Font16.bmp", "Font10.bmp", "Block.bmp", "Character1.bmp",
          "Character2.bmp", "Character3.bmp", "Character4.bmp", "Shot.bmp", "Item.bmp",
          "Accessory.bmp", "FontSP.bmp", "Back_Grass.bmp"}) {
      std::filesystem::copy_file(from / name, std::filesystem::path("bmp") / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  static EditScene* Editor() { return TheEditor; }
  static plat::fake::FakeInput& Input() { return plat::fake::Input(); }
  static plat::fake::FakeClock& Clock() { return plat::fake::Clock(); }

  // One frame: the scene switch, then the current scene's update.
  void Frame(std::uint16_t directions = 0, std::uint16_t buttons = 0) {
    for (auto& g : SoundGroups) {
      for (auto b : g.Buffers) plat::StopSoundBuffer(b);
    }
    MainInput.Directions = directions;
    MainInput.Buttons = buttons;
    SetSceneWithEditor(CurrentScene);
    if (CurrentScene == kSceneEditor) {
      if (TheEditor) TheEditor->Update();
    } else {
      UpdateCurrentScene();
    }
  }

  // The editor entered from entryKind, up to its top menu. Its first frame
  // runs the enter step; the rest of the fade-in (which has a test of its
  // own) is skipped, as the software display makes each frame slow.
  void OpenEditor(int entryKind = kSceneSelect) {
    SceneEntryKind = entryKind;
    CurrentScene = kSceneEditor;
    Frame();
    ASSERT_TRUE(TheEditor);
    ASSERT_EQ(TheEditor->Mode, EditMode::FadeIn);
    TheEditor->Mode = EditMode::TopMenu;
    ResetFadeState();
    std::copy(std::begin(BasePalette), std::end(BasePalette), std::begin(ScreenPalette));
  }
  // The top menu's row for a layer, chosen: the edit screen of that layer.
  void OpenLayer(int layer) {
    OpenEditor();
    MainCursor.Row = layer;
    Frame(0, kDecide);
    ASSERT_EQ(TheEditor->Mode, EditMode::EditBlocks + layer);
    Frame();  // the frame decide was handled in draws nothing
  }

  // The top menu's row, chosen, and the menu's entering frame: the menu
  // takes keys from the next frame.
  void OpenMenu(int row) {
    MainCursor.Row = row;
    Frame(0, kDecide);
    ASSERT_EQ(TheEditor->Mode, row + 2);
    Frame();
    ASSERT_EQ(TheEditor->Step, 1);
  }
  // A key or button pressed for one frame and released for the next, so
  // that the next press counts again.
  void Tap(std::uint16_t directions, std::uint16_t buttons = 0) {
    Frame(directions, buttons);
    Frame();
  }

  // The mouse. Each call runs one frame with the mouse in that state.
  void MoveTo(Point p) { Input().mouse = plat::Point{p.x, p.y}; }
  void Hold(int button, bool down) { Input().mouseHeld[static_cast<std::size_t>(button)] = down; }
  void PressAt(Point p, int button = plat::kMouseLeft) {
    MoveTo(p);
    Hold(button, true);
    Frame();
  }
  void ReleaseAt(Point p, int button = plat::kMouseLeft) {
    MoveTo(p);
    Hold(button, false);
    Frame();
  }
  void ClickAt(Point p, int button = plat::kMouseLeft) {
    PressAt(p, button);
    ReleaseAt(p, button);
  }
  static void Key(int virtualKey, bool down) {
    if (down) {
      Input().Press(virtualKey);
    } else {
      Input().Release(virtualKey);
    }
  }

  static StageCell& Cell(int x, int y) { return GridCell(x, y); }
  static int PlayerCount() {
    int n = 0;
    for (const StageCell& c : StageGrid) n += c.Character.Kind == CharacterPlayer ? 1 : 0;
    return n;
  }
  // A stage of width x height cells, fresh, with the player at (px, py).
  static void MakeStage(int width, int height, int px, int py) {
    ASSERT_TRUE(SetStageWidth(StageHeader, StageGrid, width, UndoGrid));
    ASSERT_TRUE(SetStageHeight(StageHeader, StageGrid, height, UndoGrid));
    const CellPos old = FindPlayerStart(StageHeader, StageGrid);
    CharacterData player = Cell(old.x, old.y).Character;
    Cell(old.x, old.y).Character = CharacterData{};
    Cell(px, py).Character = player;
  }

  long textsAtStart_ = 0;
};

}  // namespace kztest
