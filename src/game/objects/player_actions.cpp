/*
 * Runs the player's five action lists in each update, turning them into movement, shots, summons
 * and state flags, and draws the player, the death effect and the light mask. UpdateActions clears
 * the per-update flags and hands the actions to RunAction, key locks first. RunAction decides
 * whether a run may start, then calls the handler for the action's type. The run itself lives in
 * the ActionState: Remaining is loaded from Duration and used up by the handlers. Draw advances
 * the animation cursor that UpdateActions watches for the end of an attack.
 */
#include "game/objects/player_actions.hpp"

#include <algorithm>

#include "core/input.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/objects/character.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/widgets.hpp"
#include "stage/stage_globals.hpp"

// The player's action update, its action handlers and its drawing.

namespace {

constexpr int kSprite = 32;
constexpr int kLightMaskSlot = 31;
// Graphics 1..51 sit on four character sheets of 13 rows, each followed by
// its mirrored copy.
constexpr int kFirstGraphic = 1;
constexpr int kLastGraphic = 51;
constexpr int kFirstCharacterSheet = 6;
constexpr int kRowsPerSheet = 13;
constexpr int kDeathFrames = 80;

// Sequences of PlayerAnimSequences.
constexpr int kSeqStanding = 0;
constexpr int kSeqSword = 2;
constexpr int kSeqShot = 3;
constexpr int kSwitchSequence = -3;

constexpr int kAheadA = 5;
constexpr int kAheadB = 6;

int Substeps() { return StageHeader.Substeps; }

bool IsAutomaticKey(int key) { return key == -2 || key == -1; }

// Keys 1 to 4 map to bits 0 to 3 of Buttons, so key 3 tests mask 4. Other keys, the automatic -1
// and -2 among them, return false before the shift, which is undefined for a negative count.
bool ButtonHeld(const ActionState& s, const InputState& input) {
  const int key = s.Page.UseKey;
  if (key < 1 || key > 4) return false;
  return (input.Buttons & (1u << (key - 1))) != 0;
}

// A repeating action acts every 6 frames of its run, the first time in the
// substep it starts.
bool OnRepeat(const ActionState& s) {
  // Remaining counts down, so with a RepeatStep of 6 a run of 12 acts at 12 and again at 6.
  // Testing for a positive step first keeps the remainder from dividing by zero.
  return s.RepeatStep > 0 && s.Remaining % s.RepeatStep == 0;
}

bool IsAttack(int type) {
  return type == kActionShot || type == kActionSummonCharacter || type == kActionSword;
}

bool IsKeyLock(int type) { return type == kActionMoveKeysOff || type == kActionActionKeysOff; }

void Play(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }

// The start of an attack animation: Shot and both summons.
void StartAttack(Player& player, const ActionState& s) {
  player.Anim.Cursor.Start(kSeqShot);
  // RunAction refuses attacks from the other lists while this is set; UpdateActions clears it when
  // the animation ends.
  player.AttackBusy[s.ListIndex] = 1;
  player.WalkAnimation = 0;
}

// The sheet slot of a graphic, or -1 when it has none.
int SheetSlotOf(const Player& player) {
  const int g = player.Anim.Graphic;
  if (g < kFirstGraphic || g > kLastGraphic) return -1;
  // Graphic 14 gives 14 / 13 = 1, so slot 8, or 9 when Facing is set. The last graphic, 51, lands
  // in slots 12 and 13.
  return kFirstCharacterSheet + 2 * (g / kRowsPerSheet) + (player.Facing ? 1 : 0);
}

}  // namespace

void PlayFailSound(SoundGroup& group, int& counter) {
  // The counter rises once per UpdateActions, so with 4 substeps more than 240 updates must pass.
  // Failed starts and failed warps share it, which keeps a held button from repeating the sound in
  // every substep.
  if (counter <= 60 * Substeps()) return;
  PlaySoundGroup(&group, kPlayOnce);
  counter = 0;
}

int PlayerActionNone(Player&, ActionState&, InputState&) { return 0; }

