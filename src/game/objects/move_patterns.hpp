#pragma once
// How the characters move: one handler per movement pattern sets a
// character's velocities and facing each substep (the moves, gravity and
// collisions follow in the play frame); the look-ahead probes turn walkers
// at walls and floor edges; AimAt, FaceAndMove and BossMovement are shared
// with shots and formations.
#include <cstdint>

#include "game/objects/character.hpp"

enum MovePattern : std::int8_t {
  kMoveStationary = 0,
  kMoveGroundTurn = 1,
  kMoveSideStraight = 2,
  kMoveSideSwingA = 3,
  kMoveSideSwingB = 4,
  kMoveVerticalStraight = 5,
  kMoveVerticalSwingA = 6,
  kMoveVerticalSwingB = 7,
  kMoveCircle = 8,
  kMoveCharge = 9,
  kMoveHoming = 10,
  kMoveBoss = 11,
};
constexpr int kMovePatterns = 12;

using MovePatternHandler = void (*)(Character& c, Actor& player);
extern const MovePatternHandler MovePatternHandlers[kMovePatterns];
// The handler of a movement byte; a byte no row names stands still.
MovePatternHandler MovePatternFor(int movementByte);

void EmptyHandler(Character& c, Actor& player);
void MovePatternGroundTurn(Character& c, Actor& player);
void MovePatternSideStraight(Character& c, Actor& player);
void MovePatternSideSwingA(Character& c, Actor& player);
void MovePatternSideSwingB(Character& c, Actor& player);
void MovePatternVerticalStraight(Character& c, Actor& player);
void MovePatternVerticalSwingA(Character& c, Actor& player);
void MovePatternVerticalSwingB(Character& c, Actor& player);
void MovePatternCircle(Character& c, Actor& player);
void MovePatternCharge(Character& c, Actor& player);
void MovePatternHoming(Character& c, Actor& player);
void MovePatternBoss(Character& c, Actor& player);

// c.vx = the step ahead; turns c at a wall, on a turn request and (unless
// noEdgeTest) toward the side that still has floor.
void ProbeGroundAhead(double step, bool noEdgeTest, Character& c, Actor& player);
// c.vy = vy; true when a block lies in the way of a flyer.
bool ProbeVerticalAhead(double vy, Character& c, Actor& player);
// Velocity toward the target (away for a negative speed); true, in screen
// space, when within 3 pixels of it.
bool AimAt(ObjectCore& obj, ObjectCore& target, double speed, bool scrollComp, bool noEightWay,
           bool screenSpace);
void FaceAndMove(ObjectCore& obj, ObjectCore& target, double speed);
// Keeps a boss at one side of the view, facing into it.
void BossMovement(Character& c, Actor& player, double s);
