/*
 * Creates, moves, expires and draws shots and sword strikes, and keeps the lists that hold them.
 * Setup turns an action page into size, speed per substep and a life in substeps; Update then
 * steers the shot and reports when its life is used up. ShotList owns the shots, while an
 * AttackList holds only pointers to them. Place inside a shot records its position in both, so
 * Remove can take it out of both without a search. Setup must come before Add, because Add picks
 * the attack list by the faction that Setup resolves.
 */
#include "game/objects/shot.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "core/frame_timing.hpp"
#include "game/game_globals.hpp"
#include "game/objects/actor.hpp"
#include "game/objects/character.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "stage/stage_globals.hpp"

namespace {

// Sword strike: three sweeps of 7 frames, then the end value, held.
constexpr AnimStep kStrike[] = {{0, 7}, {1, 7}, {2, 7}, {kStrikeEnd, 1}, {-1, 0}};
constexpr AnimStep kProjectile[] = {{0, 8}, {1, 8}, {-2, 0}};
constexpr const AnimStep* kSequences[] = {kStrike, kProjectile};

constexpr int kShotSheet = 14;
constexpr int kShotSize = 16;
constexpr int kStrikeWidth = 32;
constexpr int kStrikeHeight = 24;
// The shot's own part of an action page.
constexpr std::size_t kPageFirst = offsetof(ActionPage, Graphic);
constexpr std::size_t kPageBytes = sizeof(ActionPage) - kPageFirst;
// Setup copies this tail as raw bytes, so a changed ActionPage layout must fail to compile here.
static_assert(kPageFirst == 10 && kPageBytes == 20);

constexpr int kFormationSpread = 2;

// Penetration values.
constexpr int kPassesBlocks = 1;
constexpr int kCancels = 2;
constexpr int kPassesAndCancels = 3;

// Wave motions: 96 px amplitude, 3 degrees a frame (a 120-frame period).
constexpr int kWaveAmplitude = 96;
constexpr int kWaveFrequency = 3;

double Substeps() { return StageHeader.SubstepsF; }

// Adds a sine motion to Vy: the first call sets the starting velocity, and every call, the first
// included, adds the acceleration. Offsets 0 and 180 are half a turn apart, so the two waves
// mirror each other.
void Wave(Shot& shot, int offset) {
  if (shot.MotionState == 0) {
    shot.MotionState = 1;
    int start = TruncInt(360.0 * Substeps()) - 1;
    shot.Vy += SineVelocity(kWaveAmplitude, kWaveFrequency, start, 1, offset);
  }
  shot.Vy += SineAcceleration(kWaveAmplitude, kWaveFrequency, shot.SinePhase, 1, offset);
}

}  // namespace

const AnimTable ShotAnimSequences = kSequences;

void EmptyHandler(Shot&, Actor&) {}

void ShotMotionAimAtPlayer(Shot& shot, Actor& player) {
  // MotionState makes this a single aim; afterwards the shot keeps its course and does not home
  // in.
  if (shot.MotionState != 0) return;
  shot.MotionState = 1;
  // A spread formation has aimed its shots already.
  if (shot.Page.Formation == kFormationSpread) return;
  // Scroll compensation on, no eight-way mode, world space.
  AimAt(shot, player, shot.Page.Speed / Substeps(), true, true, false);
}

void ShotMotionWaveUp(Shot& shot, Actor&) { Wave(shot, 180); }

void ShotMotionWaveDown(Shot& shot, Actor&) { Wave(shot, 0); }

void ShotMotionFall(Shot& shot, Actor&) {
  if (shot.MotionState != 0) return;
  shot.MotionState = 1;
  // With Flying at 0, MoveY also stops applying vertical inertia.
  shot.Flying = 0;
}

// The index is the page's ShotMotion byte, so the order is fixed: 1 aims, 2 and 3 are waves, 4
// falls.
const ShotMotion ShotMotionHandlers[kShotMotions] = {
    EmptyHandler, ShotMotionAimAtPlayer, ShotMotionWaveUp, ShotMotionWaveDown, ShotMotionFall,
};

const ShotMotion SwordMotionHandler = &Shot::FollowOwner;

Shot::Shot() = default;
Shot::~Shot() = default;

// Builds the copy in memory the caller supplies, so the caller must also destroy it and release
// the storage.
Shot* Shot::CopyConstruct(void* storage, const Shot& from) {
  if (storage == nullptr) return nullptr;
  return new (storage) Shot(from);
}

// Swapping with a temporary hands over the old contents, which are destroyed at the end of the
// statement.
void Shot::InitHitList() { ShotHitList().swap(HitList); }

