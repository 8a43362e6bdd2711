#pragma once
// The hit and item rules on a stage set up without frames: bodies placed and
// boxed by hand, shots put straight into their lists, and the sounds the
// rules play recorded in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "game/play/hits.hpp"
#include "game/play_fixture.hpp"

namespace kztest {

class HitTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    Sounds().clear();
    RuleSoundObserver = &RecordSound;
  }
  void TearDown() override {
    RuleSoundObserver = nullptr;
    PlayTest::TearDown();
  }

  static std::vector<SoundId>& Sounds() {
    static std::vector<SoundId> sounds;
    return sounds;
  }
  static void RecordSound(SoundId id) { Sounds().push_back(id); }
  static int Heard(SoundId id) {
    return static_cast<int>(std::count(Sounds().begin(), Sounds().end(), id));
  }

  // A 64 x 20 stage with the player in its bottom-left corner, far from the
  // figures the tests place.
  void MakeStage(int level = 10) {
    NewPlayStage(64, 20, level);
    PutPlayer(0, 19);
  }
  // A flying figure in a cell of row 1 (set up in column order).
  static CharacterData& Figure(int column, int faction, int hp = 10) {
    CharacterData& d = PutCharacter(column, 1);
    d.Faction = static_cast<std::int8_t>(faction);
    d.HitPoints = static_cast<std::uint8_t>(hp);
    d.Flight = 1;
    return d;
  }
  // An item that changes nothing: every byte that can keep the player's
  // value keeps it.
  static ItemData PlainItem() {
    ItemData d;
    d.Graphic = 1;
    d.StageClear = -1;
    d.WarpX = d.WarpY = -1;
    d.Enlarge = d.Flight = d.Speed = d.ScrollX = d.ScrollY = -127;
    d.Damage = d.Impact = d.InertiaType = d.MaxSpeed = -127;
    return d;
  }

  // The scene set up, every body active with 16 x 16 hit boxes at its body's
  // top-left corner.
  PlayScene& Start() {
    PlayScene& scene = SetUpStage();
    ThePlayer.Active = 1;
    Boxes(ThePlayer, 16);
    for (Character& c : CharacterList) {
      c.Active = 1;
      Boxes(c, 16);
    }
    return scene;
  }
  static Character& Nth(int n) { return *std::next(CharacterList.begin(), n); }
  static void Boxes(Actor& a, int size) {
    a.HitBox1.Set(0, 0, size, size);
    a.HitBox2.Set(0, 0, size, size);
    a.UpdateHitBoxesX();
    a.UpdateHitBoxesY();
  }
  // The body's top-left corner, its box and hit boxes following.
  static void Put(Actor& a, double x, double y) {
    a.X = x;
    a.Y = y;
    a.Right = x + a.Width - 1;
    a.Bottom = y + a.Height - 1;
    a.UpdateHitBoxesX();
    a.UpdateHitBoxesY();
  }

  // A 16 x 16 projectile, active, in PlayerShots for faction 0 and in
  // EnemyShots otherwise; identities count from 1.
  Shot& AddShot(int faction, double x, double y, std::uint8_t damage = 3) {
    ShotList& list = faction == 0 ? ThePlayer.Shots : scene_->EnemyShots;
    Shot s;
    s.Kind = faction == 0 ? kKindPlayer : kKindCharacter;
    s.Identity = ++shots_;
    s.Faction = faction;
    s.Page.Faction = static_cast<std::int8_t>(faction);
    s.IsShot = 1;
    s.Width = s.Height = s.BaseWidth = s.BaseHeight = 16;
    s.X = x;
    s.Y = y;
    s.Right = x + 15;
    s.Bottom = y + 15;
    s.Page.Damage = damage;
    s.Active = 1;
    list.Add(s);
    return list.back();
  }
  // Whether a shot is still in its shot list and in its faction's attacks.
  bool Alive(int identity) const {
    for (const ShotList* list : {&ThePlayer.Shots, &scene_->EnemyShots}) {
      for (const Shot& s : *list) {
        if (s.Identity != identity) continue;
        const AttackList& attacks = scene_->AttackListAt(s.Page.Faction);
        EXPECT_NE(std::find(attacks.begin(), attacks.end(), &s), attacks.end())
            << "shot " << identity << " is stored but not in its attack list";
        return true;
      }
    }
    return false;
  }
  std::size_t AttackCount() const {
    std::size_t n = 0;
    for (const AttackList& list : scene_->AttackLists) n += list.size();
    return n;
  }

  int Resolve() { return scene_->ResolveHits(ThePlayer, CharacterList); }

  int shots_ = 0;
};

}  // namespace kztest
