#pragma once
// The stage backgrounds: one picture per header Background value, under a
// Japanese file name with an English one to fall back on.
#include <array>
#include <functional>

#include "stage/stage_model.hpp"

struct BackgroundPaths {
  char First[kPathBytes];
  char Second[kPathBytes];
};

inline constexpr int kBackgrounds = 10;
extern const std::array<BackgroundPaths, kBackgrounds> BackgroundTable;

// The row for the header's Background; a value outside the table (only a
// stage file can bring one) is logged and reads row 0.
const BackgroundPaths& BackgroundFor(const StageHeaderRec& header);

// Makes the stage background with createFromFile (true when the surface was
// made from that file): the first path, then the second. When both fail it
// logs "背景生成失敗！" and posts WM_CLOSE to the main window. The display
// layer passes a function that creates SurfaceSlots entry 30 from the file
// with BitmapList entry 30's settings.
bool CreateBackgroundWith(const StageHeaderRec& header,
                          const std::function<bool(const char* path)>& createFromFile);