void Shot::Setup(int identity, Actor& owner, int actionType, const ActionPage& page, double x,
                 double y, double vx, double vy) {
  Page = ActionPage{};
  // The fields before Graphic keep the zeros set above; only the shot's own part is taken over.
  std::memcpy(reinterpret_cast<unsigned char*>(&Page) + kPageFirst,
              reinterpret_cast<const unsigned char*>(&page) + kPageFirst, kPageBytes);
  // No size below 1: a smaller enlarge would give the shot no box or a
  // negative one.
  if (Page.Enlarge < 1) Page.Enlarge = 1;
  IsShot = actionType == kActionSword ? 0 : 1;
  const int width = IsShot ? kShotSize : kStrikeWidth;
  const int height = IsShot ? kShotSize : kStrikeHeight;
  ObjectCore::Setup(owner.Kind, identity, Page.Faction, Page.Graphic, ShotAnimSequences, IsShot, 0,
                    0, width, height, width, height, vx > 0 ? 1 : 0, 1, Page.Enlarge);
  // A faction of -1 means the owner's. It is resolved after the core setup, which was given the
  // raw value, so Faction has to be written again below.
  if (Page.Faction == -1) Page.Faction = static_cast<std::int8_t>(owner.Definition.Faction);
  Faction = Page.Faction;
  X = x;
  ClampToStageX();
  Y = y;
  ClampY(kClampGrid);

  const double b = Substeps();
  Vx = vx / b;
  Vy = vy / b;
  const int range = Page.FlightDistance;
  const int speed = Page.Speed;
  if (range == 0) {
    Life = 0;  // no range: never read
  } else if (speed == 0) {
    // Tenths of a second.
    Life = TruncInt(TruncInt(range * FrameRate / 10.0) * b);
  } else {
    // A distance: what the shot's own width does not cover.
    double distance = range * 16.0 - Width;
    if (distance < 0) distance = 0;
    const double step = std::fabs(speed / b);
    if (distance > 0 && step > 0) {
      Life = TruncInt(distance / step);
    } else {
      // With no distance left the shot lives one frame, or less if it would cross more than its
      // own width in that time.
      Life = TruncInt(b);
      if (TruncInt(b * step) > Width) Life = TruncInt(Width / step);
    }
    if (Life < b) {
      // Less than a frame: cover the distance in exactly one frame instead.
      const double sum = std::fabs(vx) + std::fabs(vy);
      // Range 2 and width 16 leave 16 pixels; at speed 32 with 4 substeps that is only 2 steps. Vx
      // becomes 16 / 4 = 4 and Life 4, which covers the same 16 pixels. A distance of 0 makes the
      // speed 0.
      const double f = distance / b;
      // Without a direction the shot stays where it is.
      if (sum != 0) {
        Vx = f * vx / sum;
        Vy = f * vy / sum;
      }
      Life = TruncInt(b);
    }
  }
  PassesBlocks = Page.Penetration == kPassesBlocks || Page.Penetration == kPassesAndCancels;
  CancelsAttacks = Page.Penetration == kCancels || Page.Penetration == kPassesAndCancels;
  // IsOutOfRange gives shots of other owners one extra view on each side.
  WideMargin = owner.Kind != kKindPlayer ? 1 : 0;
  MotionState = 0;
  HitList.clear();
}

// Returns true when the shot's life is over. Strikes return before the life test, so they do not
// expire here.
bool Shot::Update(Actor& player) {
  if (!IsShot) {
    SwordMotionHandler(*this, player);
    return false;
  }
  const int motion = Page.ShotMotion;
  // A motion byte the table does not hold flies straight.
  const ShotMotion handler =
      motion >= 0 && motion < kShotMotions ? ShotMotionHandlers[motion] : EmptyHandler;
  handler(*this, player);
  if (Page.FlightDistance != 0) {
    // Tested before the decrement: a Life of 4 allows four updates, and the fifth returns true.
    if (Life <= 0) return true;
    --Life;
  }
  return false;
}

