/*
 * Builds the stage's characters from their definitions, decides when they wake, moves them on the
 * grid and draws them. Setup comes first, then PlaceAtCell, and SetupMovement after that, because
 * a circling character is shifted from its placed position. BuildActions turns the definition's
 * pages into a list that ActionTriggered asks about through the latches of CheckTrigger.
 * ApplySwitch and SwitchTest share one activation word, by which a member in view wakes its whole
 * group. MoveX and MoveY return codes that tell how the character left the grid, and solid
 * characters report their moves to the scene's index.
 */
#include "game/objects/character.hpp"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/bits.hpp"
#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/message_box.hpp"
#include "core/system_settings.hpp"
#include "game/game_globals.hpp"
#include "game/play/camera.hpp"
#include "game/play/play_field.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/widgets.hpp"
#include "platform/window.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr AnimStep kFlying[] = {{0, 2147483647}, {-2, 0}};
constexpr AnimStep kWalking[] = {{0, 15}, {1, 15}, {-2, 0}};
constexpr AnimStep kAttacking[] = {{2, 30}, {3, 30}, {-3, 0}};
// The order counts: Setup starts sequence 0 for a flyer and 1 for a walker.
constexpr const AnimStep* kSequences[] = {kFlying, kWalking, kAttacking};

constexpr int kSprite = 32;
constexpr int kCellSize = 32;

// Character sheets: two slots (facing left, right) for every 13 graphics.
constexpr int kFirstSheet = 6;
constexpr int kGraphicsPerSheet = 13;
// Four pairs of sheets with 13 graphics each.
constexpr int kGraphics = 52;
constexpr int kSolidColumn = 8;        // solid characters' frames start here
constexpr int kInvincibleOffset = 128;  // and invincible ones 4 frames further
constexpr int kSolidDeathX = 256;

// Movement patterns whose range SetupMovement works out.
constexpr int kSideSwingA = 3;
constexpr int kSideSwingB = 4;
constexpr int kVerticalSwingA = 6;
constexpr int kVerticalSwingB = 7;
constexpr int kCircle = 8;
constexpr int kBoss = 11;

// The flight byte that walks inside the territory and flies outside it, and
// the transparent byte that hides the character outside it.
constexpr int kFlightOutsideTerritory = 4;
constexpr int kTransparentOutsideTerritory = 2;

// Trigger code ranges.
constexpr int kNearAFirst = 1;
constexpr int kNearBFirst = 12;
constexpr int kAheadAFirst = 23;
constexpr int kAheadBFirst = 33;

// How much sooner the first shot or summon comes: 30 frames.
constexpr int kFirstDelayCut = 30;

bool CutsFirstDelay(int type) {
  return type == kActionShot || type == kActionSummonCharacter || type == kActionSummonItem;
}

// Group byte ranges: no group (kind A, B), groups 1-20 (kind A, B), all.
constexpr int kGroupsAStart = 6;
// Each group takes three bytes, one for each view rule, so 20 groups fill 6 to 65 and another 20
// fill 66 to 125.
constexpr int kGroupsBStart = 66;
constexpr int kGroupAll = 126;

}  // namespace

const AnimTable CharacterAnimSequences = kSequences;

Character::Character() = default;
Character::~Character() = default;

// Builds the copy in storage the caller provides and still owns; null storage gives null.
Character* Character::CopyConstruct(void* storage, const Character& source) {
  if (storage == nullptr) return nullptr;
  return new (storage) Character(source);
}

