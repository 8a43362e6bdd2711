/*
 * Runs the menu between title and play as a fade-in, a menu and a fade-out, with Mode picking the
 * member function for each update. PlayMode, set by the title scene, decides whether the screen is
 * a course list or the three-row user menu. A decision sets NextScene, after loading the stage if
 * it leads to play, before it returns true; that sends Run to the fade-out, and the end of the
 * fade makes NextScene current. SelectMenuMemory carries the chosen rows over to the next visit.
 */
#include "game/select_menu_scene.hpp"

#include <cstdio>

#include "core/file_dialogs.hpp"
#include "core/input.hpp"
#include "core/main_window.hpp"
#include "core/menu_cursor.hpp"
#include "core/music.hpp"
#include "core/scene_enter.hpp"
#include "core/scene_ids.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/display_present.hpp"
#include "gfx/fade.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "gfx/widgets.hpp"
#include "platform/ddraw_device.hpp"
#include "platform/input.hpp"
#include "platform/window.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"

namespace {

// The three bitmap numbers index SurfaceSlots and must stay the ones listed in Bitmaps, or the
// slots drawn from would not be loaded here.
constexpr int kWindowBitmap = 27;
constexpr int kFontBitmap = 2;
constexpr int kAccessoryBitmap = 26;
constexpr int kCell = 32;
constexpr int kListTop = 128;
constexpr int kVisibleRows = 10;
constexpr int kUserMenuLastRow = 2;
constexpr double kFadeStep = 6.0;

// The values are the rows drawn by DrawUserStageMenu from top to bottom, so a new row needs a
// label there and a higher kUserMenuLastRow.
enum UserMenuRowId { kUserPlay = 0, kUserEdit = 1, kUserBack = 2 };

const char kStageFilter[] =
    "StageFile ( *.stgkx*;*.rplkx*;*.stgk_*;*.rplk_* )\0*.stgkx*;*.rplkx*;*.stgk_*;*.rplk_*\0";

SD* Slot(int n) { return &SurfaceSlots[n]; }

// What the course list shows for the current play mode.
struct CourseListView {
  const char* header;
  const char* label;
  const std::int32_t* best;
  const std::int32_t* cleared;
  int count;
};

// The view points into PlayRecord and copies no table; the count is passed on raw and goes through
// ClampedCount before use.
CourseListView CurrentCourseList() {
  if (PlayMode == kPlayHellStages) {
    return {"^ｽﾃｰｼﾞｾﾚｸﾄ@", "^ｽﾃｰｼﾞ@", PlayRecord.BestHell, PlayRecord.HellCleared,
            PlayRecord.HellOpen};
  }
  return {"^ﾜｰﾙﾄﾞｾﾚｸﾄ@", "^ﾜｰﾙﾄﾞ@", PlayRecord.BestWorld, PlayRecord.WorldCleared,
          PlayRecord.WorldsOpen};
}

// The record keeps its open counts within its tables; a count from anywhere
// else is held to them too.
int ClampedCount(int count) {
  if (count < 0) return 0;
  return count > kCourseTableSize ? kCourseTableSize : count;
}

}  // namespace

SelectMenuScene::SelectMenuScene()
    : Phases{&SelectMenuScene::FadeIn, &SelectMenuScene::Run, &SelectMenuScene::FadeOut},
      Bitmaps{kWindowBitmap, kFontBitmap, kAccessoryBitmap} {}

SelectMenuScene::~SelectMenuScene() {
  for (int n : Bitmaps) DDReleaseSurface(Slot(n));
}

void SelectMenuScene::Update() {
  ApplyAutoRepeat(&MainInput);
  ApplyOneShotButtons(&MainInput, 0xFFFF);
  RunEnterStep(&Mode, [this] { Enter(); });
  if (Mode < 0 || Mode > 2) return;
  const Phase phase = Phases[Mode];
  (this->*phase)();
}

void SelectMenuScene::Enter() {
  PlayMusic(&TheMidiPlayer, 0, kMusicTitle, MusicTable[kMusicTitle].Path,
            MusicTable[kMusicTitle].LoopStart, 0);
  if (!DDCreateSurfaceFromBitmapList(SurfaceSlots, Bitmaps, 3)) {
    throw "DDCreateSurfaceFromBitmapList Error";
  }
  TestPlayFlag = 0;
  // The cycling ramps may have been left turned by the play scene.
  if (DDPalette) DDPalette->SetEntries(0, 192, 62, &BasePalette[192]);
  ListScroll = 0;
  // The user menu has no scroll, so ListScroll stays 0 there; a course row is restored together
  // with the scroll that had it on screen.
  if (PlayMode == kPlayUserStage) {
    MainCursor.Row = SelectMenuMemory.UserMenuRow;
  } else {
    MainCursor.Row = SelectMenuMemory.CourseRow;
    ListScroll = SelectMenuMemory.CourseScroll;
  }
}

