/*
 * Gives play objects their box arithmetic, clamped movement, view and stage tests, and the number
 * helpers of the physics. Positions are in grid pixels, while Right, Bottom and Cells are derived
 * from them and are renewed only when a clamp of a known type runs. A move therefore limits the
 * velocity, adds it, clamps and refreshes, and the later tests read those stored edges. Sizes are
 * computed from the Base values, so repeated scaling does not build up. Velocities are per
 * substep, with the divisors and limits read from StageHeader.
 */
#include "game/objects/object_core.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "game/game_globals.hpp"
#include "game/play/play_field.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

double Substeps() { return StageHeader.SubstepsF; }

}  // namespace

ObjectCore::ObjectCore() = default;
ObjectCore::~ObjectCore() = default;

void ObjectCore::CopyCommon(const ObjectCore& source) {
  if (this != &source) ObjectCore::operator=(source);
}

void ObjectCore::Setup(int kind, int identity, int faction, int graphic, AnimTable sequences,
                       int firstSequence, int insetX, int insetY, int width, int height,
                       int spriteWidth, int spriteHeight, int facing, int moveMode,
                       std::int8_t scale) {
  Kind = kind;
  Faction = faction;
  Identity = identity;
  Anim.Graphic = graphic;
  Anim.Cursor.table = sequences;
  Anim.Cursor.Start(firstSequence);
  DrawBox& box = Anim.Box;
  box.InsetX = box.BaseInsetX = insetX;
  box.InsetY = box.BaseInsetY = insetY;
  Width = BaseWidth = width;
  Height = BaseHeight = height;
  box.SpriteWidth = box.BaseSpriteWidth = spriteWidth;
  box.SpriteHeight = box.BaseSpriteHeight = spriteHeight;
  Vx = Vy = InertiaVx = InertiaVy = 0.0;
  Active = 0;
  Facing = facing;
  // At scale 1 this returns at once, so Right, Bottom and Cells stay as they were until a
  // placement or move clamps. At another scale it shifts whatever X and Y the object holds now.
  Rescale(scale, 1);
  SetMoveMode(moveMode);
}

void ObjectCore::SetMoveMode(int mode) {
  switch (mode) {
    case 0: Flying = 0; BlockMode = kBlockStop; break;
    case 1: Flying = 1; BlockMode = kBlockPass; break;
    case 2:
    case 4: Flying = 1; BlockMode = kBlockStop; break;
    case 3: Flying = 1; BlockMode = kBlockDie; break;
    default: break;
  }
}

// oldScale matters only for the position shift. A 16 x 24 body going from scale 1 to 2 becomes 32
// x 48 and moves 8 left and 24 up, which keeps its centre and its feet. The sizes must be set
// before the two position steps, because their clamps read Width and Height.
void ObjectCore::Rescale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  DrawBox& box = Anim.Box;
  Width = BaseWidth * newScale;
  Height = BaseHeight * newScale;
  box.InsetX = box.BaseInsetX * newScale;
  box.InsetY = box.BaseInsetY * newScale;
  box.SpriteWidth = box.BaseSpriteWidth * newScale;
  box.SpriteHeight = box.BaseSpriteHeight * newScale;
  RescaleX(newScale, oldScale);
  RescaleY(newScale, oldScale);
}

void ObjectCore::RescaleX(int newScale, int oldScale) {
  X -= (newScale - oldScale) * (BaseWidth / 2);
  ClampX(kClampGrid);
}

void ObjectCore::RescaleY(int newScale, int oldScale) {
  Y -= (newScale - oldScale) * BaseHeight;
  ClampY(kClampGrid);
}

// Right is inclusive, so a body 32 wide at X 32 ends at 63 and covers column 1 alone.
void ObjectCore::RefreshX() {
  Right = X + Width - 1;
  Cells.Left = CellOf(X);
  Cells.Right = CellOf(Right);
}

void ObjectCore::RefreshY() {
  Bottom = Y + Height - 1;
  Cells.Top = CellOf(Y);
  Cells.Bottom = CellOf(Bottom);
}

// The far limits are exclusive: a body pushed back from one ends at the limit minus 1. The code
// describes the position before the correction, and the camera clamp reports 0 even when it moved
// the object. An unknown type changes nothing, not even the derived edges.
int ObjectCore::ClampX(int type) {
  const ScrollAxis& a = CameraAxis(kAxisX);
  const double right = X + Width - 1;
  const bool outsideCamera = X < a.Min || right >= a.Max;
  int code = 0;
  switch (type) {
    case kClampCamera:
      if (X < a.Min) {
        X = a.Min;
      } else if (right >= a.Max) {
        X = a.Max - Width;
      }
      break;
    case kClampStage:
      if (X < a.StageNear) {
        X = a.StageNear;
      } else if (right >= a.StageFar) {
        X = a.StageFar - Width;
      } else if (outsideCamera) {
        code = 1;
      }
      break;
    // The outermost limit is tested first, so the code names the farthest one crossed: 3 the grid,
    // 2 the stage, 1 the camera range. Only a crossing of the grid moves the object here.
    case kClampGrid:
      if (X < 0) {
        X = 0;
        code = 3;
      } else if (right >= a.GridPixels) {
        X = a.GridPixels - Width;
        code = 3;
      } else if (X < a.StageNear || right >= a.StageFar) {
        code = 2;
      } else if (outsideCamera) {
        code = 1;
      }
      break;
    default:
      return 0;
  }
  RefreshX();
  return code;
}

