#pragma once
// The part shared by the player and every other figure: a definition copied
// from a character part, hit points with their bar, two hit boxes, a memory
// of recent body contacts, knockback, contact and jump state, and the
// building blocks of the actions (step, accelerated and warp moves, sounds).
#include <cstdint>
#include <vector>

#include "game/objects/object_core.hpp"
#include "game/objects/owned_list.hpp"
#include "game/play/play_field.hpp"
#include "stage/stage_model.hpp"

class Item;
class Shot;
struct SD;

// A body this one touched, and the substeps before they may hurt each other
// by contact again.
struct HitMemoryEntry {
  std::int32_t Identity = 0;
  std::int32_t SubstepsLeft = 0;
};
using HitMemory = std::vector<HitMemoryEntry>;

// The run-time record of one action page; every time is in substeps.
struct ActionState {
  ActionPage Page;               // for the player a use key 5-8 is kept as 1-4
  std::int32_t ListIndex = 0;    // player: list 0-3 (buttons A-D) or 4 (automatic)
  std::int32_t Ready = 0;        // characters: the countdown has run out
  std::int32_t Interval = 0;
  std::int32_t Countdown = 0;    // the player's idle actions hold kIdleCountdown
  std::int32_t Duration = 0;
  std::int32_t RepeatStep = 0;
  std::int32_t Remaining = 0;
  std::int32_t ExtraDelay = 0;   // characters: added once to the first run
  std::int32_t Running = 0;      // characters: the trigger fired for this run
  std::int32_t TriggerLatch = 0;
  std::int32_t TriggerRange = 0;
  std::int32_t TriggerType = 0;
  double Speed = 0.0;            // Jump: jump speed; MoveA: step; AccelMove: acceleration
  double MaxSpeed = 0.0;
  double WarpDistance = 0.0;
  std::int32_t Started = 0;
  std::int32_t WaitForRelease = 0;
};
using ActionList = std::vector<ActionState>;

constexpr std::int32_t kIdleCountdown = -9999;

// Action types (page byte 0) the actors themselves look at.
enum ActionTypeId : std::int8_t {
  kActionNone = 0,
  kActionShot = 1,
  kActionJump = 2,
  kActionSummonCharacter = 3,
  kActionSummonItem = 4,
  kActionMoveA = 5,
  kActionMoveB = 6,
  kActionAccelMove = 7,
  kActionWarp = 8,
  kActionTransparent = 9,
  kActionReverseFacing = 10,
  kActionSword = 11,
  kActionMoveKeysOff = 12,
  kActionActionKeysOff = 13,
};

// Page directions (byte 20); 6-11 are relative to the player.
enum ActionDirectionId {
  kToFront = 0,
  kToBack = 1,
  kToLeft = 2,
  kToRight = 3,
  kToUp = 4,
  kToDown = 5,
  kToPlayerFront = 6,
  kToPlayerBehind = 7,
  kToPlayerLeft = 8,
  kToPlayerRight = 9,
  kToPlayerAbove = 10,
  kToPlayerBelow = 11,
};

// The sound of an action page, by its graphic byte; -1 none.
constexpr int kActionSoundRows = 27;
extern const int ActionSoundTable[kActionSoundRows];

constexpr std::uint8_t kNoHitPoints = 255;

class Actor : public ObjectCore {
 public:
  Actor();
  ~Actor() override;
  Actor(const Actor&) = default;
  Actor& operator=(const Actor&) = default;
  Actor(Actor&&) = default;
  Actor& operator=(Actor&&) = default;

  using ObjectCore::MoveX;
  using ObjectCore::MoveY;

  // Every field of this part and the object part; the copy has no hit memory.
  virtual void CopyFrom(const Actor& source);
  virtual Item* DropItem();
  virtual int AfterMoveX();
  virtual int AfterMoveY();
  virtual int MoveX();
  virtual int MoveY();
  // The shared body of the moves and the drop item an actor does not have.
  int DefaultVirtual() { return 0; }

  void LoadDefinition(const CharacterData* data);
  // The caller zeroes the record and copies the page first.
  void BuildActionState(ActionState& state, const ActionPage& page);
  void ClearContacts();
  void SaveBox();
  void RestoreBox();
  void ApplyGravity();
  bool IsOnGround() const;
  void SnapToFloor();
  void SnapToCeiling();
  void OnSolidContact(bool offPlatform);
  // True when the hit points reached 0.
  bool ChangeHp(int delta);
  void DrawHpBar(SD* target);
  void ApplyKnockback(std::int8_t strength, double dx, double dy);
  void KnockbackFrom(const Actor& other);
  void KnockbackFromShot(const Shot& shot);
  void ApplyVerticalPush();
  void DecayHorizontalPush();
  void DecayVerticalPush();
  void StepMove(const ActionState& s);
  void Accelerate(const ActionState& s);
  // False, the actor back where it was, when the place is outside the grid or
  // blocked.
  bool Warp(const ActionState& s, const Actor& player);
  void AgeHitMemory();
  void PlaySound(std::int8_t graphic);
  bool IsInRange(const Actor& target, int left, int right, int triggerType) const;
  static int SheetFor(int slot, bool stretched);
  void UpdateScreenBox();
  void UpdateHitBoxesX();
  void UpdateHitBoxesY();
  // Start speed (negative, upward) of a jump of that power.
  double JumpSpeed(std::int8_t power) const;
  // The trigger test of a movement or an action page.
  bool CheckTrigger(Actor& player, std::int32_t& latch, int range, int type);
  bool BoxIntersects(double x0, double y0, double x1, double y1) const;

  // The play-grid cell under the feet, or null.
  FieldCell* Floor() const;
  std::int8_t Enlarge() const { return Definition.Enlarge; }

  double PushVx = 0.0;
  double PushVy = 0.0;
  std::int32_t Pushed = 0;
  double PrevPushVy = 0.0;
  std::int32_t Falling = 0;
  std::int32_t JumpEnded = 0;
  std::int32_t Jumping = 0;
  std::int32_t CeilingBlock = 0;
  std::int32_t FallCounter = 0;
  long long FloorCell = -1;  // index in PlayField; -1 none
  std::int32_t Dead = 0;
  std::int32_t DeathCounter = 0;
  std::int32_t ContactLeft = 0;
  std::int32_t ContactRight = 0;
  std::int32_t ContactUp = 0;
  std::int32_t ContactDown = 0;
  std::int32_t TurnRequest = 0;
  std::int32_t Riding = 0;
  std::int32_t RidingIdentity = 0;
  HitBox RiddenLast;  // the platform's box when the link was last made
  HitBox Saved;       // the box at the start of the substep
  CharacterData Definition;
  std::int32_t Hp = 0;
  std::int32_t BarFramesLeft = 0;
  double BarChange = 0.0;
  double BarChangeStep = 0.0;
  std::int32_t BarLength = 0;
  InlineOwnedList<HitMemory> Memory;
  std::int32_t Transparent = 0;
  std::int32_t HiddenByAction = 0;
  HitRecord HitBox1;  // contact with other bodies
  HitRecord HitBox2;  // what attacks hit
};
