// make_fuzz_seeds SEEDS PROGRAM_FOLDER: writes every target's seed corpus in
// SEEDS/NAME, made by the program's own writers or taken from the program
// folder tools/assetgen wrote (sounds, music, pictures, System.ini).
// make_fuzz_seeds --check SEEDS: every seed must be read by its reader.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/system_ini.hpp"
#include "fuzz_input.hpp"
#include "platform/bitmap.hpp"
#include "stage/default_palette.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"
#include "stage/version.hpp"

namespace fs = std::filesystem;
using Bytes = std::string;
using kzfuzz::Target;

namespace {

// Check walks this list, so a target left out of it would have its seeds go unchecked.
constexpr Target kTargets[] = {Target::kStageReaders, Target::kWaveFile,      Target::kMidiFile,
                               Target::kBitmap,       Target::kStartSettings, Target::kSettingsFiles};

// A file that cannot be opened gives empty bytes, not an error.
Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes seeds below one root, a folder for each target. A failure is printed and remembered in
// ok_ while the run goes on, so a single run reports all failed seeds and Ok gives the verdict at
// the end.
class Seeds {
 public:
  explicit Seeds(const fs::path& root) : root_(root) {}

  // A seed of a target that takes no selector byte.
  void Add(Target target, const std::string& name, const Bytes& file) { Write(target, name, file); }
  // A seed of a target whose first byte names the reader.
  void Add(Target target, const std::string& name, std::uint8_t selector, const Bytes& file) {
    Write(target, name, Bytes(1, static_cast<char>(selector)) + file);
  }
  bool Ok() const { return ok_; }

 private:
  void Write(Target target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = root_ / kzfuzz::TargetName(target);
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Having nothing to write counts as a failure too, even when the empty file itself could be
    // made.
    if (bytes.empty() || !out) {
      std::fprintf(stderr, "make_fuzz_seeds: cannot write the seed %s\n", (dir / name).c_str());
      ok_ = false;
    }
  }

  fs::path root_;
  bool ok_ = true;
};

// A file one of the program's writers made in the scratch folder, taken away.
Bytes Written(const char* hostPath) {
  Bytes b = ReadAll(hostPath);
  fs::remove(hostPath);
  return b;
}

// Writes the stage and palette globals as they stand at the call; a null log gives a plain stage,
// any other a replay. Returns empty bytes when the writer fails.
Bytes WrittenStage(const InputLog* log) {
  if (!WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                      PaletteNames.CharacterNames, PaletteNames.ItemNames, log, "written.tmp")) {
    return {};
  }
  return Written("written.tmp");
}

// Appends the low byte first whatever the host's byte order: 0x00010002 becomes 02 00 01 00.
void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}

// An older-format stage 16 cells wide with a player, an enemy with a page
// and an item with a message; with a log when asked. No writer of the
// program makes this format, so it is laid out here.
Bytes OldStage(bool log) {
  // The length 4 takes in the zero that ends the literal.
  Bytes b("050", 4);
  b += Bytes(3 * 2080 + 65 * 16, '\0');
  // One record for each of the 65 palette entries: 21 bytes carrying the index, then a page count
  // of zero, so no page follows.
  for (int i = 0; i < 65; ++i) {
    Bytes head(21, '\0');
    head[1] = static_cast<char>(i);
    b += head;
    U32(b, 0);
  }
  // The item entries take 26 bytes, then a text length of zero and a page count of zero.
  for (int i = 0; i < 65; ++i) {
    b += Bytes(26, '\0');
    U32(b, 0);
    U32(b, 0);
  }
  Bytes header(304, '\0');
  header[8] = 16;
  // Bytes 4 and 5 hold the width low byte first: 0x0200 is 512 pixels, or 16 cells of 32. It has
  // to agree with the 16 cells a row written below.
  header[4] = 0x00;
  header[5] = 0x02;  // 512 pixels
  header[12] = 4;
  b += header;
  // Row by row, 16 cells in each of 21 rows. The left column and the last row, cells 320 to 335,
  // are marked: 21 + 16 - 1 = 36 cells.
  for (int i = 0; i < 16 * 21; ++i) {
    Bytes block(16, '\0');
    if (i % 16 == 0 || i >= 16 * 20) block[0] = 1;
    b += block;
  }
  // The number of characters placed: the player and the enemy. It must match the records that
  // follow, or everything after them is read out of step.
  U32(b, 2);
  // Two 16-bit numbers, low byte first: column 1, row 19, just above the marked last row. The
  // explicit length is needed because the zeros would end the string early.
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
  // One page, so the 24 bytes of page are appended below; the player's count of zero had none.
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
  // The text length counts the closing zero: three letters and the zero make 4.
  U32(b, 4);
  b += Bytes("old", 4);
  U32(b, 0);
  // A replay is the same stage with the log behind it: the number of entries, here 2, then each
  // entry as 32 bits.
  if (log) {
    U32(b, 2);
    U32(b, 0x00010002u);
    U32(b, 5);
  }
  return b;
}

