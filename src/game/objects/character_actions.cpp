// One substep of a character's behaviour: its movement pattern under its
// trigger, then the cycles of its action pages and their handlers; with the
// attack animation and the action sounds.
#include <algorithm>

#include "core/sound.hpp"
#include "game/objects/character_actions.hpp"
#include "game/objects/formations.hpp"
#include "game/objects/move_patterns.hpp"
#include "game/objects/shot.hpp"
#include "stage/stage_globals.hpp"

namespace {

// Runs one substep of a character: UpdateActions clears the velocity, lets the movement pattern
// set it while the movement trigger holds, then takes the action pages in order. Each page has its
// own clock, Remaining, which UpdateActions loads when a cycle begins and the handler of the
// page's type uses up. Handlers run after the pattern, so what they do to velocity or facing acts
// on the pattern's result. A death from a hit-point cost travels back as a true return value,
// through the handler and UpdateActions to the caller.
constexpr int kFlightOutsideTerritory = 4;
constexpr int kTransparentOutsideTerritory = 2;
constexpr int kFlyingSequence = 0;
constexpr int kWalkingSequence = 1;
constexpr int kAttackSequence = 2;
constexpr int kSwitchCode = -3;
constexpr int kSoundWhenNear = 1;

int Substeps() { return StageHeader.Substeps; }

// Remaining counts down, so a Duration of 30 with a RepeatStep of 10 hits at 30, 20 and 10. The
// test for 0 comes first because it guards the modulo.
bool OnRepeatStep(const ActionState& s) {
  return s.RepeatStep != 0 && s.Remaining % s.RepeatStep == 0;
}

bool WindsUp(int type) {
  return type == kActionShot || type == kActionSummonCharacter || type == kActionSummonItem;
}

void Flip(ObjectCore& o) { o.Facing = o.Facing ? 0 : 1; }

// The firing part of a shot or summon cycle: an object every repeat step,
// the cost once, at the first.
using Fire = void (*)(Character& c, const ActionState& s, Actor& player, ShotList& enemyShots);

// While Remaining is above Duration the cycle only winds up; from Duration down to 1 it fires.
// With a Duration of 0 it winds up, fires nothing and costs nothing.
bool RunFiringCycle(Character& c, ActionState& s, Actor& player, ShotList& enemyShots,
                    int soundIndex, Fire fire) {
  if (s.Remaining <= 0) return false;
  c.AttackAnimation(s);
  if (s.Remaining <= s.Duration) {
    if (OnRepeatStep(s)) {
      c.PlayActionSoundNear(player, soundIndex, kSoundWhenNear);
      fire(c, s, player, enemyShots);
    }
    // Tested apart from the repeat step and after the firing, so an object due in this substep
    // still goes out when its cost kills the owner.
    if (s.Remaining == s.Duration && c.ChangeHp(-static_cast<int>(s.Page.HitPointCost))) {
      return true;
    }
  }
  --s.Remaining;
  return false;
}

// Mirrors the running movement pattern after a turn, so it goes on smoothly.
void MirrorPattern(Character& c) {
  // Phases count in parts of a degree, b to the degree, so a full turn is 360 * b.
  const int b = Substeps();
  int& p = c.SinePhase;
  int& q = c.Phase;
  switch (c.Definition.MovePattern) {
    case kMoveSideSwingA:
      // Swaps the substeps done with those left: in a range of 10, phase 3 becomes 8, and a second
      // turn gives 3 again.
      q = c.PatternRange - q + 1;
      c.Vx = c.FacingSign() * c.PatternSpeed;
      break;
    case kMoveVerticalSwingA:
      q = c.PatternRange - q + 1;
      c.Vy = c.FacingSign() * c.PatternSpeed;
      break;
    case kMoveSideSwingB:
    case kMoveVerticalSwingB: {
      // Reflects the phase about 180 * b + Speed. With b = 2 and Speed 5, phase 100 becomes 2 * (5
      // + 360) - 100 = 630; the velocity is taken there, before the phase steps on to 635.
      p = 2 * (c.Definition.Speed + 180 * b) - p;
      const double v = SineVelocity(c.PatternRange, 2, p, 0, 0);
      p += c.Definition.Speed;
      const double speed = c.FacingSign() * v * c.PatternSpeed;
      if (c.Definition.MovePattern == kMoveSideSwingB) {
        c.Vx = speed;
      } else {
        c.Vy = speed;
      }
      break;
    }
    case kMoveCircle:
      if (p >= 0 && p < 90 * b) {
        p = 360 * b - p;
        c.CircleSignX = -c.CircleSignX;
        q = 180 * b - q;
        c.CircleSignY = -c.CircleSignY;
      } else if (p >= 90 * b && p < 180 * b) {
        p = 180 * b - p;
        q = 180 * b - q;
        c.CircleSignY = -c.CircleSignY;
      } else if (p >= 180 * b && p < 270 * b) {
        p = 360 * b - p;
        c.CircleSignX = -c.CircleSignX;
        q = 360 * b - q;
      } else if (p >= 270 * b && p < 360 * b) {
        p = 360 * b - p;
        c.CircleSignX = -c.CircleSignX;
        q = 180 * b - q;
        c.CircleSignY = -c.CircleSignY;
      }
      // The direction of rotation reverses whichever quarter the phase was in; the quarters above
      // only choose the matching point and signs.
      c.PatternSpeed = -c.PatternSpeed;
      break;
    default:
      break;
  }
}

}  // namespace