// Works like ClampX, but the far side has codes of its own, 4 to 6 against 1 to 3 at the top, so a
// caller can tell a fall from a rise.
int ObjectCore::ClampY(int type) {
  const ScrollAxis& a = CameraAxis(kAxisY);
  const double bottom = Y + Height - 1;
  auto cameraCode = [&] { return Y < a.Min ? 1 : bottom >= a.Max ? 4 : 0; };
  int code = 0;
  switch (type) {
    case kClampCamera:
      if (Y < a.Min) {
        Y = a.Min;
      } else if (bottom >= a.Max) {
        Y = a.Max - Height;
      }
      break;
    case kClampStage:
      if (Y < a.StageNear) {
        Y = a.StageNear;
      } else if (bottom >= a.StageFar) {
        Y = a.StageFar - Height;
      } else {
        code = cameraCode();
      }
      break;
    case kClampGrid:
      if (Y < 0) {
        Y = 0;
        code = 3;
      } else if (bottom >= a.GridPixels) {
        Y = a.GridPixels - Height;
        code = 6;
      } else if (Y < a.StageNear) {
        code = 2;
      } else if (bottom >= a.StageFar) {
        code = 5;
      } else {
        code = cameraCode();
      }
      break;
    default:
      return 0;
  }
  RefreshY();
  return code;
}

// The limited speed is written back to Vx, so it stays limited after the move.
int ObjectCore::MoveX(int type) {
  const double limit = StageHeader.SpeedLimitPerSubstep;
  if (Vx > limit) Vx = limit;
  if (Vx < -limit) Vx = -limit;
  X += Vx;
  const int code = ClampX(type);
  return code >= 1 && code <= 3 ? code : 0;
}

int ObjectCore::MoveY(int type) {
  const double limit = StageHeader.SpeedLimitPerSubstep;
  if (Vy > limit) Vy = limit;
  if (Vy < -limit) Vy = -limit;
  Y += Vy;
  const int code = ClampY(type);
  return code >= 1 && code <= 6 ? code : 0;
}

void ObjectCore::UpdateScreenRect() {
  DrawBox& box = Anim.Box;
  // The camera position is cut to whole pixels before it is subtracted. With X 100.5, inset 8 and
  // camera 40.7, Left is 92.5 - 40 = 52.5, cut to 52.
  box.Left = TruncInt((X - box.InsetX) - TruncInt(CameraAxis(kAxisX).Position));
  box.Right = box.Left + box.SpriteWidth - 1;
  box.Top = TruncInt((Y - box.InsetY) - TruncInt(CameraAxis(kAxisY).Position));
  box.Bottom = box.Top + box.SpriteHeight - 1;
}

bool ObjectCore::IsOnScreen() const { return IsInView(false, false); }

// One overlapping pixel is enough, and an ignored axis counts as in view. Right and Bottom must be
// fresh from a clamp.
bool ObjectCore::IsInView(bool ignoreX, bool ignoreY) const {
  const double cx = CameraAxis(kAxisX).Position;
  const double cy = CameraAxis(kAxisY).Position;
  const bool inX = Right >= cx && cx + kViewWidth > X;
  const bool inY = Bottom >= cy && cy + kViewHeight > Y;
  return (ignoreX || inX) && (ignoreY || inY);
}

// Unlike the view test, this needs the whole box inside.
bool ObjectCore::IsInsideStage(bool wholeGrid) const {
  const ScrollAxis& ax = CameraAxis(kAxisX);
  const ScrollAxis& ay = CameraAxis(kAxisY);
  if (wholeGrid) return X >= 0 && Right < ax.GridPixels && Y >= 0 && Bottom < ay.GridPixels;
  return X >= ax.StageNear && Right < ax.StageFar && Y >= ay.StageNear && Bottom < ay.StageFar;
}

void ObjectCore::ApplyGravity() {
  if (!Flying) Vy += StageHeader.GravityPerSubstep;
}

