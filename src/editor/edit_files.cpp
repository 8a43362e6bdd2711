// Saving the stage and the palette through the file choosers. Until the
// choosers are in, neither writes anything.
#include "editor/edit_scene.hpp"

int EditScene::SaveStage(int) { return 0; }

int EditScene::SavePalette() { return 0; }