void Shot::FollowOwner(Shot& strike, Actor& owner) {
  strike.Facing = owner.Facing;
  // The position below is read from this box, so it must be brought up to date first or the strike
  // would trail its owner.
  owner.UpdateScreenBox();
  const double cameraX = CameraAxis(kAxisX).Position;
  const DrawBox& box = owner.Anim.Box;
  if (strike.Facing == 0) {
    strike.X = box.Left + cameraX - strike.Anim.Box.SpriteWidth;
  } else {
    // Right is the box's last column, so the strike begins one pixel beyond it. The camera
    // position turns screen into stage coordinates.
    strike.X = box.Right + cameraX + 1;
  }
  strike.ClampToStageX();
  // Three heights, a sixth of the strike apart: a downward sweep.
  const int h = strike.Anim.Box.SpriteHeight;
  const int k = h / 6;
  // For a strike 24 high k is 4, so its middle starts 8 pixels above the owner's middle, then sits
  // 4 above, then level with it.
  const double base = owner.Y + owner.Height / 2 - h / 2 - 2 * k;
  const double b = Substeps();
  const int age = strike.MotionState;
  // MotionState counts substeps from 0. With 4 to a frame, ages 0 to 28 take the first height, 29
  // to 56 the second, and later ages the third.
  if (age <= 7 * b) {
    strike.Y = base;
  } else if (age <= 14 * b) {
    strike.Y = base + k;
  } else {
    strike.Y = base + 2 * k;
  }
  strike.ClampY(kClampGrid);
  ++strike.MotionState;
}

// Returns true when the stage edge stopped the shot. Inertia is added to Vx before the limit, so a
// push cannot exceed the speed limit.
bool Shot::MoveX() {
  if (InertiaVx != 0) {
    ApplyFriction(InertiaVx);
    Vx += InertiaVx;
  }
  const double limit = StageHeader.SpeedLimitPerSubstep;
  if (Vx > limit) Vx = limit;
  if (Vx < -limit) Vx = -limit;
  X += Vx;
  return ClampToStageX() == 3;
}

int Shot::ClampToStageX() {
  const int gridWidth = CameraAxis(kAxisX).GridPixels;
  int code = 0;
  if (X < 0) {
    // The edges are inclusive: on a grid 640 wide a 16-pixel shot may stand at 624, and at 625 it
    // is put back.
    X = 0;
    code = 3;
  } else if (X + Width - 1 >= gridWidth) {
    X = gridWidth - Width;
    code = 3;
  }
  RefreshX();
  return code;
}

int Shot::MoveY() {
  if (Flying && InertiaVy != 0) {
    ApplyFriction(InertiaVy);
    Vy += InertiaVy;
  }
  const int code = ObjectCore::MoveY(kClampGrid);
  // Clamps again after the move, but the code returned is the one from the move itself.
  ClampY(kClampGrid);
  return code;
}

bool Shot::IsOutOfRange() const {
  if (Active) return false;
  const ScrollAxis& ax = CameraAxis(kAxisX);
  const ScrollAxis& ay = CameraAxis(kAxisY);
  // With the camera at 1000 and a view of 640, the range is 1000 to 1640 without the margin and
  // 360 to 2280 with it.
  const int m = WideMargin ? 1 : 0;
  const double cx = ax.Position;
  const double cy = ay.Position;
  const int left = TruncInt(cx - kViewWidth * m);
  const int right = TruncInt(cx + kViewWidth * m + kViewWidth);
  const int top = TruncInt(cy - kViewHeight * m);
  const int bottom = TruncInt(cy + kViewHeight * m + kViewHeight);
  // Gone once it has left the range moving away; a wave may rise and fall
  // beyond the top and bottom and come back.
  if (Right <= left && Vx <= 0) return true;
  if (X >= right && Vx >= 0) return true;
  if (!IsWave()) {
    if (Bottom <= top && Vy <= 0) return true;
    if (Y >= bottom && Vy >= 0) return true;
  }
  // Clamping keeps a shot inside the stage, so touching the border counts as leaving it. This
  // holds for waves too.
  return X <= 0 || Right >= ax.GridPixels - 1 || Y <= 0 || Bottom >= ay.GridPixels - 1;
}

bool Shot::HitsBlock() const {
  if (PassesBlocks || PlayField.empty()) return false;
  // Up to one cell wide, a shot has no room to hide a cell between its corners. Testing the width
  // is enough, as both shapes are at least as wide as they are high.
  if (Width <= kCellPixels) return CornersTouchBlock();
  const int shift = CameraAxis(kAxisX).GridShift;
  // Every cell under a grid of points 32 px apart, the far edges included.
  auto solidAt = [&](double px, double py) {
    // A row of the field holds 2 to the power of shift cells, so the row number is shifted and the
    // column added.
    const long long index = CellOf(px) + (static_cast<long long>(CellOf(py)) << shift);
    return FieldCellSolidity(FieldCellAt(PlayField, index), Faction) != kBlockPassable;
  };
  for (int i = 0;; i += kCellPixels) {
    // A shot 48 wide is probed at 0, 32 and 47. Reaching the far edge exactly is also what ends
    // the loop.
    const int dx = i < Width - 1 ? i : Width - 1;
    for (int j = 0;; j += kCellPixels) {
      const int dy = j < Height - 1 ? j : Height - 1;
      if (solidAt(X + dx, Y + dy)) return true;
      if (dy == Height - 1) break;
    }
    if (dx == Width - 1) break;
  }
  return false;
}

