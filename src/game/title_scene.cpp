/*
 * Shows the title menu and turns the chosen row into PlayMode and NextScene. Enter builds Items
 * from the flags in ConstructionRecord, and the drawing, the cursor limits and the lookup in Run
 * all depend on that order. When Decide returns true, Mode goes to 2 and FadeOut hands control to
 * NextScene at its end; false keeps the menu up, as after a cancelled replay choice.
 */
#include "game/title_scene.hpp"

#include "core/input.hpp"
#include "core/main_window.hpp"
#include "core/menu_cursor.hpp"
#include "core/music.hpp"
#include "core/scene_enter.hpp"
#include "core/scene_ids.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/replay_paths.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/fade.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "platform/window.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"

namespace {

constexpr int kTitleBitmap = 28;
constexpr int kSpecialBitmap = 29;
constexpr int kAccessoryBitmap = 26;
constexpr int kMenuX = 240;
constexpr int kMenuTop = 320;
constexpr int kRowHeight = 32;
constexpr double kFadeStep = 6.0;

SD* Slot(int n) { return &SurfaceSlots[n]; }

}  // namespace

TitleScene::TitleScene()
    : Phases{&TitleScene::FadeIn, &TitleScene::Run, &TitleScene::FadeOut},
      Bitmaps{kTitleBitmap, kSpecialBitmap, kAccessoryBitmap, 27, 2} {}

TitleScene::~TitleScene() {
  for (int n : Bitmaps) DDReleaseSurface(Slot(n));
}

void TitleScene::Update() {
  ApplyAutoRepeat(&MainInput);
  ApplyOneShotButtons(&MainInput, 0xFFFF);
  RunEnterStep(&Mode, [this] { Enter(); });
  if (Mode < 0 || Mode > 2) return;
  const Phase phase = Phases[Mode];
  (this->*phase)();
}

void TitleScene::Enter() {
  PlayMusic(&TheMidiPlayer, 0, kMusicTitle, MusicTable[kMusicTitle].Path,
            MusicTable[kMusicTitle].LoopStart, 0);
  if (!DDCreateSurfaceFromBitmapList(SurfaceSlots, Bitmaps, 5)) {
    throw "DDCreateSurfaceFromBitmapList Error";
  }
  ItemCount = 0;
  if (ConstructionRecord.TitleWorldCourse != 0) Items[ItemCount++] = kPlayWorldCourse;
  if (ConstructionRecord.TitleHellStages != 0) Items[ItemCount++] = kPlayHellStages;
  if (ConstructionRecord.TitleUserStage != 0) Items[ItemCount++] = kPlayUserStage;
  // Replay and quit are added without a flag, so ItemCount is 2 to 5: Items is not overrun and the
  // clamps below have a row to fall on.
  Items[ItemCount++] = kPlayReplay;
  Items[ItemCount++] = kPlayQuit;
  // Rows and modes differ when a mode is hidden: with only the hell entry missing, the user stages
  // stand at row 1.
  int row = PlayMode;
  for (int i = 0; i < ItemCount; ++i) {
    if (Items[i] == PlayMode) row = i;
  }
  // A mode the menu does not offer must not leave the pointer off the menu.
  if (row < 0) row = 0;
  if (row > ItemCount - 1) row = ItemCount - 1;
  MainCursor.Row = row;
}

void TitleScene::DrawItems() {
  static const int kLabelY[3] = {128, 160, 192};
  const int flags[3] = {ConstructionRecord.TitleWorldCourse, ConstructionRecord.TitleHellStages,
                        ConstructionRecord.TitleUserStage};
  // Counts shown entries only, so labels close up over hidden modes as Items does.
  int drawn = 0;
  for (int i = 0; i < 3; ++i) {
    if (flags[i] == 0) continue;
    DDBlt(&BackBuffer, kMenuX, kMenuTop + drawn * kRowHeight, 160, 32, Slot(kSpecialBitmap), 0,
          kLabelY[i], 1);
    ++drawn;
  }
  // One picture holds the last two rows. The 10 is kMenuTop / kRowHeight: with two modes shown,
  // its y is 384, right below them.
  DDBlt(&BackBuffer, kMenuX, (drawn + 10) * kRowHeight, 160, 64, Slot(kSpecialBitmap), 0, 224, 1);
}

void TitleScene::DrawScreen() {
  DDBlt(&BackBuffer, 0, 0, 640, 480, Slot(kTitleBitmap), 0, 0, 0);
  DDBlt(&BackBuffer, 0, 16, 640, 64, Slot(kSpecialBitmap), 0, 0, 1);
  DrawItems();
}

void TitleScene::DrawPointer() {
  DDBlt(&BackBuffer, MainCursor.X, MainCursor.Y, 32, 32, Slot(kAccessoryBitmap), 0, 0, 1);
}

void TitleScene::FadeIn() {
  DrawScreen();
  if (DDFadeIn(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) Mode = 1;
}

void TitleScene::Run() {
  MoveGridCursor(&MainInput, &MainCursor, 0, kRowHeight, 208, kMenuTop, 0, ItemCount - 1);
  PlayCursorMoveSound(&MainInput, 2, GroupOf(SoundId::CursorMove));
  if (MainInput.Directions == 0 && (MainInput.Buttons & 1) != 0) {
    PlaySoundGroup(GroupOf(SoundId::Decide), kPlayOnce);
    int row = MainCursor.Row;
    if (row < 0 || row >= ItemCount) row = 0;
    const int mode = Items[row];
    // A fresh choice opens the select menu at its top; PlayMode has to be set too, as
    // SelectMenuScene::Enter reads it.
    SelectMenuMemory.UserMenuRow = 0;
    SelectMenuMemory.CourseRow = 0;
    SelectMenuMemory.CourseScroll = 0;
    PlayMode = mode;
    if (Decide(mode)) Mode = 2;
    return;  // nothing is drawn in the frame decide was handled
  }
  DrawScreen();
  DrawPointer();
}

bool TitleScene::Decide(int mode) {
  switch (mode) {
    case kPlayReplay: {
      char path[kPathBytes] = {};
      if (!ChooseReplayOpenPath(path)) return false;
      // The loader gets CurrentReplay.Words to fill, where the select scene passes null to leave
      // the input words unread.
      if (!TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                              PaletteNames.CharacterNames, PaletteNames.ItemNames,
                              &CurrentReplay.Words, path, UndoGrid, 0)) {
        return false;
      }
      // Playback starts at the first word, wherever the cursor was left.
      CurrentReplay.Cursor = 0;
      NextScene = kScenePlay;
      return true;
    }
    case kPlayQuit:
      // Closing is only posted, so this call returns and the menu runs on until the message is
      // handled.
      plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
      return false;
    default:
      NextScene = kSceneSelect;
      return true;
  }
}

void TitleScene::FadeOut() {
  DrawScreen();
  DrawPointer();
  if (DDFadeOut(ScreenPalette, 0, 255, 0, 0, 0, kFadeStep, BasePalette, false)) {
    DDFillSurface(&BackBuffer, 16);
    // Waits until the last DrawPointer has used the position.
    ClearCursor(&MainCursor);
    Mode = -1;
    CurrentScene = NextScene;
    SceneEntryKind = kSceneTitle;
  }
}