void Character::Setup(int identity, CharacterData& data, const Item* dropItem) {
  // Written into the caller's data as well. A scale of 0 would leave every box without size.
  if (data.Enlarge == 0) data.Enlarge = 1;
  LoadDefinition(&data);
  const bool solid = data.BlockLike == 1;
  ObjectCore::Setup(kKindCharacter, identity, data.Faction, data.Graphic, CharacterAnimSequences,
                    0, solid ? 0 : 8, solid ? 0 : 2, solid ? 32 : 16, solid ? 32 : 30, kSprite,
                    kSprite, data.Facing & 1, data.Flight, 1);
  // These are the boxes at scale 1, from which SetupHitBoxes works out the enlarged ones.
  HitBox1.Set(2, 8, 12, 22);
  HitBox2.Set(0, 0, solid ? 32 : 16, solid ? 32 : 30);
  SetupHitBoxes(data.Enlarge, 1);
  PatternSpeed = 0.0;
  Phase = PatternFlag = 0;
  ChargeVx = ChargeVy = 0.0;
  MoveTriggerLatch = MoveTriggerRange = MoveTriggerType = PatternRange = 0;
  CarriedItem = dropItem ? *dropItem : Item();

  // The byte holds kind, group and view rule together. For 40 the kind is A, (40 - 6) / 3 = 11
  // picks the bit, and 34 % 3 = 1 switches the vertical view test off. Bytes 0 to 5 have a kind
  // and a rule but no bit, so they neither wake others nor are woken.
  const int g = data.Group;
  ActivationBit = 0;
  ActivationKind = kActivationAll;
  int viewRule = -1;  // outside the table both axes stay tested
  if (g >= 0 && g < kGroupsAStart) {
    ActivationKind = g < 3 ? kActivationA : kActivationB;
    viewRule = g % 3;
  } else if (g >= kGroupsAStart && g < kGroupAll) {
    const int start = g < kGroupsBStart ? kGroupsAStart : kGroupsBStart;
    ActivationBit = BitMask((g - start) / 3);
    ActivationKind = g < kGroupsBStart ? kActivationA : kActivationB;
    viewRule = (g - start) % 3;
  }
  ViewXOff = viewRule == 2 || g == kGroupAll ? 1 : 0;
  ViewYOff = viewRule == 1 || g == kGroupAll ? 1 : 0;

  AppearanceMask = SwitchMaskOf(data.AppearSwitch);
  InView = 0;
  PatternSubSpeed = 0.0;
  ActivatedOnce = Jumped = 0;
  Anim.Cursor.Start(Flying ? 0 : 1);
}

// Works out the place at scale 1 and rescales afterwards, so Setup must have run. The two hooks at
// the end bring the far edges and hit boxes to the new position.
void Character::PlaceAtCell(int column, int row) {
  X = (column + CameraAxis(kAxisX).Margin) * kCellPixels + Anim.Box.BaseInsetX + 0.5;
  Y = (row + CameraAxis(kAxisY).Margin) * kCellPixels + Anim.Box.BaseInsetY;
  // An enlarged character stands centred where a normal one would, on the
  // same bottom edge.
  RescaleX(Enlarge(), 1);
  RescaleY(Enlarge(), 1);
  AfterMoveX();
  AfterMoveY();
}

void NoteCharacterAdded() {
  if (CurrentPlayScene) CurrentPlayScene->SolidIndex.NoteAdded();
}

// Sizes come from the base values times the new scale, not from the present sizes, so repeated
// changes don't add up. Rescale has to run first, because a solid character's hit boxes take over
// its Width and Height. Equal scales leave everything as it is.
void Character::SetupHitBoxes(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  Rescale(newScale, oldScale);
  if (IsSolid()) {
    HitBox1.OffsetX = HitBox1.OffsetY = HitBox2.OffsetX = HitBox2.OffsetY = 0;
    HitBox1.Width = HitBox2.Width = Width;
    HitBox1.Height = HitBox2.Height = Height;
  } else {
    for (HitRecord* r : {&HitBox1, &HitBox2}) {
      r->OffsetX = r->BaseOffsetX * newScale;
      r->OffsetY = r->BaseOffsetY * newScale;
      r->Width = r->BaseWidth * newScale;
      r->Height = r->BaseHeight * newScale;
    }
  }
  UpdateHitBoxesX();
  UpdateHitBoxesY();
}

