/*
 * Sets up the player and handles placement, movement, changes of size between walking and flying,
 * and the action lists behind the buttons. Walking, inertia and pushes feed Vx and Vy; the moves
 * apply these, and AfterMoveX and AfterMoveY then bring the camera, the clamp and the hit boxes
 * into line with the new position. Anything that changes the position directly has to end in the
 * same two steps. Flying selects both the body shape and the clamp, so it is settled before sizes
 * or positions are worked out. Item pages become action states, kept in one list per button and
 * one for automatic actions.
 */
#include "game/objects/player.hpp"

#include <algorithm>

#include "core/input.hpp"
#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/message_box.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "platform/window.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr AnimStep kStanding[] = {{0, 2147483647}, {-2, 0}};
constexpr AnimStep kWalking[] = {{1, 16}, {0, 16}, {-2, 0}};
constexpr AnimStep kSword[] = {{2, 14}, {3, 7}, {-3, 0}};
constexpr AnimStep kShot[] = {{2, 6}, {3, 6}, {-3, 0}};
// The order gives the sequence numbers: Setup and Stop start number 0, the standing one.
constexpr const AnimStep* kSequences[] = {kStanding, kWalking, kSword, kShot};

// Body 16 x 24 walking, sprite 32 x 32, inset 8, 8.
constexpr int kInset = 8;
constexpr int kBodyWidth = 16;
constexpr int kBodyHeight = 24;
constexpr int kSprite = 32;

// The camera follows the player on an axis with no auto-scroll.
void Follow(ScrollAxis& axis, double position) {
  // The lower limit is applied last, so it wins when the range is smaller than the view.
  if (!axis.Follows()) return;
  axis.Position = position;
  if (axis.Position > axis.Max - axis.ViewSize) axis.Position = axis.Max - axis.ViewSize;
  if (axis.Position < axis.Min) axis.Position = axis.Min;
}

}  // namespace

const AnimTable PlayerAnimSequences = kSequences;

Player::Player() = default;
Player::~Player() = default;

void Player::Setup(CharacterData& data, int identity) {
  // The stage's own data: an enlarge of 0 plays at scale 1, and so does one
  // below it, which would give the body a negative size.
  if (data.Enlarge < 1) data.Enlarge = 1;
  LoadDefinition(&data);
  ObjectCore::Setup(kKindPlayer, identity, data.Faction, data.Graphic, PlayerAnimSequences, 0,
                    kInset, kInset, kBodyWidth, kBodyHeight, kSprite, kSprite, 1, 0, 1);
  HitBox1.Set(0, 2, 16, 12);
  HitBox2.Set(7, 6, 2, 4);
  WalkSpeed = data.Speed / StageHeader.SubstepsF;
  // Replaces the sizes and hit boxes set above by those of the flight byte, still at scale 1.
  // SetScale below then enlarges them all from these base values.
  SetSizeForMovement(data.Flight, false);
  Facing = SavedFacing = data.Facing & 1;
  SetScale(data.Enlarge, 1);
  BlockValue = 0.0;
  CeilingBlock = JumpBlocked = JumpHold = MoveKeysOff = ActionKeysOff = 0;
  BlockAction = BlockCountdown = FailSoundCounter = 0;
  for (std::int32_t& busy : AttackBusy) busy = 0;
  JumpReady = 1;
  DecodeTrigger(LightRange, LightType, data.Territory);
  Shots.clear();
  if (!Memory.Create()) {
    FatalOutOfMemory();
    plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
  }
  TouchedItems.clear();
  for (ActionList& list : ActionLists) list.clear();
  // Every button action waits for a release first: what is held at set-up is
  // live input a replay does not hold, so reading it would let playback fire
  // what the recording held back.
  InputState allHeld;
  allHeld.Buttons = 0xFFFF;
  for (const ActionPage& page : data.Pages) ApplyActionPage(page, allHeld);
}

void Player::PlaceAtCell(int column, int row) {
  PlaceAtColumn(column);
  PlaceAtRow(row);
}

void Player::PlaceAtColumn(int column) {
  // Placed as if at scale 1, then shifted by RescaleX. With a margin of 10, column 2 gives 12 * 32
  // + 8 + 0.5 = 392.5; at scale 2 the body moves left to 384.5 and keeps its centre.
  X = (column + CameraAxis(kAxisX).Margin) * kCellPixels + Anim.Box.BaseInsetX + 0.5;
  RescaleX(Enlarge(), 1);
  AfterMoveX();
}

