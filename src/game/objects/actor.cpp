/*
 * Turns a figure's definition into per-substep state and does the shared work of moving, pushing,
 * hitting, triggering and drawing. LoadDefinition and BuildActionState convert frame units to
 * substeps by StageHeader, so the header has to be set before them; StepMove, Accelerate and Warp
 * then use the converted numbers. Own speed, inertia and push are kept apart, so that each can
 * fade or be cancelled alone. Snaps and warps write X or Y and then call AfterMoveX or AfterMoveY,
 * the virtual hooks where a derived class brings edges and hit boxes up to date.
 */
#include "game/objects/actor.hpp"

#include <algorithm>
#include <cmath>

#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/display_context.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/surface.hpp"
#include "stage/stage_globals.hpp"

namespace {

using S = SoundId;
constexpr int kNoSound = -1;

constexpr int kAccessorySheet = 26;
// A system-memory copy of a sheet sits this many slots after it.
constexpr int kSystemCopyOffset = 9;

int Sound(SoundId id) { return static_cast<int>(id); }

// Moves a push toward 0 by one frame's share and stops it there.
void Decay(double& push) {
  // A push loses 1.0 a frame when this runs once a substep. With 4 substeps a push of 0.6 goes to
  // 0.35, 0.10 and then 0, because the sign test catches the overshoot.
  const double step = 1.0 / StageHeader.SubstepsF;
  if (push > 0) {
    push -= step;
    if (push < 0) push = 0;
  } else if (push < 0) {
    push += step;
    if (push > 0) push = 0;
  }
}

bool Opposite(double a, double b) {
  // Speeds within this distance of 0 have no sign, so rounding residue never counts as opposing a
  // push.
  constexpr double kEps = 1e-8;
  return (a > kEps && b < -kEps) || (a < -kEps && b > kEps);
}

bool HoldsSurface(const SD& sd) { return sd.lpDDS != nullptr && sd.lpDDS->surface != nullptr; }

}  // namespace

const int ActionSoundTable[kActionSoundRows] = {
    Sound(S::Shot),     Sound(S::Shot),     Sound(S::Fire),     Sound(S::Light),
    Sound(S::Wind),     Sound(S::Fire),     Sound(S::Light),    Sound(S::Wind),
    Sound(S::Fire),     Sound(S::Light),    Sound(S::Wind),     Sound(S::Thunder),
    Sound(S::Wind),     Sound(S::Wind),     Sound(S::Fire),     Sound(S::Light),
    Sound(S::Darkness), Sound(S::Darkness), Sound(S::Darkness), Sound(S::Darkness),
    Sound(S::Shot),     Sound(S::Light),    Sound(S::Jump),     Sound(S::Jump),
    Sound(S::Jump),     Sound(S::Jump),     kNoSound,
};

Actor::Actor() = default;
Actor::~Actor() = default;

void Actor::CopyFrom(const Actor& source) {
  if (this != &source) Actor::operator=(source);
}

Item* Actor::DropItem() {
  DefaultVirtual();
  return nullptr;
}
int Actor::AfterMoveX() { return DefaultVirtual(); }
int Actor::AfterMoveY() { return DefaultVirtual(); }
int Actor::MoveX() { return DefaultVirtual(); }
int Actor::MoveY() { return DefaultVirtual(); }

// Null data keeps the old Definition but still clears the state and leaves Hp at 0. Friction and
// MaxSpeed are worked out again in either case, from whichever definition is then in place.
void Actor::LoadDefinition(const CharacterData* data) {
  PushVx = PushVy = PrevPushVy = 0.0;
  Pushed = JumpEnded = Jumping = CeilingBlock = FallCounter = 0;
  FloorCell = -1;
  Dead = DeathCounter = 0;
  ContactLeft = ContactRight = ContactUp = ContactDown = 0;
  TurnRequest = Riding = 0;
  Hp = 0;
  // A figure starts as falling until SnapToFloor says otherwise.
  Falling = 1;
  BarFramesLeft = 0;
  BarChange = BarChangeStep = 0.0;
  BarLength = 0;
  if (data) {
    Definition = *data;
    Hp = data->HitPoints;
    Transparent = data->Transparent != 0 ? 1 : 0;
  }
  HiddenByAction = 0;
  Friction = PerSubstepSquared(Definition.Friction);
  MaxSpeed = PerSubstep(Definition.MaxSpeed);
}