// The seeds are built one on another in the stage globals: the rich stage changes the fresh one,
// the replay and the palette are written from the rich state, and the wide stage is that state
// resized. Moving a step changes the content of the seeds after it.
void StageSeeds(Seeds& seeds) {
  MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames, PaletteNames.ItemNames);
  NewStage(StageHeader, StageGrid, UndoGrid);
  seeds.Add(Target::kStageReaders, "fresh_stage", kzfuzz::kStage, WrittenStage(nullptr));

  // A richer stage: texts, pages, names.
  std::strcpy(PaletteNames.ItemNames[3], "key");
  PaletteCells[4].Character.Pages[11].Type = 1;
  SetItemText(PaletteCells[5].Item, "palette text");
  // The grid is stored row by row, so column 5 of row 5 in a stage 32 cells wide is cell 5 + 5 *
  // 32 = 165.
  StageCell& enemy = StageGrid[5 + 5 * 32];
  enemy.Character = PaletteCells[2].Character;
  enemy.Character.Pages[0].Type = 3;
  enemy.Character.Pages[7].UseKey = 2;
  StageCell& note = StageGrid[7 + 5 * 32];
  note.Item = PaletteCells[3].Item;
  SetItemText(note.Item, "hello");
  note.Item.Pages[2].Type = 2;
  StageGrid[9 + 9 * 32].Block.SwitchMask = 0xDEADBEEFu;
  const Bytes rich = WrittenStage(nullptr);
  seeds.Add(Target::kStageReaders, "rich_stage", kzfuzz::kStage, rich);
  // Selector 0 + 5 = 5: ReadStage takes 5 % 5 = 0, the same stage reader, but passes -1 as the
  // size.
  seeds.Add(Target::kStageReaders, "rich_stage_unknown_size", kzfuzz::kStage + kzfuzz::kUnknownSize, rich);
  const InputLog log = {1, 2, 0x00030004u, 0xFFFFFFFFu};
  seeds.Add(Target::kStageReaders, "replay", kzfuzz::kReplay, WrittenStage(&log));

  WritePaletteFile(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                   PaletteNames.ItemNames, "palette.tmp");
  seeds.Add(Target::kStageReaders, "palette", kzfuzz::kPalette, Written("palette.tmp"));

  // 64 x 20: wider than 32 cells, taller than 15, with parts past column 32.
  SetStageWidth(StageHeader, StageGrid, 64, UndoGrid);
  SetStageHeight(StageHeader, StageGrid, 20, UndoGrid);
  // After the resize a row is 64 cells long, so indexes computed with 32 would hit other cells:
  // column 50 of row 18 is 50 + 18 * 64 = 1202.
  StageCell& far = StageGrid[50 + 18 * 64];
  far.Character = PaletteCells[2].Character;
  far.Character.Pages[3].Type = 4;
  // The very last cell, 63 + 19 * 64 = 1279 of 1280, so a reader that stops short would miss it.
  StageCell& farNote = StageGrid[63 + 19 * 64];
  farNote.Item = PaletteCells[3].Item;
  SetItemText(farNote.Item, "far away");
  StageGrid[40 + 2 * 64].Block.Graphic = 5;
  seeds.Add(Target::kStageReaders, "wide_stage", kzfuzz::kStage, WrittenStage(nullptr));

  seeds.Add(Target::kStageReaders, "old_stage", kzfuzz::kOldStage, OldStage(false));
  seeds.Add(Target::kStageReaders, "old_stage_unknown_size", kzfuzz::kOldStage + kzfuzz::kUnknownSize, OldStage(false));
  seeds.Add(Target::kStageReaders, "old_replay", kzfuzz::kOldReplay, OldStage(true));
}

