/*
 * Turns a parameter number into the address of a struct member and a code for its type, so that
 * callers can reach parameters by number alone. Each map is a switch whose cases mostly go through
 * Set, where the overload picked by the member's type decides the code. The address points into
 * the struct passed in, so it holds only while that struct stays in place.
 */
#include "stage/field_maps.hpp"

namespace {

// A non-const reference binds only to the exact type, so a wider member such as an int fails to
// compile instead of getting a wrong code.
int Set(void** field, std::int8_t& f) {
  *field = &f;
  return ParamS8;
}
// The byte 0xFF is 255 under this code but -1 under ParamS8. The code follows the member's
// declaration, so the two can't drift apart.
int Set(void** field, std::uint8_t& f) {
  *field = &f;
  return ParamU8;
}

}  // namespace

// Numbers run from 0 to 7; 6 yields the address of Action, and 8 or -1 falls to the default.
int BlockParamField(void** field, BlockData& b, int n) {
  switch (n) {
    case 0: return Set(field, b.Graphic);
    case 1: return Set(field, b.AppearSwitch);
    case 2: return Set(field, b.Type);
    case 3: return Set(field, b.ExemptFaction);
    case 4: return Set(field, b.Transparent);
    case 5: return Set(field, b.Layer);
    case 6: return Set(field, b.Action);
    case 7: return Set(field, b.ActionValue);
    default: return 0;
  }
}

// Numbers run from 0 to 22 and mean something only within their own map: Transparent is 6 here, 4
// for blocks and 3 for items.
int CharacterParamField(void** field, CharacterData& c, int n) {
  switch (n) {
    case 0: return Set(field, c.Faction);
    case 1: return Set(field, c.Graphic);
    case 2: return Set(field, c.AppearSwitch);
    case 3: return Set(field, c.Group);
    case 4: return Set(field, c.BlockLike);
    case 5: return Set(field, c.Enlarge);
    case 6: return Set(field, c.Transparent);
    case 7: return Set(field, c.Layer);
    case 8: return Set(field, c.HitPoints);
    case 9: return Set(field, c.Damage);
    case 10: return Set(field, c.Impact);
    case 11: return Set(field, c.Territory);
    case 12: return Set(field, c.MovePattern);
    case 13: return Set(field, c.Flight);
    case 14: return Set(field, c.Speed);
    case 15: return Set(field, c.SubSpeed);
    case 16: return Set(field, c.MoveRange);
    case 17: return Set(field, c.CloneCount);
    case 18: return Set(field, c.CloneSpeed);
    case 19: return Set(field, c.CloneRange);
    case 20: return Set(field, c.InertiaType);
    case 21: return Set(field, c.Friction);
    case 22: return Set(field, c.MaxSpeed);
    default: return 0;
  }
}

// Numbers run from 0 to 22, with the text at 21 between byte-sized members.
int ItemParamField(void** field, ItemData& i, int n) {
  switch (n) {
    case 0: return Set(field, i.Graphic);
    case 1: return Set(field, i.AppearSwitch);
    case 2: return Set(field, i.TouchKind);
    case 3: return Set(field, i.Transparent);
    case 4: return Set(field, i.StageClear);
    case 5: return Set(field, i.Score);
    case 6: return Set(field, i.SwitchOperation);
    case 7: return Set(field, i.SwitchNumber);
    case 8: return Set(field, i.TimeChange);
    case 9: return Set(field, i.WarpX);
    case 10: return Set(field, i.WarpY);
    case 11: return Set(field, i.Enlarge);
    case 12: return Set(field, i.HitPointChange);
    case 13: return Set(field, i.Damage);
    case 14: return Set(field, i.Impact);
    case 15: return Set(field, i.Flight);
    case 16: return Set(field, i.Speed);
    case 17: return Set(field, i.InertiaType);
    case 18: return Set(field, i.MaxSpeed);
    case 19: return Set(field, i.ScrollX);
    case 20: return Set(field, i.ScrollY);
    // The text isn't a single byte, so it bypasses Set. Callers must check for ParamText before
    // using *field as a byte pointer.
    case 21:
      *field = &i.Text;
      return ParamText;
    case 22: return Set(field, i.Sound);
    default: return 0;
  }
}

// Numbers run from 0 to 24. Damage is 8 here, 9 for characters and 13 for items, so a number can't
// be carried from one map to another.
int ActionPageParamField(void** field, ActionPage& p, int n) {
  switch (n) {
    case 0: return Set(field, p.Territory);
    case 1: return Set(field, p.Timing);
    case 2: return Set(field, p.Interval);
    case 3: return Set(field, p.Duration);
    case 4: return Set(field, p.HitPointCost);
    case 5: return Set(field, p.Faction);
    case 6: return Set(field, p.Graphic);
    case 7: return Set(field, p.Enlarge);
    case 8: return Set(field, p.Damage);
    case 9: return Set(field, p.Impact);
    case 10: return Set(field, p.AcquiredItem);
    case 11: return Set(field, p.ShotMotion);
    case 12: return Set(field, p.Penetration);
    case 13: return Set(field, p.CharacterPenetration);
    case 14: return Set(field, p.Speed);
    case 15: return Set(field, p.FlightDistance);
    case 16: return Set(field, p.Count);
    case 17: return Set(field, p.Formation);
    case 18: return Set(field, p.FormationInfo);
    case 19: return Set(field, p.Direction);
    case 20: return Set(field, p.CloneCount);
    case 21: return Set(field, p.CloneSpeed);
    case 22: return Set(field, p.MaxSpeed);
    case 23: return Set(field, p.Type);
    case 24: return Set(field, p.UseKey);
    default: return 0;
  }
}