void Character::SetupMovement() {
  const double b = StageHeader.SubstepsF;
  const double limit = StageHeader.SpeedLimitPerSubstep;
  // The limit applies to the speed per substep, so the ranges below are worked out with the speed
  // that is really used.
  PatternSpeed = std::clamp(Definition.Speed / b, -limit, limit);
  PatternSubSpeed = std::clamp(Definition.SubSpeed / b, -limit, limit);
  const double w = b * PatternSpeed;  // the clamped speed per frame
  DecodeTrigger(MoveTriggerRange, MoveTriggerType, Definition.Territory);
  const int substeps = StageHeader.Substeps;
  const int r = Definition.MoveRange;
  switch (Definition.MovePattern) {
    case kSideSwingA:
    case kVerticalSwingA:
      // PatternRange is a time here: 3 cells at 2 pixels a frame take 96 / 2 + 1 = 49 frames,
      // times the substeps. A speed of 0 would divide by zero, so the range then keeps Setup's 0.
      if (PatternSpeed != 0 && r != 0) {
        PatternRange = (std::abs(TruncInt(r * 32.0 / w)) + 1) * substeps;
      }
      break;
    case kSideSwingB:
    case kVerticalSwingB:
      // This range doesn't depend on the speed: 3 cells with 4 substeps give 3 * 32 * 4 = 384.
      if (r != 0) PatternRange = r * 32 * substeps;
      break;
    case kCircle:
      if (r != 0) {
        // The placed position is the centre: the circle starts at its
        // bottom facing right, at its top facing left.
        const int radius = r * 32;
        if (Facing) {
          // The shift is added to the present Y, so a second call would move the circle again.
          Y += radius;
          SinePhase = Phase = 0;
        } else {
          Y -= radius;
          SinePhase = Phase = 180 * substeps;
        }
        CircleSignX = PatternSpeed < 0 ? -1 : 1;
        CircleSignY = 1;
        AfterMoveY();
        PatternRange = radius * substeps;
      }
      break;
    case kBoss:
      if (PatternSpeed != 0 && r != 0) PatternRange = TruncInt(r * 32.0 / w + 1) * substeps;
      break;
    default:
      break;
  }
}

// Empty pages are skipped, so an index in Actions is not a page number. If the list can't be made,
// the main window is asked to close and ActionCount stays unset.
void Character::BuildActions() {
  if (!Actions.Create()) {
    DebugLog("err");
    FatalOutOfMemory();
    plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
    return;
  }
  const int b = StageHeader.Substeps;
  for (const ActionPage& page : Definition.Pages) {
    if (page.Type == kActionNone) continue;
    // A fresh record for each page gives BuildActionState the zeroed fields it relies on, and
    // DecodeTrigger its defaults.
    ActionState s;
    s.Page = page;
    BuildActionState(s, page);
    DecodeTrigger(s.TriggerRange, s.TriggerType, page.Territory);
    s.ListIndex = 0;
    if (CutsFirstDelay(page.Type)) {
      // With 4 substeps the cut is 120. Interval 10 and Timing 8 give a countdown of 48, which
      // falls to -72, so the first run is already due: variant 0 sets Remaining to the duration
      // plus 48 and the next countdown to 240 - 120 = 120.
      const int cut = kFirstDelayCut * b;
      const int before = s.Countdown;
      s.Countdown -= cut;
      if (s.Countdown < 0) {
        if (SystemSettings.ActionDelayVariant == 0) {
          s.Ready = 0;
          s.Remaining = s.Duration + before;
          s.Countdown = s.Interval - cut;
          // An interval shorter than the cut leaves that next countdown negative: Interval 4 gives
          // 96 - 120 = -24.
          if (s.Interval < cut && page.Timing >= page.Interval) s.ExtraDelay = -6 * b;
        } else {
          // Both lines read the negative countdown, so it may be overwritten only in the second.
          s.Remaining = -s.Countdown;
          s.Countdown = std::max(0, s.Interval - s.Countdown);
        }
      }
      // Changes the copied page only, after BuildActionState has taken its speeds from the
      // original.
      if (page.Type == kActionSummonCharacter) s.Page.Speed = 1;
    }
    Actions->push_back(s);
  }
  ActionCount = static_cast<std::int32_t>(Actions->size());
}

// Near codes start at range 0 and ahead codes at one cell: 5 is near A with (5 - 1) * 32 = 128,
// and 25 is ahead A with (25 - 22) * 32 = 96. Codes of -3 and below write nothing, so the caller
// must have set both outputs.
void Character::DecodeTrigger(int& range, int& type, std::int8_t code) {
  if (code <= -3) return;  // no row: both stay
  if (code == -2) {
    type = kTriggerOnceRidden;
    range = 0;
  } else if (code == -1) {
    type = kTriggerWhileRidden;
    range = 0;
  } else if (code == 0) {
    type = kTriggerAlways;
    range = 0;
  } else if (code < kNearBFirst) {
    type = kTriggerNearA;
    range = (code - kNearAFirst) * 32;
  } else if (code < kAheadAFirst) {
    type = kTriggerNearB;
    range = (code - kNearBFirst) * 32;
  } else if (code < kAheadBFirst) {
    type = kTriggerAheadA;
    range = (code - (kAheadAFirst - 1)) * 32;
  } else {
    type = kTriggerAheadB;
    range = (code - (kAheadBFirst - 1)) * 32;
  }
}

