// The parameter buttons (33..82): which row and field a press steps, the
// steppers of each value type with the "off" value of the item rows that
// keep the player's own value, and the rows set back to their defaults when
// the row they depend on changes.
#include <cstdint>
#include <cstring>

#include "core/sound.hpp"
#include "editor/edit_scene.hpp"
#include "gfx/display_present.hpp"
#include "stage/field_maps.hpp"
#include "stage/item_sounds.hpp"
#include "stage/stage_globals.hpp"

namespace {

// The minus buttons' column and the rows 0..22 below the two page rows.
constexpr int kMinusX = 484;
constexpr int kButtonSize = 16;
constexpr int kRowTop = 109;
constexpr int kActionTypeTop = 77;  // row 23
constexpr int kUseKeyTop = 93;      // row 24
constexpr int kActionTypeRow = 23;
constexpr int kUseKeyRow = 24;

// The rows with a dependant.
constexpr int kBlockActionRow = 6;
constexpr int kBlockActionValueRow = 7;
constexpr int kMovePatternRow = 12;
constexpr int kInertiaRow = 20;
constexpr int kMaxSpeedRow = 22;
constexpr int kFormationRow = 17;
constexpr int kTimingRow = 1;
constexpr int kItemMessageRow = 21;
constexpr int kItemSoundRow = 22;

void Play(SoundId id) { PlaySoundGroup(GroupOf(id), kPlayOnce); }

// A value's range on one stepper, in the stepper's own width: the "off"
// value, where it is, sits between bottom and top.
struct StepRange {
  long long min = 0;
  long long max = 0;
  long long mask = 0;  // the width's values for the unsigned types, 0 for the signed
  bool hasOff = false;
  long long off = 0;
  long long bottom = 0;
  long long top = 0;
};

long long RuleStep(long long v, long long d, const StepRange& g) {
  if (v == g.min && d < 0) return g.max;
  if (v == g.max && d > 0) return g.min;
  long long r = v + d;
  // Unsigned values wrap in their width before the clamp; signed ones cannot
  // overflow here, and the clamp gives what the overflow guard would.
  if (g.mask) r &= g.mask;
  if (r > g.max) r = g.max;
  if (r < g.min) r = g.min;
  return r;
}

long long StepWithOff(long long v, long long d, const StepRange& g) {
  if (!g.hasOff) return RuleStep(v, d, g);
  if (d < 0) {
    if (v == g.bottom) return g.off;
    if (v == g.off) return g.top;
    if (v > g.bottom) {
      const long long r = RuleStep(v, d, g);
      return r < g.bottom ? g.off : r;
    }
    return RuleStep(v, d, g);
  }
  if (v == g.top) return g.off;
  if (v == g.off) return g.bottom;
  if (v < g.top) {
    const long long r = RuleStep(v, d, g);
    return r > g.top ? g.off : r;
  }
  return RuleStep(v, d, g);
}

// The range of a description on a stepper; min and max are already in the
// stepper's width. The row's default of -127 gives it the extra value.
StepRange RangeOf(const ParamInfo& info, long long min, long long max, long long mask,
                  long long off) {
  StepRange g;
  g.min = min;
  g.max = max;
  g.mask = mask;
  g.hasOff = info.Default == kParamKeepPlayer;
  g.off = off;
  g.bottom = info.Min > 0 ? min : 0;
  g.top = info.Min >= 0 ? max : (mask ? mask : -1);
  return g;
}

template <typename T>
T Read(const void* field) {
  T v;
  std::memcpy(&v, field, sizeof v);
  return v;
}

template <typename T>
void Write(void* field, long long v) {
  const T t = static_cast<T>(v);
  std::memcpy(field, &t, sizeof t);
}

}  // namespace

int StepInRange(int value, int step, int min, int max) {
  StepRange g;
  g.min = min;
  g.max = max;
  return static_cast<int>(RuleStep(value, step, g));
}

void StepParamS8(void* field, int step, int min, int max) {
  StepRange g;
  g.min = min;
  g.max = max;
  Write<std::int8_t>(field, RuleStep(Read<std::int8_t>(field), step, g));
}

ParamInfo EditScene::ShownParamInfo(int row) const {
  ParamInfo info;
  const ActionPage* page = nullptr;
  const bool pageIndexValid = PageIndex >= 0 && PageIndex < kPagesPerPart;
  if (Page > 0 && pageIndexValid) {
    if (Layer() == EditLayer::Characters && ShownCharacter)
      page = &ShownCharacter->Pages[PageIndex];
    if (Layer() == EditLayer::Items && ShownItem) page = &ShownItem->Pages[PageIndex];
  }
  GetParamInfo(&info, row, Page, Layer() + ParamPartBlock, ShownBlock, ShownCharacter, ShownItem,
               page);
  return info;
}

void* EditScene::ShownParamField(int row, int* type) {
  void* field = nullptr;
  int t = 0;
  const bool onPage = Page > 0;
  const bool pageIndexValid = PageIndex >= 0 && PageIndex < kPagesPerPart;
  switch (Layer()) {
    case EditLayer::Blocks:
      if (ShownBlock) t = BlockParamField(&field, *ShownBlock, row);
      break;
    case EditLayer::Characters:
      if (!ShownCharacter) break;
      if (!onPage) {
        t = CharacterParamField(&field, *ShownCharacter, row);
      } else if (pageIndexValid) {
        t = ActionPageParamField(&field, ShownCharacter->Pages[PageIndex], row);
      }
      break;
    case EditLayer::Items:
      if (!ShownItem) break;
      if (!onPage) {
        t = ItemParamField(&field, *ShownItem, row);
      } else if (pageIndexValid) {
        t = ActionPageParamField(&field, ShownItem->Pages[PageIndex], row);
      }
      break;
    default:
      break;
  }
  *type = t;
  return field;
}

