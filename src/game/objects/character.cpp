#include "game/objects/character.hpp"

#include <new>

#include "core/bits.hpp"
#include "core/message_box.hpp"
#include "game/play/camera.hpp"
#include "game/play/play_field.hpp"
#include "game/play/play_scene.hpp"

namespace {

constexpr AnimStep kFlying[] = {{0, 2147483647}, {-2, 0}};
constexpr AnimStep kWalking[] = {{0, 15}, {1, 15}, {-2, 0}};
constexpr AnimStep kAttacking[] = {{2, 30}, {3, 30}, {-3, 0}};
constexpr const AnimStep* kSequences[] = {kFlying, kWalking, kAttacking};

constexpr int kSprite = 32;

// Group byte ranges: no group (kind A, B), groups 1-20 (kind A, B), all.
constexpr int kGroupsAStart = 6;
constexpr int kGroupsBStart = 66;
constexpr int kGroupAll = 126;

}  // namespace

const AnimTable CharacterAnimSequences = kSequences;

Character::Character() = default;
Character::~Character() = default;

Character* Character::CopyConstruct(void* storage, const Character& source) {
  if (storage == nullptr) return nullptr;
  return new (storage) Character(source);
}

void Character::Setup(int identity, CharacterData& data, const Item* dropItem) {
  if (data.Enlarge == 0) data.Enlarge = 1;
  LoadDefinition(&data);
  const bool solid = data.BlockLike == 1;
  ObjectCore::Setup(kKindCharacter, identity, data.Faction, data.Graphic, CharacterAnimSequences,
                    0, solid ? 0 : 8, solid ? 0 : 2, solid ? 32 : 16, solid ? 32 : 30, kSprite,
                    kSprite, data.Facing & 1, data.Flight, 1);
  HitBox1.Set(2, 8, 12, 22);
  HitBox2.Set(0, 0, solid ? 32 : 16, solid ? 32 : 30);
  SetupHitBoxes(data.Enlarge, 1);
  PatternSpeed = 0.0;
  Phase = PatternFlag = 0;
  ChargeVx = ChargeVy = 0.0;
  MoveTriggerLatch = MoveTriggerRange = MoveTriggerType = PatternRange = 0;
  CarriedItem = dropItem ? *dropItem : Item();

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

void Character::InitHitMemory() {
  if (!Memory.Create()) FatalOutOfMemory();
}

void Character::CopyForProbe(const Character& from) {
  if (this != &from) Character::operator=(from);
}

Item* Character::DropItem() { return &CarriedItem; }

int Character::AfterMoveX() {
  const int code = ClampX(kClampGrid);
  Right = X + Width - 1;
  UpdateHitBoxesX();
  return code;
}

int Character::AfterMoveY() {
  const int code = ClampY(kClampGrid);
  Bottom = Y + Height - 1;
  UpdateHitBoxesY();
  return code;
}

bool Actor::BoxIntersects(double x0, double y0, double x1, double y1) const {
  return X <= x1 && Right >= x0 && Y <= y1 && Bottom >= y0;
}

// Movement, triggers, activation and drawing.

void Character::SetupMovement() {}

void Character::BuildActions() {}

void Character::SetupHitBoxes(int, int) {}

void Character::DecodeTrigger(int&, int&, std::int8_t) {}

bool Character::ActionTriggered(Actor&, ActionState&) { return false; }

bool Actor::CheckTrigger(Actor&, std::int32_t&, int, int) { return false; }

int Character::MoveX() { return 0; }

int Character::MoveY() { return 0; }

bool Character::ApplySwitch(std::uint32_t&) { return false; }

bool Character::SwitchTest(std::uint32_t) { return false; }

void Character::Draw(SD*, bool) {}

bool AimAt(ObjectCore&, ObjectCore&, double, bool, bool, bool) { return false; }

bool Character::DrawDeath(SD*, bool) { return false; }
