// Turning the loaded stage into what the play scene runs on: the play grid,
// the player, the characters and items, the camera, the ride links, the
// faction lists, the points, the replay logs and the time.
#include <new>
#include <unordered_map>

#include "core/frame_timing.hpp"
#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/menu_cursor.hpp"
#include "core/message_box.hpp"
#include "core/system_info.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/surface.hpp"
#include "platform/window.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_ops.hpp"

namespace {

constexpr int kOverlaySlot = 31;
constexpr int kCircleSlot = 32;

// The shift stands for a multiplication by the width, so the width must be 1 << WidthShift: with a
// shift of 6, column 3 of row 2 is cell 131. The row is widened first so the shift is not done in
// an int.
long long StageIndex(const StageHeaderRec& header, int column, int row) {
  return column + (static_cast<long long>(row) << header.WidthShift);
}

}  // namespace

// Returns false when the play grid cannot be made, before the player, characters, items and logs
// are touched. After that the order matters: the player is placed before the camera is centred,
// and the characters exist before the ride links and faction lists are made from them.
bool PlayScene::SetStage(StageHeaderRec& header, CellVector& grid, CharacterListRec& characters,
                         ItemListRec& items) {
  DebugLogF("In SetStage");
  // The player is numbered first and so takes identity 0; the characters follow from 1.
  NextCharacterIdentity = NextItemIdentity = NextShotIdentity = 0;
  SetHitCheckLevel(header, header.HitCheckLevel);
  AxisX.SetUp(header, kAxisX);
  AxisY.SetUp(header, kAxisY);
  if (!MakePlayField(header)) {
    // Without a grid nothing can be played or drawn; the program closes.
    StageReady = false;
    ShowErrorF("メモリ不足により、ステージの初期設定に失敗しました！");
    plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
    return false;
  }
  // The player's shots and the old characters go next: no faction list may
  // point at them.
  EmptyFactionLists();
  CopyBlocks(header, grid);
  SetUpPlayer(header, grid);
  CentreCamera();
  if (ThePlayer.Definition.Territory != 0) {
    // The old surfaces are released before BuildLightMask fills the two slots again, so those of
    // the last stage are not left behind.
    DDReleaseSurface(&SurfaceSlots[kOverlaySlot]);
    DDReleaseSurface(&SurfaceSlots[kCircleSlot]);
    BuildLightMask(&SurfaceSlots[kOverlaySlot], &SurfaceSlots[kCircleSlot]);
  }
  SwitchBits = header.InitialSwitches;
  DestroyObjectList(characters);
  items.clear();
  CreateStageObjects(header, grid, characters, items);
  LinkRiders(header, grid, characters);
  for (Character& c : characters) c.UpdateScreenRect();
  SetTransparency(characters);
  BuildFactionLists(characters);
  // Counted over the loose items in the list; an item that shares its cell with a character went
  // to CreateCharacter instead.
  MaxPoints = CountMaxPoints(items);
  Points = 0;
  EnemyShots.clear();
  MessageQueue.clear();
  Banner = QueuedMessage{};
  BannerFrames = 0;
  ResetReplayLogs();
  StateFrames = 0;
  ActivationWord = 0;
  TimeLeft = header.TimeLimit;
  NextStage = 0;
  PlayStatus.StagePercent = 0;
  // Cleared before SavedTotal is copied below, so a replay also starts with a saved total of 0.
  if (PlayMode == kPlayReplay) PlayStatus.TotalScore = 0;
  PlayStatus.SavedLives = PlayStatus.Lives;
  PlayStatus.SavedTotal = PlayStatus.TotalScore;
  ClearCursor(&MainCursor);
  FrameCounter(0, 0);  // the time counts 60 play frames from here
  if (ConstructionRecord.FrameRateOverride == 0) FrameRate = header.StageFrameRate;
  DebugLogF("Out SetStage");
  StageReady = true;
  return true;
}

