// The stage-settings modes 5..19 of the top menu: the value menus (time,
// auto-scroll, height, gravity, hit-check level, frame rate), the scroll
// range, the list menus (background, width, clear, return), music and test
// play. Each runs once a frame in its mode, using Step for its inner steps,
// and shows the stage view behind its window. The save and load menu is in
// edit_save_menu.cpp.
#include "editor/edit_menus.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/input.hpp"
#include "core/logs.hpp"
#include "core/menu_cursor.hpp"
#include "core/scene_ids.hpp"
#include "core/sound.hpp"
#include "editor/edit_pictures.hpp"
#include "editor/edit_scene.hpp"
#include "game/game_globals.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/widgets.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "stage/stage_ops.hpp"

// Lets the user change one stage setting at a time. A handler at Step 0 takes its backup or places
// its cursor and reads no keys; later frames act on MainInput, and leaving normally goes through
// ReturnToTopMenu, which zeroes Step so that the next menu starts with its own set-up. The value
// menus write straight into StageHeader and undo from MenuBackups on cancel, except the height,
// which like the width touches the stage only on decide. MainCursor is shared by the lists and the
// top menu, so leaving must set its row.
MenuBackupsRec MenuBackups;

void ResetMenuBackups() { MenuBackups = MenuBackupsRec{}; }

// The row order is part of the logic: BackgroundMenu stores the row number as the background, and
// the other list handlers test or shift it. Each row opens with a blank column, which DrawListMenu
// covers with the arrow.
const char BackgroundMenuText[] =
    "ﾊｲｹｲﾉｾﾝﾀｸ\n ｿｳｹﾞﾝ\n ﾓﾘ\n ｽｲﾁｭｳ\n ﾊｲｷｮ\n ｳﾁｭｳ\n ﾄﾞｳｸﾂ\n ｼﾛ\n ﾔﾐ\n ﾋｶﾘ\n ^ﾊﾟｽﾞﾙ@\n ﾓﾄﾞﾙ";
const char WidthMenuText[] = "ﾖｺﾉ^ﾁｯﾌﾟ@ｽｳ\n 32\n 64\n 128\n 256\n 512\n ﾓﾄﾞﾙ";
const char ClearMenuText[] = "^ｸﾘｱ@ｼﾏｽｶ?\n ^ｸﾘｱ@\n ^ﾃﾞﾌｫﾙﾄｸﾘｱ@\n ﾓﾄﾞﾙ";
const char ReturnMenuText[] = "ﾓﾄﾞﾘﾏｽｶ?\n(^ｾｰﾌﾞ@ｼﾀ?)\n ﾊｲ\n ｲｲｴ";

namespace {

constexpr std::uint16_t kDecideButton = 1;
constexpr std::uint16_t kCancelButton = 2;
constexpr int kScreenFill = 16;
constexpr int kFrameColour = 31;
constexpr int kFont32Sheet = 2;
constexpr int kCell32 = 32;
constexpr int kListRowHeight = 32;

// The value windows, and the arrow on their value line.
constexpr int kValueWindowX = 96;
// The value is on the third text line, so the arrow's y is 192 + 2 * 32 = 256. Its x is 96 + 2 *
// 32 = 160, the last of the three blanks that the texts put before the value.
constexpr int kValueWindowY = 192;
constexpr int kValueWindowW = 448;
constexpr int kValueWindowH = 96;
constexpr int kValueArrowX = 160;
constexpr int kValueArrowY = 256;
// The hit-check level's window has a fourth line.
constexpr int kLevelWindowY = 176;
// Four lines of 32 pixels. Starting 16 higher than the other value windows keeps the same middle,
// y = 240.
constexpr int kLevelWindowH = 128;
constexpr int kLevelArrowY = 240;
// The scroll range: five rows; in step 2 the arrow points at the value.
constexpr int kScrollListX = 16;
// There is no title line here, so the first row starts at the window's own top.
constexpr int kScrollListY = 160;
constexpr int kScrollWindowW = 608;
constexpr int kScrollWindowH = 160;
constexpr int kScrollReturnRow = 4;
constexpr int kScrollValueArrowShift = 480;

// The view is 20 x 15 cells; a limit of -1 means the stage's own edge.
constexpr int kViewCols = 20;
constexpr int kViewRows = 15;
constexpr int kWholeStage = -1;

}  // namespace

