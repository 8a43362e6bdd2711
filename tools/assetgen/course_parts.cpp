/*
 * Builds the blocks, items and characters that stage maps are made of, as plain values the caller
 * stores in cells. Characters start in DefaultCharacter, which asks the parameter tables for
 * defaults; Enemy adds what hostile figures share, and each movement maker then sets only its own
 * speeds and ranges. Blocks start from SolidBlock and items from PlainItem in the same way. Since
 * each layer overwrites the one below, own values must be set after the base call.
 * MakeCoursePalette puts the player template and numbered names into the default palette.
 */
#include "course_parts.hpp"

#include <cstdio>
#include <cstring>

#include "stage/default_palette.hpp"
#include "stage/field_maps.hpp"
#include "stage/param_info.hpp"

namespace assetgen {
namespace {

// Block types and actions as the stage data holds them.
constexpr std::int8_t kPass = 0;
constexpr std::int8_t kDeadly = 1;
constexpr std::int8_t kSolid = 2;
constexpr std::int8_t kSpring = 1;
constexpr std::int8_t kMoveLeft = 5;
constexpr std::int8_t kMoveRight = 6;

// Action types and keys.
constexpr std::int8_t kJump = 2;
constexpr std::int8_t kSword = 11;
constexpr std::int8_t kKeyA = 1;
constexpr std::int8_t kKeyB = 2;

// Movement patterns.
constexpr std::int8_t kGroundTurn = 1;
constexpr std::int8_t kSideStraight = 2;
constexpr std::int8_t kSideSwingA = 3;
constexpr std::int8_t kVerticalSwingA = 6;
constexpr std::int8_t kCircle = 8;
constexpr std::int8_t kCharge = 9;
constexpr std::int8_t kHoming = 10;

constexpr std::int8_t kFlightBlocked = 2;  // flies, stopped by blocks
constexpr std::int8_t kFlightThrough = 1;  // flies through blocks
constexpr std::int8_t kEnemyFaction = 2;
constexpr std::int8_t kGroupAll = 126;      // runs wherever it is

// Every parameter of a part at its default, the selectors set first.
CharacterData DefaultCharacter(std::int8_t kind, std::int8_t pattern, std::int8_t flight) {
  // GetParamInfo is handed the character itself, so kind, graphic, pattern and flight are in place
  // before the first default is asked for.
  CharacterData c;
  c.Kind = kind;
  c.Graphic = kind == CharacterPlayer ? 1 : 2;
  c.MovePattern = pattern;
  c.Flight = flight;
  for (int n = 0; n < 23; ++n) {
    ParamInfo info;
    GetParamInfo(&info, n, 0, ParamPartCharacter, nullptr, &c, nullptr, nullptr);
    void* field = nullptr;
    // The code returned with the field tells StoreParamValue how to store the value. A number that
    // yields no field is skipped.
    const int code = CharacterParamField(&field, c, n);
    // The selectors keep what was asked for.
    if (field && n != 12 && n != 13) StoreParamValue(field, info.Default, code);
  }
  // Each page starts as type 0. The player's get key 0 and other characters' get -1;
  // PlayerTemplate replaces the first two afterwards.
  for (ActionPage& page : c.Pages) page = DefaultPage(0, kind == CharacterPlayer ? 0 : -1, kind == CharacterPlayer);
  return c;
}

// The shared base of the hostile figures and of Platform, which takes part of it back. Hit points
// and damage are cut to 8 unsigned bits, so 255 is the most a look can ask for.
CharacterData Enemy(const EnemyLook& look, std::int8_t pattern, std::int8_t flight) {
  CharacterData c = DefaultCharacter(CharacterOther, pattern, flight);
  c.Graphic = static_cast<std::int8_t>(look.graphic);
  c.Facing = look.facingRight ? 1 : 0;
  c.Faction = kEnemyFaction;
  c.HitPoints = static_cast<std::uint8_t>(look.hitPoints);
  c.Damage = static_cast<std::uint8_t>(look.damage);
  c.Impact = 3;
  return c;
}

}  // namespace

ActionPage DefaultPage(std::int8_t type, std::int8_t useKey, bool player) {
  ActionPage page;
  page.Type = type;
  page.UseKey = useKey;
  // The parameter lookup wants an owner along with the page. This temporary one carries just a
  // kind and a graphic and is dropped on return.
  CharacterData owner;
  owner.Kind = player ? CharacterPlayer : CharacterOther;
  owner.Graphic = 1;
  for (int n = 0; n < 23; ++n) {
    ParamInfo info;
    GetParamInfo(&info, n, 1, ParamPartCharacter, nullptr, &owner, nullptr, &page);
    void* field = nullptr;
    const int code = ActionPageParamField(&field, page, n);
    if (field) StoreParamValue(field, info.Default, code);
  }
  return page;
}

CharacterData PlayerTemplate() {
  CharacterData c = DefaultCharacter(CharacterPlayer, 0, 0);
  c.Facing = 1;
  c.HitPoints = 10;
  // Replaces the whole page, so any change to a single value of the jump or the sword has to come
  // after these two calls.
  c.Pages[0] = DefaultPage(kJump, kKeyA, true);
  c.Pages[1] = DefaultPage(kSword, kKeyB, true);
  return c;
}

void MakeCoursePalette(CellVector& palette, PaletteNameTables& names) {
  // Must run first: it fills the palette and the names, and the lines below overwrite parts of
  // both.
  MakeDefaultPalette(palette, names.BlockNames, names.CharacterNames, names.ItemNames);
  palette[1].Character = PlayerTemplate();
  std::strcpy(names.CharacterNames[1], "ﾌﾟﾚｲﾔｰ");
  // Entry 0 keeps whatever MakeDefaultPalette gave it. Character names are numbered from 2 so that
  // the player's name in entry 1 survives.
  for (int i = 1; i < kPaletteEntries; ++i) {
    std::snprintf(names.BlockNames[i], kPaletteNameBytes, "ﾌﾞﾛｯｸ%d", i);
    std::snprintf(names.ItemNames[i], kPaletteNameBytes, "ｱｲﾃﾑ%d", i);
    if (i >= 2) std::snprintf(names.CharacterNames[i], kPaletteNameBytes, "ｷｬﾗ%d", i);
  }
}

BlockData SolidBlock(int graphic) {
  BlockData b;
  b.Graphic = static_cast<std::int8_t>(graphic);
  b.Type = kSolid;
  // The other block makers inherit this value. It matches neither faction set in this file, 0 for
  // platforms and 2 for enemies.
  b.ExemptFaction = -1;
  return b;
}

BlockData DeadlyBlock(int graphic) {
  BlockData b = SolidBlock(graphic);
  b.Type = kDeadly;
  return b;
}

// Layer 0 puts the block behind the figures and 1 in front of them, as the map's bush and leaves
// use it.
BlockData PassBlock(int graphic, int layer) {
  BlockData b = SolidBlock(graphic);
  b.Type = kPass;
  b.Layer = static_cast<std::int8_t>(layer);
  return b;
}

// The block stays solid, and the power is held in a signed byte, so it must not exceed 127.
BlockData SpringBlock(int graphic, int power) {
  BlockData b = SolidBlock(graphic);
  b.Action = kSpring;
  b.ActionValue = static_cast<std::int8_t>(power);
  return b;
}

// The direction lies in the action, not in the sign of the speed. The graphic is not checked
// against it, so the caller has to pass a matching pair.
BlockData ConveyorBlock(int graphic, bool right, int speed) {
  BlockData b = SolidBlock(graphic);
  b.Action = right ? kMoveRight : kMoveLeft;
  b.ActionValue = static_cast<std::int8_t>(speed);
  return b;
}

BlockData SwitchedBlock(int graphic, int sw) {
  BlockData b = SolidBlock(graphic);
  b.AppearSwitch = static_cast<std::int8_t>(sw);
  return b;
}

ItemData PlainItem(int graphic) {
  // ApplyDefaultParams works on an entry of a cell list, so the item is set up in entry 1 of a
  // small temporary one.
  CellVector cells(2);
  cells[1].Item.Graphic = static_cast<std::int8_t>(graphic);
  ApplyDefaultParams(cells, 1);
  ItemData item = cells[1].Item;
  // Set once more so that the requested graphic holds whatever the defaults stored.
  item.Graphic = static_cast<std::int8_t>(graphic);
  return item;
}

ItemData ScoreItem(int graphic, int score) {
  ItemData item = PlainItem(graphic);
  item.Score = static_cast<std::int8_t>(score);
  // A score of 1 gets sound 2, and 5 or more gets sound 3.
  item.Sound = score >= 5 ? 3 : 2;  // Gem2, Gem
  return item;
}

ItemData ClearItem(int graphic) {
  ItemData item = PlainItem(graphic);
  item.StageClear = 0;  // to the next stage
  item.Sound = 1;       // Clear
  return item;
}

// Operation 1 turns the switch on and 0 turns it off, as the map's two keys use it.
ItemData SwitchItem(int graphic, int sw, int operation) {
  ItemData item = PlainItem(graphic);
  item.SwitchNumber = static_cast<std::int8_t>(sw);
  item.SwitchOperation = static_cast<std::int8_t>(operation);
  item.Sound = 4;  // Switch
  return item;
}

ItemData SignItem(int graphic, const char* text) {
  ItemData item = PlainItem(graphic);
  item.Sound = 12;  // Message
  SetItemText(item, text);
  return item;
}

// Flight 0 keeps the figure on the ground, as in Charger and the non-flying SideSwinger.
CharacterData Walker(const EnemyLook& look, int speed) {
  CharacterData c = Enemy(look, kGroundTurn, 0);
  c.Speed = static_cast<std::int8_t>(speed);
  return c;
}

CharacterData Crosser(const EnemyLook& look, int speed, int sub) {
  CharacterData c = Enemy(look, kSideStraight, kFlightThrough);
  c.Speed = static_cast<std::int8_t>(speed);
  c.SubSpeed = static_cast<std::int8_t>(sub);
  return c;
}

// The flying form is stopped by blocks, unlike the other flyers here, which pass through them.
CharacterData SideSwinger(const EnemyLook& look, int speed, int range, bool flying) {
  CharacterData c = Enemy(look, kSideSwingA, flying ? kFlightBlocked : 0);
  c.Speed = static_cast<std::int8_t>(speed);
  c.MoveRange = static_cast<std::int8_t>(range);
  return c;
}

CharacterData Bobber(const EnemyLook& look, int speed, int range) {
  CharacterData c = Enemy(look, kVerticalSwingA, kFlightThrough);
  c.Speed = static_cast<std::int8_t>(speed);
  c.MoveRange = static_cast<std::int8_t>(range);
  return c;
}

CharacterData Circler(const EnemyLook& look, int degrees, int range) {
  CharacterData c = Enemy(look, kCircle, kFlightThrough);
  // For this pattern the speed field holds an angle in degrees, not pixels.
  c.Speed = static_cast<std::int8_t>(degrees);
  c.MoveRange = static_cast<std::int8_t>(range);
  return c;
}

CharacterData Charger(const EnemyLook& look, int speed, int territory) {
  CharacterData c = Enemy(look, kCharge, 0);
  c.Speed = static_cast<std::int8_t>(speed);
  c.Territory = static_cast<std::int8_t>(territory);
  return c;
}

CharacterData Homer(const EnemyLook& look, int speed) {
  CharacterData c = Enemy(look, kHoming, kFlightThrough);
  c.Speed = static_cast<std::int8_t>(speed);
  return c;
}

CharacterData Platform(int graphic, int speed, int range, bool vertical) {
  EnemyLook look;
  look.graphic = graphic;
  look.hitPoints = 255;  // no hit points: nothing breaks it
  look.damage = 0;
  CharacterData c = Enemy(look, vertical ? kVerticalSwingA : kSideSwingA, kFlightThrough);
  // From here on the enemy traits of the base are undone: it acts as a block, pushes nobody and
  // leaves the enemy faction. These lines have to stay after the call to Enemy.
  c.BlockLike = 1;
  c.Impact = 0;
  c.Faction = 0;
  c.Group = kGroupAll;
  c.Speed = static_cast<std::int8_t>(speed);
  c.MoveRange = static_cast<std::int8_t>(range);
  // A swinging platform starts to the right, a lift upwards.
  c.Facing = vertical ? 0 : 1;
  return c;
}

}  // namespace assetgen
