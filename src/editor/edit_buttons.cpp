#include "editor/edit_buttons.hpp"

#include "editor/edit_scene.hpp"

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
constexpr int kParamRows = 25;

}  // namespace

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
      b.y = 77;
    } else if (row == kParamRows - 1) {
      b.y = 93;
    } else {
      b.y = 109 + 16 * row;
    }
  }
}

bool ButtonHolds(const ScreenButton& button, int x, int y) {
  return button.x <= x && x < button.x + button.w && button.y <= y && y < button.y + button.h;
}

bool EditScene::IsButtonShown(int i) const {
  const bool noObject =
      Panel == PanelMode::Palette || (!ShownBlock && !ShownCharacter && !ShownItem);
  if (noObject && ((i >= 20 && i <= 28) || (i >= 33 && i <= 82))) return false;
  if (Mode == EditMode::EditBlocks && i >= 49 && i <= 82) return false;
  if (Mode == EditMode::EditCharacters || Mode == EditMode::EditItems) {
    if (Page == 0 && i >= 79 && i <= 82) return false;
    if (Page > 0 && i == 20) return false;
  }
  if (Panel != PanelMode::PaletteEntry && (i == 23 || i == 24)) return false;
  if (Panel == PanelMode::Palette && (i == 20 || i == 21 || i == 22)) return false;
  if (Panel == PanelMode::PlacedObject || Panel == PanelMode::PaletteEntry) {
    if (i == 19) return false;
    if (Mode == EditMode::EditBlocks && (i == 21 || i == 22)) return false;
  }
  return true;
}

// Each handler acts only on the presses it looks for, so one that does
// nothing yet is a button that ignores its clicks. The copy and paste
// buttons (25..28) are in edit_tools.cpp.
void EditScene::ScrollLeftPage(SD*) {}
void EditScene::ScrollLeftOne(SD*) {}
void EditScene::ScrollRightOne(SD*) {}
void EditScene::ScrollRightPage(SD*) {}
void EditScene::ScrollUpPage(SD*) {}
void EditScene::ScrollUpOne(SD*) {}
void EditScene::ScrollDownOne(SD*) {}
void EditScene::ScrollDownPage(SD*) {}
void EditScene::OpenMenuButton(SD*) {}
void EditScene::TestPlayButton(SD*) {}
void EditScene::SaveButton(SD*) {}
void EditScene::UndoButton(SD*) {}
void EditScene::GridButton(SD*) {}
void EditScene::LayerButton(SD*) {}
void EditScene::PenToolButton(SD*) {}
void EditScene::FillToolButton(SD*) {}
void EditScene::TurnToolButton(SD*) {}
void EditScene::PickToolButton(SD*) {}
void EditScene::SavePaletteButton(SD*) {}
void EditScene::NameButton(SD*) {}
void EditScene::PrevPage(SD*) {}
void EditScene::NextPage(SD*) {}
void EditScene::PrevPaletteEntry(SD*) {}
void EditScene::NextPaletteEntry(SD*) {}
void EditScene::ParamButton(SD*) {}
