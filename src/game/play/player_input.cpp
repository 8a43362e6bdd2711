// The input and the block under the feet turned into the player's motion.
#include <cmath>

#include "core/input.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

// Directions of Player::Accelerate.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kUp = 2;
constexpr int kDown = 3;

constexpr std::uint16_t kLeftBit = 1;
constexpr std::uint16_t kRightBit = 2;
constexpr int kNeutral = 5;

constexpr int kSeqStanding = 0;
constexpr int kSeqWalking = 1;

// An auto-scrolling axis carries a flyer along until it stops at its limit.
double Drift(const ScrollAxis& axis) { return axis.Speed != 0 && !axis.AtEdge ? axis.Speed : 0.0; }

}  // namespace

// Turns the input into velocity for one substep. MovePlayer calls it before ApplyBlockEffect,
// which then changes the Vx set here. A flyer follows the direction code on both axes; a walker
// uses only the left and right bits, and Vy is left to jumps and gravity.
void PlayScene::ApplyPlayerInput(Player& player, InputState& input) {
  const double s = player.WalkSpeed;
  const int inertia = player.Definition.InertiaType;
  if (player.Flying) {
    // Both speeds start from zero on each call, so the scroll drift added below does not pile up
    // from one substep to the next.
    player.Vx = player.Vy = 0.0;
    const int code = input.Code;
    if (inertia != 0 || code == kNeutral) player.Stop();
    // Each axis of a diagonal gets s divided by the root of 2, so the combined speed stays s: for
    // s = 4, about 2.83 on each axis.
    const double d = s / std::sqrt(2.0);
    switch (code) {
      case 1: player.Accelerate(kLeft, d); player.Accelerate(kUp, d); break;
      case 2: player.Accelerate(kUp, s); break;
      case 3: player.Accelerate(kRight, d); player.Accelerate(kUp, d); break;
      case 4: player.Accelerate(kLeft, s); break;
      case 6: player.Accelerate(kRight, s); break;
      case 7: player.Accelerate(kLeft, d); player.Accelerate(kDown, d); break;
      case 8: player.Accelerate(kDown, s); break;
      case 9: player.Accelerate(kRight, d); player.Accelerate(kDown, d); break;
      default: break;
    }
    if (code != kNeutral) StartWalkAnimation(player);
    player.Vx += Drift(AxisX);
    player.Vy += Drift(AxisY);
    player.UpdateActions(input);
    return;
  }
  // Left wins when both are held.
  const bool left = (input.Directions & kLeftBit) != 0;
  const bool right = !left && (input.Directions & kRightBit) != 0;
  // Type 0 stops the player on release, while types 1 and 2 clear Vx and leave the glide to the
  // inertia. Other types get no acceleration here.
  if (inertia == 0 || inertia == 1 || inertia == 2) {
    if (inertia != 0) player.Vx = 0.0;
    if (left) {
      player.Accelerate(kLeft, s);
      player.Facing = 0;
    } else if (right) {
      player.Accelerate(kRight, s);
      player.Facing = 1;
    } else if (inertia == 0) {
      player.Stop();
    } else if (player.WalkAnimation) {
      // Inertia keeps the player gliding: only the standing picture returns.
      player.Anim.Cursor.Start(kSeqStanding);
      player.WalkAnimation = 0;
    }
  }
  if (left || right) StartWalkAnimation(player);
  player.UpdateActions(input);
}

// A walk already running is left alone, since starting it on every call would hold it at its first
// picture.
void PlayScene::StartWalkAnimation(Player& player) {
  if (player.WalkAnimation) return;
  const int sequence = player.Anim.Cursor.CurrentSequence();
  if (sequence != kSeqStanding && sequence != kSeqWalking) return;  // an attack is showing
  player.Anim.Cursor.Start(kSeqWalking);
  player.WalkAnimation = 1;
}

// Works in two halves: the floor block is copied into the player's Block fields, then the copy is
// applied and counted down. The effect therefore lasts its full count even if the player leaves
// the block meanwhile.
void PlayScene::ApplyBlockEffect(Player& player) {
  if (player.Flying) return;
  const FieldCell* floor = player.Floor();
  // A new block is read only once the previous effect has run out, and only if it is solid for the
  // player's faction.
  if (floor && player.BlockCountdown == 0 &&
      FieldCellSolidity(*floor, player.Faction) != kBlockPassable) {
    switch (floor->Action) {
      case kBlockSpring:
        PlaySoundGroup(GroupOf(SoundId::Jump), kPlayOnce);
        player.Vy = player.JumpSpeed(floor->ActionValue);
        player.Jumping = player.JumpEnded = 1;
        player.JumpReady = 0;
        // Worked out from the Vy just set, so it has to follow that assignment.
        player.JumpHold = JumpHoldLimit(player.Vy);
        break;
      case kBlockNoJump:
        player.JumpBlocked = 1;
        break;
      case kBlockAccelerate:
      case kBlockDecelerate:
      case kBlockMoveLeft:
      case kBlockMoveRight:
        player.BlockAction = floor->Action;
        player.BlockValue = floor->ActionValue;
        // The count includes this call: with 4 substeps the effect acts now and in the next three
        // calls.
        player.BlockCountdown = StageHeader.Substeps;
        break;
      default:
        break;
    }
    // Set only while the player stands on no-jump blocks.
    if (floor->Action != kBlockNoJump) player.JumpBlocked = 0;
  }
  if (player.BlockCountdown == 0) return;
  const double b = StageHeader.SubstepsF;
  const double value = player.BlockValue;
  switch (player.BlockAction) {
    case kBlockAccelerate:
      player.Vx *= value;
      break;
    case kBlockDecelerate:
      if (value != 0) player.Vx /= value;  // a value of 0 leaves the speed alone
      break;
    case kBlockMoveLeft:
      // The push is shared out over the substeps: a value of 8 with b = 4 takes 2 from Vx per
      // call. Inertia in the opposite direction is dropped so that it does not work against the
      // block.
      player.Vx -= value / b;
      if (player.InertiaVx > 0) player.InertiaVx = 0.0;
      break;
    case kBlockMoveRight:
      player.Vx += value / b;
      if (player.InertiaVx < 0) player.InertiaVx = 0.0;
      break;
    default:
      break;
  }
  --player.BlockCountdown;
  // On the effect's last call Vy gains 1.0, unless it is negative; a negative Vy is kept as it is.
  if (player.BlockCountdown == 0 && player.Vy >= 0) player.Vy += 1.0;
}
