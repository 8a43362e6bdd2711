#pragma once
// What the built-in stages are made of: the player with its actions, the
// palette the stages and the editor's default palette carry, and the parts
// a stage map's letters stand for.
#include <cstdint>
#include <string>
#include <vector>

#include "stage/stage_globals.hpp"
#include "stage/stage_model.hpp"

namespace assetgen {

// The player: walks at 4, jumps on A (Z) and strikes with a sword on B (X).
CharacterData PlayerTemplate();
// The built-in palette with entries named after what they show and the
// player template in entry 1.
void MakeCoursePalette(CellVector& palette, PaletteNameTables& names);

// A page of the given type and key with every other value at its default.
ActionPage DefaultPage(std::int8_t type, std::int8_t useKey, bool player);

// Blocks.
BlockData SolidBlock(int graphic);
BlockData DeadlyBlock(int graphic);
BlockData PassBlock(int graphic, int layer);
BlockData SpringBlock(int graphic, int power);
BlockData ConveyorBlock(int graphic, bool right, int speed);
BlockData SwitchedBlock(int graphic, int sw);

// Items.
ItemData PlainItem(int graphic);
ItemData ScoreItem(int graphic, int score);
ItemData ClearItem(int graphic);
ItemData SwitchItem(int graphic, int sw, int operation);
// A banner shown above the player when it is touched.
ItemData SignItem(int graphic, const char* text);

// Characters of faction 2 that hurt the player on contact.
struct EnemyLook {
  int graphic = 3;
  int hitPoints = 10;
  int damage = 4;
  bool facingRight = false;
};
CharacterData Walker(const EnemyLook& look, int speed);            // GroundTurn
CharacterData Crosser(const EnemyLook& look, int speed, int sub);  // SideStraight, flying
CharacterData SideSwinger(const EnemyLook& look, int speed, int range, bool flying);  // SideSwingA
CharacterData Bobber(const EnemyLook& look, int speed, int range);  // VerticalSwingA, flying
CharacterData Circler(const EnemyLook& look, int degrees, int range);  // Circle, flying
CharacterData Charger(const EnemyLook& look, int speed, int territory);  // Charge, walking
CharacterData Homer(const EnemyLook& look, int speed);  // Homing, flying
// A solid flying platform swinging sideways or up and down over range blocks.
CharacterData Platform(int graphic, int speed, int range, bool vertical);

}  // namespace assetgen
