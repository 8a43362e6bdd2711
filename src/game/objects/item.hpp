#pragma once
// Items on the stage and the drop item each character carries: a play object
// built from a cell's item part, with a copy of that part.
#include <cstdint>
#include <vector>

#include "game/objects/object_core.hpp"
#include "stage/stage_model.hpp"

struct SD;

// Touch kinds (item byte 2).
enum ItemTouchKind : std::int8_t {
  kTouchUsedUp = 0,     // applied once, then erased
  kTouchUnlimited = 1,  // applied again after the player has left it
  kTouchNever = 2,      // cannot be taken
};

class Item : public ObjectCore {
 public:
  Item();
  ~Item() override;
  Item(const Item&) = default;
  Item& operator=(const Item&) = default;
  Item(Item&&) = default;
  Item& operator=(Item&&) = default;

  // Builds a copy in storage (nothing for null) and returns it.
  static Item* CopyConstruct(void* storage, const Item& source);
  void Assign(const Item& source) { *this = source; }

  void Setup(int identity, ItemData& data, int dropItem);
  // Stage cell coordinates.
  void PlaceAtCell(int column, int row);
  void Draw(SD* target, bool frozen);

  std::uint32_t AppearanceMask = 0;
  std::int32_t IsDropItem = 0;  // the touch test ignores such items
  ItemData Data;
};

// The scene's items by value; reached by index (an append or an erase moves
// them).
using ItemListRec = std::vector<Item>;

// Element index under the index rule (out of range: logged, element 0).
Item& ItemAt(ItemListRec& list, int index);
int ItemCount(const ItemListRec& list);
// Erases the item at position, moving the later ones down; returns position.
Item* EraseItem(ItemListRec& list, Item* position);

// One sequence: value 0 for 15 frames, value 1 for 15 frames, loop.
extern const AnimTable ItemAnimSequences;
