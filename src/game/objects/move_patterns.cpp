/*
 * Steers characters by writing their velocity and facing: MovePatternFor turns a movement byte
 * into a handler, and the handler sets Vx and, for most patterns only when flying, Vy. The
 * character's position is not changed here; look-ahead moves a shared probe copy instead and tests
 * the field cells at its leading edge. Progress between calls lives on the character, in its
 * phases, its facing and PatternFlag, so one handler serves many characters. AimAt and FaceAndMove
 * hold the steering towards a target, and BossMovement holds the screen-side logic.
 */
#include "game/objects/move_patterns.hpp"

#include <cmath>

#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

void Flip(ObjectCore& o) { o.Facing = o.Facing ? 0 : 1; }

// A look-ahead copy of a character, moved by the character's own moves. Only
// what a move reads is copied, into one probe kept for all: no probe
// allocates, and the rest of the character is not even read.
Character& ProbeOf(const Character& c) {
  // One object serves every call, so the next ProbeOf overwrites the last result; finish with a
  // probe before asking for another.
  static Character probe;
  probe.CopyMovementFrom(c);
  return probe;
}

// Solidity is asked for c's faction, so whether a cell blocks can depend on who is moving.
bool Blocks(const Character& c, long long index) {
  return FieldCellSolidity(FieldCellAt(PlayField, index), c.Faction) != kBlockPassable;
}

// The phase helpers count whole steps; a circle turns |speed| degrees a frame.
int CircleStep(double speed) { return TruncInt(StageHeader.SubstepsF * speed + 0.5); }

// The auto-scroll drift of an axis, when it drifts and is not held at its edge.
double Drift(const ScrollAxis& a) { return a.Speed != 0 && !a.AtEdge ? a.Speed : 0.0; }

}  // namespace

// The position in the table is the movement byte, so 0 does nothing and 9 is MovePatternCharge;
// reordering entries changes how existing bytes behave.
const MovePatternHandler MovePatternHandlers[kMovePatterns] = {
    EmptyHandler,
    MovePatternGroundTurn,
    MovePatternSideStraight,
    MovePatternSideSwingA,
    MovePatternSideSwingB,
    MovePatternVerticalStraight,
    MovePatternVerticalSwingA,
    MovePatternVerticalSwingB,
    MovePatternCircle,
    MovePatternCharge,
    MovePatternHoming,
    MovePatternBoss,
};

// A byte outside the table gets EmptyHandler, so callers can call the result without a range or
// null check.
MovePatternHandler MovePatternFor(int movementByte) {
  if (movementByte < 0 || movementByte >= kMovePatterns) return EmptyHandler;
  return MovePatternHandlers[movementByte];
}

void EmptyHandler(Character&, Actor&) {}

void MovePatternGroundTurn(Character& c, Actor& player) {
  if (c.PushVx == 0 && c.PushVy == 0) {
    ProbeGroundAhead(c.PatternSpeed, false, c, player);
  } else {
    c.Vx = c.FacingSign() * c.PatternSpeed;  // pushed: no turning
  }
}

void MovePatternSideStraight(Character& c, Actor&) {
  c.Vx = c.FacingSign() * c.PatternSpeed;
  if (c.Flying) c.Vy = c.PatternSubSpeed;
}

void MovePatternSideSwingA(Character& c, Actor& player) {
  if (c.Definition.MoveRange == -1) {
    ProbeGroundAhead(c.PatternSpeed, true, c, player);  // turns at walls only
  } else if (c.PatternRange != 0) {
    // With a range of 3 and Phase 0, three calls keep the heading and the fourth resets Phase,
    // flips and already moves the new way; later legs last four calls.
    if (++c.Phase > c.PatternRange) {
      c.Phase = 0;
      Flip(c);
    }
    c.Vx = c.FacingSign() * c.PatternSpeed;
  }
  if (c.Flying) c.Vy = c.PatternSubSpeed;
}

void MovePatternSideSwingB(Character& c, Actor&) {
  // Facing is only read here, so a reversal within the swing comes from the sign of the sine
  // factor.
  const double v = SineVelocity(c.PatternRange, 2, c.SinePhase, c.Definition.Speed, 0);
  c.Vx = c.FacingSign() * v * c.PatternSpeed;
  if (c.Flying) c.Vy = c.PatternSubSpeed;
}

void MovePatternVerticalStraight(Character& c, Actor&) {
  c.Vx = c.PatternSubSpeed;
  if (c.Flying) c.Vy = c.FacingSign() * c.PatternSpeed;  // facing right moves down
}

