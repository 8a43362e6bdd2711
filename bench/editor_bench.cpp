// What one press of the pen or the fill costs on the largest stage: the undo
// snapshot of 512 x 512 cells (a message in every fourth item), the undo
// that restores it, and a fill that covers a uniform stage. And one frame of
// the edit screen on that stage full of characters and items, with the
// program folder's pictures, under DirectDraw (argument 0) and Direct3D (1),
// both at 32 bits in a window, on the platform fakes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "core/main_window.hpp"
#include "core/menu_cursor.hpp"
#include "editor/edit_scene.hpp"
#include "editor/edit_work.hpp"
#include "game/game_globals.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/display_setup.hpp"
#include "gfx/font.hpp"
#include "gfx/palette.hpp"
#include "gfx/surface.hpp"
#include "gfx/transmit.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"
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
    // Switches and groups in use, for the strip's scan to mark.
    cell.Item.SwitchOperation = static_cast<std::int8_t>(i % 3);
    cell.Item.SwitchNumber = static_cast<std::int8_t>(i % 33);
    if (cell.Character.Kind != CharacterPlayer) {
      cell.Character.Group = static_cast<std::int8_t>(i % 127);
    }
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

plat::LResult Quiet(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

// The display and the editor's sheets from the program folder beside the
// benchmarks' own, made again when the back end changes.
struct EditDisplay {
  int direct3D = -1;
  void Start(int d3d) {
    if (direct3D == d3d) return;
    Stop();
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::current_path(exe.parent_path().parent_path() / "game");
    plat::fake::InstallFakes();
    plat::RegisterWindowClass("Morvala", Quiet);
    MainWindow = MainWindowLive = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
    DDInit(d3d, MainWindow, 640, 480, 32, 0, 1, 1, 60, 0, SurfaceSlots, BitmapList, kBitmapCount,
           0);
    if (d3d) LinkDerivedSlots();
    DDLoadPaletteFromFile(BasePalette, "bmp\\Palette.bmp", 1);
    std::copy(std::begin(BasePalette), std::end(BasePalette), std::begin(ScreenPalette));
    DDSetTransmit("bmp\\Palette.bmp");
    DDCreateSurfaceFromBitmapList(SurfaceSlots, EditorSurfaceIds, kEditorSurfaceCount);
    if (DefaultFontDesc.fastMode == 2) DefaultFontDesc.fastMode = d3d ? 0 : 1;
    CreateFonts(&MainFont, &DefaultFontDesc, 1);
    direct3D = d3d;
  }
  void Stop() {
    if (direct3D < 0) return;
    ResetFontState();
    for (int id : EditorSurfaceIds) DDReleaseSurface(&SurfaceSlots[id]);
    DDRelease();
    direct3D = -1;
  }
};

// The items layer over the middle of the stage, the mouse resting in the
// view: the view's 300 cells of blocks, characters and items, the palette,
// the buttons and the switch strip's scan of all 262,144 cells.
void BM_EditScreenFrame(benchmark::State& state) {
  FillWithObjects();
  static EditDisplay display;
  display.Start(static_cast<int>(state.range(0)));
  Editor editor;
  EditScene& s = editor.scene;
  s.Mode = EditMode::EditItems;
  s.ViewX = 240;
  s.ViewY = 240;
  EditWork.PatternEntry = 3;
  plat::fake::Input().mouse = plat::Point{200, 200};
  for (auto _ : state) {
    s.EditScreen();
    benchmark::DoNotOptimize(BackBuffer.lpDT);
  }
}

BENCHMARK(BM_SaveUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUndoThenUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFillUniform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
