/*
 * Finds the picture files for a stage's background and has the caller's function load one of them.
 * BackgroundFor turns the header's number into a table row, whose two paths CreateBackgroundWith
 * tries in order.
 */
#include "stage/background.hpp"

#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "platform/window.hpp"

// The row number is the Background value in stage files, so reordering rows would change existing
// stages.
constexpr std::array<BackgroundPaths, kBackgrounds> BackgroundTable = {{
    {"bmp\\背景＿草原.bmp", "bmp\\Back_Grass.bmp"},
    {"bmp\\背景＿森.bmp", "bmp\\Back_Forest.bmp"},
    {"bmp\\背景＿水中.bmp", "bmp\\Back_Underwater.bmp"},
    {"bmp\\背景＿廃墟.bmp", "bmp\\Back_Ruin.bmp"},
    {"bmp\\背景＿宇宙.bmp", "bmp\\Back_Space.bmp"},
    {"bmp\\背景＿洞窟.bmp", "bmp\\Back_Cave.bmp"},
    {"bmp\\背景＿城.bmp", "bmp\\Back_Castle.bmp"},
    {"bmp\\背景＿闇.bmp", "bmp\\Back_Dark.bmp"},
    {"bmp\\背景＿光.bmp", "bmp\\Back_Light.bmp"},
    {"bmp\\背景＿パズル.bmp", "bmp\\Back_Puzzle.bmp"},
}};

const BackgroundPaths& BackgroundFor(const StageHeaderRec& header) {
  if (header.Background < 0 || header.Background >= kBackgrounds) {
    DebugLogF("background %d is not in the table; 0 is used", header.Background);
    return BackgroundTable[0];
  }
  return BackgroundTable[static_cast<std::size_t>(header.Background)];
}

bool CreateBackgroundWith(const StageHeaderRec& header,
                          const std::function<bool(const char* path)>& createFromFile) {
  const BackgroundPaths& paths = BackgroundFor(header);
  // The second path is tried only when the first fails.
  if (createFromFile(paths.First) || createFromFile(paths.Second)) return true;
  DebugLog("背景生成失敗！");
  // Posted, not sent, so the caller gets false before the window handles the close.
  plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
  return false;
}
