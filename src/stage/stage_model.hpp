#pragma once
// The stage records: header, the three parts of a cell and the action page.
// In memory they are ordinary C++ types; their byte layouts (the file formats)
// live in record_codec.hpp and are never a raw copy of these structs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Byte sizes of the records as files hold them.
inline constexpr std::size_t kStageHeaderBytes = 456;
inline constexpr std::size_t kBlockDataBytes = 16;
inline constexpr std::size_t kCharacterDataBytes = 393;
inline constexpr std::size_t kItemDataBytes = 396;
inline constexpr std::size_t kActionPageBytes = 30;
inline constexpr int kPagesPerPart = 12;
inline constexpr int kPaletteEntries = 65;
inline constexpr int kPaletteNameBytes = 32;
inline constexpr int kPathBytes = 260;

// The stage settings. Named ...Rec because the one global record of the model
// is called StageHeader.
struct StageHeaderRec {
  std::int32_t Background = 0;
  std::int32_t WidthPx = 0;
  std::int32_t Width = 0;
  std::int32_t WidthShift = 0;
  std::int32_t HeightPx = 0;
  std::int32_t Height = 0;
  std::int32_t TimeLimit = 0;  // seconds; 601 means no limit
  std::uint32_t InitialSwitches = 0;
  std::int32_t AutoScrollX = 0;  // tenths of a pixel per frame; 121 fixed
  std::int32_t AutoScrollY = 0;
  char BgmPath[kPathBytes] = {};
  std::uint8_t Unused300[4] = {};
  double Gravity = 0.0;
  std::int32_t StageFrameRate = 0;
  std::int32_t HitCheckLevel = 0;
  // Derived from HitCheckLevel and Gravity by SetHitCheckLevel.
  std::int32_t Substeps = 0;
  std::uint8_t Unused324[4] = {};
  double SubstepsF = 0.0;
  double SubstepsSquared = 0.0;
  double SpeedLimit = 0.0;
  double GravityPerSubstep = 0.0;
  double SpeedLimitPerSubstep = 0.0;
  std::int32_t FallCounterLimit = 0;
  std::int32_t ContactCooldown = 0;
  // Camera limits in cells; -1 is the stage's own edge.
  std::int32_t ScrollMinX = 0;
  std::int32_t ScrollMaxX = 0;
  std::int32_t ScrollMinY = 0;
  std::int32_t ScrollMaxY = 0;
  std::uint8_t Unused392[64] = {};

  bool operator==(const StageHeaderRec&) const = default;
};

// What a character part becomes in play; it also picks the parameter column.
enum CharacterKind : std::int8_t { CharacterNone = 0, CharacterPlayer = 1, CharacterOther = 2 };

struct ActionPage {
  std::int8_t Type = 0;
  std::int8_t UseKey = 0;  // other characters' pages hold 255 (-1)
  std::int8_t Territory = 0;
  std::int8_t Timing = 0;
  std::int8_t Interval = 0;
  std::int8_t Duration = 0;
  std::uint8_t HitPointCost = 0;
  std::uint8_t Unused7[3] = {};
  std::int8_t Graphic = 0;
  std::int8_t Enlarge = 0;
  std::uint8_t Damage = 0;
  std::int8_t Impact = 0;
  std::int8_t ShotMotion = 0;
  std::int8_t Penetration = 0;
  std::int8_t Speed = 0;
  std::int8_t Count = 0;
  std::int8_t Formation = 0;
  std::int8_t FormationInfo = 0;
  std::int8_t Direction = 0;
  std::int8_t CloneCount = 0;
  std::int8_t CloneSpeed = 0;
  std::uint8_t Unused23[2] = {};
  std::int8_t MaxSpeed = 0;
  std::int8_t Faction = 0;  // -1: the owner's
  std::int8_t AcquiredItem = 0;
  std::int8_t CharacterPenetration = 0;
  std::int8_t FlightDistance = 0;

  bool operator==(const ActionPage&) const = default;
};

struct BlockData {
  std::int8_t Graphic = 0;  // 0: no block
  std::int8_t AppearSwitch = 0;
  std::int8_t Type = 0;  // 0 pass, 1 deadly, 2 solid
  std::int8_t ExemptFaction = 0;
  std::int8_t Transparent = 0;
  std::int8_t Layer = 0;
  std::int8_t Action = 0;
  std::int8_t ActionValue = 0;
  std::uint32_t SwitchMask = 0;
  std::uint8_t Unused12[4] = {};

  bool operator==(const BlockData&) const = default;
};

