#pragma once
// One axis of the play camera: where the 640 x 480 view sits on the play
// grid, the limits it may move within, the stage's extent on the axis and its
// auto-scroll (a drift per substep, a locked camera, or none: the camera then
// follows the player).
#include <cstdint>

#include "stage/stage_model.hpp"

constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;
// The auto-scroll value that locks the camera.
constexpr int kScrollLocked = 121;

struct ScrollAxis {
  double Position = 0.0;  // the view's left (top) edge, grid pixels
  std::int32_t AtEdge = 0;  // the last clamp met a limit
  std::int32_t Axis = 0;
  std::int32_t ViewSize = 0;
  std::int32_t Min = 0;  // smallest position
  std::int32_t Max = 0;  // largest position of the view's far edge
  std::int32_t StageNear = 0;  // where the stage begins
  std::int32_t StageFar = 0;   // where it ends, exclusive
  std::int32_t Margin = 0;     // empty cells before the stage
  std::int32_t GridPixels = 0;
  std::int32_t GridCells = 0;
  std::int32_t GridShift = 0;  // log2 of the grid's column count (0 vertically)
  double Speed = 0.0;  // auto-scroll drift per substep; 0 none
  std::int32_t Locked = 0;

  // Everything but the position from the stage header.
  void SetUp(const StageHeaderRec& header, int axis);
  void Clamp();
  void Advance();
  // A new auto-scroll value during play; back to following, the view centres
  // on the player at once.
  void SetSpeed(std::int8_t value);
  // No auto-scroll and not locked: the player's moves carry the camera.
  bool Follows() const { return Speed == 0.0 && Locked == 0; }
};

// An axis of the live play scene's camera; without a scene, an empty axis.
const ScrollAxis& CameraAxis(int axis);
