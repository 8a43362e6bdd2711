// The name dialog and the message dialog. Until they are in, neither opens
// and the name and the item stay as they are.
#include "editor/edit_scene.hpp"

void EditScene::EditPaletteName(char*) {}

void EditScene::EditItemMessage(ItemData*) {}