// The play grid has twice the stage's width and kGridMarginRows extra rows above and below. Free
// memory is compared with the growth beyond the present capacity, since assign reuses storage that
// is large enough. A stage of width 0 fails at once.
bool PlayScene::MakePlayField(const StageHeaderRec& header) {
  const long long cells =
      static_cast<long long>(header.Height + 2 * kGridMarginRows) * (2LL * header.Width);
  if (cells <= 0) return false;
  const long long need =
      (cells - static_cast<long long>(PlayField.capacity())) * static_cast<long long>(sizeof(FieldCell));
  if (need > 0 && GetMemoryStatus().availPhys < static_cast<std::uint64_t>(need)) return false;
  try {
    PlayField.assign(static_cast<std::size_t>(cells), FieldCell{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void PlayScene::CopyBlocks(const StageHeaderRec& header, CellVector& grid) {
  // One more bit, as a play row holds twice as many cells as a stage row. With a width of 64 the
  // play row has 128 cells, the margin is 32, and stage cell (0, 0) goes to column 32 of row
  // kGridMarginRows.
  const int columnShift = header.WidthShift + 1;
  const int margin = header.Width / 2;
  for (int r = 0; r < header.Height; ++r) {
    for (int c = 0; c < header.Width; ++c) {
      const long long to = (c + margin) + (static_cast<long long>(r + kGridMarginRows) << columnShift);
      FieldCell& cell = FieldCellAt(PlayField, to);
      cell = CellAt(grid, StageIndex(header, c, r)).Block;
      cell.SwitchMask = SwitchMaskOf(cell.AppearSwitch);
    }
  }
}

void PlayScene::SetUpPlayer(const StageHeaderRec& header, CellVector& grid) {
  const CellPos start = FindPlayerStart(header, grid);
  CharacterData& data =
      CellAt(grid, static_cast<long long>(start.y) * header.Width + start.x).Character;
  ThePlayer.Setup(data, NextCharacterIdentity++);
  ThePlayer.PlaceAtCell(start.x, start.y);
}

void PlayScene::CentreCamera() {
  // Puts the middle of the view on the middle of the player: with a view 640 wide, a player 32
  // wide at X 1000 gives 1000 - 320 + 16 = 696. Both axes are clamped before the player's screen
  // box is updated.
  AxisX.Position = ThePlayer.X - kViewWidth / 2 + ThePlayer.Width / 2;
  AxisY.Position = ThePlayer.Y - kViewHeight / 2 + ThePlayer.Height / 2;
  AxisX.Clamp();
  AxisY.Clamp();
  ThePlayer.UpdateScreenBox();
}

// Cells are read row by row, so identities rise in reading order. An item in a cell that also
// makes a character is handed over as dropItem and not placed; otherwise, as in the player's cell,
// it joins the list of items.
void PlayScene::CreateStageObjects(const StageHeaderRec& header, CellVector& grid,
                                   CharacterListRec& characters, ItemListRec& items) {
  for (int r = 0; r < header.Height; ++r) {
    for (int c = 0; c < header.Width; ++c) {
      StageCell& cell = CellAt(grid, StageIndex(header, c, r));
      const bool character = cell.Character.Kind == CharacterOther && cell.Character.Graphic != 0;
      if (cell.Item.Graphic != 0) {
        Item scratch;
        scratch.Setup(NextItemIdentity++, cell.Item, character ? 1 : 0);
        if (character) {
          CreateCharacter(characters, c, r, &NextCharacterIdentity, cell.Character, &scratch);
        } else {
          scratch.PlaceAtCell(c, r);
          items.push_back(std::move(scratch));
        }
      } else if (character) {
        CreateCharacter(characters, c, r, &NextCharacterIdentity, cell.Character, nullptr);
      }
    }
  }
}

// A CloneCount of 3 gives up to 4 characters in the same cell, numbered one after another. The
// data is copied because the clone step changes it between characters, while the stage cell must
// keep its own values.
void PlayScene::CreateCharacter(CharacterListRec& list, int column, int row, int* nextIdentity,
                                const CharacterData& data, const Item* dropItem) {
  CharacterData copy = data;
  const int count = copy.CloneCount + 1;
  for (int i = 0; i < count; ++i) {
    if (list.size() > kObjectCap) break;
    AddCharacter(list, *nextIdentity, copy, dropItem, [column, row](Character& c) {
      c.PlaceAtCell(column, row);
      return true;
    });
    ++*nextIdentity;
    // Every clone moves faster and farther than the one before.
    AddClamped(copy.Speed, copy.CloneSpeed, &copy.MoveRange, copy.CloneRange);
  }
}

// A character directly above a block-like one starts the stage riding it. The pair is judged from
// the stage cells, but the live objects are looked up at their play grid position, which adds the
// margins. The characters must therefore have been created already.
void PlayScene::LinkRiders(const StageHeaderRec& header, CellVector& grid,
                           CharacterListRec& characters) {
  // The first character whose covered cells begin at a grid cell, found
  // through an index made once: linking moves nobody.
  std::unordered_map<long long, Character*> firstAt;
  bool indexed = false;
  auto characterAt = [&](int column, int row) -> Character* {
    if (!indexed) {
      for (Character& c : characters) {
        // The row takes the upper 32 bits and the column the lower; the unsigned cast keeps a
        // negative column from spreading its sign into the row. Of several clones in one cell, the
        // first in the list is found.
        const long long key = (static_cast<long long>(c.Cells.Top) << 32) ^ static_cast<std::uint32_t>(c.Cells.Left);
        firstAt.try_emplace(key, &c);
      }
      indexed = true;
    }
    const long long key = (static_cast<long long>(row) << 32) ^ static_cast<std::uint32_t>(column);
    auto it = firstAt.find(key);
    return it == firstAt.end() ? nullptr : it->second;
  };
  const int margin = header.Width / 2;
  for (int r = 0; r + 1 < header.Height; ++r) {
    for (int c = 0; c < header.Width; ++c) {
      const CharacterData& upper = CellAt(grid, StageIndex(header, c, r)).Character;
      const CharacterData& lower = CellAt(grid, StageIndex(header, c, r + 1)).Character;
      if (upper.Graphic == 0 || lower.Graphic == 0) continue;
      if (lower.BlockLike != 1 || upper.BlockLike == 1 || upper.Flight != 0) continue;
      if (!IsFlagActive(SwitchMaskOf(upper.AppearSwitch)) ||
          !IsFlagActive(SwitchMaskOf(lower.AppearSwitch))) {
        continue;
      }
      Character* platform = characterAt(c + margin, r + 1 + kGridMarginRows);
      if (platform == nullptr) continue;
      Actor* rider = nullptr;
      if (upper.Kind == CharacterPlayer) {
        rider = &ThePlayer;
      } else if (upper.Kind == CharacterOther) {
        rider = characterAt(c + margin, r + kGridMarginRows);
      }
      if (rider == nullptr) continue;
      rider->Riding = 1;
      rider->Falling = 0;
      rider->RidingIdentity = platform->Identity;
      // RideCharacter measures the platform's first movement against this box, so it must hold the
      // platform's present place.
      rider->RiddenLast = HitBox{platform->X, platform->Y, platform->Right, platform->Bottom};
    }
  }
}

void PlayScene::SetTransparency(CharacterListRec& characters) {
  for (Character& c : characters) {
    // Transparent byte 2: seen only inside the character's territory.
    if (c.Definition.Transparent != 2) continue;
    const bool inside =
        c.CheckTrigger(ThePlayer, c.MoveTriggerLatch, c.MoveTriggerRange, c.MoveTriggerType);
    c.Transparent = inside ? 0 : 1;
  }
}

// The lists hold plain pointers into the character list, so they must be emptied before a listed
// character is destroyed. The player is entered before the characters.
void PlayScene::BuildFactionLists(CharacterListRec& characters) {
  EmptyFactionLists();
  BodyListAt(ThePlayer.Faction).push_back(&ThePlayer);
  for (Character& c : characters) BodyListAt(c.Faction).push_back(&c);
}

void PlayScene::ResetReplayLogs() {
  if (PlayMode != kPlayReplay) {
    // The last run is kept before its log is emptied; the other order would save an empty log. In
    // replay mode the log stays, as it is the one being played.
    PreviousReplay.Assign(CurrentReplay);
    CurrentReplay.Clear();
  }
  // A played-back replay starts again from its first word.
  CurrentReplay.Cursor = 0;
}
