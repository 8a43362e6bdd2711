/*
 * Places the view on the play grid and keeps it within the stage's limits. SetUp derives the
 * limits and the scroll mode from the header, after which Advance adds one substep of drift and
 * clamps the result. SetSpeed changes the mode during play and, when that hands the camera back to
 * the player, recentres it from ThePlayer. Other code reads the live scene's axes through
 * CameraAxis.
 */
#include "game/play/camera.hpp"

#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

double DriftFor(int value, const StageHeaderRec& header) {
  // The value is in tenths of a pixel per frame: 20 with 4 substeps gives 0.5 a substep.
  return value * 0.1 / header.SubstepsF;
}

}  // namespace

const ScrollAxis& CameraAxis(int axis) {
  static const ScrollAxis none;
  if (!CurrentPlayScene) return none;
  return axis == kAxisX ? CurrentPlayScene->AxisX : CurrentPlayScene->AxisY;
}

void ScrollAxis::SetUp(const StageHeaderRec& header, int axis) {
  const bool horizontal = axis == kAxisX;
  const int cells = horizontal ? header.Width : header.Height;
  const int value = horizontal ? header.AutoScrollX : header.AutoScrollY;
  const int minLimit = horizontal ? header.ScrollMinX : header.ScrollMinY;
  const int maxLimit = horizontal ? header.ScrollMaxX : header.ScrollMaxY;
  Axis = axis;
  ViewSize = horizontal ? kViewWidth : kViewHeight;
  // A stage 64 cells wide gets 32 empty cells on each side, so the grid has 128 columns and the
  // stage spans pixels 1024 to 3072.
  Margin = horizontal ? cells / 2 : kGridMarginRows;
  GridPixels = horizontal ? 2 * header.WidthPx : header.HeightPx + 2 * kGridMarginRows * 32;
  GridCells = horizontal ? 2 * cells : cells + 2 * kGridMarginRows;
  GridShift = horizontal ? header.WidthShift + 1 : 0;
  if (value == kScrollLocked) {
    Speed = 0.0;
    Locked = 1;
  } else {
    Speed = DriftFor(value, header);
    Locked = 0;
  }
  StageNear = Margin * 32;
  StageFar = horizontal ? (2 * cells - Margin) * 32 : (cells + kGridMarginRows) * 32;
  if (StageFar < 0) StageFar = 0;
  // A limit names the stage cell where the view's near edge may stop.
  Min = minLimit == -1 ? StageNear : (Margin + minLimit) * 32;
  if (maxLimit == -1) {
    Max = StageFar;
  } else {
    Max = horizontal ? (Margin + maxLimit) * 32 + kViewWidth : (maxLimit + 25) * 32;
    if (Max < Min) Max = Min;
  }
}

void ScrollAxis::Clamp() {
  if (Position < Min) {
    Position = Min;
    AtEdge = 1;
  } else if (Position + ViewSize >= Max) {
    Position = Max - ViewSize;
    // When the limits lie closer together than the view is wide, the near limit wins.
    if (Position < Min) Position = Min;
    AtEdge = 1;
  } else {
    AtEdge = 0;
  }
}

void ScrollAxis::Advance() {
  Position += Speed;
  Clamp();
}

void ScrollAxis::SetSpeed(std::int8_t value) {
  if (value == kScrollLocked) {
    Locked = 1;
    Speed = 0.0;
  } else {
    Speed = DriftFor(value, StageHeader);
    Locked = 0;
  }
  if (!Follows()) return;
  const Player& p = ThePlayer;
  if (Axis == kAxisX) {
    // A player at 1000 with Width 32 puts the view at 696, its middle at 1016, the player's own.
    Position = p.X - (ViewSize / 2 - (p.Width >> 1));
  } else {
    Position = p.Y - (ViewSize / 2 - (p.Height >> 1));
  }
  if (Position < Min) {
    Position = Min;
  } else if (Position + ViewSize >= Max) {
    Position = Max - ViewSize;
  }
}