// A counter of 3 returns true on the third call, one of 0 or 1 on the first. Storing 0 keeps it
// from running further below zero.
bool CountDown(int& counter) {
  --counter;
  if (counter > 0) return false;
  counter = 0;
  return true;
}

bool CharacterActionNone(Character&, ActionState&, Actor&, ShotList&) { return false; }

bool CharacterActionShot(Character& c, ActionState& s, Actor& player, ShotList& enemyShots) {
  // The page's Graphic serves as the sound index too; both summons pass sound 0 instead.
  return RunFiringCycle(c, s, player, enemyShots, s.Page.Graphic,
                        [](Character& owner, const ActionState& state, Actor& target,
                           ShotList& shots) { FireShots(shots, owner, state, &target); });
}

bool CharacterActionSummonCharacter(Character& c, ActionState& s, Actor& player,
                                    ShotList& enemyShots) {
  return RunFiringCycle(c, s, player, enemyShots, 0,
                        [](Character& owner, const ActionState& state, Actor& target, ShotList&) {
                          SummonCharacters(owner, state, &target);
                        });
}

bool CharacterActionSummonItem(Character& c, ActionState& s, Actor& player,
                               ShotList& enemyShots) {
  return RunFiringCycle(c, s, player, enemyShots, 0,
                        [](Character& owner, const ActionState& state, Actor& target, ShotList&) {
                          SummonItems(owner, state, &target);
                        });
}

bool CharacterActionJump(Character& c, ActionState& s, Actor&, ShotList&) {
  // Read before Remaining is cleared. The ground branch also runs between cycles, where it must
  // not start a jump. A cycle that begins in the air keeps its Remaining and waits for the
  // landing.
  const bool started = s.Remaining > 0;
  // The jump of a cycle goes off in its first substep on the ground.
  if (c.Vy >= 0 && c.IsOnGround()) {
    // StartJump refuses while CeilingBlock is set, so it has to be cleared first.
    c.CeilingBlock = 0;
    s.Remaining = 0;
    c.Jumped = 1;
    if (started) Character::StartJump(c, s.Speed);
  }
  return false;
}

namespace {

// A walker cannot move up or down by an action: the cycle is dropped.
bool DropsVerticalMove(Character& c, ActionState& s) {
  if (c.Flying || (s.Page.Direction != kToUp && s.Page.Direction != kToDown)) return false;
  // Ends the cycle at once; its hit-point cost was already taken when it began.
  s.Remaining = 0;
  return true;
}

}  // namespace

bool CharacterActionMove(Character& c, ActionState& s, Actor&, ShotList&) {
  if (DropsVerticalMove(c, s)) return false;
  if (s.Remaining > 0) {
    c.StepMove(s);
    --s.Remaining;
  }
  return false;
}

bool CharacterActionAccelMove(Character& c, ActionState& s, Actor&, ShotList&) {
  if (DropsVerticalMove(c, s)) return false;
  if (s.Remaining > 0) {
    c.Accelerate(s);
    --s.Remaining;
  }
  return false;
}

bool CharacterActionWarp(Character& c, ActionState& s, Actor& player, ShotList&) {
  if (s.Remaining > 0) {
    if (c.Warp(s, player)) PlaySoundGroup(GroupOf(SoundId::Invisible), kPlayOnce);
    // One attempt per cycle: a warp that returns false is not tried again until the next one.
    s.Remaining = 0;
  }
  return false;
}

bool CharacterActionTransparent(Character& c, ActionState& s, Actor&, ShotList&) {
  if (s.Remaining == s.Duration) PlaySoundGroup(GroupOf(SoundId::Invisible), kPlayOnce);
  if (s.Remaining > 0) {
    c.HiddenByAction = 1;
    --s.Remaining;
  }
  return false;
}

bool CharacterActionReverseFacing(Character& c, ActionState& s, Actor&, ShotList&) {
  if (s.Remaining <= 0) return false;
  if (OnRepeatStep(s)) {
    // The flip comes first because MirrorPattern builds the new velocity from the facing sign.
    Flip(c);
    MirrorPattern(c);
  }
  --s.Remaining;
  return false;
}

// The type byte is the index, so the order of rows is part of the data format. Both plain move
// types share one handler.
const CharacterActionHandler CharacterActionHandlers[kCharacterActionTypes] = {
    CharacterActionNone,
    CharacterActionShot,
    CharacterActionJump,
    CharacterActionSummonCharacter,
    CharacterActionSummonItem,
    CharacterActionMove,
    CharacterActionMove,
    CharacterActionAccelMove,
    CharacterActionWarp,
    CharacterActionTransparent,
    CharacterActionReverseFacing,
    CharacterActionNone,  // a sword is the player's
};

