#include "game/objects/item.hpp"

#include <new>
#include <stdexcept>

#include "core/logs.hpp"
#include "game/play/camera.hpp"
#include "game/play/play_field.hpp"
#include "game/play/play_scene.hpp"

namespace {

constexpr AnimStep kTwoFrames[] = {{0, 15}, {1, 15}, {-2, 0}};
constexpr const AnimStep* kSequences[] = {kTwoFrames};

// Body 18 x 24 at the bottom middle of its cell, sprite 32 x 32.
constexpr int kInsetX = 7;
constexpr int kInsetY = 8;

}  // namespace

const AnimTable ItemAnimSequences = kSequences;

Item::Item() = default;
Item::~Item() = default;

Item* Item::CopyConstruct(void* storage, const Item& source) {
  if (storage == nullptr) return nullptr;
  return new (storage) Item(source);
}

void Item::Setup(int identity, ItemData& data, int dropItem) {
  if (data.Enlarge == 0) data.Enlarge = 1;
  Data = data;
  // Items fly through blocks: they neither fall nor collide.
  ObjectCore::Setup(kKindPlayer, identity, 0, data.Graphic, ItemAnimSequences, 0, kInsetX, kInsetY,
                    18, 24, 32, 32, 0, 1, 1);
  AppearanceMask = SwitchMaskOf(data.AppearSwitch);
  IsDropItem = dropItem;
}

void Item::PlaceAtCell(int column, int row) {
  X = (column + CameraAxis(kAxisX).Margin) * kCellPixels + kInsetX;
  ClampX(kClampGrid);
  Y = (row + kGridMarginRows) * kCellPixels + kInsetY;
  ClampY(kClampGrid);
  // Provisional; the screen box is made again before drawing.
  Anim.Box.Top = TruncInt(Y) - Anim.Box.InsetY - 320;
  Anim.Box.Bottom = Anim.Box.Top + Anim.Box.SpriteHeight;
}

Item& ItemAt(ItemListRec& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    DebugLog(OutOfRangeMessage);
    if (list.empty()) throw std::out_of_range("ItemAt on an empty item list");
    return list[0];
  }
  return list[static_cast<std::size_t>(index)];
}

int ItemCount(const ItemListRec& list) { return static_cast<int>(list.size()); }

Item* EraseItem(ItemListRec& list, Item* position) {
  const auto index = position - list.data();
  list.erase(list.begin() + index);
  return list.data() + index;
}

// Drawing, and the scene's rules of touching and applying items.

void Item::Draw(SD*, bool) {}

int PlayScene::TouchItems(Player&, ItemListRec&) { return kGoOn; }

int PlayScene::ApplyItem(const Item*) { return kGoOn; }

int PlayScene::KillCharacter(Character&) { return kGoOn; }

int PlayScene::ApplyDropItem(Character&) { return kGoOn; }

int PlayScene::CountMaxPoints(ItemListRec&) { return 0; }