// Files of the program folder with the extension, up to a size.
int FolderSeeds(Seeds& seeds, Target target, const fs::path& folder, const char* extension,
                std::uintmax_t maxBytes) {
  int n = 0;
  std::error_code ec;
  // With the error code, a folder that does not exist gives an empty walk instead of an exception,
  // and ends in the message below.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().extension() != extension || e.file_size() > maxBytes) continue;
    seeds.Add(target, "assetgen_" + std::to_string(n++) + extension, ReadAll(e.path()));
  }
  if (n == 0) std::fprintf(stderr, "make_fuzz_seeds: no %s file in %s\n", extension, folder.c_str());
  return n;
}

// Small pictures of every depth through the program's BMP writer.
void BitmapSeeds(Seeds& seeds) {
  struct Depth {
    int bits;
    std::uint32_t red, green, blue;
  };
  // The two 16-bit rows are the 5-5-5 and 5-6-5 layouts; the other depths leave the masks at zero.
  const Depth depths[] = {{1, 0, 0, 0},           {4, 0, 0, 0},      {8, 0, 0, 0},
                          {16, 0x7C00, 0x03E0, 0x001F}, {16, 0xF800, 0x07E0, 0x001F},
                          {24, 0, 0, 0},          {32, 0, 0, 0}};
  for (const Depth& d : depths) {
    plat::Bitmap b = plat::Bitmap::Make(5, 3, d.bits);
    b.redMask = d.red, b.greenMask = d.green, b.blueMask = d.blue;
    // The casts keep the low byte, so entry 100 becomes 44, 244, 188 (300, 500 and 700 modulo
    // 256).
    for (std::size_t i = 0; i < b.colors.size(); ++i) {
      b.colors[i] = plat::RgbQuad{static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i * 5),
                                  static_cast<std::uint8_t>(i * 7), 0};
    }
    // A fixed pattern, so every run makes the same pictures: byte 0 is 11, byte 1 is 48, and byte
    // 7 is 270 - 256 = 14.
    for (std::size_t i = 0; i < b.bits.size(); ++i) b.bits[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::vector<std::uint8_t> file = plat::EncodeBitmap(b);
    // The green mask keeps the two 16-bit pictures apart, as written_16_992.bmp and
    // written_16_2016.bmp; the depth alone would make the second overwrite the first.
    const std::string name = "written_" + std::to_string(d.bits) + "_" + std::to_string(d.green) + ".bmp";
    seeds.Add(Target::kBitmap, name, Bytes(file.begin(), file.end()));
  }
}

void StartSettingsSeeds(Seeds& seeds, const fs::path& program) {
  seeds.Add(Target::kStartSettings, "assetgen_System.ini", kzfuzz::kSystemIni, ReadAll(program / "System.ini"));
  for (const BootSettingsRec& boot : {BootSettingsRec{1, 0}, BootSettingsRec{0, 1}}) {
    WriteBootFile(&boot);
    seeds.Add(Target::kStartSettings, "Boot_" + std::to_string(boot.DrawingMode) + ".dat", kzfuzz::kBootFile,
              Written("user_data/Boot.dat"));
  }
}