void Player::PlaceAtRow(int row) {
  // The walking player's feet rest on the bottom of the cell.
  Y = (row + kGridMarginRows) * kCellPixels + Anim.Box.BaseInsetY;
  // Moves an enlarged body up by the height it gained, so the feet stay on the same line.
  RescaleY(Enlarge(), 1);
  AfterMoveY();
}

// The camera aims to have the body's centre in the middle of the view and takes X as it was before
// the clamp. The hit boxes come last, because the clamp may still change X. A flyer is held in the
// camera range, a walker only in the stage.
int Player::AfterMoveX() {
  if (CurrentPlayScene) Follow(CurrentPlayScene->AxisX, X - (kViewWidth / 2 - Width / 2));
  const int code = ClampX(Flying ? kClampCamera : kClampStage);
  Right = X + Width - 1;
  UpdateHitBoxesX();
  return code;
}

int Player::AfterMoveY() {
  if (CurrentPlayScene) Follow(CurrentPlayScene->AxisY, Y - (kViewHeight / 2 - Height / 2));
  const int code = ClampY(Flying ? kClampCamera : kClampStage);
  Bottom = Y + Height - 1;
  UpdateHitBoxesY();
  return code;
}

namespace {

// Hit boxes {offset x, offset y, width, height} at scale 1.
struct BodyShape {
  int width, height;
  int box1[4];  // contact with other bodies
  int box2[4];  // what attacks hit
};
constexpr BodyShape kWalkingShape = {16, 24, {0, 0, 16, 16}, {7, 8, 2, 8}};
// Flying is 8 pixels lower than walking; SetMovementType shifts Y by that difference.
constexpr BodyShape kFlyingShape = {16, 16, {0, 2, 16, 12}, {7, 6, 2, 4}};

// Use keys of the pages.
constexpr int kAutoChange = -2;
constexpr int kAutoAdd = -1;

// Leaves Box itself alone; it needs UpdateHitBoxesX and UpdateHitBoxesY afterwards.
void ScaleHitBox(HitRecord& r, int scale) {
  r.OffsetX = r.BaseOffsetX * scale;
  r.OffsetY = r.BaseOffsetY * scale;
  r.Width = r.BaseWidth * scale;
  r.Height = r.BaseHeight * scale;
}

}  // namespace

// Keys 1 to 4 replace the list of their button, while 5 to 8 add to the same four lists: key 6
// adds to the list that key 2 replaces. Other keys outside the two automatic ones are ignored.
// Pages work in the order given, so a later replacing page discards what earlier ones put there.
void Player::ApplyActionPage(const ActionPage& page, const InputState& input) {
  const int key = page.UseKey;
  if (key >= 1 && key <= 4) {
    ActionLists[key - 1].clear();
    AppendActionState(page, key - 1, input);
  } else if (key >= 5 && key <= 8) {
    AppendActionState(page, key - 5, input);
  } else if (key == kAutoChange) {
    ActionLists[kAutomaticList].clear();
    AppendActionState(page, kAutomaticList, input);
  } else if (key == kAutoAdd) {
    AppendActionState(page, kAutomaticList, input);
  }
}

// Returns the new length of the list, or 0 for a list number out of range.
int Player::AppendActionState(const ActionPage& page, int list, const InputState& input) {
  if (list < 0 || list >= kPlayerActionLists) return 0;
  ActionState s;
  s.Page = page;
  // Folds the adding keys onto their buttons in the copy only, so that the button test below finds
  // the right bit: key 6 becomes 2, which is bit 1.
  if (s.Page.UseKey >= 5 && s.Page.UseKey <= 8) s.Page.UseKey -= 4;
  BuildActionState(s, s.Page);
  s.ListIndex = list;
  const int key = s.Page.UseKey;
  // The button that took the item does not fire the new action at once.
  if (key >= 1 && key <= 4 && (input.Buttons & (1u << (key - 1))) != 0) s.WaitForRelease = 1;
  if (s.Page.Type == kActionJump) s.Remaining = 1;  // live from the start
  if (s.Page.Type == kActionSummonCharacter) s.Page.Speed = 1;
  // Automatic actions keep the countdown that BuildActionState left.
  if (list != kAutomaticList) s.Countdown = kIdleCountdown;
  ActionList& actions = ActionLists[list];
  // Key locks go first, so they are in force before the other actions run.
  if (s.Page.Type == kActionMoveKeysOff || s.Page.Type == kActionActionKeysOff) {
    actions.insert(actions.begin(), s);
  } else {
    actions.push_back(s);
  }
  return static_cast<int>(actions.size());
}

