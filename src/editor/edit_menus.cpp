// The stage-settings modes 5..19 of the top menu. Until each has its menu it
// goes straight back to the top menu on its own row.
#include "core/menu_cursor.hpp"
#include "editor/edit_scene.hpp"

void EditScene::ReturnToTopMenu() {
  MainCursor.Row = Mode - 2;
  Mode = EditMode::TopMenu;
  Step = 0;
}

void EditScene::TimeLimitMenu() { ReturnToTopMenu(); }
void EditScene::ScrollRangeMenu() { ReturnToTopMenu(); }
void EditScene::AutoScrollXMenu() { ReturnToTopMenu(); }
void EditScene::AutoScrollYMenu() { ReturnToTopMenu(); }
void EditScene::BackgroundMenu() { ReturnToTopMenu(); }
void EditScene::WidthMenu() { ReturnToTopMenu(); }
void EditScene::HeightMenu() { ReturnToTopMenu(); }
void EditScene::ClearMenu() { ReturnToTopMenu(); }
void EditScene::BgmMenu() { ReturnToTopMenu(); }
void EditScene::GravityMenu() { ReturnToTopMenu(); }
void EditScene::HitCheckLevelMenu() { ReturnToTopMenu(); }
void EditScene::FrameRateMenu() { ReturnToTopMenu(); }
void EditScene::StartTestPlay() { ReturnToTopMenu(); }
void EditScene::SaveLoadMenu() { ReturnToTopMenu(); }
void EditScene::ReturnMenu() { ReturnToTopMenu(); }