void MovePatternVerticalSwingA(Character& c, Actor& player) {
  c.Vx = c.PatternSubSpeed;
  if (!c.Flying) return;
  if (c.Definition.MoveRange == -1) {
    c.Vy = c.FacingSign() * c.PatternSpeed;
    // The flip comes after Vy is set, so this call keeps the old heading and the next one moves
    // the other way.
    if (ProbeVerticalAhead(c.Vy, c, player)) Flip(c);
  } else if (c.PatternRange != 0) {
    if (++c.Phase > c.PatternRange) {
      c.Phase = 0;
      Flip(c);
    }
    c.Vy = c.FacingSign() * c.PatternSpeed;
  }
}

void MovePatternVerticalSwingB(Character& c, Actor&) {
  c.Vx = c.PatternSubSpeed;
  if (c.Flying) {
    c.Vy = c.FacingSign() * SineVelocity(c.PatternRange, 2, c.SinePhase, c.Definition.Speed, 0) *
           c.PatternSpeed;
  }
}

void MovePatternCircle(Character& c, Actor&) {
  if (c.PatternRange != 0) {
    // The sign of PatternSpeed is dropped; CircleSignX and CircleSignY decide the sense of the
    // turn. The axes use separate phases, SinePhase and Phase, and the 90 passed for Vy sets them
    // a quarter turn apart.
    const double a = std::fabs(c.PatternSpeed);
    const int n = CircleStep(a);
    c.Vx = SineVelocity(c.PatternRange, 1, c.SinePhase, n, 0) * c.CircleSignX * a;
    if (c.Flying) c.Vy = SineVelocity(c.PatternRange, 1, c.Phase, n, 90) * c.CircleSignY * a;
  }
  if (c.PatternSubSpeed != 0) c.Vx += c.PatternSubSpeed;  // drift
}

void MovePatternCharge(Character& c, Actor& player) {
  if (c.PatternFlag == 0) {
    // Aims once, then keeps that velocity.
    if (c.Flying && c.PatternSpeed != 0) {
      AimAt(c, player, c.PatternSpeed, false, false, false);
      c.ChargeVx = c.Vx;
      c.ChargeVy = c.Vy;
    } else if (!c.Flying && c.PatternSpeed != 0) {
      FaceAndMove(c, player, c.PatternSpeed);
      c.ChargeVx = c.Vx;
      c.ChargeVy = 0.0;
    }
    // Set even when the speed is 0 and nothing was aimed; the stored charge velocity is then used
    // as it stands. Setting the flag back to 0 makes the character aim again.
    c.PatternFlag = 1;
  }
  c.Vx = c.ChargeVx;
  if (c.Flying) c.Vy = c.ChargeVy;
}

void MovePatternHoming(Character& c, Actor& player) {
  if (player.Dead) {
    c.Vx = c.Vy = 0.0;
    return;
  }
  if (c.PatternSpeed == 0) return;
  if (c.Flying) {
    // A harmless homer that catches the player takes its facing.
    const bool screenSpace = c.Definition.Damage == 0 && c.PatternSpeed > 0;
    // Scroll compensation is on, so the homer also gets the camera's drift while chasing.
    AimAt(c, player, c.PatternSpeed, true, false, screenSpace);
  } else {
    FaceAndMove(c, player, c.PatternSpeed);
  }
}

void MovePatternBoss(Character& c, Actor& player) {
  if (c.Flying && c.PatternRange != 0) {
    if (++c.Phase > c.PatternRange) {
      c.Phase = 0;
      // The vertical direction sits in PatternFlag, not Facing, because BossMovement reads Facing
      // to tell which side of the screen the boss holds.
      c.PatternFlag = c.PatternFlag ? 0 : 1;
    }
    c.Vy = c.PatternFlag == 0 ? -c.PatternSpeed : c.PatternSpeed;
  }
  BossMovement(c, player, c.PatternSubSpeed);
}

