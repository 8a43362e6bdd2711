// make_fuzz_seeds DIR: writes the seed corpus with the program's writers.
// make_fuzz_seeds --check DIR: every seed must be read by its reader.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"

namespace fs = std::filesystem;
using Bytes = std::string;

namespace {

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Seed(const fs::path& dir, const char* name, kzfuzz::Reader reader, const Bytes& file) {
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.put(static_cast<char>(reader));
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

// The writers take the program's paths; a plain name in the current folder.
Bytes WrittenStage(const fs::path& dir, const InputLog* log) {
  const fs::path tmp = dir / "written.tmp";
  const std::string path = tmp.string();
  if (!WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                      PaletteNames.CharacterNames, PaletteNames.ItemNames, log, path.c_str())) {
    return {};
  }
  Bytes b = ReadAll(tmp);
  fs::remove(tmp);
  return b;
}

void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}

// An older-format stage 16 cells wide with a player, an enemy with a page
// and an item with a message; with a log when asked.
Bytes OldStage(bool log) {
  Bytes b("050", 4);
  b += Bytes(3 * 2080 + 65 * 16, '\0');
  for (int i = 0; i < 65; ++i) {
    Bytes head(21, '\0');
    head[1] = static_cast<char>(i);
    b += head;
    U32(b, 0);
  }
  for (int i = 0; i < 65; ++i) {
    b += Bytes(26, '\0');
    U32(b, 0);
    U32(b, 0);
  }
  Bytes header(304, '\0');
  header[8] = 16;
  header[4] = 0x00;
  header[5] = 0x02;  // 512 pixels
  header[12] = 4;
  b += header;
  for (int i = 0; i < 16 * 21; ++i) {
    Bytes block(16, '\0');
    if (i % 16 == 0 || i >= 16 * 20) block[0] = 1;
    b += block;
  }
  U32(b, 2);
  b += Bytes("\x01\x00\x13\x00", 4);
  Bytes player(21, '\0');
  player[1] = 1;
  b += player;
  U32(b, 0);
  b += Bytes("\x05\x00\x0a\x00", 4);
  Bytes enemy(21, '\0');
  enemy[1] = 7;
  enemy[4] = 3;
  b += enemy;
  U32(b, 1);
  U32(b, 0);
  Bytes page(24, '\0');
  page[0] = 6;
  page[10] = 15;
  b += page;
  U32(b, 1);
  b += Bytes("\x03\x00\x03\x00", 4);
  Bytes item(26, '\0');
  item[0] = 4;
  item[24] = 1;
  b += item;
  U32(b, 4);
  b += Bytes("old", 4);
  U32(b, 0);
  if (log) {
    U32(b, 2);
    U32(b, 0x00010002u);
    U32(b, 5);
  }
  return b;
}

int Write(const fs::path& dir) {
  MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames, PaletteNames.ItemNames);
  NewStage(StageHeader, StageGrid, UndoGrid);
  bool ok = Seed(dir, "fresh_stage", kzfuzz::kStage, WrittenStage(dir, nullptr));

  // A richer stage: texts, pages, names.
  std::strcpy(PaletteNames.ItemNames[3], "key");
  PaletteCells[4].Character.Pages[11].Type = 1;
  SetItemText(PaletteCells[5].Item, "palette text");
  StageCell& enemy = StageGrid[5 + 5 * 32];
  enemy.Character = PaletteCells[2].Character;
  enemy.Character.Pages[0].Type = 3;
  enemy.Character.Pages[7].UseKey = 2;
  StageCell& note = StageGrid[7 + 5 * 32];
  note.Item = PaletteCells[3].Item;
  SetItemText(note.Item, "hello");
  note.Item.Pages[2].Type = 2;
  StageGrid[9 + 9 * 32].Block.SwitchMask = 0xDEADBEEFu;
  ok = ok && Seed(dir, "rich_stage", kzfuzz::kStage, WrittenStage(dir, nullptr));
  const InputLog log = {1, 2, 0x00030004u, 0xFFFFFFFFu};
  ok = ok && Seed(dir, "replay", kzfuzz::kReplay, WrittenStage(dir, &log));

  const fs::path tmp = dir / "palette.tmp";
  ok = ok && WritePaletteFile(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                              PaletteNames.ItemNames, tmp.string().c_str());
  ok = ok && Seed(dir, "palette", kzfuzz::kPalette, ReadAll(tmp));
  fs::remove(tmp);
  ok = ok && Seed(dir, "old_stage", kzfuzz::kOldStage, OldStage(false));
  ok = ok && Seed(dir, "old_replay", kzfuzz::kOldReplay, OldStage(true));
  if (!ok) std::fprintf(stderr, "make_fuzz_seeds: cannot write the seeds in %s\n", dir.c_str());
  return ok ? 0 : 1;
}

int Check(const fs::path& dir) {
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string()[0] == '.') continue;
    const Bytes b = ReadAll(entry.path());
    std::string reason;
    if (!kzfuzz::ReadInput(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), &reason)) {
      std::fprintf(stderr, "make_fuzz_seeds: %s is not read: %s\n", entry.path().c_str(), reason.c_str());
      return 1;
    }
    ++seeds;
  }
  return seeds >= 6 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR | --check DIR\n");
    return 2;
  }
  return Write(argv[1]);
}
