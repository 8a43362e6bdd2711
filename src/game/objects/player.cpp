#include "game/objects/player.hpp"

#include "core/input.hpp"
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
constexpr const AnimStep* kSequences[] = {kStanding, kWalking, kSword, kShot};

// Body 16 x 24 walking, sprite 32 x 32, inset 8, 8.
constexpr int kInset = 8;
constexpr int kBodyWidth = 16;
constexpr int kBodyHeight = 24;
constexpr int kSprite = 32;

// The camera follows the player on an axis with no auto-scroll.
void Follow(ScrollAxis& axis, double position) {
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
  // The stage's own data: an enlarge of 0 plays at scale 1.
  if (data.Enlarge == 0) data.Enlarge = 1;
  LoadDefinition(&data);
  ObjectCore::Setup(kKindPlayer, identity, data.Faction, data.Graphic, PlayerAnimSequences, 0,
                    kInset, kInset, kBodyWidth, kBodyHeight, kSprite, kSprite, 1, 0, 1);
  HitBox1.Set(0, 2, 16, 12);
  HitBox2.Set(7, 6, 2, 4);
  WalkSpeed = data.Speed / StageHeader.SubstepsF;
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
  for (const ActionPage& page : data.Pages) ApplyActionPage(page, MainInput);
}

void Player::PlaceAtCell(int column, int row) {
  PlaceAtColumn(column);
  PlaceAtRow(row);
}

void Player::PlaceAtColumn(int column) {
  X = (column + CameraAxis(kAxisX).Margin) * kCellPixels + Anim.Box.BaseInsetX + 0.5;
  RescaleX(Enlarge(), 1);
  AfterMoveX();
}

void Player::PlaceAtRow(int row) {
  // The walking player's feet rest on the bottom of the cell.
  Y = (row + kGridMarginRows) * kCellPixels + Anim.Box.BaseInsetY;
  RescaleY(Enlarge(), 1);
  AfterMoveY();
}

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

// The player's own moves, steering, sizes, actions and touches.

void Player::ApplyActionPage(const ActionPage&, const InputState&) {}

int Player::AppendActionState(const ActionPage&, int list, const InputState&) {
  if (list < 0 || list >= kPlayerActionLists) return 0;
  return static_cast<int>(ActionLists[list].size());
}

void Player::DecodeTrigger(int&, int&, std::int8_t) {}

void Player::SetScale(int, int) {}

int Player::MoveX() { return 0; }

int Player::MoveY() { return 0; }

void Player::Accelerate(int, double) {}

void Player::Stop() {}

void Player::SetSizeForMovement(int, bool) {}

void Player::SetMovementType(std::int8_t) {}

void Player::ResolveAfterResizeX() {}

void Player::ResolveAfterResizeY() {}

void Player::WarpToCell(const ItemData&) {}

bool Player::IsNewTouch(int) const { return false; }

void Player::ForgetTouch(int) {}
