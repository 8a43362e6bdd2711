#pragma once
// Characters on a stage set up without frames: the 32 x 15 stage of the
// play tests with the player at (1, 13), so the camera rests at (512, 320),
// characters put in cells, and one substep of a character as the play frame
// runs it.
#include <gtest/gtest.h>

#include <iterator>

#include "core/system_settings.hpp"
#include "game/objects/character_actions.hpp"
#include "game/objects/formations.hpp"
#include "game/objects/move_patterns.hpp"
#include "game/play_fixture.hpp"

namespace kztest {

class CharacterTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    SystemSettings.ActionDelayVariant = 0;
  }
  void TearDown() override {
    SpawnObjectWatcher = nullptr;
    SystemSettings.ActionDelayVariant = 0;
    PlayTest::TearDown();
  }

  // A stage at the hit-check level with the player where the camera rests
  // at (512, 320).
  void NewStage(int level = 1, double gravity = 0.4, int width = 32) {
    NewPlayStage(width, 15, level, gravity);
    PutPlayer(1, 13);
  }
  // A character that runs wherever it is (group "all"), flying through blocks
  // unless told otherwise.
  static CharacterData& PutRunner(int column, int row, int pattern, int speed, int flight = 1) {
    CharacterData& d = PutCharacter(column, row);
    d.Group = 126;
    d.MovePattern = static_cast<std::int8_t>(pattern);
    d.Speed = static_cast<std::int8_t>(speed);
    d.Flight = static_cast<std::int8_t>(flight);
    d.Facing = 1;
    return d;
  }
  // The scene set up, spawning allowed.
  PlayScene& Start() {
    PlayScene& scene = SetUpStage();
    scene.MeasuredFps = 60;
    return scene;
  }
  static Character& Nth(int n) {
    auto it = CharacterList.begin();
    std::advance(it, n);
    return *it;
  }
  // The palette with a character template in entry index.
  static CharacterData& PutTemplate(int index) {
    if (PaletteCells.size() != kPaletteEntries) PaletteCells.assign(kPaletteEntries, StageCell{});
    CharacterData& d = PaletteCells[static_cast<std::size_t>(index)].Character;
    d = CharacterData{};
    d.Kind = CharacterOther;
    d.Graphic = 3;
    d.Enlarge = 1;
    d.HitPoints = 10;
    d.Faction = 2;
    d.Group = 126;
    return d;
  }

  // One substep of a character as the play frame runs it, without the
  // activation: actions, moves and block collision; for one that is not
  // solid also the solid characters and the rechecks.
  static void Substep(PlayScene& scene, Character& c) {
    c.ClearContacts();
    c.SaveBox();
    c.UpdateActions(ThePlayer, scene.EnemyShots);
    if (!c.IsSolid() && c.Riding) scene.RideCharacter(c, CharacterList);
    c.MoveX();
    scene.CollideBlocksX(c);
    c.ApplyGravity();
    c.MoveY();
    scene.CollideBlocksY(c);
    if (!c.IsSolid()) {
      scene.CollideSolidCharacters(c, CharacterList);
      scene.RecheckBlocksX(c);
      scene.RecheckBlocksY(c);
    }
    c.DecayHorizontalPush();
    c.DecayVerticalPush();
  }
};

}  // namespace kztest
