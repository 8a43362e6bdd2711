#include "game/objects/shot.hpp"

#include <algorithm>

#include "game/objects/actor.hpp"
#include "game/play/play_scene.hpp"

Shot::Shot() = default;
Shot::~Shot() = default;

void Shot::InitHitList() { HitList.Create(); }

void ShotList::Add(Shot shot) {
  push_back(std::move(shot));
  Shot& stored = back();
  stored.InitHitList();
  if (CurrentPlayScene) CurrentPlayScene->AttackListAt(stored.Page.Faction).push_back(&stored);
}

ShotList::iterator ShotList::Remove(const Shot* shot) {
  for (auto it = begin(); it != end(); ++it) {
    if (&*it == shot) return erase(it);
  }
  return end();
}

AttackList::iterator AttackList::Remove(const Shot* shot) {
  auto it = std::find(begin(), end(), shot);
  if (it == end()) return it;
  return erase(it);
}

// Set-up, motion, range and block tests, drawing and knockback of shots.

void Shot::Setup(int, Actor&, int, const ActionPage&, double, double, double, double) {}

bool Shot::Update(Actor&) { return false; }

bool Shot::MoveX() { return false; }

int Shot::MoveY() { return 0; }

int Shot::ClampToStageX() { return 0; }

bool Shot::IsOutOfRange() const { return false; }

bool Shot::HitsBlock() const { return false; }

void Shot::Draw(SD*, bool) {}

void Actor::KnockbackFromShot(const Shot&) {}