// The list menus: the rows, the first row's place and the window.
struct ListMenuLayout {
  int lastRow;
  // The row the cursor opens on. Each list here opens on its last row, the one that goes back or
  // says no, so a decide pressed at once changes nothing.
  int startRow;
  int x;
  int firstRowY;
  int windowX, windowY, windowW, windowH;
  const char* text;
};

namespace {

// A window is 32 pixels high per text line, and firstRowY is its top plus the title lines: 12
// lines give 384, and 48 + 32 gives 80. The return list has two title lines, hence 176 + 64 = 240.
// A new row needs the text, lastRow and the window height changed together.
constexpr ListMenuLayout kBackgroundList{10, 10, 176, 80, 176, 48, 288, 384, BackgroundMenuText};
constexpr ListMenuLayout kWidthList{5, 5, 176, 160, 176, 128, 288, 224, WidthMenuText};
constexpr ListMenuLayout kClearList{2, 2, 160, 208, 160, 176, 320, 128, ClearMenuText};
constexpr ListMenuLayout kReturnList{1, 1, 176, 240, 176, 176, 288, 128, ReturnMenuText};

constexpr int kBackgrounds = 10;
constexpr int kWidthChoices = 5;

void Play(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }

SD* Sheet(int slot) { return &SurfaceSlots[slot]; }

bool DecidePressed() { return (MainInput.Buttons & kDecideButton) != 0; }
bool CancelPressed() { return (MainInput.Buttons & kCancelButton) != 0; }

// One arrow a frame, up first: +1 and -1 small steps (up, down), -10 and +10
// big ones (left, right), in units of the value's small step.
int ArrowUnits() {
  const std::uint16_t d = MainInput.Directions;
  PlayCursorMoveSound(&MainInput, 3, GroupOf(SoundId::CursorMove));
  if (d & kDirUp) return 1;
  if (d & kDirDown) return -1;
  if (d & kDirLeft) return -10;
  if (d & kDirRight) return 10;
  return 0;
}

void DrawArrow(SD* target, int x, int y) {
  DDBlt(target, x, y, kCell32, kCell32, Sheet(kAccessorySheet), 0, 0, 1);
}

void DrawTextWindow(SD* target, int x, int y, int w, int h, const char* text) {
  DrawWindowText(target, x, y, w, h, Sheet(kWindowSheet), 1, kFrameColour, Sheet(kFont32Sheet),
                 kCell32, kCell32, text, 0);
}

void DrawValueWindow(SD* target, const std::string& text) {
  DrawTextWindow(target, kValueWindowX, kValueWindowY, kValueWindowW, kValueWindowH, text.c_str());
  DrawArrow(target, kValueArrowX, kValueArrowY);
}

void StartList(const ListMenuLayout& list) {
  MainCursor.Column = 0;
  MainCursor.Row = list.startRow;
  MainCursor.X = list.x;
  // Y has to agree with Row from the first frame, as the arrow is drawn from X and Y: the
  // background list opens at 80 + 32 * 10 = 400.
  MainCursor.Y = list.firstRowY + kListRowHeight * list.startRow;
}

void MoveList(const ListMenuLayout& list) {
  MoveGridCursor(&MainInput, &MainCursor, 0, kListRowHeight, list.x, list.firstRowY, 0,
                 list.lastRow);
  PlayCursorMoveSound(&MainInput, 2, GroupOf(SoundId::CursorMove));
}

// The saved edit cursor on view cell (0, 0), after a change of size.
void ResetSavedEditCursor() {
  // Cell and pixel place are set together and must agree: cell (0, 0) of the view lies at (32,
  // 112).
  MainCursor.SavedColumn = 0;
  MainCursor.SavedRow = 0;
  MainCursor.SavedX = 2 * 16;
  MainCursor.SavedY = 7 * 16;
}

std::string Format(const char* format, ...) KZ_PRINTF(1, 2);
std::string Format(const char* format, ...) {
  // A longer text is cut at 255 bytes, as vsnprintf keeps within the buffer and ends it with a
  // zero.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

// ---- the rules and texts

int StepTimeLimit(int value, int step) {
  // The two ends meet whatever the size of the step: 601 going up gives 10, and 10 going down
  // gives 601. From 601 any step down gives 600, so a step of 100 does not skip the largest real
  // limit. Elsewhere the sum is clamped: 50 - 100 gives 10, and 600 + 10 gives 601.
  if (step > 0 && value == kNoTimeLimit) return kTimeLimitMin;
  if (step < 0 && value == kTimeLimitMin) return kNoTimeLimit;
  if (step < 0 && value == kNoTimeLimit) return kNoTimeLimit - 1;
  // Added in 64 bits, so the sum cannot overflow an int before it is clamped.
  const long long sum = static_cast<long long>(value) + step;
  return static_cast<int>(std::clamp<long long>(sum, kTimeLimitMin, kNoTimeLimit));
}

double StepGravity(double value, double step) {
  return std::clamp(value + step, kGravityMin, kGravityMax);
}

std::string TimeLimitMenuText(int timeLimit) {
  if (timeLimit == kNoTimeLimit) return "^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ﾑｾｲｹﾞﾝ";
  return Format("^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d", timeLimit);
}

std::string AutoScrollMenuText(int speed) {
  if (speed == kAutoScrollFixed) return "^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ｺﾃｲ";
  return Format("^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d", speed);
}

std::string HeightMenuText(int height) {
  return Format("ﾀﾃﾉ^ｻｲｽﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d", height);
}

std::string GravityMenuText(double gravity) {
  // 0.4 is recommended; the test truncates, as tenths held in a double may
  // fall just short.
  if (static_cast<int>(gravity * 10) == 4) {
    return Format("ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %.1f(ｽｲｼｮｳ)", gravity);
  }
  return Format("ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %.1f", gravity);
}

std::string HitCheckLevelMenuText(int level, double speedLimit) {
  if (level == kRecommendedHitCheckLevel) {
    return Format("ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d(ｽｲｼｮｳ)\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ %.0f", level,
                  speedLimit);
  }
  // Level 13 shows 3 and level 19 shows 9, while 1..9 show as they are. A level above 19 is also
  // shown unchanged.
  const int shown = level > kRecommendedHitCheckLevel && level <= kHitCheckLevelMax
                        ? level - kRecommendedHitCheckLevel
                        : level;
  return Format("ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ %.0f", shown, speedLimit);
}

std::string FrameRateMenuText(int frameRate) {
  if (frameRate == kRecommendedFrameRate) {
    return Format("^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d(ｽｲｼｮｳ)", frameRate);
  }
  return Format("^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   %d", frameRate);
}

std::string ScrollRangeMenuText(const StageHeaderRec& header) {
  static const char* const kLabels[kScrollLimits] = {
      " ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ", " ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ", " ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ", " ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ"};
  // The order must match kLabels above and limits in ScrollRangeMenu, or a row would show one
  // limit and edit another.
  const std::int32_t values[kScrollLimits] = {header.ScrollMinX, header.ScrollMaxX,
                                              header.ScrollMinY, header.ScrollMaxY};
  std::string text;
  for (int i = 0; i < kScrollLimits; ++i) {
    if (i > 0) text += "\n";
    text += kLabels[i];
    // Three places are enough for the largest limits, 512 - 20 = 492 across and 512 - 15 = 497
    // down, so the values line up.
    text += values[i] == kWholeStage ? std::string(" ^ｵｰﾙ@") : Format(" %3d", values[i]);
  }
  text += "\n ﾓﾄﾞﾙ";
  return text;
}

// ---- shared parts

void EditScene::ReturnToTopMenu() {
  // Puts the cursor on the row that belongs to this menu: mode 5 is row 3 and mode 19 is row 17.
  // It has to be read before Mode is overwritten on the next line.
  MainCursor.Row = Mode - 2;
  Mode = EditMode::TopMenu;
  Step = 0;
}

// True means the menu has been left: Mode and Step are already changed, so the caller must return
// without drawing. Putting the old value back is the caller's task, told by cancelled. Decide is
// tested first and wins if both buttons are down.
bool EditScene::LeftValueMenu(bool* cancelled) {
  *cancelled = false;
  if (DecidePressed()) {
    Play(SoundId::Decide);
  } else if (CancelPressed()) {
    Play(SoundId::Cancel);
    *cancelled = true;
  } else {
    return false;
  }
  ReturnToTopMenu();
  return true;
}

void EditScene::DrawMenuBackdrop(SD* target, bool fill) {
  // The layers are painted from back to front, and callers draw their window after this so that it
  // lies on top.
  if (fill) DDFillSurface(target, kScreenFill);
  DrawViewBackground(target);
  DrawViewBlocks(target);
  DrawViewCharacters(target);
  DrawViewItems(target);
}

void EditScene::BeginTestPlay() {
  TestPlayFlag = 1;
  // Going through "%s" copies a percent sign in the path as it is, and the size given cuts a path
  // too long for PlayStagePath.
  std::snprintf(PlayStagePath, sizeof PlayStagePath, "%s", CurrentStageFiles.CurrentStagePath);
  NextScene = kScenePlay;
  Mode = EditMode::FadeOut;
}

// Called after the grid has been resized, cleared or refilled, so that no page keeps a pointer to
// a part from before the change. The parameter pages draw nothing for a null part, and (-1, -1) is
// no cell of the grid.
void EditScene::ForgetShownParts() {
  ShownBlock = nullptr;
  ShownCharacter = nullptr;
  ShownItem = nullptr;
  EditWork.PenTarget = EditCell{-1, -1};
  Panel = PanelMode::Palette;
}

// ---- the value menus

void EditScene::TimeLimitMenu() {
  std::int32_t& value = StageHeader.TimeLimit;
  if (Step == 0) {
    MenuBackups.TimeLimit = value;
    Step = 1;
  } else {
    // Up and down change the limit by 10, left and right by 100.
    if (const int units = ArrowUnits()) value = StepTimeLimit(value, 10 * units);
    bool cancelled = false;
    if (LeftValueMenu(&cancelled)) {
      if (cancelled) value = MenuBackups.TimeLimit;
      return;
    }
  }
  DrawMenuBackdrop(&BackBuffer, true);
  DrawValueWindow(&BackBuffer, TimeLimitMenuText(value));
}

// Returns true only when the menu has been left, and the caller must then skip its drawing. The
// first frame just takes the backup and returns false, so the window shows before a key counts.
// The value points into StageHeader, so each step takes effect at once and cancel writes the
// backup over it.
bool EditScene::StepWrappingValue(std::int32_t* value, std::int32_t* backup, int min, int max) {
  if (Step == 0) {
    *backup = *value;
    Step = 1;
    return false;
  }
  if (const int units = ArrowUnits()) *value = StepInRange(*value, units, min, max);
  bool cancelled = false;
  if (!LeftValueMenu(&cancelled)) return false;
  if (cancelled) *value = *backup;
  return true;
}

void EditScene::AutoScrollXMenu() {
  if (StepWrappingValue(&StageHeader.AutoScrollX, &MenuBackups.AutoScrollX, kAutoScrollMin,
                        kAutoScrollFixed)) {
    return;
  }
  DrawMenuBackdrop(&BackBuffer, true);
  DrawValueWindow(&BackBuffer, AutoScrollMenuText(StageHeader.AutoScrollX));
}

void EditScene::AutoScrollYMenu() {
  if (StepWrappingValue(&StageHeader.AutoScrollY, &MenuBackups.AutoScrollY, kAutoScrollMin,
                        kAutoScrollFixed)) {
    return;
  }
  DrawMenuBackdrop(&BackBuffer, true);
  DrawValueWindow(&BackBuffer, AutoScrollMenuText(StageHeader.AutoScrollY));
}

void EditScene::HeightMenu() {
  // The keys change a working copy; only decide resizes the stage.
  std::int32_t& value = MenuBackups.Height;
  if (Step == 0) {
    value = StageHeader.Height;
    Step = 1;
  } else {
    if (const int units = ArrowUnits()) value = StepInRange(value, units, kHeightMin, kHeightMax);
    bool cancelled = false;
    if (LeftValueMenu(&cancelled)) {
      // Cancel has nothing to put back, as the header still holds the old height.
      if (!cancelled) {
        // A growth the memory cannot take has shown its box and changed
        // nothing; the view and the cursor start at the top all the same.
        SetStageHeight(StageHeader, StageGrid, value, UndoGrid);
        ForgetShownParts();
        ViewY = 0;
        ResetSavedEditCursor();
      }
      return;
    }
  }
  DrawMenuBackdrop(&BackBuffer, true);
  DrawValueWindow(&BackBuffer, HeightMenuText(value));
}

void EditScene::GravityMenu() {
  double& value = StageHeader.Gravity;
  if (Step == 0) {
    MenuBackups.Gravity = value;
    Step = 1;
  } else {
    // A big step is 1.0, wider than the whole range, so left goes straight to 0.1 and right to
    // 0.8.
    if (const int units = ArrowUnits()) value = StepGravity(value, 0.1 * units);
    bool cancelled = false;
    if (LeftValueMenu(&cancelled)) {
      if (cancelled) value = MenuBackups.Gravity;
      return;
    }
  }
  DrawMenuBackdrop(&BackBuffer, true);
  DrawValueWindow(&BackBuffer, GravityMenuText(value));
}

void EditScene::HitCheckLevelMenu() {
  std::int32_t& level = StageHeader.HitCheckLevel;
  if (Step == 0) {
    MenuBackups.HitCheckLevel = level;
    Step = 1;
  } else {
    if (const int units = ArrowUnits()) {
      level = StepInRange(level, units, kHitCheckLevelMin, kHitCheckLevelMax);
    }
    // The derived values follow the level at once.
    SetHitCheckLevel(StageHeader, level);
    bool cancelled = false;
    if (LeftValueMenu(&cancelled)) {
      // Cancel goes through SetHitCheckLevel too: writing back the level alone would leave the
      // derived values, such as the speed limit shown, at the level just dropped.
      SetHitCheckLevel(StageHeader, cancelled ? MenuBackups.HitCheckLevel : level);
      return;
    }
  }
  SD* target = &BackBuffer;
  DrawMenuBackdrop(target, true);
  const std::string text = HitCheckLevelMenuText(level, StageHeader.SpeedLimit);
  DrawTextWindow(target, kValueWindowX, kLevelWindowY, kValueWindowW, kLevelWindowH, text.c_str());
  DrawArrow(target, kValueArrowX, kLevelArrowY);
}

void EditScene::FrameRateMenu() {
  if (StepWrappingValue(&StageHeader.StageFrameRate, &MenuBackups.FrameRate, kFrameRateMin,
                        kFrameRateMax)) {
    return;
  }
  DrawMenuBackdrop(&BackBuffer, true);
  DrawValueWindow(&BackBuffer, FrameRateMenuText(StageHeader.StageFrameRate));
}

// ---- the scroll range

void EditScene::ScrollRangeMenu() {
  std::int32_t* const limits[kScrollLimits] = {&StageHeader.ScrollMinX, &StageHeader.ScrollMaxX,
                                               &StageHeader.ScrollMinY, &StageHeader.ScrollMaxY};
  const ListMenuLayout list{kScrollReturnRow, kScrollReturnRow, kScrollListX, kScrollListY,
                            kScrollListX,     kScrollListY,     kScrollWindowW, kScrollWindowH,
                            nullptr};
  if (Step == 0) {
    for (int i = 0; i < kScrollLimits; ++i) {
      // The furthest the view's left or top cell can go: a width of 64 gives 44, and the smallest
      // height, 15, gives 0. The low end of -1 puts "whole stage" one step below 0.
      const int last = i < 2 ? StageHeader.Width - kViewCols : StageHeader.Height - kViewRows;
      MenuBackups.ScrollRanges[i] = ScrollLimitRange{kWholeStage, last};
    }
    StartList(list);
    Step = 1;
  } else if (Step == 1) {
    MoveList(list);
    if (DecidePressed()) {
      Play(SoundId::Decide);
      const int row = MainCursor.Row;
      if (row == kScrollReturnRow) {
        ReturnToTopMenu();
        return;
      }
      MenuBackups.ScrollLimit = limits[row];
      MenuBackups.ScrollLimitValue = *limits[row];
      // Saved before the drawing below, which already reads SavedX and SavedY in this same frame
      // because Step is now 2.
      SaveCursor(&MainCursor);
      Step = 2;
    } else if (CancelPressed()) {
      // This cancel only leaves the list. Limits already accepted in step 2 keep their new values.
      Play(SoundId::Cancel);
      ReturnToTopMenu();
      return;
    }
  } else if (Step == 2 && MenuBackups.ScrollLimit) {
    std::int32_t& value = *MenuBackups.ScrollLimit;
    // The range is found by the limit's distance from ScrollMinX, so the four limits must stay
    // side by side in StageHeaderRec in the order of the limits array.
    const ScrollLimitRange range = MenuBackups.ScrollRanges[MenuBackups.ScrollLimit - limits[0]];
    if (const int units = ArrowUnits()) value = StepInRange(value, units, range.Low, range.High);
    if (DecidePressed() || CancelPressed()) {
      if (DecidePressed()) {
        Play(SoundId::Decide);
      } else {
        Play(SoundId::Cancel);
        value = MenuBackups.ScrollLimitValue;
      }
      // The list cursor comes back together with Step 1, so the arrow returns to the row of the
      // limit just edited.
      RestoreCursor(&MainCursor);
      Step = 1;
    }
  }
  SD* target = &BackBuffer;
  DrawMenuBackdrop(target, true);
  const std::string text = ScrollRangeMenuText(StageHeader);
  DrawTextWindow(target, kScrollListX, kScrollListY, kScrollWindowW, kScrollWindowH, text.c_str());
  if (Step == 2) {
    // Step 2 points at the value, at x = 16 + 480 = 496 on the saved row.
    DrawArrow(target, MainCursor.SavedX + kScrollValueArrowShift, MainCursor.SavedY);
  } else {
    DrawArrow(target, MainCursor.X, MainCursor.Y);
  }
}

// ---- the list menus

namespace {

void DrawListMenu(SD* target, const ListMenuLayout& list) {
  DrawTextWindow(target, list.windowX, list.windowY, list.windowW, list.windowH, list.text);
  DrawArrow(target, MainCursor.X, MainCursor.Y);
}

}  // namespace

// Returns true only on the frame decide is pressed, with the choice in MainCursor.Row. Mode and
// Step are then still those of the list, so the caller has to leave the menu itself. After a
// cancel the top menu is already set, and false tells the caller to do nothing more.
bool EditScene::ListMenuFrame(const ListMenuLayout& list) {
  if (Step == 0) {
    StartList(list);
    Step = 1;
  } else {
    MoveList(list);
    if (DecidePressed()) {
      Play(SoundId::Decide);
      return true;
    }
    if (CancelPressed()) {
      Play(SoundId::Cancel);
      ReturnToTopMenu();
      return false;
    }
  }
  DrawMenuBackdrop(&BackBuffer, true);
  DrawListMenu(&BackBuffer, list);
  return false;
}

void EditScene::BackgroundMenu() {
  if (!ListMenuFrame(kBackgroundList)) return;
  const int row = MainCursor.Row;
  if (row < kBackgrounds) {
    StageHeader.Background = row;
    // Comes after the new number is stored, as the rebuild is given only the header.
    RebuildStageBackground(StageHeader);
  }
  ReturnToTopMenu();
}

void EditScene::WidthMenu() {
  if (!ListMenuFrame(kWidthList)) return;
  const int row = MainCursor.Row;
  // Row 0 gives 32 << 0 = 32 and row 4 gives 32 << 4 = 512, as WidthMenuText lists them. Row 5
  // leaves the stage alone.
  if (row < kWidthChoices) {
    // As with the height, a refused growth still starts the view anew.
    SetStageWidth(StageHeader, StageGrid, 32 << row, UndoGrid);
    ForgetShownParts();
    ViewX = 0;
    ResetSavedEditCursor();
  }
  ReturnToTopMenu();
}

void EditScene::ClearMenu() {
  if (!ListMenuFrame(kClearList)) return;
  const int row = MainCursor.Row;
  if (row == 0) ClearStage(StageHeader, StageGrid);
  if (row == 1) FillDefaultStage(StageHeader, StageGrid);
  // Row 2 changes nothing, so the shown parts and the panel stay as they are.
  if (row <= 1) ForgetShownParts();
  ReturnToTopMenu();
}

void EditScene::ReturnMenu() {
  if (!ListMenuFrame(kReturnList)) return;
  if (MainCursor.Row == 0) {
    // This way out does not pass through ReturnToTopMenu, so Step is zeroed here.
    NextScene = kSceneSelect;
    Mode = EditMode::FadeOut;
    Step = 0;
  } else {
    ReturnToTopMenu();
  }
}

// ---- music and test play

void EditScene::BgmMenu() {
  // There is no window and no inner step, and MainCursor is not touched, so the row needs no
  // setting as in ReturnToTopMenu.
  SelectBgmFile();
  // The top menu's row stays on the music row.
  Mode = EditMode::TopMenu;
  Step = 0;
}

// Runs for one frame, as BeginTestPlay moves Mode on to FadeOut.
void EditScene::StartTestPlay() { BeginTestPlay(); }