CharacterActionHandler CharacterActionFor(int type) {
  if (type < 0 || type >= kCharacterActionTypes) return CharacterActionNone;
  return CharacterActionHandlers[type];
}

bool Character::UpdateActions(Actor& player, ShotList& enemyShots) {
  // The horizontal speed is built anew each substep. A walker keeps Vy, since its jump or fall
  // carries over from one substep to the next.
  Vx = 0.0;
  if (Flying) Vy = 0.0;
  AnimCursor& cursor = Anim.Cursor;
  if (CheckTrigger(player, MoveTriggerLatch, MoveTriggerRange, MoveTriggerType)) {
    // Inside its territory.
    if (Definition.Flight == kFlightOutsideTerritory) {
      Flying = 0;
      // Only the flying sequence is replaced: a running attack animation goes on, and the end of
      // this method picks its successor by Flying.
      if (cursor.sequence == kFlyingSequence) cursor.Start(kWalkingSequence);
    }
    if (Definition.Transparent == kTransparentOutsideTerritory) Transparent = 0;
    MovePatternFor(Definition.MovePattern)(*this, player);
  } else {
    if (Definition.Flight == kFlightOutsideTerritory) {
      Flying = 1;
      if (cursor.sequence == kWalkingSequence) cursor.Start(kFlyingSequence);
    }
    if (Definition.Transparent == kTransparentOutsideTerritory) Transparent = 1;
  }
  // Cleared before the handlers run, so the character stays hidden only while a transparency cycle
  // sets the flag again every substep.
  HiddenByAction = 0;

  bool died = false;
  if (ActionCount > 0 && Actions) {
    const int b = Substeps();
    for (ActionState& s : *Actions) {
      // A page whose trigger fails stands still: neither its countdown nor its running cycle moves
      // until the trigger holds again.
      if (!ActionTriggered(player, s)) continue;
      // The countdown also runs during a cycle. For a move with Interval 60 and Duration 20,
      // cycles start 60 substeps apart; with Duration 100 the page is ready after 60 but waits for
      // Remaining, so they start 100 apart.
      if (!s.Ready && CountDown(s.Countdown)) s.Ready = 1;
      if (s.Ready && s.Remaining <= 0) {
        // A new cycle.
        s.Ready = 0;
        s.Countdown = s.Interval;
        const int type = s.Page.Type;
        if (WindsUp(type)) {
          // A wind-up first; the cost is paid when the first object goes.
          s.Remaining = s.Duration + std::min(s.Interval, 30 * b) + s.ExtraDelay;
          s.ExtraDelay = 0;
        } else if (type == kActionJump && !Jumped) {
          s.Remaining = s.Duration;  // the first jump is free
        } else {
          if (ChangeHp(-static_cast<int>(s.Page.HitPointCost))) died = true;
          s.Remaining = s.Duration;
        }
      }
      // Called between cycles as well, so handlers check Remaining themselves. A death is only
      // noted here; the handler and the later pages still run in this substep.
      if (CharacterActionFor(s.Page.Type)(*this, s, player, enemyShots)) died = true;
    }
  }

  // The attack animation ends into the sequence of the way the character moves.
  if (cursor.sequence == kAttackSequence && cursor.PeekNext() == kSwitchCode) {
    cursor.Start(Flying ? kFlyingSequence : kWalkingSequence);
  }
  return died;
}

void Character::AttackAnimation(const ActionState& s) {
  AnimCursor& cursor = Anim.Cursor;
  // The firing cycle calls this every substep; starting again each time would hold the animation
  // at its beginning.
  if (cursor.sequence == kAttackSequence) return;
  cursor.Start(kAttackSequence);
  // So that the wind-up frame ends as the action starts to fire.
  const int b = Substeps();
  // At the start Remaining - Duration is the wind-up. With b = 4, a wind-up of 120 adds 0 ticks
  // and one of 40 skips (120 - 40) / 4 = 20.
  if (b > 0) cursor.tick += (30 * b - s.Remaining + s.Duration) / b;
}

void Character::PlayActionSoundNear(Actor& player, int soundIndex, int mode) {
  if (mode == 0) {
    PlaySound(static_cast<std::int8_t>(soundIndex));
    return;
  }
  if (mode != kSoundWhenNear) return;
  // On screen, or the player within 1280 pixels ahead.
  constexpr int kHearing = 1280;
  // The two range arguments change places with the facing so that the distance lies ahead of the
  // character.
  const bool near = Facing ? IsInRange(player, 0, kHearing, kTriggerAheadA)
                           : IsInRange(player, kHearing, 0, kTriggerAheadA);
  if (Active || near) PlaySound(static_cast<std::int8_t>(soundIndex));
}

void Character::StartJump(Character& c, double vy) {
  if (c.Falling || c.Pushed || c.CeilingBlock) return;  // in the air already
  c.Vy = vy;
  c.Jumping = c.JumpEnded = 1;
  c.Riding = 0;
}
