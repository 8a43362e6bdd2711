#pragma once
// The figure the user steers: one object, ThePlayer, set up again from the
// stage's player cell at every stage start. Its shots, its touched items and
// its five action lists (buttons A-D and automatic) live with it.
#include <cstdint>
#include <vector>

#include "game/objects/actor.hpp"
#include "game/objects/shot.hpp"

struct InputState;
struct ItemData;
struct SD;

constexpr int kPlayerActionLists = 5;
constexpr int kAutomaticList = 4;

// Block actions of the floor under the player's feet.
enum BlockActionId {
  kBlockSpring = 1,
  kBlockNoJump = 2,
  kBlockAccelerate = 3,
  kBlockDecelerate = 4,
  kBlockMoveLeft = 5,
  kBlockMoveRight = 6,
};

// Player::MoveY: the walking player fell out of the stage.
constexpr int kPlayerFellOut = 7;

class Player : public Actor {
 public:
  Player();
  ~Player() override;
  // One player exists; its shots are registered in the scene by address.
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  Player(Player&&) = default;
  Player& operator=(Player&&) = default;

  using Actor::Accelerate;

  void Setup(CharacterData& data, int identity);
  void ApplyActionPage(const ActionPage& page, const InputState& input);
  int AppendActionState(const ActionPage& page, int list, const InputState& input);
  static void DecodeTrigger(int& range, int& type, std::int8_t code);
  void SetScale(int newScale, int oldScale);
  // Stage cell coordinates.
  void PlaceAtCell(int column, int row);
  void PlaceAtColumn(int column);
  void PlaceAtRow(int row);
  int AfterMoveX() override;
  int AfterMoveY() override;
  int MoveX() override;
  int MoveY() override;
  // direction 0 left, 1 right, 2 up, 3 down.
  void Accelerate(int direction, double speed);
  void Stop();
  void SaveFacing() { SavedFacing = Facing; }
  void RestoreFacing() { Facing = SavedFacing; }
  void SetSizeForMovement(int flight, bool rescale);
  void SetMovementType(std::int8_t flight);
  void ResolveAfterResizeX();
  void ResolveAfterResizeY();
  void WarpToCell(const ItemData& item);
  bool IsNewTouch(int identity) const;
  void ForgetTouch(int identity);

  // player_actions.cpp
  int UpdateActions(InputState& input);
  void Draw(SD* target, bool frozen);
  bool DrawDeath(SD* target, bool frozen);
  // One action's timers, start and handler in this substep.
  void RunAction(ActionState& s, InputState& input);

  ShotList Shots;  // PlayerShots
  std::int32_t LightRange = 0;
  std::int32_t LightType = 0;  // 0: no darkness
  std::int32_t WalkAnimation = 0;
  std::int32_t JumpHold = 0;
  std::int32_t JumpReady = 0;
  std::int32_t JumpBlocked = 0;
  double WalkSpeed = 0.0;
  std::int32_t JumpHandled = 0;
  std::int32_t MoveKeysOff = 0;
  std::int32_t ActionKeysOff = 0;
  std::int32_t SavedFacing = 0;
  std::int32_t AttackBusy[kPlayerActionLists] = {};
  std::vector<std::int32_t> TouchedItems;  // identities of unlimited items still touched
  ActionList ActionLists[kPlayerActionLists];
  std::int32_t BlockAction = 0;
  double BlockValue = 0.0;
  std::int32_t BlockCountdown = 0;
  std::int32_t FailSoundCounter = 0;
};

// The darkness around the player (player_actions.cpp).
void DrawLightMask(Player& player, SD* target);

// The player's animation sequences: 0 standing and flying, 1 walking, 2 sword,
// 3 shot and summon.
extern const AnimTable PlayerAnimSequences;