void SelectMenuScene::DrawCourseList(SD* target) {
  const CourseListView view = CurrentCourseList();
  const int count = ClampedCount(view.count);
  // With 15 open courses and a scroll of 8, seven rows are drawn; with a scroll of 0, the window
  // holds it to ten. A scroll past the count gives a negative number and the loop draws nothing.
  int rows = count - ListScroll;
  if (rows > kVisibleRows) rows = kVisibleRows;
  SD* font = Slot(kFontBitmap);
  DrawBitmapText(target, 128, 32, kCell, kCell, font, view.header);
  DrawBitmapText(target, 352, 96, kCell, kCell, font, "^ﾊｲｽｺｱ@");
  for (int i = 0; i < rows; ++i) {
    const int entry = ListScroll + i;
    if (entry < 0) continue;
    const int y = kListTop + kCell * i;
    DrawBitmapTextF(target, 64, y, kCell, kCell, font, "%s%d", view.label, entry + 1);
    DrawBitmapTextF(target, 352, y, kCell, kCell, font, "%3d P", view.best[entry]);
    if (view.cleared[entry] != 0) DrawBitmapText(target, 544, y, kCell, kCell, font, "#");
  }
}

void SelectMenuScene::DrawUserStageMenu(SD* target) {
  SD* font = Slot(kFontBitmap);
  DrawBitmapText(target, 128, 32, kCell, kCell, font, "^ｴﾃﾞｨｯﾄ@");
  DrawBitmapText(target, 64, 128, kCell, kCell, font, "ｱｿﾌﾞ");
  DrawBitmapText(target, 64, 160, kCell, kCell, font, "^ｴﾃﾞｨｯﾄ@");
  DrawBitmapText(target, 64, 192, kCell, kCell, font, "ﾓﾄﾞﾙ");
}

void SelectMenuScene::DrawScreen(bool pointer) {
  DrawWindow(&BackBuffer, 1, 1, 638, 478, Slot(kWindowBitmap), 1, 31);
  if (PlayMode == kPlayUserStage) {
    DrawUserStageMenu(&BackBuffer);
  } else {
    DrawCourseList(&BackBuffer);
  }
  if (pointer) {
    DDBlt(&BackBuffer, MainCursor.X, MainCursor.Y, 32, 32, Slot(kAccessoryBitmap), 0, 0, 1);
  }
}

