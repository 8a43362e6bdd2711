#pragma once
// Stage and replay files of the older format (extensions "stgk_" and "rplk_"
// and three digits): exactly 21 rows, a 304-byte header, shorter character
// and item heads and 24-byte action pages, some values numbered differently.
// They are read and converted into the current model, never written.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "stage/stage_file.hpp"
#include "stage/stage_model.hpp"

inline constexpr int kOldStageRows = 21;
inline constexpr std::size_t kOldHeaderBytes = 304;
inline constexpr std::size_t kOldCharacterHeadBytes = 21;
inline constexpr std::size_t kOldItemHeadBytes = 26;
inline constexpr std::size_t kOldPageBytes = 24;

struct OldActionPage {
  // 0..6 as the current page's 0..6, 7..19 as its 10..22, 20..23 unused.
  std::uint8_t Bytes[kOldPageBytes] = {};
};

struct OldStageHeader {
  std::int32_t Background = 0;
  std::int32_t WidthPx = 0;
  std::int32_t Width = 0;
  std::int32_t WidthShift = 0;
  std::int32_t TimeLimit = 0;
  std::uint32_t InitialSwitches = 0;
  std::int32_t AutoScrollX = 0;
  char BgmPath[kPathBytes] = {};
  std::int32_t StageFrameRate = 0;  // 0 in a file is read as 60
  std::uint8_t Unused292[12] = {};
};

struct OldCharacterPart {
  std::uint8_t Head[kOldCharacterHeadBytes] = {};  // bytes 0..20 of a CharacterData
  OldActionPage Pages[kPagesPerPart];
};

struct OldItemPart {
  // Bytes 0..15 as an ItemData's, then the text length, four ignored bytes,
  // the pause flag (24) and the sound (25).
  std::uint8_t Head[kOldItemHeadBytes] = {};
  std::int32_t TextLength = 0;
  ItemText Text;
  OldActionPage Pages[kPagesPerPart];
};

struct OldStageCell {
  BlockData Block;
  OldCharacterPart Character;
  OldItemPart Item;
};
using OldCellVector = std::vector<OldStageCell>;

// An older file as it was read, before conversion.
struct OldStageData {
  char Version[4] = {};
  OldStageHeader Header;
  OldCellVector Grid;     // Width x 21
  OldCellVector Palette;  // 65 entries
  PaletteNameTables Names;
  InputLog Log;
  bool HasLog = false;
};

// Reads an older file whole; false with the reason at the first fault.
bool ReadOldStageData(std::FILE* stream, long long size, bool wantLog, OldStageData* out,
                      std::string* reason);

// The conversion steps, each on one record.
void ConvertOldHeader(StageHeaderRec& header, const OldStageHeader& old);
void ConvertOldCell(StageCell& cell, const OldStageCell& old);
void ConvertOldPage(ActionPage& page, const OldActionPage& old);
void UpgradeOldCellValues(StageCell& cell);

// Turns an older file into a current stage. Its palette is the editor's
// default palette (its names replace those of the file), read here; what that
// reset must do besides is left in out->Reset for the main thread.
bool ConvertOldStage(OldStageData& old, LoadedStage* out, std::string* reason);

// Read and convert, from a path or from a stream holding size bytes.
bool ParseOldStageFile(const char* path, bool wantLog, LoadedStage* out, std::string* reason);
bool ParseOldStageStream(std::FILE* stream, long long size, bool wantLog, LoadedStage* out,
                         std::string* reason);

// The same arguments and result as ReadStageFile, for a path of the older
// format.
int ReadOldStageFile(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                     PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                     PaletteNameTable& itemNames, InputLog* log, const char* path,
                     CellVector& undoGrid, int flag);
