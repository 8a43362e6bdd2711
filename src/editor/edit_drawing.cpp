// What the editor shows. The frames call these in their drawing order; until
// they draw, the editor's screens show the fill colour only.
#include "editor/edit_buttons.hpp"
#include "editor/edit_scene.hpp"

void EditScene::DrawTopMenuText(SD*) {}
void EditScene::DrawStatusLine(SD*) {}
void EditScene::DrawViewBackground(SD*) {}
void EditScene::DrawViewBlocks(SD*) {}
void EditScene::DrawViewCharacters(SD*) {}
void EditScene::DrawViewItems(SD*) {}
void EditScene::DrawButtons(SD*, const ScreenButton*) {}
void EditScene::DrawBlockPalette(SD*) {}
void EditScene::DrawCharacterPalette(SD*) {}
void EditScene::DrawItemPalette(SD*) {}
void EditScene::DrawBlockPage(SD*, const BlockData*) {}
void EditScene::DrawCharacterPage(SD*, const CharacterData*) {}
void EditScene::DrawItemPage(SD*, const ItemData*) {}
void EditScene::DrawCenterMarks(SD*) {}
void EditScene::DrawGrid(SD*) {}
void EditScene::DrawPenFrame(SD*, int) {}
void EditScene::DrawCursorCell(SD*, const MenuCursor*) {}
void EditScene::DrawMouseHint(SD*) {}
void EditScene::DrawSwitchUsage(SD*) {}
void EditScene::DrawSwitchHover(SD*, int) {}
void EditScene::DrawPenPreview(SD*) {}