void Shot::Draw(SD* target, bool frozen) {
  // The cursor advances before the tests below, so the animation goes on when nothing is drawn.
  const int value = frozen ? Anim.Cursor.CurrentValue() : Anim.Cursor.Advance();
  // The strike's end value has no picture.
  if (value < 0 || target == nullptr) return;
  const bool stretched = Page.Enlarge > 1;
  SD* sheet = &SurfaceSlots[Actor::SheetFor(kShotSheet, stretched)];
  const DrawBox& box = Anim.Box;
  int sx;
  int sy;
  int cellWidth;
  int cellHeight;
  if (!IsShot) {
    sx = value * kStrikeWidth;
    sy = Facing * kStrikeHeight;
    cellWidth = kStrikeWidth;
    cellHeight = kStrikeHeight;
  } else {
    sx = (value + 2 * Facing) * kShotSize;
    // The two strike rows fill the first 2 * 24 = 48 pixels of the sheet, which is three shot
    // rows.
    sy = (Anim.Graphic + 3) * kShotSize;
    cellWidth = cellHeight = kShotSize;
  }
  if (!stretched) {
    DDBlt(target, box.Left, box.Top, box.SpriteWidth, box.SpriteHeight, sheet, sx, sy, 1);
  } else {
    DDBltStretch(target, box.Left, box.Top, box.SpriteWidth, box.SpriteHeight, sheet, sx, sy,
                 cellWidth, cellHeight, 1);
  }
}

// Moving a list keeps its nodes, so addresses and stored iterators stay valid. Only the back
// pointer to the list object has to be renewed, or Remove would reject the shots.
ShotList::ShotList(ShotList&& other) noexcept : std::list<Shot>(std::move(other)) { Repoint(); }

ShotList& ShotList::operator=(ShotList&& other) noexcept {
  std::list<Shot>::operator=(std::move(other));
  Repoint();
  return *this;
}

void ShotList::Repoint() {
  for (Shot& s : *this) s.Place.list_ = this;
}

void ShotList::Add(Shot shot) {
  shot.InitHitList();
  emplace_back(shot);
  Shot& stored = back();
  // The links are set on the stored copy, since the parameter is gone after the call and its
  // address must not be registered.
  stored.Place.list_ = this;
  stored.Place.self_ = std::prev(end());
  stored.InitHitList();
  if (CurrentPlayScene) CurrentPlayScene->AttackListAt(stored.Page.Faction).Register(stored);
}

ShotList::iterator ShotList::Remove(const Shot* shot) {
  // A shot belonging to another list is refused, since erasing through a foreign iterator is
  // undefined. Otherwise the result is the next shot, so a loop can go on from it.
  if (shot == nullptr || shot->Place.list_ != this) return end();
  AttackList* attacks = shot->Place.attacks_;
  if (attacks) attacks->Remove(shot);  // never left behind, pointing at nothing
  return erase(shot->Place.self_);
}

void AttackList::Register(Shot& shot) {
  // Counted up on adding and on removing, so two equal readings mean no change in between.
  ++changes_;
  Base::push_back(&shot);
  shot.Place.attacks_ = this;
  shot.Place.entry_ = std::prev(end());
}

AttackList::iterator AttackList::Remove(const Shot* shot) {
  if (shot == nullptr || shot->Place.attacks_ != this) return end();
  const iterator entry = shot->Place.entry_;
  // Clearing the link makes a second Remove for the same shot return end(). Only the entry goes;
  // the shot stays with its ShotList.
  const_cast<Shot*>(shot)->Place.attacks_ = nullptr;
  ++changes_;
  return Base::erase(entry);
}

void Actor::KnockbackFromShot(const Shot& shot) {
  // A strike pushes the way it faces; a projectile along its flight.
  if (!shot.IsShot) {
    // The player's strike is set up with zero velocity, so its flight would give no direction.
    ApplyKnockback(shot.Page.Impact, shot.FacingSign(), 0.0);
  } else {
    ApplyKnockback(shot.Page.Impact, shot.Vx, shot.Vy);
  }
}