// Codes of -3 and below leave both outputs as they were. Code 5 gives type 3 with 4 cells, 128
// pixels; code 12 gives type 4 with range 0.
void Player::DecodeTrigger(int& range, int& type, std::int8_t code) {
  if (code <= -3) return;
  if (code <= 0) {
    type = -code;  // 0 always (no darkness), -1 while ridden, -2 once ridden
    range = 0;
  } else if (code <= 11) {
    type = 3;
    range = (code - 1) * kCellPixels;
  } else if (code <= 22) {
    type = 4;
    range = (code - 12) * kCellPixels;
  } else if (code <= 32) {
    // Half the cells of a character's range, rounded up.
    type = 5;
    // Integer division pairs the codes: 23 and 24 both give one cell, 25 and 26 two.
    range = (code - 21) / 2 * kCellPixels;
  } else {
    type = 6;
    range = (code - 31) / 2 * kCellPixels;
  }
}

void Player::SetScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  // Moves and resizes the body first, since the hit boxes are brought up to date from the new
  // position below.
  Rescale(newScale, oldScale);
  ScaleHitBox(HitBox1, newScale);
  ScaleHitBox(HitBox2, newScale);
  UpdateHitBoxesX();
  UpdateHitBoxesY();
}

int Player::MoveX() {
  // A push replaces the walking speed and leaves the inertia untouched, neither slowed nor added,
  // until the push ends.
  if (PushVx != 0) {
    Vx = PushVx;
  } else if (InertiaVx != 0) {
    ApplyFriction(InertiaVx);
    const bool speedBlock = BlockAction == kBlockAccelerate || BlockAction == kBlockDecelerate;
    if (BlockCountdown != 0 && speedBlock) {
      // A block value of 1 changes nothing. With WalkSpeed 2, 4 substeps and a value of 4, g is 2
      // / 4 / 60 * 3 = 0.025 per substep.
      const double g = WalkSpeed / StageHeader.SubstepsF / 60.0 * (BlockValue - 1);
      if (BlockAction == kBlockAccelerate) {
        // Away from 0; a value of exactly 0 counts as moving left.
        InertiaVx += InertiaVx > 0 ? g : -g;
      } else if (InertiaVx > 0) {
        // Slowing ends at 0, so the block cannot send the player backwards.
        InertiaVx = InertiaVx - g < 0 ? 0.0 : InertiaVx - g;
      } else if (InertiaVx < 0) {
        InertiaVx = InertiaVx + g > 0 ? 0.0 : InertiaVx + g;
      }
    }
    Vx += InertiaVx;
  }
  const double limit = StageHeader.SpeedLimitPerSubstep;
  if (Vx > limit) Vx = limit;
  if (Vx < -limit) Vx = -limit;
  X += Vx;
  // The clamp code is dropped here: a horizontal move reports 0 whatever edge it met.
  AfterMoveX();
  return 0;
}

int Player::MoveY() {
  ApplyVerticalPush();
  // Vertical inertia counts only in flight and gives way to a push.
  if (PushVy == 0 && Flying && InertiaVy != 0) {
    ApplyFriction(InertiaVy);
    Vy += InertiaVy;
  }
  // A walker is clamped to the grid first, because AfterMoveY clamps to the stage and would hide
  // that the player had dropped below it. A flyer uses the camera clamp, which reports 0.
  const int code = ObjectCore::MoveY(Flying ? kClampCamera : kClampGrid);
  AfterMoveY();
  // Below the stage or at the grid's bottom a walker has fallen out.
  if (!Flying && (code == 5 || code == 6)) return kPlayerFellOut;
  return code;
}

// Directions 0 to 3 are left, right, up and down. Inertia type 0 sets the velocity outright; types
// 1 and 2 build up the inertia, which the moves add later; other types do nothing.
void Player::Accelerate(int direction, double speed) {
  const int type = Definition.InertiaType;
  if (type == 0) {
    switch (direction) {
      case 0: Vx = -speed; break;
      case 1: Vx = speed; break;
      case 2: Vy = -speed; break;
      case 3: Vy = speed; break;
      default: break;
    }
    return;
  }
  if (type != 1 && type != 2) return;
  // This makes 60 * SubstepsF calls add up to the full speed.
  const double a = speed / StageHeader.SubstepsF / 60.0;
  // Inertia A brakes twice as hard when it turns.
  const bool brakes = type == 1;
  auto push = [&](double& v, int sign) {
    if (sign < 0) {
      // MaxSpeed limits only what is added here. An inertia already beyond it in the pushed
      // direction is left alone, not cut back.
      if (v > -MaxSpeed) v = std::max(v - (brakes && v > 0 ? 2 * a : a), -MaxSpeed);
    } else {
      if (v < MaxSpeed) v = std::min(v + (brakes && v < 0 ? 2 * a : a), MaxSpeed);
    }
  };
  switch (direction) {
    case 0: push(InertiaVx, -1); break;
    case 1: push(InertiaVx, 1); break;
    case 2: push(InertiaVy, -1); break;
    case 3: push(InertiaVy, 1); break;
    default: break;
  }
}

