#include "game/objects/item.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/bits.hpp"
#include "core/input.hpp"
#include "core/logs.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/camera.hpp"
#include "game/play/hits.hpp"
#include "game/play/play_field.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "stage/item_sounds.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr AnimStep kTwoFrames[] = {{0, 15}, {1, 15}, {-2, 0}};
constexpr const AnimStep* kSequences[] = {kTwoFrames};

// Body 18 x 24 at the bottom middle of its cell, sprite 32 x 32.
constexpr int kInsetX = 7;
constexpr int kInsetY = 8;

constexpr int kItemSheet = 24;
// The sheet holds 13 graphics per column pair, two frames each.
constexpr int kGraphicsPerColumn = 13;
constexpr int kLastGraphic = 51;

// Item bytes that keep the player's own value.
constexpr std::int8_t kKeep = -127;
constexpr std::int8_t kNoWarp = -1;
constexpr std::int8_t kNoClear = -1;
constexpr int kNoTimeLimit = 601;
constexpr int kMostTime = 600;

bool Overlaps(const ObjectCore& a, const ObjectCore& b) {
  return a.X <= b.Right && a.Right >= b.X && a.Y <= b.Bottom && a.Bottom >= b.Y;
}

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

void Item::Draw(SD* target, bool frozen) {
  if (Data.Transparent != 0) return;
  const int v = frozen ? Anim.Cursor.CurrentValue() : Anim.Cursor.Advance();
  // A graphic the sheet does not hold (only a stage file brings one) is not
  // drawn.
  const int g = Anim.Graphic;
  if (g < 1 || g > kLastGraphic) return;
  DDBlt(target, Anim.Box.Left, Anim.Box.Top, 32, 32, &SurfaceSlots[kItemSheet],
        (v + 2 * (g / kGraphicsPerColumn)) * 32, (g % kGraphicsPerColumn) * 32, 1);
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

// ---- the player's side of items

bool Player::IsNewTouch(int identity) const {
  return std::find(TouchedItems.begin(), TouchedItems.end(), identity) == TouchedItems.end();
}

void Player::ForgetTouch(int identity) { std::erase(TouchedItems, identity); }

void Player::WarpToCell(const ItemData& item) {
  if (item.WarpX != kNoWarp) PlaceAtColumn(item.WarpX);
  if (item.WarpY != kNoWarp) PlaceAtRow(item.WarpY);
}

// ---- the scene's rules of items

int PlayScene::TouchItems(Player& player, ItemListRec& items) {
  for (int i = 0; i < ItemCount(items);) {
    Item& item = ItemAt(items, i);
    const int kind = item.Data.TouchKind;
    if (!IsFlagActive(item.AppearanceMask) || item.IsDropItem || kind == kTouchNever) {
      ++i;
      continue;
    }
    if (!Overlaps(player, item)) {
      // Left: an unlimited item works again on the next touch.
      if (kind == kTouchUnlimited) player.ForgetTouch(item.Identity);
      ++i;
      continue;
    }
    if (kind == kTouchUnlimited) {
      if (!player.IsNewTouch(item.Identity)) {
        ++i;  // still touching since the last time
        continue;
      }
      player.TouchedItems.push_back(item.Identity);
    }
    const int result = ApplyItem(&item);
    if (kind == kTouchUsedUp) {
      // The next item moves into this place and is looked at next.
      EraseItem(items, &item);
    } else {
      ++i;
    }
    if (result != kGoOn) return result;
  }
  return kGoOn;
}

int PlayScene::ApplyItem(const Item* item) {
  if (item == nullptr) return kGoOn;
  const ItemData& d = item->Data;
  if (d.Graphic == 0 || d.TouchKind == kTouchNever || !IsFlagActive(item->AppearanceMask)) {
    return kGoOn;
  }
  Player& p = ThePlayer;
  if (d.Score > 0) Points += d.Score;
  if (d.SwitchNumber != 0) {
    // As for appearance masks: a switch byte outside 1..32 wraps, it never
    // shifts past the word.
    const std::uint32_t bit = BitMask(d.SwitchNumber - 1);
    if (d.SwitchOperation == 1) {
      SwitchBits |= bit;
    } else if (d.SwitchOperation == 0) {
      SwitchBits &= ~bit;
    } else {
      SwitchBits ^= bit;
    }
  }
  if (d.TimeChange != 0 && TimeLeft != kNoTimeLimit) {
    TimeLeft = std::min(TimeLeft + d.TimeChange, kMostTime);
    if (TimeLeft <= 0) {
      TimeLeft = 0;
      return kPlayerDies;
    }
  }
  if (d.Enlarge != kKeep) {
    // A scale below 1 would give the player no size.
    const std::int8_t scale = d.Enlarge < 1 ? std::int8_t{1} : d.Enlarge;
    p.SetScale(scale, p.Definition.Enlarge);
    p.Definition.Enlarge = scale;
  }
  if (d.HitPointChange != 0 && p.Definition.HitPoints != kNoHitPoints) {
    if (p.ChangeHp(d.HitPointChange * p.Definition.HitPoints / 100)) return kPlayerDies;
  }
  if (d.Damage != kKeep) p.Definition.Damage = static_cast<std::uint8_t>(d.Damage);
  if (d.Impact != kKeep) p.Definition.Impact = d.Impact;
  if (d.Flight != kKeep) p.SetMovementType(d.Flight);
  if (d.Speed != kKeep) {
    p.Definition.Speed = d.Speed;
    p.WalkSpeed = d.Speed / StageHeader.SubstepsF;
  }
  if (d.InertiaType != kKeep) {
    p.Definition.InertiaType = d.InertiaType;
    if (d.InertiaType == 0) p.InertiaVx = p.InertiaVy = 0.0;
  }
  if (d.MaxSpeed != kKeep) {
    p.Definition.MaxSpeed = d.MaxSpeed;
    p.MaxSpeed = PerSubstep(d.MaxSpeed);
  }
  if (d.ScrollX != kKeep) AxisX.SetSpeed(d.ScrollX);
  if (d.ScrollY != kKeep) AxisY.SetSpeed(d.ScrollY);
  if (d.WarpX != kNoWarp || d.WarpY != kNoWarp) p.WarpToCell(d);
  const int sound = ItemSoundId(d.Sound);
  if (sound != 0) PlayRuleSound(static_cast<SoundId>(sound));
  for (const ActionPage& page : d.Pages) p.ApplyActionPage(page, MainInput);
  if (d.StageClear != kNoClear) NextStage = d.StageClear != 0 ? d.StageClear : PlayStatus.Stage + 1;
  const bool pause = d.Pause != 0;
  const std::size_t queued = MessageQueue.size();
  if (d.Text) ShowMessage(d.Text.Get(), d.Graphic, pause);
  if (pause) {
    // The Messages state reads the first queued message: an item that stops
    // play always leaves one, empty when it has no text.
    if (MessageQueue.size() == queued) MessageQueue.push_back(QueuedMessage{});
    return kShowMessage;
  }
  return d.StageClear != kNoClear ? kStageCleared : kGoOn;
}

int PlayScene::ApplyDropItem(Character& c) {
  c.Dead = 1;
  if (c.CarriedItem.Data.TouchKind == kTouchNever) return kGoOn;
  return ApplyItem(&c.CarriedItem);
}

int PlayScene::KillCharacter(Character& c) {
  const int result = ApplyDropItem(c);
  if (result == kStageCleared) {
    Mode = kStateClearTally;
  } else if (result == kPlayerDies) {
    PlayerDies();
  } else if (result == kShowMessage) {
    Mode = kStateMessages;
  }
  return result;
}

int PlayScene::CountMaxPoints(ItemListRec& items) {
  // Each clone carries its own copy of the drop item; items summoned later are
  // not on the stage yet.
  int points = 0;
  for (const Character& c : CharacterList) points += c.CarriedItem.Data.Score;
  for (const Item& item : items) points += item.Data.Score;
  return points;
}