// A set latch answers for good. The always, once-ridden, near B and ahead B types set it when they
// first hold; the others are tested anew on each call and end when the player leaves.
bool Actor::CheckTrigger(Actor& player, std::int32_t& latch, int range, int type) {
  if (latch) return true;
  bool holds = false;
  switch (type) {
    case kTriggerAlways:
      latch = 1;
      return true;
    case kTriggerWhileRidden:
    case kTriggerOnceRidden:
      holds = player.Riding && player.RidingIdentity == Identity;
      break;
    case kTriggerNearA:
    case kTriggerNearB:
      holds = IsInRange(player, range, range, type);
      break;
    case kTriggerAheadA:
    case kTriggerAheadB:
      // Only the side the character faces gets a range; the other one stops at its centre.
      holds = Facing ? IsInRange(player, 0, range, type) : IsInRange(player, range, 0, type);
      break;
    default:
      return false;
  }
  if (holds && (type == kTriggerOnceRidden || type == kTriggerNearB || type == kTriggerAheadB)) {
    latch = 1;
  }
  return holds;
}

bool Character::ActionTriggered(Actor& player, ActionState& s) {
  // A run that has begun goes on to its end even if the player leaves the range. The trigger is
  // asked again only when Remaining is used up.
  if (s.Remaining > 0 && s.Running) return true;
  if (!CheckTrigger(player, s.TriggerLatch, s.TriggerRange, s.TriggerType)) return false;
  s.Running = 1;
  return true;
}

void Character::InitHitMemory() {
  if (!Memory.Create()) FatalOutOfMemory();
}

void Character::CopyForProbe(const Character& from) {
  if (this != &from) Character::operator=(from);
}

// Takes over just what MoveX, MoveY and their hooks read, leaving the action list, carried item
// and hit memory alone. A new field that those moves depend on has to be added here, or the copy
// will move differently.
void Character::CopyMovementFrom(const Character& from) {
  if (this == &from) return;
  ObjectCore::operator=(from);
  PushVx = from.PushVx;
  PushVy = from.PushVy;
  PrevPushVy = from.PrevPushVy;
  Pushed = from.Pushed;
  FloorCell = from.FloorCell;
  Riding = from.Riding;
  RidingIdentity = from.RidingIdentity;
  HitBox1 = from.HitBox1;
  HitBox2 = from.HitBox2;
  // Of the definition the moves read only these.
  Definition.BlockLike = from.Definition.BlockLike;
  Definition.Enlarge = from.Definition.Enlarge;
}

Item* Character::DropItem() { return &CarriedItem; }

int Character::AfterMoveX() {
  // The clamp may change X, so Right and the hit boxes are worked out after it.
  const int code = ClampX(kClampGrid);
  Right = X + Width - 1;
  UpdateHitBoxesX();
  // Reported on every call, even when X is unchanged.
  if (IsSolid() && CurrentPlayScene) CurrentPlayScene->SolidIndex.NoteSolidMoved();
  return code;
}

int Character::AfterMoveY() {
  const int code = ClampY(kClampGrid);
  Bottom = Y + Height - 1;
  UpdateHitBoxesY();
  if (IsSolid() && CurrentPlayScene) CurrentPlayScene->SolidIndex.NoteSolidMoved();
  return code;
}

// Edges are inclusive: a box ending at 32 meets one that starts at 32.
bool Actor::BoxIntersects(double x0, double y0, double x1, double y1) const {
  return X <= x1 && Right >= x0 && Y <= y1 && Bottom >= y0;
}

// Moves, activation and drawing.

int Character::MoveX() {
  // A push replaces the character's own speed, while inertia is added to it after friction.
  if (PushVx != 0) {
    Vx = PushVx;
  } else if (InertiaVx != 0) {
    ApplyFriction(InertiaVx);
    Vx += InertiaVx;
  }
  const int code = ObjectCore::MoveX(kClampGrid);
  AfterMoveX();
  return code == 3 ? 4 : code;  // off the grid's side: out of the list, not dead
}

