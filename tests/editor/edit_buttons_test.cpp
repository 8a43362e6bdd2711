// The handler table, the screen buttons' rectangles and which of them are live.
#include "editor/edit_buttons.hpp"

#include <set>
#include <string>

#include "editor/editor_fixture.hpp"

namespace {

class EditButtonsTest : public kztest::EditorTest {
 protected:
  // The live buttons among 19..82 for a layer, panel mode and page; 29..32
  // count as live but have no size.
  std::set<int> Live(int layer, int panel, int page, bool shown = true) {
    EditScene* e = Editor();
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
  static std::set<int> Range(int first, int last, std::set<int> more = {}) {
    for (int i = first; i <= last; ++i) more.insert(i);
    return more;
  }
};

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
  for (int slot = 50; slot <= 53; ++slot) {
    EXPECT_EQ(e->Handlers[slot].Press, nullptr) << slot;
    EXPECT_EQ(e->Handlers[slot].Run, nullptr) << slot;
  }
  for (int slot = 54; slot <= 103; ++slot)
    EXPECT_EQ(e->Handlers[slot].Press, &EditScene::ParamButton);
  EXPECT_EQ(e->Handlers[104].Run, &EditScene::PenTool);
  EXPECT_EQ(e->Handlers[105].Run, &EditScene::FillTool);
  EXPECT_EQ(e->Handlers[106].Run, &EditScene::TurnTool);
  EXPECT_EQ(e->Handlers[107].Run, &EditScene::PickTool);
}

TEST_F(EditButtonsTest, TheParameterButtonsAreLaidOutInRows) {
  OpenEditor();
  struct Case {
    int i, x, y, srcY;
  };
  for (const Case c : {Case{33, 484, 109, 0}, Case{34, 500, 109, 16}, Case{35, 484, 125, 0},
                       Case{78, 500, 461, 16}, Case{79, 484, 77, 0}, Case{80, 500, 77, 16},
                       Case{81, 484, 93, 0}, Case{82, 500, 93, 16}}) {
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
  EXPECT_TRUE(ButtonHolds(EditButtonTable[25], 604, 120));
  EXPECT_TRUE(ButtonHolds(EditButtonTable[25], 635, 135));
  EXPECT_FALSE(ButtonHolds(EditButtonTable[25], 636, 135));
  EXPECT_FALSE(ButtonHolds(EditButtonTable[25], 604, 136));
}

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
  EXPECT_EQ(Live(EditLayer::Characters, PanelMode::PaletteEntry, 1), Range(21, 28, Range(33, 82)));
  // Nothing shown: only what the palette panel has, less the palette save.
  EXPECT_EQ(Live(EditLayer::Characters, PanelMode::PlacedObject, 0, false), std::set<int>{});
}

}  // namespace