// Stops at 0 instead of reversing: 0.3 with a friction of 0.5 becomes 0.
void ObjectCore::ApplyFriction(double& v) const {
  if (v > 0) {
    v -= Friction;
    if (v < 0) v = 0;
  } else if (v < 0) {
    v += Friction;
    if (v > 0) v = 0;
  }
}

bool ObjectCore::CornersTouchBlock() const {
  if (PlayField.empty()) return false;
  const int shift = CameraAxis(kAxisX).GridShift;
  const int columns[4] = {Cells.Left, Cells.Left, Cells.Right, Cells.Right};
  const int rows[4] = {Cells.Top, Cells.Bottom, Cells.Top, Cells.Bottom};
  for (int i = 0; i < 4; ++i) {
    // Cells lie row by row, each row 2^shift long: with a shift of 6, column 3 of row 2 is index
    // 131.
    const long long index = columns[i] + (static_cast<long long>(rows[i]) << shift);
    if (FieldCellSolidity(FieldCellAt(PlayField, index), Faction) != kBlockPassable) return true;
  }
  return false;
}

bool ObjectCore::CornersTouchBlockArg(int) const { return CornersTouchBlock(); }

void KnockbackVelocity(double& outX, double& outY, std::int8_t strength, double dx, double dy) {
  if (strength == 0) return;
  const double sum = std::fabs(dx) + std::fabs(dy);
  if (sum == 0) {
    outX = outY = 0.0;
    return;
  }
  const double b = Substeps();
  auto speed = [b](double d) {
    if (d == 0) return 0.0;
    // The root of b*v*v + v = 32*|d|: a speed that loses 1/b each substep covers 16*|d| pixels.
    // With b 1 and d 1.75, v is 7, and 7 + 6 + ... + 1 = 28 pixels.
    const double v = (std::sqrt(1.0 + 128.0 * b * std::fabs(d)) - 1.0) / (2.0 * b);
    return d < 0 ? -v : v;
  };
  // Each axis gets its share of the strength by |dx| + |dy|: strength 4 along (3, -1) gives 3 and
  // -1. A negative strength turns the direction round.
  outX = speed(strength * dx / sum);
  outY = speed(strength * dy / sum);
}

int JumpHoldLimit(double jumpSpeed) {
  const double g = StageHeader.GravityPerSubstep;
  if (!(g > 0)) return 0;  // without gravity no jump is held
  // Upward speeds are negative, so the quotient adds: 4 substeps, speed -6 and gravity 0.5 give 4
  // + 12 = 16.
  return TruncInt(Substeps() - jumpSpeed / g);
}

double PerSubstep(std::int8_t value) { return value / Substeps(); }

// The byte counts hundredths: 50 with SubstepsSquared at 4 gives 0.125.
double PerSubstepSquared(std::int8_t value) { return value * 0.01 / StageHeader.SubstepsSquared; }

void AddClamped(std::int8_t& value, int delta, std::int8_t* counter, int counterDelta) {
  const int limit = TruncInt(StageHeader.SpeedLimit);
  // Summed as int and limited before the cast: with a limit of 100, 120 + 20 becomes 100 instead
  // of wrapping to -116.
  int v = value + delta;
  if (v > limit) v = limit;
  if (v < -limit) v = -limit;
  value = static_cast<std::int8_t>(v);
  if (counter == nullptr || *counter == -1) return;  // 255: a range that is not counted
  int c = *counter + counterDelta;
  if (c < 0) c = 0;
  if (c > 10) c = 10;
  *counter = static_cast<std::int8_t>(c);
}

namespace {

// The phase before the step, in frames, and the phase stepped on.
double StepPhase(int& phase, int step, int offset) {
  const double b = Substeps();
  const double t = phase / b + offset;
  const int next = phase + step;
  // The phase wraps after 360 frames, where a whole number of degrees per frame has made full
  // turns, so the wave does not jump. With 4 substeps, 1438 stepped by 4 becomes 2. The offset
  // shifts only the returned time, never the stored phase.
  phase = next >= 360.0 * b ? TruncInt(next - 360.0 * b) : next;
  return t;
}

}  // namespace

// The derivative of amplitude * sin(h * t), with frequency in degrees per frame: 6 gives a wave of
// 60 frames. Each call advances the phase, so a second call in the same substep would speed up the
// wave.
double SineVelocity(int amplitude, int frequency, int& phase, int step, int offset) {
  const double h = frequency * std::numbers::pi / 180.0;
  const double t = StepPhase(phase, step, offset);
  return amplitude * h * std::cos(h * t) / Substeps();
}

// The second derivative of the same wave, hence the minus sign and the squared divisor.
double SineAcceleration(int amplitude, int frequency, int& phase, int step, int offset) {
  const double h = frequency * std::numbers::pi / 180.0;
  const double t = StepPhase(phase, step, offset);
  return -amplitude * h * h * std::sin(h * t) / StageHeader.SubstepsSquared;
}
