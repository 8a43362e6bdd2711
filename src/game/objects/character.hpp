#pragma once
// Every figure of a stage other than the player: walkers, flyers, platforms
// and bosses from a cell's character part or summoned from the palette. The
// behaviour comes from the definition (movement pattern, trigger, group,
// switches, speeds) and up to 12 action pages.
#include <cstdint>
#include <list>
#include <utility>

#include "game/objects/actor.hpp"
#include "game/objects/item.hpp"

class ShotList;
struct SD;

// Activation kinds of the group byte.
constexpr int kActivationA = 0;
constexpr int kActivationB = 1;
constexpr int kActivationAll = 2;

// What a trigger code asks of the player: A kinds test anew every time, B
// kinds latch once they held.
enum TriggerType {
  kTriggerAlways = 0,
  kTriggerWhileRidden = 1,
  kTriggerOnceRidden = 2,
  kTriggerNearA = 3,
  kTriggerNearB = 4,
  kTriggerAheadA = 5,
  kTriggerAheadB = 6,
};

// The action types of a page (byte 0).
using ActionType = ActionTypeId;

class Character : public Actor {
 public:
  Character();
  ~Character() override;
  Character(const Character&) = default;
  Character& operator=(const Character&) = default;
  Character(Character&&) = default;
  Character& operator=(Character&&) = default;

  // Builds a copy in storage (nothing for null) and returns it; the copy has
  // no hit memory and no action list.
  static Character* CopyConstruct(void* storage, const Character& source);

  // character.cpp: class, set-up, placement, moves.
  void Setup(int identity, CharacterData& data, const Item* dropItem);
  void PlaceAtCell(int column, int row);
  void SetupMovement();
  void InitHitMemory();
  void BuildActions();
  void SetupHitBoxes(int newScale, int oldScale);
  static void DecodeTrigger(int& range, int& type, std::int8_t code);
  bool ActionTriggered(Actor& player, ActionState& s);
  void CopyForProbe(const Character& from);
  // The part of from that the moves read and write (the object part, the
  // pushes, the floor, the ride link, the definition): what a look-ahead
  // probe needs, copied without touching the rest.
  void CopyMovementFrom(const Character& from);
  Item* DropItem() override;
  int AfterMoveX() override;
  int AfterMoveY() override;
  int MoveX() override;
  int MoveY() override;
  bool ApplySwitch(std::uint32_t& activationWord);
  bool SwitchTest(std::uint32_t activationWord);
  void Draw(SD* target, bool frozen);
  bool DrawDeath(SD* target, bool frozen);

  // character_actions.cpp: one substep of behaviour; true when an action's
  // hit-point cost killed the character.
  bool UpdateActions(Actor& player, ShotList& enemyShots);
  void AttackAnimation(const ActionState& s);
  void PlayActionSoundNear(Actor& player, int soundIndex, int mode);
  static void StartJump(Character& c, double vy);

  bool IsSolid() const { return Definition.BlockLike == 1; }

  // Where Draw takes the character's picture from: the sheet's base slot
  // (before the system-memory choice) and the cell, for an animation value;
  // a slot of -1 when the graphic has no sheet.
  struct SheetCell {
    int Slot = -1;
    int X = 0;
    int Y = 0;
  };
  SheetCell SheetCellFor(int value) const;

  // Every substep reads the fields from here to Actions; the drop item, read
  // only at a death, comes last, out of the way.
  std::int32_t PatternFlag = 0;
  std::uint32_t AppearanceMask = 0;
  std::uint32_t ActivationBit = 0;
  std::int32_t ActivationKind = 0;
  std::int32_t ViewXOff = 0;
  std::int32_t ViewYOff = 0;
  std::int32_t InView = 0;
  double PatternSpeed = 0.0;
  double PatternSubSpeed = 0.0;
  std::int32_t Phase = 0;
  std::int32_t MoveTriggerLatch = 0;
  std::int32_t MoveTriggerRange = 0;
  std::int32_t MoveTriggerType = 0;
  std::int32_t PatternRange = 0;
  std::int32_t CircleSignX = 1;
  std::int32_t CircleSignY = 1;
  double ChargeVx = 0.0;
  double ChargeVy = 0.0;
  std::int32_t ActivatedOnce = 0;
  std::int32_t Jumped = 0;
  OwnedList<ActionList> Actions;
  // Entries of Actions when BuildActions made it: most characters have none,
  // and their substeps need not look.
  std::int32_t ActionCount = 0;
  Item CarriedItem;  // the drop item, left when the character dies
};

// Characters by value in nodes that never move, so the scene's faction lists
// and the ride links may point at them until they are erased.
using CharacterListRec = std::list<Character>;

// 0 flying, 1 walking, 2 attacking.
extern const AnimTable CharacterAnimSequences;

// The scene's indexes of the character list are made again after a
// character came (or a solid one moved).
void NoteCharacterAdded();

// The creation order of every character, from a stage cell or summoned: a
// temporary set up from data is placed by place (false: not kept), copied to
// the end of list, and the stored copy gets its movement, hit memory and
// actions. Characters enter the list only this way. The stored character,
// or null.
template <typename Place>
Character* AddCharacter(CharacterListRec& list, int identity, CharacterData& data,
                        const Item* dropItem, Place&& place) {
  Character made;
  made.Setup(identity, data, dropItem);
  if (!place(made)) return nullptr;
  list.push_back(std::move(made));
  NoteCharacterAdded();
  Character& stored = list.back();
  stored.SetupMovement();
  stored.InitHitMemory();
  stored.BuildActions();
  return &stored;
}

// Decrements the counter; at 0 or below it stores 0 and returns true.
bool CountDown(int& counter);

// What the Shot and summon actions create, in the page's formation
// (formations.cpp), and the aim of shots and movements.
void FireShots(ShotList& list, Actor& owner, const ActionState& s, Actor* target);
void SummonCharacters(Actor& owner, const ActionState& s, Actor* target);
void SummonItems(Actor& owner, const ActionState& s, Actor* target);
// Sets obj's velocity toward target (away from it for a negative speed).
bool AimAt(ObjectCore& obj, ObjectCore& target, double speed, bool scrollComp, bool noEightWay,
           bool screenSpace);