int Character::MoveY() {
  // Has to come before the move, since it puts the push into Vy. Inertia then acts only on a flyer
  // that isn't being pushed.
  ApplyVerticalPush();
  if (PushVy == 0 && Flying && InertiaVy != 0) {
    ApplyFriction(InertiaVy);
    Vy += InertiaVy;
  }
  const int code = ObjectCore::MoveY(kClampGrid);
  AfterMoveY();
  // A flyer at the grid's top or bottom leaves the list; a walker below the
  // stage has fallen out and dies.
  if (Flying && (code == 3 || code == 6)) return 8;
  if (!Flying && (code == 6 || code == 5)) return 7;
  return code;
}

// Gathers the group bits of characters in view. Run it for all characters before SwitchTest reads
// the word, or an early member misses a mate further down the list.
bool Character::ApplySwitch(std::uint32_t& activationWord) {
  if (!IsInView(ViewXOff != 0, ViewYOff != 0)) return false;
  activationWord |= ActivationBit;
  return true;
}

bool Character::SwitchTest(std::uint32_t activationWord) {
  // A walker in mid-jump or mid-fall keeps running, so it doesn't hang in the air when its group
  // goes out of view. Falling counts only after a first activation, because LoadDefinition sets it
  // on every new character.
  const bool passes = InView || (activationWord & ActivationBit) != 0 || (!Flying && Jumping) ||
                      (!Flying && ActivatedOnce && Falling);
  if (!passes) return false;
  ActivatedOnce = 1;
  // A B member, once run, counts as in view for good.
  if (ActivationKind == kActivationB) ViewXOff = ViewYOff = 1;
  return true;
}

// Solid graphic 15 facing right with frame value 1 gives slot 6 + 2 + 1 = 9, Y 2 * 32 = 64 and X
// (1 + 8) * 32 = 288, or 416 when invincible. A graphic outside the table returns the default
// cell, which callers recognise by its negative slot.
Character::SheetCell Character::SheetCellFor(int value) const {
  SheetCell cell;
  const int g = Anim.Graphic;
  if (g < 0 || g >= kGraphics) return cell;
  cell.Slot = kFirstSheet + 2 * (g / kGraphicsPerSheet) + (Facing ? 1 : 0);
  cell.Y = (g % kGraphicsPerSheet) * kCellSize;
  cell.X = (value + (IsSolid() ? kSolidColumn : 0)) * kCellSize +
           (Definition.HitPoints == kNoHitPoints ? kInvincibleOffset : 0);
  return cell;
}

void Character::Draw(SD* target, bool frozen) {
  // Advances before the hidden test, so the animation keeps time while the character can't be
  // seen.
  const int value = frozen ? Anim.Cursor.CurrentValue() : Anim.Cursor.Advance();
  if (HiddenByAction || Transparent) return;
  const SheetCell cell = SheetCellFor(value);
  if (cell.Slot < 0) return;  // a graphic without a sheet still plays
  const bool stretched = Enlarge() > 1;
  SD* sheet = &SurfaceSlots[SheetFor(cell.Slot, stretched)];
  const DrawBox& box = Anim.Box;
  if (!stretched) {
    DDBlt(target, box.Left, box.Top, box.SpriteWidth, box.SpriteHeight, sheet, cell.X, cell.Y, 1);
  } else {
    DDBltStretch(target, box.Left, box.Top, box.SpriteWidth, box.SpriteHeight, sheet, cell.X,
                 cell.Y, kCellSize, kCellSize, 1);
  }
}

// Returns true when the effect is over, at once for a transparent character. The offset passed to
// the blit grows by 4 with each unfrozen call, from 0 to 40, and the eleventh such call ends it.
bool Character::DrawDeath(SD* target, bool frozen) {
  if (Transparent) return true;
  const SheetCell cell = SheetCellFor(0);
  if (cell.Slot >= 0) {
    const int x = (IsSolid() ? kSolidDeathX : 0) +
                  (Definition.HitPoints == kNoHitPoints ? kInvincibleOffset : 0);
    const DrawBox& box = Anim.Box;
    // The pieces keep normal size and sit in the middle of an enlarged box: Left 100 and width 64
    // give 100 + 32 - 16 = 116.
    DrawSplitBlit(target, box.Left + box.SpriteWidth / 2 - kCellSize / 2,
                  box.Top + box.SpriteHeight / 2 - kCellSize / 2, kCellSize, kCellSize,
                  &SurfaceSlots[SheetFor(cell.Slot, false)], x, cell.Y, 4 * DeathCounter, 1);
  }
  if (!frozen) ++DeathCounter;
  return DeathCounter > 10;
}