struct CharacterData {
  std::int8_t Kind = 0;
  std::int8_t Graphic = 0;  // 0: no character, whatever Kind says
  std::uint8_t Facing = 0;  // bit 0: 1 right, 0 left
  std::int8_t AppearSwitch = 0;
  std::int8_t Group = 0;
  std::int8_t BlockLike = 0;
  std::int8_t Enlarge = 0;
  std::int8_t Transparent = 0;
  std::int8_t Layer = 0;
  std::uint8_t HitPoints = 0;  // 255: invincible
  std::uint8_t Damage = 0;
  std::int8_t Territory = 0;
  std::int8_t MovePattern = 0;
  std::int8_t Flight = 0;
  std::int8_t Speed = 0;
  std::int8_t SubSpeed = 0;
  std::int8_t MoveRange = 0;
  std::uint8_t Unused17 = 0;
  std::int8_t CloneCount = 0;
  std::int8_t CloneSpeed = 0;
  std::int8_t CloneRange = 0;
  std::int8_t InertiaType = 0;
  std::int8_t Friction = 0;
  std::int8_t MaxSpeed = 0;
  std::int8_t Faction = 0;
  std::uint8_t Unused25 = 0;
  std::int8_t Impact = 0;
  std::uint8_t Unused27[6] = {};
  ActionPage Pages[kPagesPerPart] = {};

  bool operator==(const CharacterData&) const = default;
};

// An item's message: a heap block of Shift-JIS text with its NUL, owned by
// the item part that holds it. Copies are deep, so a cell copied between the
// grid, the undo grid, the palette or a clipboard never shares its text.
class ItemText {
 public:
  ItemText() = default;
  ItemText(const ItemText& other);
  ItemText& operator=(const ItemText& other);
  ItemText(ItemText&& other) noexcept;
  ItemText& operator=(ItemText&& other) noexcept;
  ~ItemText();

  // Copies size bytes; the block always ends in a NUL (the last byte is
  // forced to 0). size 0 releases the text.
  void Assign(const char* bytes, std::size_t size);
  // A block of size bytes (size > 0) for the caller to fill, its last byte
  // already the NUL; replaces the text.
  char* Allocate(std::size_t size);
  void Reset() noexcept;

  const char* Get() const { return data_.get(); }  // null when there is no text
  char* Data() { return data_.get(); }
  std::size_t Size() const { return size_; }  // bytes with the NUL; 0 when none
  explicit operator bool() const { return data_ != nullptr; }

  bool operator==(const ItemText& other) const;

  // Texts alive in this process, so tests can see that releases happen.
  static long LiveCount();

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

struct ItemData {
  std::int8_t Graphic = 0;  // 0: no item
  std::int8_t AppearSwitch = 0;
  std::int8_t TouchKind = 0;
  std::int8_t Transparent = 0;
  std::int8_t StageClear = 0;
  std::int8_t Score = 0;
  std::int8_t SwitchOperation = 0;
  std::int8_t SwitchNumber = 0;
  std::int8_t TimeChange = 0;
  std::int8_t WarpX = 0;
  std::int8_t WarpY = 0;
  std::int8_t Enlarge = 0;
  std::int8_t HitPointChange = 0;
  std::int8_t Flight = 0;
  std::int8_t Speed = 0;
  std::int8_t ScrollX = 0;
  std::int32_t TextLength = 0;  // bytes of Text with its NUL; 0 no text
  ItemText Text;
  std::int8_t Pause = 0;
  std::int8_t Sound = 0;
  std::int8_t Damage = 0;
  std::int8_t Impact = 0;
  std::int8_t InertiaType = 0;
  std::int8_t MaxSpeed = 0;
  std::int8_t ScrollY = 0;
  std::uint8_t Unused31[3] = {};
  ActionPage Pages[kPagesPerPart] = {};
  std::uint8_t Unused394[2] = {};

  bool operator==(const ItemData&) const = default;
};

struct StageCell {
  BlockData Block;
  CharacterData Character;
  ItemData Item;

  bool operator==(const StageCell&) const = default;
};

using CellVector = std::vector<StageCell>;

// The line the index rule writes to the debug log.
extern const char OutOfRangeMessage[];

// The cell at index; an index outside the vector logs OutOfRangeMessage and
// yields cell 0. An empty vector has no cell to fall back on: that is a
// program fault, logged and thrown as std::out_of_range.
StageCell& CellAt(CellVector& cells, long long index);
const StageCell& CellAt(const CellVector& cells, long long index);

// Releases the part's text; TextLength is left as it was.
void FreeItemText(ItemData& item);
// FreeItemText on every cell; with emptyVector set the vector is emptied too.
void FreeCellTexts(CellVector& cells, int emptyVector);
void FreeCellItemText(StageCell& cell);

// Gives the part a copy of the NUL-terminated text and its length with the
// NUL; a null text releases it and sets the length to 0.
void SetItemText(ItemData& item, const char* text);