void SettingsFileSeeds(Seeds& seeds) {
  // The program only reads the construction settings; the record as the
  // program's defaults have it, with the frame-rate override on.
  Bytes construction(AppVersion, 4);
  const ConstructionRec c;
  // The order here is the order in the file: fourteen 32-bit values, 56 bytes. The last two switch
  // the override on and set a rate of 30, inside the 1 to 1000 that ReadSettingsFile checks.
  for (std::int32_t v : {c.MusicOn, c.TitleWorldCourse, c.TitleHellStages, c.TitleUserStage, c.WorldCount,
                         c.HellStageCount, c.LivesWorld, c.LivesHell, c.LivesUser, c.HideFieldWhilePaused,
                         c.OpenAllWorlds, c.OpenAllHellStages, 1, 30}) {
    U32(construction, static_cast<std::uint32_t>(v));
  }
  construction += Bytes(sizeof c.Unused56, '\0');
  seeds.Add(Target::kSettingsFiles, "Construction.cnstkx", kzfuzz::kConstruction, construction);

  EditConfigRec config;
  // snprintf cuts a long path to the array and always ends it with a zero, as ReadSettingsFile
  // demands.
  std::snprintf(config.DefaultPalettePath, sizeof config.DefaultPalettePath, "%s", kDefaultPalettePath);
  WriteEditConfig(config, kEditConfigPath);
  seeds.Add(Target::kSettingsFiles, "EditConfig.edtkx", kzfuzz::kEditConfig, Written("user_data/EditConfig.edtkx"));

  PlayRecordRec record;
  // Both open counts must be at least 1 and at most kCourseTableSize, or the --check run would
  // abort on this seed.
  record.WorldsOpen = 3;
  record.HellOpen = 2;
  record.BestWorld[0] = 12345;
  record.HellCleared[1] = 1;
  WritePlayRecord(record);
  seeds.Add(Target::kSettingsFiles, "Record.rec", kzfuzz::kPlayRecord, Written("user_data/Record.rec"));

  CurrentStageFilesRec files;
  // Must stay the same path as in ReadSettingsFile, as the seed is fetched from the file it stands
  // for.
  std::snprintf(files.ScorePath, sizeof files.ScorePath, "%s", "user_data\\stgk\\s.");
  files.UserStageBestScore = 98765;
  WriteStageScore(files);
  seeds.Add(Target::kSettingsFiles, "s.erc", kzfuzz::kStageScore, Written("user_data/stgk/s.erc"));
}

int Write(const fs::path& root, const fs::path& program) {
  // Tested before anything is removed, so a wrong folder name leaves the existing corpus
  // untouched.
  if (!fs::exists(program / "System.ini")) {
    std::fprintf(stderr,
                 "make_fuzz_seeds: %s is no program folder; build the project first (tools/assetgen "
                 "writes it) or name another with -DKZ_PROGRAM_FOLDER\n",
                 program.c_str());
    return 1;
  }
  // Everything under the root goes, including inputs a fuzzer may have added there, so no seed of
  // an earlier run is left behind.
  fs::remove_all(root);
  fs::create_directories(root);
  // Both paths are made absolute while the starting folder is still current; after
  // EnterScratchFolder a relative one would point into the scratch folder.
  const fs::path seedsRoot = fs::absolute(root);
  const fs::path programRoot = fs::absolute(program);
  kzfuzz::EnterScratchFolder();  // the writers write by the program's relative paths
  Seeds seeds(seedsRoot);
  StageSeeds(seeds);
  bool found = FolderSeeds(seeds, Target::kWaveFile, programRoot / "wave", ".wav", 16 << 10) > 0;
  // The call stands before "&& found" so that this search runs, and reports its own missing files,
  // even when an earlier one found nothing.
  found = FolderSeeds(seeds, Target::kMidiFile, programRoot / "midi", ".mid", 16 << 10) > 0 && found;
  found = FolderSeeds(seeds, Target::kBitmap, programRoot / "bmp", ".bmp", 64 << 10) > 0 && found;
  BitmapSeeds(seeds);
  StartSettingsSeeds(seeds, programRoot);
  SettingsFileSeeds(seeds);
  return seeds.Ok() && found ? 0 : 1;
}

// Stops at the first seed its reader refuses. A seed that is read but breaks a promise aborts the
// process inside RunInput instead of returning 1.
int Check(const fs::path& root) {
  const fs::path seedsRoot = fs::absolute(root);
  kzfuzz::EnterScratchFolder();
  for (Target target : kTargets) {
    int count = 0;
    std::error_code ec;
    // A missing folder gives no entries and is caught by the count below.
    for (const auto& entry : fs::directory_iterator(seedsRoot / kzfuzz::TargetName(target), ec)) {
      const Bytes b = ReadAll(entry.path());
      std::string reason;
      if (!kzfuzz::RunInput(target, reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), &reason)) {
        std::fprintf(stderr, "make_fuzz_seeds: %s is not read: %s\n", entry.path().c_str(), reason.c_str());
        return 1;
      }
      ++count;
    }
    if (count == 0) {
      std::fprintf(stderr, "make_fuzz_seeds: no seed for %s\n", kzfuzz::TargetName(target));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested first because both forms have three arguments; "--check" would otherwise be taken for
  // the seeds folder.
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds SEEDS PROGRAM_FOLDER | --check SEEDS\n");
    // Wrong usage exits with 2, a failed run with 1.
    return 2;
  }
  return Write(argv[1], argv[2]);
}
