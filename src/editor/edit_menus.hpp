#pragma once
// The stage-settings menus' record of what cancel puts back and of the
// scroll-range menu's working data, the texts their windows show and the
// stepping rules of the values that do not simply wrap.
#include <cstdint>
#include <string>

#include "stage/stage_model.hpp"

struct ScrollLimitRange {
  std::int32_t Low = 0;
  std::int32_t High = 0;
};

inline constexpr int kScrollLimits = 4;  // ScrollMinX, ScrollMaxX, ScrollMinY, ScrollMaxY

struct MenuBackupsRec {
  std::int32_t FrameRate = 0;
  std::int32_t HitCheckLevel = 0;
  double Gravity = 0.0;
  std::int32_t Height = 0;  // the height being chosen, not yet the stage's
  std::int32_t AutoScrollY = 0;
  std::int32_t AutoScrollX = 0;
  std::int32_t ScrollLimitValue = 0;        // the limit being edited, as it was
  std::int32_t* ScrollLimit = nullptr;      // the limit being edited
  ScrollLimitRange ScrollRanges[kScrollLimits];
  std::int32_t TimeLimit = 0;
};

extern MenuBackupsRec MenuBackups;
void ResetMenuBackups();

// The values' ranges.
inline constexpr int kTimeLimitMin = 10;
inline constexpr int kNoTimeLimit = 601;
inline constexpr int kAutoScrollMin = -120;
inline constexpr int kAutoScrollFixed = 121;  // the camera does not move
inline constexpr int kHeightMin = 15;
inline constexpr int kHeightMax = 512;
inline constexpr double kGravityMin = 0.1;
inline constexpr double kGravityMax = 0.8;
inline constexpr int kHitCheckLevelMin = 1;
inline constexpr int kHitCheckLevelMax = 19;
inline constexpr int kRecommendedHitCheckLevel = 10;
inline constexpr int kFrameRateMin = 30;
inline constexpr int kFrameRateMax = 120;
inline constexpr int kRecommendedFrameRate = 60;

// The time limit: "no limit" (601) sits past 600; down from 10 and up from
// 601 go round; anything else is clamped into 10..601.
int StepTimeLimit(int value, int step);
// Gravity is clamped into 0.1..0.8, never wrapped.
double StepGravity(double value, double step);

// The value windows' texts.
std::string TimeLimitMenuText(int timeLimit);
std::string AutoScrollMenuText(int speed);
std::string HeightMenuText(int height);
std::string GravityMenuText(double gravity);
// The level as the substeps it runs (levels 11..19 share 1..9) and the speed limit.
std::string HitCheckLevelMenuText(int level, double speedLimit);
std::string FrameRateMenuText(int frameRate);
// The four scroll limits (-1 shown as "all") and the return row.
std::string ScrollRangeMenuText(const StageHeaderRec& header);

// The list windows' texts: the title line, then the rows.
extern const char BackgroundMenuText[];
extern const char WidthMenuText[];
extern const char ClearMenuText[];
extern const char ReturnMenuText[];
extern const char SaveLoadMenuText[];
extern const char SavedText[];
extern const char DiscardWarningText[];
extern const char DiscardMenuText[];