void EditScene::StepParam(void* field, int step, int row, int type) {
  if (!field) return;
  switch (type) {
    case ParamS8: {
      const ParamInfo info = ShownParamInfo(row);
      if (info.Default != kParamKeepPlayer) {
        StepParamS8(field, step, info.Min, info.Max);
        return;
      }
      const StepRange g = RangeOf(info, info.Min, info.Max, 0, kParamKeepPlayer);
      Write<std::int8_t>(field, StepWithOff(Read<std::int8_t>(field), step, g));
      return;
    }
    case ParamU8:
      StepParamU8(field, step, row);
      return;
    case ParamS16:
      StepParamS16(field, step, row);
      return;
    case ParamU16:
      StepParamU16(field, step, row);
      return;
    default:
      return;  // no numeric value to step
  }
}

void EditScene::StepParamU8(void* field, int step, int row) {
  const ParamInfo info = ShownParamInfo(row);
  const StepRange g = RangeOf(info, static_cast<std::uint8_t>(info.Min),
                              static_cast<std::uint8_t>(info.Max), 0xFF, 0x81);
  Write<std::uint8_t>(field, StepWithOff(Read<std::uint8_t>(field), step, g));
}

void EditScene::StepParamS16(void* field, int step, int row) {
  const ParamInfo info = ShownParamInfo(row);
  const StepRange g = RangeOf(info, info.Min, info.Max, 0, kParamKeepPlayer);
  Write<std::int16_t>(field, StepWithOff(Read<std::int16_t>(field), step, g));
}

void EditScene::StepParamU16(void* field, int step, int row) {
  const ParamInfo info = ShownParamInfo(row);
  const StepRange g =
      RangeOf(info, static_cast<std::uint16_t>(static_cast<std::int16_t>(info.Min)),
              static_cast<std::uint16_t>(static_cast<std::int16_t>(info.Max)), 0xFFFF, 0xFF81);
  Write<std::uint16_t>(field, StepWithOff(Read<std::uint16_t>(field), step, g));
}

void EditScene::ResetParam(int row) {
  int type = 0;
  void* field = ShownParamField(row, &type);
  if (!field) return;
  StoreParamValue(field, ShownParamInfo(row).Default, type);
}

void EditScene::ResetDependentParams(int row) {
  const int layer = Layer();
  if (layer == EditLayer::Blocks) {
    if (row == kBlockActionRow) ResetParam(kBlockActionValueRow);
    return;
  }
  if (Page == 0) {
    if (layer != EditLayer::Characters) return;
    if (row == kMovePatternRow) {
      for (int r = kMovePatternRow + 1; r <= kMovePatternRow + 7; ++r) ResetParam(r);
    }
    if (row == kInertiaRow) ResetParam(kMaxSpeedRow);
    return;
  }
  // In row order: the formation is set before the two rows that depend on it.
  if (row == kActionTypeRow) {
    for (int r = 0; r < kActionTypeRow; ++r) ResetParam(r);
  }
  if (row == kUseKeyRow) {
    const bool player =
        layer == EditLayer::Characters && ShownCharacter && ShownCharacter->Kind == CharacterPlayer;
    if (layer == EditLayer::Items || player) ResetParam(kTimingRow);
  }
  if (row == kFormationRow) {
    ResetParam(kFormationRow + 1);
    ResetParam(kFormationRow + 2);
  }
}

void EditScene::ParamButton(SD*) {
  const MouseState& m = EditWork.MouseState;
  int row = 0;
  if (m.Y >= kRowTop) {
    row = (m.Y - kRowTop) / kButtonSize;
  } else if (m.Y >= kActionTypeTop && m.Y < kActionTypeTop + kButtonSize) {
    row = kActionTypeRow;
  } else if (m.Y >= kUseKeyTop && m.Y < kUseKeyTop + kButtonSize) {
    row = kUseKeyRow;
  } else {
    return;
  }
  ParamRow = row;
  if (!m.LeftPressed && !m.RightPressed) return;
  const bool minus = m.X - kMinusX < kButtonSize;
  const int size = m.LeftPressed ? 1 : 10;
  const int step = minus ? -size : size;
  PanelClick = 1;
  int type = 0;
  void* field = ShownParamField(row, &type);
  if (!field) return;
  StepParam(field, step, row, type);
  ResetDependentParams(row);
  const bool itemBase = Layer() == EditLayer::Items && Page == 0;
  if (itemBase && row == kItemSoundRow) {
    // A preview of the sound the item will make.
    Play(static_cast<SoundId>(ItemSoundId(ShownItem->Sound)));
  } else {
    Play(SoundId::Decide);
  }
  if (itemBase && row == kItemMessageRow) {
    DDSetDialogMode(1);
    EditItemMessage(ShownItem);
    DDSetDialogMode(0);
  }
}