// Page times count in units of 6 frames and become substeps at the end. With Interval 10, Timing 3
// and 4 substeps, the countdown is (10 - 3) * 6 = 42 frames, so 168 substeps. A Timing beyond the
// Interval gives 0.
void Actor::BuildActionState(ActionState& state, const ActionPage& page) {
  const int b = StageHeader.Substeps;
  const double bf = StageHeader.SubstepsF;
  state.Ready = 0;
  state.ExtraDelay = 0;
  state.Interval = page.Interval * 6;
  state.Countdown = std::max(0, (page.Interval - page.Timing) * 6);
  state.Duration = page.Duration * 6;
  // A page without duration leaves RepeatStep as the caller had it, and it is still multiplied
  // below, so the record must come in zeroed.
  if (page.Duration != 0) state.RepeatStep = 6;
  state.Speed = page.Speed / bf;
  state.MaxSpeed = page.MaxSpeed / bf;
  switch (page.Type) {
    case kActionJump:
      state.Speed = JumpSpeed(page.Duration);
      break;
    // Impact is a distance in steps of 16 pixels here. Impact 2 over Duration 5 is 32 pixels in 30
    // frames, about 1.07 a frame, then shared among the substeps.
    case kActionMoveA:
      // The whole run moves the distance; a run of no time moves nothing.
      state.Speed = page.Duration == 0 ? 0.0 : (page.Impact * 16.0) / (page.Duration * 6.0) / bf;
      break;
    case kActionAccelMove:
      // The page speed is what a second of acceleration gains. Speed 6 with 4 substeps adds 6 / 4
      // / 4 / 60 = 0.00625 a substep; 240 substeps make that 1.5 a substep, or 6 a frame.
      state.Speed = state.Speed / bf / 60.0;
      break;
    case kActionWarp:
      // The duration byte serves as a distance here, in steps of 16 pixels.
      state.WarpDistance = page.Duration * 16.0;
      break;
    default:
      break;
  }
  state.Interval *= b;
  state.Countdown *= b;
  state.Duration *= b;
  state.RepeatStep *= b;
}

void Actor::ClearContacts() { ContactLeft = ContactRight = ContactUp = ContactDown = 0; }

void Actor::SaveBox() { Saved = HitBox{X, Y, Right, Bottom}; }

void Actor::RestoreBox() {
  X = Saved.Left;
  Y = Saved.Top;
  Right = Saved.Right;
  Bottom = Saved.Bottom;
}

// An upward push holds gravity off until it has decayed, and a rider is carried by its platform
// instead.
void Actor::ApplyGravity() {
  if (Flying || Riding || PushVy < 0) return;
  Vy += StageHeader.GravityPerSubstep;
}

// The index is checked against the present grid on every call, so one kept from a larger grid
// gives null instead of reading past the end.
FieldCell* Actor::Floor() const {
  if (FloorCell < 0 || FloorCell >= static_cast<long long>(PlayField.size())) return nullptr;
  return &PlayField[static_cast<std::size_t>(FloorCell)];
}

bool Actor::IsOnGround() const {
  const FieldCell* floor = Floor();
  return (floor && FieldCellSolidity(*floor, Faction) != kBlockPassable) || Riding;
}

void Actor::SnapToFloor() {
  Vy = InertiaVy = 0.0;
  ContactDown = 1;
  FallCounter = Falling = Jumping = JumpEnded = Pushed = 0;
  if (Anim.Graphic != 1) CeilingBlock = 0;
  // Lifts the feet to the last pixel of the cell row above and keeps the fraction: Bottom 100.4
  // moves up by 4 + 1 to 95.4. Call it only with the feet inside the floor's row, since a Bottom
  // of 95 would go up a whole cell.
  Y -= (TruncInt(Bottom) % 32) + 1;
  AfterMoveY();
}

void Actor::SnapToCeiling() {
  JumpEnded = Jumping = ContactUp = CeilingBlock = 1;
  Vy = InertiaVy = 0.0;
  // Puts the head at the top of the next cell row: Y 70.5 moves down by 32 - 6 = 26 to 96.5.
  Y += 32 - (TruncInt(Y) % 32);
  AfterMoveY();
}