// Sets Vx from the current facing, then looks ahead and may change Facing. Wall, turn request and
// floor edge are tested in that order, and the first two end the call. Vx must be set before the
// probe is made, since the probe starts from the character's movement.
void ProbeGroundAhead(double step, bool noEdgeTest, Character& c, Actor&) {
  c.Vx = c.FacingSign() * step;
  PlayScene* scene = CurrentPlayScene;
  if (scene == nullptr || PlayField.empty()) return;
  Character& probe = ProbeOf(c);
  // One pixel further than the step, so a wall just ahead is met in time.
  probe.Vx += probe.Vx < 0 ? -1.0 : 1.0;
  probe.MoveX();
  const int edge = TruncInt(probe.Vx < 0 ? probe.X : probe.Right);
  if (Blocks(c, scene->ProbeEdge(probe, edge, TruncInt(probe.Y), edge, TruncInt(probe.Bottom)))) {
    Flip(c);
    return;
  }
  if (c.Flying) return;
  if (c.TurnRequest) {
    // Pushed sideways out of a solid character: back the other way, with the
    // platform's own move this substep.
    Flip(c);
    c.Vx = -c.Vx;
    if (Character* platform = scene->CharacterWithIdentity(c.RidingIdentity)) {
      const double d = platform->X - c.RiddenLast.Left;
      if ((c.Facing && d < 0) || (!c.Facing && d > 0)) {
        c.Vx = -c.Vx + 2 * d;
      } else {
        c.Vx = -c.Vx + d;
      }
    }
    // Served once. A wall found above returns earlier and leaves the request pending.
    c.TurnRequest = 0;
    return;
  }
  if (noEdgeTest) return;
  // Looks just below the feet: a Bottom of 95 gives 96 after truncation, which is row 3. The clamp
  // below keeps the lookup inside the grid at the bottom of the stage.
  int row = TruncInt(probe.Bottom + 1.1) / 32;
  const int lastRow = scene->AxisY.GridCells - 1;
  if (row > lastRow) row = lastRow;
  const bool floorLeft = Blocks(c, scene->CellIndex(probe.Cells.Left, row));
  const bool floorRight = Blocks(c, scene->CellIndex(probe.Cells.Right, row));
  // Turns towards the side that still has floor. With floor under both sides or neither, as in
  // mid-air, the facing stays.
  if (floorLeft && !floorRight) {
    c.Facing = 0;
  } else if (floorRight && !floorLeft) {
    c.Facing = 1;
  }
}

// Stores vy in the character and reports whether that move would meet a blocking cell; the caller
// does the turning. False also covers walkers, zero speed and an absent scene or field.
bool ProbeVerticalAhead(double vy, Character& c, Actor&) {
  if (!c.Flying || vy == 0) return false;
  c.Vy = vy;
  PlayScene* scene = CurrentPlayScene;
  if (scene == nullptr || PlayField.empty()) return false;
  Character& probe = ProbeOf(c);
  probe.MoveY();
  const int edge = TruncInt(vy < 0 ? probe.Y : probe.Bottom);
  return Blocks(c, scene->ProbeEdge(probe, TruncInt(probe.X), edge, TruncInt(probe.Right), edge));
}

// Sets velocity and facing towards the target's centre. Returns true only in screen space, when
// the centres are less than 3 pixels apart on both axes.
bool AimAt(ObjectCore& obj, ObjectCore& target, double speed, bool scrollComp, bool noEightWay,
           bool screenSpace) {
  double ox, oy, tx, ty;
  if (screenSpace) {
    obj.UpdateScreenRect();
    target.UpdateScreenRect();
    ox = obj.Anim.Box.Left + obj.Anim.Box.SpriteWidth / 2;
    oy = obj.Anim.Box.Top + obj.Anim.Box.SpriteHeight / 2;
    tx = target.Anim.Box.Left + target.Anim.Box.SpriteWidth / 2;
    ty = target.Anim.Box.Top + target.Anim.Box.SpriteHeight / 2;
  } else {
    ox = obj.X + obj.Width / 2;
    oy = obj.Y + obj.Height / 2;
    tx = target.X + target.Width / 2;
    ty = target.Y + target.Height / 2;
  }
  const double dx = ox - tx;
  const double dy = oy - ty;
  // Called before any scroll drift is added, so the facing shows the object's own heading; a zero
  // Vx keeps the old facing.
  auto face = [&obj] {
    if (obj.Vx < 0) obj.Facing = 0;
    if (obj.Vx > 0) obj.Facing = 1;
  };
  const double sx = Drift(CameraAxis(kAxisX));
  const double sy = Drift(CameraAxis(kAxisY));
  // Dividing by the root of 2 keeps the total speed at |speed|. With noEightWay set, a negative
  // speed instead runs straight away from the target through the code below.
  if (!noEightWay && speed < 0) {
    // Away from the target along a diagonal.
    const double m = -speed / std::sqrt(2.0);
    obj.Vx = ox < tx ? -m : m;
    obj.Vy = oy < ty ? -m : m;
    face();
    if (scrollComp) {
      obj.Vx += sx;
      obj.Vy += sy;
    }
    return false;
  }
  double len = std::sqrt(dx * dx + dy * dy);
  // Coinciding centres would divide by zero; with 1 the velocity comes out as 0.
  if (len == 0) len = 1;
  // From (100, 50) to (130, 90) dx is -30, dy is -40 and len is 50, so speed 5 gives a velocity of
  // (3, 4).
  obj.Vx = -speed * dx / len;
  obj.Vy = -speed * dy / len;
  face();
  if (scrollComp) {
    // When both axes drift, only a flying player as target brings in both; any other target gets
    // the X drift alone.
    if (sx != 0 && sy != 0 && target.Flying && target.Kind == kKindPlayer) {
      obj.Vx += sx;
      obj.Vy += sy;
    } else if (sx != 0) {
      obj.Vx += sx;
    } else if (sy != 0) {
      obj.Vy += sy;
    }
  }
  if (screenSpace && std::fabs(dx) < 3 && std::fabs(dy) < 3) {
    obj.Facing = target.Facing;
    return true;
  }
  return false;
}

