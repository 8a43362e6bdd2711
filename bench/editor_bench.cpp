// What one press of the pen or the fill costs on the largest stage: the undo
// snapshot of 512 x 512 cells (a message in every fourth item), the undo
// that restores it, and a fill that covers a uniform stage.
#include <benchmark/benchmark.h>

#include "core/menu_cursor.hpp"
#include "editor/edit_scene.hpp"
#include "editor/edit_work.hpp"
#include "game/game_globals.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"

namespace {

void MakeBigStage() {
  static bool made = false;
  if (made) return;
  made = true;
  plat::fake::InstallFakes();
  MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                     PaletteNames.ItemNames);
  NewStage(StageHeader, StageGrid, UndoGrid);
  SetStageWidth(StageHeader, StageGrid, 512, UndoGrid);
  SetStageHeight(StageHeader, StageGrid, 512, UndoGrid);
}

// Characters and items everywhere, a message in every fourth item.
void FillWithObjects() {
  MakeBigStage();
  CharacterData character = PaletteCells[2].Character;
  character.Kind = CharacterOther;
  character.Pages[0].Type = 1;
  ItemData item = PaletteCells[3].Item;
  item.Pages[1].Type = 2;
  ItemData withText = item;
  SetItemText(withText, "a message of some length for the item");
  for (std::size_t i = 0; i < StageGrid.size(); ++i) {
    StageCell& cell = StageGrid[i];
    cell.Block = PaletteCells[4].Block;
    if (cell.Character.Kind != CharacterPlayer) cell.Character = character;
    cell.Item = i % 4 == 0 ? withText : item;
  }
}

void MakeUniform() {
  MakeBigStage();
  for (StageCell& cell : StageGrid) {
    cell.Block = PaletteCells[1].Block;
    FreeItemText(cell.Item);
  }
}

// The scene as the edit screen runs it, on the blocks layer, the cursor on
// cell (0, 0); it leaves the stage alone when it goes.
struct Editor {
  Editor() {
    TestPlayFlag = 1;
    scene.Mode = EditMode::EditBlocks;
    MainCursor.Column = 0;
    MainCursor.Row = 0;
  }
  EditScene scene;
};

void BM_SaveUndo(benchmark::State& state) {
  FillWithObjects();
  Editor editor;
  for (auto _ : state) {
    editor.scene.SaveUndo();
    benchmark::DoNotOptimize(UndoGrid.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(StageGrid.size()));
}

void BM_SaveUndoThenUndo(benchmark::State& state) {
  FillWithObjects();
  Editor editor;
  for (auto _ : state) {
    editor.scene.SaveUndo();
    editor.scene.Undo(StageGrid);
    benchmark::DoNotOptimize(StageGrid.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(StageGrid.size()));
}

// The fill's own work: each round paints the uniform stage with the other block.
void BM_FloodFillUniform(benchmark::State& state) {
  MakeUniform();
  Editor editor;
  EditScene& s = editor.scene;
  const std::size_t cells = StageGrid.size();
  int round = 0;
  for (auto _ : state) {
    EditWork.PenPattern.Blocks[0][0] = PaletteCells[round % 2 == 0 ? 2 : 1].Block;
    s.FillSource = StageGrid[0].Block;
    s.FillMap.reset(new std::uint8_t[cells]());
    s.FloodFillStep(0, 0, 0, 0);
    s.FillMap.reset();
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
}

// A whole fill press: the undo snapshot, then the fill.
void BM_FillPress(benchmark::State& state) {
  MakeUniform();
  Editor editor;
  EditWork.MouseState.LeftPressed = 1;
  int round = 0;
  for (auto _ : state) {
    EditWork.PenPattern.Blocks[0][0] = PaletteCells[round % 2 == 0 ? 2 : 1].Block;
    editor.scene.FillTool();
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(StageGrid.size()));
}

BENCHMARK(BM_SaveUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUndoThenUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFillUniform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPress)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