void Actor::OnSolidContact(bool offPlatform) {
  Riding = 0;
  // While a push lasts, Vy contains it, and ApplyVerticalPush will subtract the old share.
  // Clearing Vy now would turn that subtraction into a speed the other way.
  if (PushVy == 0) Vy = 0.0;
  // Movement type 1 is GroundTurn.
  if (Definition.MovePattern == 1 && offPlatform) TurnRequest = 1;
}

// Figures with kNoHitPoints ignore every change. Healing is cut to what is missing, so the bar
// shows the real gain. The test for 0 comes before the bar is worked out, which also keeps a
// definition with 0 hit points away from the division.
bool Actor::ChangeHp(int delta) {
  const int full = Definition.HitPoints;
  if (full == kNoHitPoints) return false;
  if (delta > 0) delta = std::min(delta, full - Hp);
  Hp = std::clamp(Hp + delta, 0, full);
  if (Hp <= 0) {
    Hp = 0;
    return true;
  }
  if (delta == 0) return false;
  BarFramesLeft = 120;
  // The bar is 50 pixels wide. Falling from 30 to 20 of 40 gives a length of 25 and a change of
  // -12.5, which shrinks away over 60 draws.
  BarLength = Hp * 50 / full;
  BarChange = delta * 50.0 / full;
  BarChangeStep = BarChange / 60.0;
  return false;
}

// Each call that draws also counts the bar down, so call it once a frame. The changed part shrinks
// during the first 60 of the 120 draws, and the plain bar stays for the rest.
void Actor::DrawHpBar(SD* target) {
  if (BarFramesLeft <= 0 || Dead) return;
  SD* sheet = &SurfaceSlots[kAccessorySheet];
  const int x = Anim.Box.Left + Anim.Box.SpriteWidth / 2 - 25;
  const int y = Anim.Box.Top - 3;
  DDBlt(target, x, y, 50, 2, sheet, 0, 64, 1);
  DDBlt(target, x, y, BarLength, 2, sheet, 0, BarLength > 16 ? 80 : 96, 1);
  // A loss is drawn beyond the end of the remaining bar, a gain over its last pixels.
  if (BarChange < 0) {
    DDBlt(target, x + BarLength, y, TruncInt(-BarChange), 2, sheet, 0, 112, 1);
  } else {
    const int gained = TruncInt(BarChange);
    DDBlt(target, x + BarLength - gained, y, gained, 2, sheet, 0, 128, 1);
  }
  --BarFramesLeft;
  if (BarFramesLeft >= 60) {
    BarChange -= BarChangeStep;
  } else {
    BarChange = 0.0;
  }
}

// Strength 0 leaves a running push alone. Otherwise inertia and vertical speed that point against
// the new push are dropped, so they don't eat it up; motion along with it stays.
void Actor::ApplyKnockback(std::int8_t strength, double dx, double dy) {
  if (strength == 0) return;
  KnockbackVelocity(PushVx, PushVy, strength, dx, dy);
  if (Opposite(InertiaVx, PushVx)) InertiaVx = 0.0;
  if (Opposite(InertiaVy, PushVy)) InertiaVy = 0.0;
  if (Opposite(Vy, PushVy)) Vy = 0.0;
  Pushed = 1;
}

void Actor::KnockbackFrom(const Actor& other) {
  ApplyKnockback(other.Definition.Impact, other.Vx, other.Vy);
}

void Actor::ApplyVerticalPush() {
  if (PushVy != 0) {
    if (Flying) {
      Vy += PushVy;
    } else if (PushVy > 0 && IsOnGround()) {
      PushVy = 0.0;  // a downward push ends on the ground
    } else {
      // Vy keeps its value between calls, so the last share is exchanged for the present one. From
      // -3 to -2.75 Vy changes by just 0.25, and gravity gathered meanwhile is kept.
      Vy = Vy - PrevPushVy + PushVy;
    }
  }
  PrevPushVy = PushVy;
}

void Actor::DecayHorizontalPush() { Decay(PushVx); }
void Actor::DecayVerticalPush() { Decay(PushVy); }

namespace {

// Front and back by the facing; other directions as they are.
int Resolve(int direction, int facing) {
  if (direction == kToFront) return facing ? kToRight : kToLeft;
  if (direction == kToBack) return facing ? kToLeft : kToRight;
  return direction;
}

}  // namespace

