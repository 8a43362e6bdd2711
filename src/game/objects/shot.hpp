#pragma once
// Attacks on the field: projectiles and the sword strike. Both lists of shots
// hold them by value in nodes that never move; the scene's attack lists of
// each faction point at the stored shots.
#include <cstdint>
#include <list>
#include <vector>

#include "game/objects/object_core.hpp"
#include "game/objects/owned_list.hpp"
#include "stage/stage_model.hpp"

class Actor;
struct SD;

class Shot : public ObjectCore {
 public:
  Shot();
  ~Shot() override;
  Shot(const Shot&) = default;
  Shot& operator=(const Shot&) = default;
  Shot(Shot&&) = default;
  Shot& operator=(Shot&&) = default;

  // Bytes 10-29 of page are the shot's; vx and vy are per frame.
  void Setup(int identity, Actor& owner, int actionType, const ActionPage& page, double x,
             double y, double vx, double vy);
  void InitHitList();
  // True when the shot's range has run out.
  bool Update(Actor& player);
  bool MoveX();
  int MoveY();
  int ClampToStageX();
  bool IsOutOfRange() const;
  bool HitsBlock() const;
  void Draw(SD* target, bool frozen);

  std::int32_t IsShot = 0;  // 0: a sword strike
  std::int32_t Life = 0;
  std::int32_t PassesBlocks = 0;
  std::int32_t CancelsAttacks = 0;
  std::int32_t WideMargin = 0;
  std::int32_t MotionState = 0;
  // Identities of the bodies already hit; a copy of the shot has none.
  OwnedList<std::vector<std::int32_t>> HitList;
  ActionPage Page;  // bytes 10-29 are the shot's own
};

// A list of shots held by value.
class ShotList : public std::list<Shot> {
 public:
  // Stores a copy of shot at the end and registers it in its faction's
  // attack list.
  void Add(Shot shot);
  // Erases the stored shot at that address; the position after it, or end()
  // when no stored shot has that address.
  iterator Remove(const Shot* shot);
};

// One faction's attacks: pointers to shots stored in the shot lists.
class AttackList : public std::vector<Shot*> {
 public:
  iterator Remove(const Shot* shot);
};