int PlayerActionShot(Player& player, ActionState& s, InputState&) {
  // RunAction calls the handler even when no run could be started or paid for, so an idle action
  // has to stop here.
  if (s.Remaining <= 0) return 0;
  if (OnRepeat(s)) {
    StartAttack(player, s);
    player.PlaySound(s.Page.Graphic);
    FireShots(player.Shots, player, s, nullptr);
  }
  --s.Remaining;
  return 0;
}

// The run is not timed: Remaining stays as it is in the air and becomes 0 on the ground. JumpHold
// counts the substeps of the press, JumpReady allows a rise and JumpEnded marks one that is over.
int PlayerActionJump(Player& player, ActionState& s, InputState& input) {
  // JumpHandled lets one jump action act per update; a second one would count JumpHold twice in
  // the same substep.
  if (player.Flying || player.JumpHandled || s.Remaining <= 0) return 0;
  const int b = Substeps();
  const int limit = JumpHoldLimit(s.Speed);
  const bool automatic = IsAutomaticKey(s.Page.UseKey);
  const bool pressed = ButtonHeld(s, input);
  // Without a scene this stays false, so a riding player does not take off and the jump makes no
  // sound.
  const bool lastSubstep = CurrentPlayScene && CurrentPlayScene->SubstepIndex == b;
  Player& p = player;
  auto resetHold = [&p] {
    p.JumpHold = 0;
    p.JumpReady = 1;
    p.CeilingBlock = 0;
  };
  if ((automatic || pressed) && !p.JumpBlocked) {
    ++p.JumpHold;
    // JumpReady stays 0 after a full-length hold until resetHold runs, so keeping the button down
    // does not start another jump on landing.
    const bool mayRise = (!p.JumpEnded || p.Riding) && p.JumpReady && !p.CeilingBlock;
    if (p.JumpHold >= limit && mayRise && (p.Vy < 0 || p.Riding)) {
      // The rise has used its hold time.
      p.JumpReady = 0;
      p.JumpEnded = 1;
    } else if (!p.Falling && p.JumpHold <= b && mayRise && !p.Pushed) {
      // The button went down within the last frame.
      p.Jumping = 1;
      if (!p.Riding) {
        // With 4 substeps JumpHold is 1 to 4 during the first frame, and each of these substeps
        // sets the full speed again.
        p.Vy = s.Speed;
      } else if (lastSubstep) {
        // Riding is dropped only here, in the frame's last substep; until then the player stays on
        // what carries it, with Vy unchanged.
        p.Vy = s.Speed * static_cast<double>(1.02f);
        p.Riding = 0;
      }
      if (lastSubstep) Play(SoundId::Jump);
    }
  } else {
    // Released early: the rise is cut.
    if (p.JumpHold > 0 && p.JumpHold < limit && !p.JumpEnded && !p.CeilingBlock &&
        !p.JumpBlocked && !p.Pushed) {
      p.Riding = 0;
      // Upward speed is negative, so -10 becomes -3 and a short press gives a low jump. resetHold
      // then zeroes JumpHold, which keeps the cut from being applied again in the next substep.
      if (p.Vy < 0) p.Vy *= 0.3;
      p.JumpEnded = 1;
    }
    resetHold();
  }
  if (p.IsOnGround()) {
    if (automatic) {
      resetHold();
      p.Pushed = 0;
    }
    // A negative Vy on the ground means the jump has only just begun, so the run must go on. With
    // the button still held the run also stays open, and it ends on release.
    if (p.Vy >= 0) {
      if (automatic) {
        s.Remaining = 0;
      } else if (!pressed) {
        s.Remaining = 0;
        resetHold();
        p.Pushed = 0;
      }
    }
  }
  p.JumpHandled = 1;
  return 0;
}

int PlayerActionSummonCharacter(Player& player, ActionState& s, InputState&) {
  if (s.Remaining <= 0) return 0;
  if (OnRepeat(s)) {
    StartAttack(player, s);
    player.PlaySound(0);
    SummonCharacters(player, s, nullptr);
  }
  --s.Remaining;
  return 0;
}

int PlayerActionSummonItem(Player& player, ActionState& s, InputState&) {
  if (s.Remaining <= 0) return 0;
  if (OnRepeat(s)) {
    StartAttack(player, s);
    player.PlaySound(0);
    SummonItems(player, s, nullptr);
  }
  --s.Remaining;
  return 0;
}