void SelectMenuScene::FadeIn() {
  DrawScreen(false);
  if (DDFadeIn(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) Mode = 1;
}

void SelectMenuScene::Run() {
  if (PlayMode == kPlayUserStage) {
    MoveGridCursor(&MainInput, &MainCursor, 0, kCell, 32, kListTop, 0, kUserMenuLastRow);
  } else {
    // Row counts from the top of the whole list, not of the visible window, which is why
    // DecideCourse uses it without adding ListScroll.
    const int count = ClampedCount(CurrentCourseList().count);
    MoveListCursor(&MainInput, &MainCursor, &MainCursor.Row, &ListScroll, kCell, kListTop, 32,
                   kVisibleRows, count, 1);
  }
  PlayCursorMoveSound(&MainInput, 3, GroupOf(SoundId::CursorMove));
  // Decide waits until no direction is held, and it is tested before cancel, so pressing both
  // buttons decides.
  if (MainInput.Directions == 0 && (MainInput.Buttons & 1) != 0) {
    const int row = MainCursor.Row;
    const bool leaving = PlayMode == kPlayUserStage ? DecideUserMenu(row) : DecideCourse(row);
    if (leaving) Mode = 2;
    return;  // nothing is drawn in the frame decide was handled
  }
  if ((MainInput.Buttons & 2) != 0) {
    PlaySoundGroup(GroupOf(SoundId::Cancel), kPlayOnce);
    BackToTitle();
    Mode = 2;
    return;
  }
  DrawScreen(true);
}

// Rows start at 0 and courses at 1: row 2 means hell stage 3, or stage 1 of world 3 with the file
// name ending in 3-1.stgkx.
bool SelectMenuScene::DecideCourse(int row) {
  if (PlayMode == kPlayHellStages) {
    PlayStatus.Course = kCourseHell;
    PlayStatus.Stage = row + 1;
    PlayStatus.InitialLives = ConstructionRecord.LivesHell;
    std::snprintf(PlayStagePath, sizeof PlayStagePath, "data\\地獄%d.%s", row + 1, "stgkx");
  } else {
    PlayStatus.Course = row + 1;
    PlayStatus.Stage = 1;
    PlayStatus.InitialLives = ConstructionRecord.LivesWorld;
    std::snprintf(PlayStagePath, sizeof PlayStagePath, "data\\通常%d-%d.%s", row + 1, 1, "stgkx");
  }
  if (!LoadNewestStageFile(PlayStagePath)) {
    PlaySoundGroup(GroupOf(SoundId::Error), kPlayOnce);
    return false;
  }
  PlaySoundGroup(GroupOf(SoundId::Decide), kPlayOnce);
  // Row and scroll are remembered only once the load has succeeded; a failed one keeps the menu
  // running with the old memory.
  SelectMenuMemory.CourseRow = row;
  SelectMenuMemory.CourseScroll = ListScroll;
  NextScene = kScenePlay;
  return true;
}

bool SelectMenuScene::DecideUserMenu(int row) {
  PlaySoundGroup(GroupOf(SoundId::Decide), kPlayOnce);
  SelectMenuMemory.UserMenuRow = row;
  switch (row) {
    case kUserPlay:
      return PlayUserStage();
    case kUserEdit:
      ResetEditorData();
      NextScene = kSceneEditor;
      return true;
    case kUserBack:
      BackToTitle();
      return true;
    default:
      return false;
  }
}

// Each exit sets dialog mode back to 0, and NextScene changes only after the stage has loaded, so
// a cancelled, refused or unreadable file leaves the menu in place.
bool SelectMenuScene::PlayUserStage() {
  DDSetDialogMode(1);
  PlayStatus.Course = kCourseUser;
  PlayStatus.Stage = 1;
  PlayStatus.InitialLives = ConstructionRecord.LivesUser;
  SaveCursor(&MainCursor);
  MainCursor.Row = 0;
  plat::ShowCursor(true);
  if (!OpenFileDialog(MainWindow, PlayStagePath, "user_data\\stgk\\", "読み込むファイルの選択",
                      kStageFilter, "stgkx*;rplkx*;stgk_*;rplk_*")) {
    DDSetDialogMode(0);
    return false;
  }
  if (!MakeRelativeOrRefuse(PlayStagePath)) {
    DDSetDialogMode(0);
    return false;
  }
  // A replay file plays as its stage: its input words are not read. A file
  // that cannot be read has shown its reason and left the stage untouched;
  // the menu stays.
  if (!TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                          PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr,
                          PlayStagePath, UndoGrid, 0)) {
    PlaySoundGroup(GroupOf(SoundId::Error), kPlayOnce);
    DDSetDialogMode(0);
    return false;
  }
  // MakeScorePath receives nothing but the struct, so the stage path has to be in ScorePath before
  // the call.
  std::snprintf(CurrentStageFiles.ScorePath, sizeof CurrentStageFiles.ScorePath, "%s",
                PlayStagePath);
  MakeScorePath(&CurrentStageFiles);
  // Without a readable score the best drops to 0, so the previous stage's best is not kept for
  // this one.
  if (!ReadStageScore(&CurrentStageFiles)) CurrentStageFiles.UserStageBestScore = 0;
  NextScene = kScenePlay;
  DDSetDialogMode(0);
  return true;
}

void SelectMenuScene::BackToTitle() {
  NextScene = kSceneTitle;
  // TitleScene::Enter works the row out again from PlayMode, since its menu may lack some modes.
  MainCursor.Row = PlayMode;
}

void SelectMenuScene::FadeOut() {
  DrawScreen(true);
  if (DDFadeOut(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) {
    DDFillSurface(&BackBuffer, 16);
    // With Mode at -1 the next update of this scene runs Enter again, which loads the bitmaps and
    // sets the cursor row afresh.
    Mode = -1;
    CurrentScene = NextScene;
    SceneEntryKind = kSceneSelect;
  }
}
