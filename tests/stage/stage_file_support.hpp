#pragma once
// Helpers of the stage-file tests: stages built in memory, files as bytes,
// and a snapshot of the stage model to show that a failed load changed
// nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "stage/default_palette.hpp"
#include "stage/old_stage_file.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"
#include "support/temp_dir.hpp"

namespace kztest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
  std::string s = ReadFile(path);
  return Bytes(s.begin(), s.end());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t GetU32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{b.at(at + i)} << (8 * i);
  return v;
}

// The built-in palette and a new 32 x 15 stage in the globals.
inline void MakeFreshStage() {
  MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                     PaletteNames.ItemNames);
  NewStage(StageHeader, StageGrid, UndoGrid);
}

inline StageCell& GridCell(int x, int y) {
  return StageGrid.at(static_cast<std::size_t>(x + y * StageHeader.Width));
}

// A stage that exercises every part of the format: named palette entries
// with pages and texts, item texts (one of them empty), pages at index 11,
// unused bytes that are not zero and a switch mask of 0xDEADBEEF.
inline void MakeRichStage() {
  MakeFreshStage();
  std::strcpy(PaletteNames.BlockNames[3], "ﾌﾞﾛｯｸ");
  std::strcpy(PaletteNames.CharacterNames[2], "敵");
  std::strcpy(PaletteNames.ItemNames[64], "ソード");
  PaletteCells[5].Character.Pages[11].Type = 1;
  PaletteCells[5].Character.Pages[11].Unused7[1] = 0x5A;
  SetItemText(PaletteCells[7].Item, "パレットの文");
  PaletteCells[7].Item.Pages[3].UseKey = 4;

  StageHeader.Background = 3;
  StageHeader.TimeLimit = 120;
  StageHeader.InitialSwitches = 0x80000001u;
  StageHeader.AutoScrollX = -7;
  std::strcpy(StageHeader.BgmPath, "midi\\Stage01.mid");
  StageHeader.Unused300[2] = 0x11;
  StageHeader.Unused324[0] = 0x22;
  StageHeader.Unused392[63] = 0x33;
  StageHeader.Gravity = 0.25;
  SetHitCheckLevel(StageHeader, 14);
  StageHeader.ScrollMaxX = 12;

  StageCell& wall = GridCell(4, 4);
  wall.Block.Graphic = 9;
  wall.Block.SwitchMask = 0xDEADBEEFu;
  wall.Block.Unused12[3] = 0x44;

  StageCell& enemy = GridCell(6, 5);
  enemy.Character = PaletteCells[2].Character;
  enemy.Character.Unused17 = 0x55;
  enemy.Character.Unused27[5] = 0x66;
  enemy.Character.Pages[0].Type = 1;
  enemy.Character.Pages[0].Unused23[1] = 0x77;
  enemy.Character.Pages[11].Type = 8;
  enemy.Character.Pages[11].Speed = -3;

  StageCell& note = GridCell(7, 5);
  note.Item = PaletteCells[3].Item;
  SetItemText(note.Item, "メッセージです");
  note.Item.Unused31[2] = 0x88;
  note.Item.Pages[11].Type = 2;
  note.Item.Pages[11].UseKey = -2;

  StageCell& blank = GridCell(8, 5);
  blank.Item = PaletteCells[4].Item;
  SetItemText(blank.Item, "");  // an empty message: length 1

  // Parts with every page stored.
  StageCell& full = GridCell(9, 6);
  full.Character = PaletteCells[2].Character;
  full.Item = PaletteCells[3].Item;
  for (int i = 0; i < kPagesPerPart; ++i) {
    full.Character.Pages[i].Type = static_cast<std::int8_t>(1 + i % 5);
    full.Item.Pages[i].UseKey = static_cast<std::int8_t>(1 + i);
  }
}

// Everything a load may change, to compare before and after.
struct ModelSnapshot {
  StageHeaderRec header;
  CellVector grid;
  CellVector undo;
  CellVector palette;
  PaletteNameTables names;
  std::string version;

  static ModelSnapshot Take() {
    return ModelSnapshot{StageHeader, StageGrid, UndoGrid, PaletteCells, PaletteNames,
                         std::string(FileVersion, sizeof FileVersion)};
  }
  void ExpectUnchanged() const {
    EXPECT_TRUE(header == StageHeader);
    EXPECT_TRUE(grid == StageGrid);
    EXPECT_TRUE(undo == UndoGrid);
    EXPECT_TRUE(palette == PaletteCells);
    EXPECT_EQ(std::memcmp(&names, &PaletteNames, sizeof names), 0);
    EXPECT_EQ(version, std::string(FileVersion, sizeof FileVersion));
  }
};

inline bool SaveGlobals(const char* path, const InputLog* log = nullptr) {
  return WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                        PaletteNames.CharacterNames, PaletteNames.ItemNames, log, path);
}

inline int LoadGlobals(const char* path, InputLog* log = nullptr, int flag = 0) {
  return ReadStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                       PaletteNames.CharacterNames, PaletteNames.ItemNames, log, path, UndoGrid, flag);
}

inline bool SavePaletteGlobals(const char* path) {
  return WritePaletteFile(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                          PaletteNames.ItemNames, path);
}

inline int LoadPaletteGlobals(const char* path) {
  return ReadPaletteFile(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                         PaletteNames.ItemNames, path);
}

// Parses the bytes as they come through a pipe: a stream that cannot tell
// its size, as the loading thread may be given. The bytes are written from a
// thread of their own, so that any amount fits.
inline bool ParseFromPipe(const Bytes& bytes, bool oldFormat, std::string* reason) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  std::thread writer([&bytes, fd = fds[1]] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  std::FILE* f = ::fdopen(fds[0], "rb");
  bool ok = false;
  if (f) {
    LoadedStage loaded;
    ok = oldFormat ? ParseOldStageStream(f, -1, false, &loaded, reason)
                   : ParseStageStream(f, -1, false, &loaded, reason);
    std::fclose(f);
  } else {
    ::close(fds[0]);
  }
  writer.join();
  return ok;
}

// How far the process's resident memory rose above where it stood when the
// watch began, in KiB: the kernel's high-water mark, set back at the start.
class MemoryWatch {
 public:
  MemoryWatch() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = Status("VmRSS:");
  }
  long GrowthKib() const { return Status("VmHWM:") - start_; }

 private:
  static long Status(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return 0;
  }
  long start_ = 0;
};

}  // namespace kztest
