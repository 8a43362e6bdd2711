// Reading and writing a 512 x 512 stage full of characters and items, beside
// reading and writing the same number of bytes with plain fread and fwrite,
// and the reference of the read: making a grid of that many cells once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/fakes.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"

namespace {

namespace fs = std::filesystem;

// The folder is made on the first call and its path kept for the rest of the run. The process id
// in the name keeps two runs at the same time from sharing files.
const fs::path& Folder() {
  static const fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("kz_stage_bench_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

std::string StagePath() { return (Folder() / "big.stgkx443").string(); }
std::string PlainPath() { return (Folder() / "plain.bin").string(); }

// Every cell holds a character with two pages and an item with a message
// and a page.
void MakeBigStage() {
  // The stage lives in globals shared by the benchmarks, so it is built once per process and later
  // calls return at once.
  static bool made = false;
  if (made) return;
  made = true;
  plat::fake::InstallFakes();
  // The palette has to be filled first, because the character, item and block copied into the
  // cells below come from it.
  MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames, PaletteNames.ItemNames);
  NewStage(StageHeader, StageGrid, UndoGrid);
  SetStageWidth(StageHeader, StageGrid, 512, UndoGrid);
  SetStageHeight(StageHeader, StageGrid, 512, UndoGrid);
  // The undo grid is not handed to WriteStageFile, so its cells are dropped before the stage is
  // filled.
  UndoGrid.clear();
  CharacterData character = PaletteCells[2].Character;
  character.Pages[0].Type = 1;
  character.Pages[5].Type = 3;
  ItemData item = PaletteCells[3].Item;
  SetItemText(item, "message");
  item.Pages[1].Type = 2;
  for (StageCell& cell : StageGrid) {
    cell.Block = PaletteCells[4].Block;
    // A cell already holding the player keeps it; its block and item are still replaced.
    if (cell.Character.Kind != CharacterPlayer) cell.Character = character;
    cell.Item = item;
  }
}

// Builds the stage and writes it once, then remembers the size of the file. The read benchmark
// relies on this call to have a file to open, so it works even when a filter leaves the write
// benchmark out.
std::size_t FileBytes() {
  MakeBigStage();
  static const std::size_t bytes = [] {
    WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                   PaletteNames.ItemNames, nullptr, StagePath().c_str());
    return static_cast<std::size_t>(fs::file_size(StagePath()));
  }();
  return bytes;
}

void BM_WriteStageFile(benchmark::State& state) {
  // Called before the loop, so that building the stage and the first write are not timed.
  const std::size_t bytes = FileBytes();
  for (auto _ : state) {
    const bool ok = WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                                   PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr, StagePath().c_str());
    if (!ok) state.SkipWithError("the stage could not be written");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReadStageFile(benchmark::State& state) {
  const std::size_t bytes = FileBytes();
  for (auto _ : state) {
    // Declared inside the loop, so each pass also pays for making and freeing the grid, the cost
    // that BM_AllocateAndFillGrid measures alone.
    LoadedStage loaded;
    std::string reason;
    if (!ParseStageFile(StagePath().c_str(), false, &loaded, &reason)) state.SkipWithError("the stage could not be read");
    benchmark::DoNotOptimize(loaded.Grid.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_FwriteSameBytes(benchmark::State& state) {
  const std::vector<char> data(FileBytes(), 'x');
  for (auto _ : state) {
    std::FILE* f = std::fopen(PlainPath().c_str(), "wb");
    // A failed open skips the fwrite, and the fclose below is guarded for the same reason. Closing
    // stays within the timed part because it flushes what stdio still buffers.
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) state.SkipWithError("fwrite failed");
    if (f) std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_FreadSameBytes(benchmark::State& state) {
  std::vector<char> data(FileBytes());
  {
    // The file is written here, untimed, so this benchmark does not need BM_FwriteSameBytes to
    // have run before it.
    std::FILE* f = std::fopen(PlainPath().c_str(), "wb");
    if (f) {
      std::fwrite(data.data(), 1, data.size(), f);
      std::fclose(f);
    }
  }
  for (auto _ : state) {
    std::FILE* f = std::fopen(PlainPath().c_str(), "rb");
    if (!f || std::fread(data.data(), 1, data.size(), f) != data.size()) state.SkipWithError("fread failed");
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// Allocating a grid of 512 x 512 empty cells, every byte of it written
// once, and giving it back: what a read cannot do without.
void BM_AllocateAndFillGrid(benchmark::State& state) {
  const std::size_t cells = 512 * 512;
  for (auto _ : state) {
    CellVector grid(cells);
    benchmark::DoNotOptimize(grid.data());
    // With the pointer escaped above, this makes the compiler assume the cells are read, so it
    // cannot drop the fill as dead stores.
    benchmark::ClobberMemory();
  }
  // 512 x 512 is 262,144 cells, so each pass counts 262,144 times the size of one StageCell.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cells * sizeof(StageCell)));
}

BENCHMARK(BM_WriteStageFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStageFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllocateAndFillGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows; anything left over ends the program before a stage or
  // folder is made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  // Folder() creates the folder here if no benchmark asked for it. The error code keeps a failed
  // removal from throwing.
  fs::remove_all(Folder(), ec);
  return 0;
}
