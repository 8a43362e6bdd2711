#pragma once
// Shots, characters and items created in formation by the Shot and summon
// actions of the player and the characters: a formation places a whole group
// around the owner or the target, with positions and velocities from the
// action page's formation bytes, and SpawnObject creates each member.
#include <cstdint>

#include "game/objects/actor.hpp"

class ShotList;

// The size of the objects a formation places and its resolved direction
// (2 left, 3 right, 4 up, 5 down).
struct SpawnFrame {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Direction = 0;
};

enum Formation : std::int8_t {
  kFormationStraightA = 0,
  kFormationStraightB = 1,
  kFormationSpread = 2,
  kFormationRain = 3,
  kFormationBurst = 4,
  kFormationSurround = 5,
};
constexpr int kFormations = 6;

// list is null for summons; target null means the owner.
using FormationHandler = void (*)(ShotList* list, Actor& owner, const ActionState& s,
                                  Actor* target, const SpawnFrame& f);
extern const FormationHandler FormationHandlers[kFormations];

void FormationStraightA(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                        const SpawnFrame& f);
void FormationStraightB(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                        const SpawnFrame& f);
void FormationSpread(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                     const SpawnFrame& f);
void FormationRain(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                   const SpawnFrame& f);
void FormationBurst(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                    const SpawnFrame& f);
void FormationSurround(ShotList* list, Actor& owner, const ActionState& s, Actor* target,
                       const SpawnFrame& f);

// The start just outside the owner's screen box on the side of the
// direction, in world pixels, and the sign of the motion.
void SpawnEdge(int& start, int& sign, Actor& owner, const SpawnFrame& f);
// One object at world (x, y), top left, with a velocity per frame.
void SpawnObject(ShotList* list, int x, int y, double vx, double vy, Actor& owner,
                 const ActionState& s, const SpawnFrame& f);

void FireShots(ShotList& list, Actor& owner, const ActionState& s, Actor* target);
void SummonCharacters(Actor& owner, const ActionState& s, Actor* target);
void SummonItems(Actor& owner, const ActionState& s, Actor* target);

// Every angle of the formations goes through these, so all paths get the
// same doubles.
double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);

// Called with every object a formation places, before it is made (tools and
// tests watch formations through it); null by default.
using SpawnWatcher = void (*)(int x, int y, double vx, double vy, const ActionState& s);
extern SpawnWatcher SpawnObjectWatcher;