void Actor::StepMove(const ActionState& s) {
  // A step of speed 0 works as a full stop, whatever its direction.
  if (s.Speed == 0) Vx = Vy = InertiaVx = InertiaVy = 0.0;
  switch (Resolve(s.Page.Direction, Facing)) {
    case kToLeft: Vx -= s.Speed; break;
    case kToRight: Vx += s.Speed; break;
    case kToUp: Vy -= s.Speed; break;
    case kToDown: Vy += s.Speed; break;
    default: break;
  }
}

void Actor::Accelerate(const ActionState& s) {
  const double a = s.Speed;
  const double max = s.MaxSpeed;
  if (a == 0) InertiaVx = InertiaVy = 0.0;
  switch (Resolve(s.Page.Direction, Facing)) {
    case kToLeft:
      if (InertiaVx > -max) InertiaVx = std::max(InertiaVx - a, -max);
      break;
    case kToRight:
      if (InertiaVx < max) InertiaVx = std::min(InertiaVx + a, max);
      break;
    case kToUp:
      if (InertiaVy > -max) InertiaVy = std::max(InertiaVy - a, -max);
      break;
    case kToDown:
      if (InertiaVy < max) InertiaVy = std::min(InertiaVy + a, max);
      break;
    default:
      break;
  }
}

// Moves first, tests the new place and goes back if it fails. The old box is kept in a local,
// because Saved holds the one from the start of the substep.
bool Actor::Warp(const ActionState& s, const Actor& player) {
  int direction = s.Page.Direction;
  // A direction no row of the table names moves nothing.
  if (direction < kToFront || direction > kToPlayerBelow) return false;
  const HitBox before{X, Y, Right, Bottom};
  const double d = s.WarpDistance;
  direction = Resolve(direction, Facing);
  // Front and behind follow the player's facing, not this actor's.
  if (direction == kToPlayerFront) direction = player.Facing ? kToPlayerRight : kToPlayerLeft;
  if (direction == kToPlayerBehind) direction = player.Facing ? kToPlayerLeft : kToPlayerRight;
  switch (direction) {
    case kToLeft: X -= d; AfterMoveX(); break;
    case kToRight: X += d; AfterMoveX(); break;
    case kToUp: Y -= d; AfterMoveY(); break;
    case kToDown: Y += d; AfterMoveY(); break;
    case kToPlayerLeft:
    case kToPlayerRight: {
      const double side = direction == kToPlayerLeft ? -d : d;
      // Lines up the two centres, then shifts by the distance. A flyer is matched by centre in
      // height too; a walker gets its bottom edge on the player's, hence Height - 1.
      X = player.X + player.Width / 2 + side - Width / 2;
      AfterMoveX();
      if (Flying) {
        Y = player.Y + player.Height / 2 - Height / 2;
      } else {
        Y = player.Bottom - (Height - 1);
      }
      AfterMoveY();
      break;
    }
    default: {  // above or below the player
      const double side = direction == kToPlayerAbove ? -d : d;
      X = player.X + player.Width / 2 - Width / 2;
      AfterMoveX();
      if (Flying) {
        Y = player.Y + player.Height / 2 + side - Height / 2;
      } else {
        Y = player.Bottom + side - (Height - 1);
      }
      AfterMoveY();
      break;
    }
  }
  const bool blocked = CurrentPlayScene && CurrentPlayScene->IsBlockedAt(*this);
  if (IsInsideStage(true) && !blocked) return true;
  X = before.Left;
  Y = before.Top;
  Right = before.Right;
  Bottom = before.Bottom;
  // The hooks run again so that whatever they derived from the failed place, such as hit boxes,
  // follows the actor back.
  AfterMoveY();
  AfterMoveX();
  return false;
}

// Call once a substep. An entry with 1 substep left is removed in the same call, so that body may
// hurt again at once.
void Actor::AgeHitMemory() {
  if (!Memory || Memory->empty()) return;
  HitMemory& m = *Memory;
  for (HitMemoryEntry& e : m) --e.SubstepsLeft;
  std::erase_if(m, [](const HitMemoryEntry& e) { return e.SubstepsLeft <= 0; });
}

