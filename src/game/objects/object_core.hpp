#pragma once
// The root of every play object (player, characters, items, shots): its box
// in play-grid pixels, covered cells, screen box, velocities and drawing
// state, with the clamps, moves and tests all objects share, and the free
// helpers of the physics (jumps, knockback, per-substep values, sines).
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/anim_cursor.hpp"
#include "game/objects/counted_flag.hpp"

// Covered play-grid cells, inclusive.
struct CellSpan {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};

// Where the sprite lands on the screen and how it sits on the body box.
struct DrawBox {
  std::int32_t Left = 0;  // screen box, screen pixels, inclusive
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t InsetX = 0;  // from the sprite's top-left corner to the body box
  std::int32_t InsetY = 0;
  std::int32_t SpriteWidth = 0;
  std::int32_t SpriteHeight = 0;
  std::int32_t BaseInsetX = 0;  // the same four at scale 1
  std::int32_t BaseInsetY = 0;
  std::int32_t BaseSpriteWidth = 0;
  std::int32_t BaseSpriteHeight = 0;
};

struct AnimState {
  std::int32_t Graphic = 0;
  AnimCursor Cursor;  // its table is the object's sequence table
  DrawBox Box;

  void Assign(const AnimState& source) { *this = source; }
};

// A box in grid pixels, every edge inclusive.
struct HitBox {
  double Left = 0.0;
  double Top = 0.0;
  double Right = 0.0;
  double Bottom = 0.0;

  void Assign(const HitBox& source) { *this = source; }
  static bool Overlaps(const HitBox& a, const HitBox& b) {
    return a.Left <= b.Right && a.Right >= b.Left && a.Top <= b.Bottom && a.Bottom >= b.Top;
  }
};

// A hit box with its offset and size relative to the object's position, now
// and at scale 1.
struct HitRecord {
  HitBox Box;
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BaseOffsetX = 0;
  std::int32_t BaseOffsetY = 0;
  std::int32_t BaseWidth = 0;
  std::int32_t BaseHeight = 0;

  void Assign(const HitRecord& source) { *this = source; }
  // Offset and size, current and base.
  void Set(int offsetX, int offsetY, int width, int height) {
    OffsetX = BaseOffsetX = offsetX;
    OffsetY = BaseOffsetY = offsetY;
    Width = BaseWidth = width;
    Height = BaseHeight = height;
  }
};

// Object kinds.
constexpr int kKindPlayer = 1;  // also items, and shots of the player
constexpr int kKindCharacter = 2;

// Clamp types of ClampX and ClampY.
constexpr int kClampCamera = 0;
constexpr int kClampStage = 1;
constexpr int kClampGrid = 2;

// Block modes of a flying object.
constexpr std::uint8_t kBlockPass = 0;
constexpr std::uint8_t kBlockStop = 1;
constexpr std::uint8_t kBlockDie = 2;

constexpr int kCellPixels = 32;

// Truncation toward zero; values beyond the int range are held at its ends
// and NaN gives 0, so a runaway value cannot make the conversion undefined.
inline int TruncInt(double v) {
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  if (v <= lo) return std::numeric_limits<int>::min();
  if (v >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}
// The grid column or row of a pixel coordinate.
inline int CellOf(double v) { return TruncInt(v) >> 5; }

class ObjectCore {
 public:
  ObjectCore();
  virtual ~ObjectCore();
  ObjectCore(const ObjectCore&) = default;
  ObjectCore& operator=(const ObjectCore&) = default;
  ObjectCore(ObjectCore&&) = default;
  ObjectCore& operator=(ObjectCore&&) = default;

  // Copies everything of this part from source.
  virtual void CopyCommon(const ObjectCore& source);

  void Setup(int kind, int identity, int faction, int graphic, AnimTable sequences,
             int firstSequence, int insetX, int insetY, int width, int height, int spriteWidth,
             int spriteHeight, int facing, int moveMode, std::int8_t scale);
  // A flight byte of the stage data: 0 walk, 1 fly through blocks, 2 and 4
  // fly and stop at blocks, 3 fly and die at blocks; others change nothing.
  void SetMoveMode(int mode);
  // Grows or shrinks about the horizontal centre, keeping the bottom edge.
  void Rescale(int newScale, int oldScale);
  // The position parts alone, each with its grid clamp, for placement code
  // that sets a cell position after the sizes.
  void RescaleX(int newScale, int oldScale);
  void RescaleY(int newScale, int oldScale);

  // Keep the object inside the camera range, the stage or the grid; the codes
  // tell where it was (0 inside ... 6 at the grid bottom).
  int ClampX(int type);
  int ClampY(int type);
  // One move at the speed limit, then the clamp.
  int MoveX(int type);
  int MoveY(int type);

  void UpdateScreenRect();
  bool IsOnScreen() const;
  bool IsInView(bool ignoreX, bool ignoreY) const;
  bool IsInsideStage(bool wholeGrid) const;
  void ApplyGravity();
  void ApplyFriction(double& v) const;
  int FacingSign() const { return Facing != 0 ? 1 : -1; }
  bool CornersTouchBlock() const;
  bool CornersTouchBlockArg(int unused) const;

  std::int32_t Kind = 0;
  std::int32_t Faction = 0;
  std::int32_t Identity = 0;
  double X = 0.0;
  double Y = 0.0;
  double Right = 0.0;   // X + Width - 1
  double Bottom = 0.0;  // Y + Height - 1
  CellSpan Cells;
  AnimState Anim;
  double Vx = 0.0;
  double Vy = 0.0;
  double InertiaVx = 0.0;
  double InertiaVy = 0.0;
  double Friction = 0.0;
  double MaxSpeed = 0.0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BaseWidth = 0;
  std::int32_t BaseHeight = 0;
  std::int32_t Facing = 0;  // 1 right, 0 left
  std::int32_t Flying = 0;
  std::uint8_t BlockMode = kBlockPass;
  CountedFlag Active;  // counted: the hit rules keep the active objects between passes
  std::int32_t SinePhase = 0;  // substeps, for the wave motions

 protected:
  void RefreshX();
  void RefreshY();
};

// Splits a knockback of strength k (half-cells) along (dx, dy) into start
// speeds; k 0 writes nothing.
void KnockbackVelocity(double& outX, double& outY, std::int8_t strength, double dx, double dy);
// Substeps gravity needs to stop a jump of that start speed, plus a frame.
int JumpHoldLimit(double jumpSpeed);
double PerSubstep(std::int8_t value);
double PerSubstepSquared(std::int8_t value);
// value += delta within the speed limit per frame; counter (unless null or
// 255) += counterDelta within 0..10.
void AddClamped(std::int8_t& value, int delta, std::int8_t* counter, int counterDelta);
double SineVelocity(int amplitude, int frequency, int& phase, int step, int offset);
double SineAcceleration(int amplitude, int frequency, int& phase, int step, int offset);

// Destroys every object of a list held by value and frees its storage.
template <typename List>
void DestroyObjectList(List& list) {
  List().swap(list);
}