namespace {

bool WalkerEndsVerticalRun(const Player& player, ActionState& s) {
  if (player.Flying || (s.Page.Direction != kToUp && s.Page.Direction != kToDown)) return false;
  // A walking player cannot be moved up or down by these actions. The run is ended, not paused, so
  // the action does not stay occupied.
  s.Remaining = 0;
  return true;
}

}  // namespace

int PlayerActionMove(Player& player, ActionState& s, InputState&) {
  if (WalkerEndsVerticalRun(player, s)) return 0;
  if (s.Remaining <= 0) return 0;
  player.StepMove(s);
  --s.Remaining;
  return 0;
}

int PlayerActionAccelMove(Player& player, ActionState& s, InputState&) {
  if (WalkerEndsVerticalRun(player, s)) return 0;
  if (s.Remaining <= 0) return 0;
  player.Accelerate(s);
  --s.Remaining;
  return 0;
}

int PlayerActionWarp(Player& player, ActionState& s, InputState&) {
  if (s.Remaining <= 0) return 0;
  if (player.Warp(s, player)) {
    Play(SoundId::Invisible);
  } else {
    PlayFailSound(*GroupOf(SoundId::Error), player.FailSoundCounter);
  }
  s.Remaining = 0;  // one warp a run
  return 0;
}

int PlayerActionTransparent(Player& player, ActionState& s, InputState&) {
  if (s.Remaining <= 0) return 0;
  if (s.Remaining == s.Duration) Play(SoundId::Invisible);  // the run's first substep
  // UpdateActions clears the flag before the handlers run, so the player shows again in the first
  // update without such a run.
  player.HiddenByAction = 1;
  --s.Remaining;
  return 0;
}

int PlayerActionReverseFacing(Player& player, ActionState& s, InputState&) {
  if (s.Remaining <= 0) return 0;
  if (OnRepeat(s)) {
    player.Facing = player.Facing ? 0 : 1;
    // The saved facing has to turn too, or RestoreFacing at the start of a move lock would undo
    // the reversal.
    player.SaveFacing();
  }
  --s.Remaining;
  return 0;
}

int PlayerActionSword(Player& player, ActionState& s, InputState&) {
  if (s.Remaining <= 0) return 0;
  if (!s.Started) {
    // RunAction clears Started at each start, so a run makes one strike however long it lasts.
    s.Started = 1;
    player.Anim.Cursor.Start(kSeqSword);
    player.AttackBusy[s.ListIndex] = 1;
    player.WalkAnimation = 0;
    Play(SoundId::Sword);
    s.Page.Graphic = 1;
    // Written into the action's own page before Setup copies it. Penetration 1 lets the strike
    // pass through blocks.
    s.Page.Penetration = 1;
    // The strike starts where the player is, standing; it follows the
    // player from the shots' step on.
    PlayScene* scene = CurrentPlayScene;
    Shot strike;
    strike.Setup(scene ? scene->NextShotIdentity : 0, player, kActionSword, s.Page, player.X,
                 player.Y, 0.0, 0.0);
    // Add stores a copy, so later changes to the local strike would not reach the list.
    player.Shots.Add(strike);
    if (scene) ++scene->NextShotIdentity;
  }
  --s.Remaining;
  return 0;
}

int PlayerActionMoveKeysOff(Player& player, ActionState& s, InputState& input) {
  if (s.Remaining <= 0) return 0;
  player.MoveKeysOff = 1;
  // The stop and the input reset happen once per run, while the flag above must be set again in
  // each substep because UpdateActions clears it.
  if (!s.Started) {
    s.Started = 1;
    player.Stop();
    player.RestoreFacing();
    ResetInput(&input);
  }
  --s.Remaining;
  return 0;
}

int PlayerActionActionKeysOff(Player& player, ActionState& s, InputState& input) {
  if (s.Remaining <= 0) return 0;
  player.ActionKeysOff = 1;
  // Locks run before the other actions, so those find no button held in this update. Runs already
  // going continue, but a button jump takes this as a release and is cut short.
  ClearButtons(&input);
  --s.Remaining;
  return 0;
}