// A negative speed moves the object away while it still faces the target. Vy is left to the
// caller.
void FaceAndMove(ObjectCore& obj, ObjectCore& target, double speed) {
  if (target.X + target.Width / 2 > obj.X + obj.Width / 2) {
    obj.Vx = speed;
    obj.Facing = 1;
  } else {
    obj.Vx = -speed;
    obj.Facing = 0;
  }
}

void BossMovement(Character& c, Actor& player, double s) {
  c.UpdateScreenRect();
  player.UpdateScreenBox();
  const ScrollAxis& axis = CameraAxis(kAxisX);
  const double cam = axis.Position;
  const double sx = axis.Speed;
  const double far = axis.GridPixels - kViewWidth;
  const int x0 = c.Anim.Box.Left;
  const int x1 = c.Anim.Box.Right;
  const int px0 = player.Anim.Box.Left;
  const int px1 = player.Anim.Box.Right;
  // View at rest: a boss facing left heads right until its left edge reaches 608, and comes back
  // only beyond 624 with the player to its left. From 608 to 624 Vx is not written, which keeps it
  // from jittering around one line. Facing right mirrors this with 32 and 16.
  if (sx == 0 || axis.AtEdge) {
    if (!c.Facing) {
      // At the right side, facing left.
      if (x0 < 608) {
        c.Vx = s;
      } else if (px0 < x0 && x0 > 624) {
        c.Vx = -s;
      }
    } else if (x1 > 32) {
      c.Vx = -s;
    } else if (px1 > x1 && x1 < 16) {
      c.Vx = s;
    }
    return;
  }
  // With auto-scroll the boss keeps up with the view; a probe tells whether
  // this substep's move would carry it past its line.
  const double k = std::fabs(sx + 1);
  // Runs this substep's move on a copy and returns the resulting screen edge, so c.Vx has to be
  // set before the call.
  auto probeEdge = [&c](bool right) {
    Character& probe = ProbeOf(c);
    probe.MoveX();
    probe.AfterMoveX();
    probe.UpdateScreenRect();
    struct Result {
      int edge;
      double vx;
    };
    return Result{right ? probe.Anim.Box.Right : probe.Anim.Box.Left, probe.Vx};
  };
  if (!c.Facing) {
    const double t = 608 - k;
    if (x0 < t) {
      c.Vx = s;
      const auto p = probeEdge(false);
      // A boss that outruns the scroll and would cross the line takes the scroll speed, which
      // holds its place on screen. The camera tests limit this to a view that still has room to
      // move.
      if (p.edge > t && p.vx > sx && cam > 0 && cam + sx <= far) c.Vx = sx;
    } else if (px0 < x0 && x0 > t && cam > 0 && cam + sx <= far) {
      // Backs off relative to the moving view: sx = 2 and s = 4 give -2 in the world, 4 slower
      // than the scroll.
      c.Vx = sx - s;
    }
    return;
  }
  const double t = 32 + k;
  if (x1 > t) {
    c.Vx = -s;
    const auto p = probeEdge(true);
    if (p.edge < t && p.vx < sx && cam + sx > 0 && cam < far) c.Vx = sx;
  } else if (px1 > x1 && x1 < t && cam + sx > 0 && cam < far) {
    c.Vx = sx + s;
  }
}