void Actor::PlaySound(std::int8_t graphic) {
  // A graphic no row of the table names plays nothing.
  if (graphic < 0 || graphic >= kActionSoundRows) return;
  const int sound = ActionSoundTable[graphic];
  if (sound == kNoSound) return;
  PlaySoundGroup(&SoundGroups[sound], kPlayOnce);
}

// Looks at horizontal distance only, between screen boxes, so both must be current. A side with a
// range starts at the sprite's edge, a side without one at its centre: centre 100, half width 16
// and right range 64 cover 100 to 180.
bool Actor::IsInRange(const Actor& target, int left, int right, int triggerType) const {
  const int h = Anim.Box.SpriteWidth / 2;
  const int c = Anim.Box.Left + h;
  int zoneLeft;
  int zoneRight;
  if ((triggerType == 3 || triggerType == 4) && left == 0 && right == 0) {
    zoneLeft = c - h;
    zoneRight = c + h;
  } else {
    zoneLeft = c - (left > 0 ? h : 0) - left;
    zoneRight = c + (right > 0 ? h : 0) + right;
  }
  const DrawBox& t = target.Anim.Box;
  return zoneLeft <= t.Right - t.InsetX && t.Left + t.InsetX <= zoneRight;
}

// Without lpDTCon a plain blit prefers the sheet itself and a stretched one the system copy; each
// falls back to the other slot when its choice holds no surface.
int Actor::SheetFor(int slot, bool stretched) {
  if (lpDTCon) return slot;
  const int copy = slot + kSystemCopyOffset;
  if (!stretched) return HoldsSurface(SurfaceSlots[slot]) ? slot : copy;
  return HoldsSurface(SurfaceSlots[copy]) ? copy : slot;
}

void Actor::UpdateScreenBox() {
  const ScrollAxis& ax = CameraAxis(kAxisX);
  const ScrollAxis& ay = CameraAxis(kAxisY);
  DrawBox& box = Anim.Box;
  if (ax.Follows() && ax.Min < ax.Position && ax.Position + kViewWidth < ax.Max) {
    // The camera holds the player in the middle of the screen.
    box.Left = 320 - box.SpriteWidth / 2;
    box.Right = box.SpriteWidth / 2 + 319;
  } else {
    // A following axis truncates the difference once, a fixed one each part by itself: X 10.2 and
    // position 3.6 give 6 in the first case and 7 in the second.
    box.Left = ax.Follows() ? TruncInt(X - ax.Position - box.InsetX)
                            : TruncInt(X) - TruncInt(ax.Position) - box.InsetX;
    box.Right = box.Left + box.SpriteWidth - 1;
  }
  box.Top = ay.Follows() ? TruncInt(Y - ay.Position - box.InsetY)
                         : TruncInt(Y) - TruncInt(ay.Position) - box.InsetY;
  box.Bottom = box.Top + box.SpriteHeight - 1;
}

// Hit boxes lie on whole pixels with inclusive edges: X 40.7, offset 2 and width 12 give 42 to 53.
void Actor::UpdateHitBoxesX() {
  const int x0 = TruncInt(X);
  for (HitRecord* r : {&HitBox1, &HitBox2}) {
    r->Box.Left = x0 + r->OffsetX;
    r->Box.Right = r->Box.Left + r->Width - 1;
  }
}

void Actor::UpdateHitBoxesY() {
  const int y0 = TruncInt(Y);
  for (HitRecord* r : {&HitBox1, &HitBox2}) {
    r->Box.Top = y0 + r->OffsetY;
    r->Box.Bottom = r->Box.Top + r->Height - 1;
  }
}

// Solves for the start speed whose rise is 16 * power pixels when gravity is added before each
// step. With gravity 1 and power 2 the result is about -8.52, and the steps 7.52, 6.52 and so on
// add up to about 32. The player's speed is then scaled down, more so under stronger gravity.
double Actor::JumpSpeed(std::int8_t power) const {
  const double g = StageHeader.GravityPerSubstep;
  const double radicand = g * (g + 128.0 * power);
  // Without gravity, or with a root of a negative, there is no jump.
  if (!(g > 0) || radicand < 0) return 0.0;
  double v = (-g - std::sqrt(radicand)) / 2.0;
  if (Kind == kKindPlayer) v *= 0.99 - 0.025 * StageHeader.Gravity;
  return v;
}