// The index is the action type, so the order is fixed: type 2 is the jump, type 11 the sword, and
// types 5 and 6 share one handler.
const PlayerActionHandler PlayerActionHandlers[kPlayerActionTypes] = {
    PlayerActionNone,         PlayerActionShot,        PlayerActionJump,
    PlayerActionSummonCharacter, PlayerActionSummonItem, PlayerActionMove,
    PlayerActionMove,         PlayerActionAccelMove,   PlayerActionWarp,
    PlayerActionTransparent,  PlayerActionReverseFacing, PlayerActionSword,
    PlayerActionMoveKeysOff,  PlayerActionActionKeysOff,
};

// Decides whether a new run starts, then calls the handler in the same substep, so a new run acts
// at once. The early returns are reached only when no run is in progress, so they cannot interrupt
// one.
void Player::RunAction(ActionState& s, InputState& input) {
  const int type = s.Page.Type;
  const bool buttonList = s.ListIndex != kAutomaticList;
  bool starts = true;
  if (s.Countdown != kIdleCountdown) {
    // A countdown that reaches 0 lets the action start in this substep.
    if (CountDown(s.Countdown)) {
      s.Countdown = kIdleCountdown;
    } else {
      starts = false;
    }
  }
  if (starts && s.Remaining > 0) starts = false;
  if (starts) {
    if (buttonList) {
      const bool held = ButtonHeld(s, input);
      // The button must be seen up once. That substep clears the flag and then returns because
      // nothing is held, so the next press starts the action.
      if (s.WaitForRelease) {
        if (held) return;
        s.WaitForRelease = 0;
      }
      if (!held) return;
    }
    // One attack animation at a time across the lists.
    if (IsAttack(type)) {
      for (int i = 0; i < kPlayerActionLists; ++i) {
        // The list's own entry is skipped, so a list can start another attack during its own
        // animation.
        if (i != s.ListIndex && AttackBusy[i]) return;
      }
    }
    // The comparison is strict: with 5 HP a cost of 5 is refused, while a cost of 4 leaves 1.
    if (Definition.HitPoints == kNoHitPoints || Hp > s.Page.HitPointCost) {
      ChangeHp(-s.Page.HitPointCost);  // HP stays above 0
      s.Remaining = s.Duration;
      // The interval is loaded at the start and runs down alongside the run, so a short one is
      // over before a long run ends.
      s.Countdown = s.Interval;
      s.Started = 0;
    } else if (buttonList) {
      PlayFailSound(*GroupOf(SoundId::Error), FailSoundCounter);
    }
  }
  // A type no row of the table names does nothing.
  const PlayerActionHandler handler =
      type >= 0 && type < kPlayerActionTypes ? PlayerActionHandlers[type] : PlayerActionNone;
  handler(*this, s, input);
}

int Player::UpdateActions(InputState& input) {
  HiddenByAction = MoveKeysOff = ActionKeysOff = JumpHandled = 0;
  // Key locks first, so they hold before any other action reads the input.
  for (const bool locks : {true, false}) {
    for (ActionList& list : ActionLists) {
      for (ActionState& s : list) {
        if (IsKeyLock(s.Page.Type) == locks) RunAction(s, input);
      }
    }
  }
  ++FailSoundCounter;
  if (!JumpHandled) {
    // No jump was active, so the next press has to count from 1 again.
    JumpHold = 0;
    JumpReady = 1;
    CeilingBlock = 0;
  }
  // Peeking leaves the cursor in place. If the marker were missed, AttackBusy would stay set and
  // block the other lists' attacks.
  if (Anim.Cursor.PeekNext() == kSwitchSequence) {
    // An attack animation is ending.
    Anim.Cursor.Start(kSeqStanding);
    for (std::int32_t& busy : AttackBusy) busy = 0;
  }
  return 0;
}