// A walker keeps Vy, so a jump or fall goes on, and inertia stays, so a slide does too. Standing
// restarts only when the walk flag is set, which leaves other sequences running.
void Player::Stop() {
  Vx = 0.0;
  if (Flying) Vy = 0.0;
  if (WalkAnimation) {
    Anim.Cursor.Start(0);
    WalkAnimation = 0;
  }
}

void Player::SetSizeForMovement(int flight, bool rescale) {
  SetMoveMode(flight);
  // Read after SetMoveMode, which sets Flying. A flight byte it does not know keeps the former
  // mode and so the former shape. X and Y are not adjusted here; that is left to the caller.
  const BodyShape& shape = Flying ? kFlyingShape : kWalkingShape;
  DrawBox& box = Anim.Box;
  Width = BaseWidth = shape.width;
  Height = BaseHeight = shape.height;
  box.SpriteWidth = box.BaseSpriteWidth = kSprite;
  box.SpriteHeight = box.BaseSpriteHeight = kSprite;
  box.InsetX = box.BaseInsetX = kInset;
  box.InsetY = box.BaseInsetY = kInset;
  HitBox1.Set(shape.box1[0], shape.box1[1], shape.box1[2], shape.box1[3]);
  HitBox2.Set(shape.box2[0], shape.box2[1], shape.box2[2], shape.box2[3]);
  if (!rescale) return;
  const int k = Enlarge();
  Width = BaseWidth * k;
  Height = BaseHeight * k;
  box.SpriteWidth = kSprite * k;
  box.SpriteHeight = kSprite * k;
  box.InsetX = kInset * k;
  box.InsetY = kInset * k;
  ScaleHitBox(HitBox1, k);
  ScaleHitBox(HitBox2, k);
  HitBox1.OffsetX = 0;
}

void Player::SetMovementType(std::int8_t flight) {
  // Noted before SetSizeForMovement overwrites Flying, since only a real change between walking
  // and flying alters the height and needs Y moved.
  const bool walked = Flying == 0;
  Definition.Flight = flight;
  SetSizeForMovement(flight, true);
  Facing = 1;
  const int k = Enlarge();
  if (Flying) {
    Falling = 1;
    if (walked) {
      // The shorter body keeps its bottom edge.
      Y += 8 * k;
      AfterMoveY();
    }
    if (flight == 2) ResolveAfterResizeY();
  } else if (!walked) {
    DebugLog("Jump Clear 2 !");
    // The taller body grows upward, so the feet stay put: at scale 2 the height goes from 32 to 48
    // and Y moves up 16.
    Y -= 8 * k;
    Vx = Vy = InertiaVx = InertiaVy = 0.0;
    Falling = 1;
    Jumping = JumpEnded = CeilingBlock = FallCounter = 0;
    FloorCell = -1;
    // Clamps the new position before the collision passes work on it.
    AfterMoveY();
    ResolveAfterResizeX();
  }
}

// The passes run in a fixed order on the same body, each starting from what the one before left.
// Without a scene only the contacts are cleared.
void Player::ResolveAfterResizeX() {
  PlayScene* scene = CurrentPlayScene;
  if (scene) {
    scene->CollideFloor(*this);
    scene->CollideFloor(*this);
    scene->CollideCeiling(*this);
    scene->CollideCeiling(*this);
    scene->CollideCeiling(*this);
    scene->KeepInScreenX(*this);
    scene->CollideSolidCharacters(*this, CharacterList);
  }
  ClearContacts();
}

void Player::ResolveAfterResizeY() {
  PlayScene* scene = CurrentPlayScene;
  if (scene) {
    // The nearer cell boundary first.
    const int m = TruncInt((Y + Bottom + 1) / 2) % kCellPixels;
    // m is how far the body's centre lies below the top of its cell. With Y 40 and Bottom 55 the
    // centre is 48 and m is 16, so the floor goes first; 8 pixels lower m is 24 and the ceiling
    // does.
    if (m <= 16) {
      scene->CollideFloor(*this);
      scene->CollideCeiling(*this);
    } else {
      scene->CollideCeiling(*this);
      scene->CollideFloor(*this);
    }
    scene->KeepInScreenX(*this);
    scene->CollideSolidCharacters(*this, CharacterList);
  }
  ClearContacts();
}