void Player::Draw(SD* target, bool frozen) {
  // The cursor advances before the hidden test, so an attack begun while invisible still reaches
  // its end.
  const int value = frozen ? Anim.Cursor.CurrentValue() : Anim.Cursor.Advance();
  if (HiddenByAction || Transparent) return;
  // A graphic no sheet holds is not drawn.
  const int slot = SheetSlotOf(*this);
  if (slot < 0 || target == nullptr) return;
  const int g = Anim.Graphic;
  const bool stretched = Enlarge() > 1;
  SD* sheet = &SurfaceSlots[SheetFor(slot, stretched)];
  int sx = value * kSprite;
  if (g == 1 && Flying) sx += 8 * kSprite;  // graphic 1 has flying frames
  // 128 pixels are four frames of 32, a separate set for a player without hit points.
  if (Definition.HitPoints == kNoHitPoints) sx += 128;
  const int sy = (g % kRowsPerSheet) * kSprite;
  const DrawBox& box = Anim.Box;
  if (!stretched) {
    DDBlt(target, box.Left, box.Top, box.SpriteWidth, box.SpriteHeight, sheet, sx, sy, 1);
  } else {
    DDBltStretch(target, box.Left, box.Top, box.SpriteWidth, box.SpriteHeight, sheet, sx, sy,
                 box.BaseSpriteWidth, box.BaseSpriteHeight, 1);
  }
}

bool Player::DrawDeath(SD* target, bool frozen) {
  const int slot = SheetSlotOf(*this);
  if (slot >= 0 && target != nullptr) {
    int sx = Definition.BlockLike == 1 ? 256 : 0;
    if (Definition.HitPoints == kNoHitPoints) sx += 128;
    const int sy = (Anim.Graphic % kRowsPerSheet) * kSprite;
    const DrawBox& box = Anim.Box;
    const int w = box.BaseSpriteWidth;
    const int h = box.BaseSpriteHeight;
    // Centres the unscaled picture in the box: a 64-pixel sprite with a base of 32 starts at Left
    // + 32 - 16, or Left + 16.
    const int x = box.Left + box.SpriteWidth / 2 - w / 2;
    const int y = box.Top + box.SpriteHeight / 2 - h / 2;
    DrawSplitBlit(target, x, y, w, h, &SurfaceSlots[SheetFor(slot, false)], sx, sy,
                  10 * DeathCounter, 1);
  }
  // The count runs whether or not anything is drawn, so the stage goes on.
  if (frozen) return false;
  ++DeathCounter;
  // Counting from 0, the 81st call that is not frozen returns true.
  return DeathCounter > kDeathFrames;
}

bool LightMaskSource(const Player& player, int maskWidth, int maskHeight, int& sx, int& sy) {
  if (player.LightType == 0) return false;
  const DrawBox& box = player.Anim.Box;
  // Puts the middle of the mask on the middle of the player. With a 1280-wide mask, a 32-pixel
  // sprite and Left 304, sx is 640 - 16 - 304 = 320, so mask column 640 appears at 320.
  sx = maskWidth / 2 - box.SpriteWidth / 2 - box.Left;
  sy = maskHeight / 2 - box.SpriteHeight / 2 - box.Top;
  if (player.LightType == kAheadA || player.LightType == kAheadB) {
    // The light sits its range ahead of the player.
    const int sign = player.FacingSign();
    // A smaller sx moves the light right. With sign 1, range 100 and a 32-pixel sprite, sx drops
    // by 84, which puts the centre 100 pixels from the sprite's left edge.
    sx += sign * (box.SpriteWidth / 2) - sign * player.LightRange;
  }
  // Keeps the window inside the mask, even if the light then slips off the player. The lower bound
  // is applied last, so a mask smaller than the view gives 0 and not a negative offset.
  sx = std::max(0, std::min(sx, maskWidth - kViewWidth));
  sy = std::max(0, std::min(sy, maskHeight - kViewHeight));
  return true;
}

void DrawLightMask(Player& player, SD* target) {
  if (target == nullptr) return;
  SD* mask = &SurfaceSlots[kLightMaskSlot];
  int sx = 0;
  int sy = 0;
  if (!LightMaskSource(player, mask->width, mask->height, sx, sy)) return;
  DDBlt(target, 0, 0, kViewWidth, kViewHeight, mask, sx, sy, 1);
}
