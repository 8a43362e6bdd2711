#pragma once
// Stage, replay and palette files. A stage file is the version text, the
// palette section, the header, every cell's block part and then counted lists
// of the characters and items in compact form (only the action pages in use);
// a replay file adds the input words of one attempt; a palette file is the
// version text and the palette section alone.
//
// Reading is done in two steps so that a bad file changes nothing: the file
// is parsed whole into a LoadedStage, and only a complete parse is moved into
// the stage model. The parse touches no global and shows no box, so it can
// run on the loading thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "stage/default_palette.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_model.hpp"

class ByteReader;
class ByteWriter;

// One word per physics substep: the direction word in bits 0..15 and the
// button word in bits 16..31.
using InputLog = std::vector<std::uint32_t>;

inline constexpr char kStageExtensionFormat[] = "stgkx%s";
inline constexpr char kReplayExtensionFormat[] = "rplkx%s";
inline constexpr char kPaletteExtension[] = "pltkx";

// A page is stored when it does something or has a key of its own; any other
// page is rebuilt from the parameter defaults when read.
bool IsPageStored(const ActionPage& page);

// What an older-format file asks of the main thread after it is read: its
// conversion starts from the editor's reset data, and the side effects of
// that reset (the configuration file, a box, the background) belong to the
// main thread.
struct EditorResetEffects {
  bool Requested = false;
  EditConfigRec Config;       // the configuration the reset read or made
  bool WriteConfig = false;   // it was missing and is to be written
  std::string Message;        // a box to show (the default palette was not read)
};

// A stage or replay file read into memory.
struct LoadedStage {
  char Version[4] = {};
  StageHeaderRec Header;
  CellVector Grid;
  CellVector Palette;
  PaletteNameTables Names;
  InputLog Log;
  bool HasLog = false;
  EditorResetEffects Reset;
};

// The number in a version text: its leading decimal digits, at most four.
int VersionNumber(const char version[4]);

// Whether the path's extension (after its last dot) begins "stgk_" or
// "rplk_": the older format. The test is case-sensitive.
bool IsOldFormatPath(const char* path);

// Reads a stage file of either format; with wantLog the replay trailer too.
// False with the reason (CP932) when the file cannot be opened, is damaged or
// does not fit in memory. Runs on any thread.
bool ParseStageFile(const char* path, bool wantLog, LoadedStage* out, std::string* reason);
// The current format from a stream holding size bytes (-1: find out).
bool ParseStageStream(std::FILE* stream, long long size, bool wantLog, LoadedStage* out,
                      std::string* reason);

// Moves a parsed stage into the given records: header, grid, palette, names,
// the log when one is given, and FileVersion. With flag set the undo grid
// gets the grid's shape in empty cells, else it is emptied. An older-format
// stage also carries out its editor reset (boxes, EditConfig, background);
// main thread only. False, nothing changed, when memory runs out.
bool CommitLoadedStage(LoadedStage& loaded, StageHeaderRec& header, CellVector& grid,
                       CellVector& palette, PaletteNameTable& blockNames,
                       PaletteNameTable& characterNames, PaletteNameTable& itemNames,
                       InputLog* log, CellVector& undoGrid, int flag);

// Parse and commit on the calling thread; a failure shows its reason in an
// error box and leaves every record as it was. 1 on success, 0 on failure.
int ReadStageFile(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                  PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                  PaletteNameTable& itemNames, InputLog* log, const char* path,
                  CellVector& undoGrid, int flag);

// Writes a stage file, or a replay file when a log is given. The file is
// written beside the target and renamed over it when complete: a failure
// keeps the old file, shows an error box and returns false.
bool WriteStageFile(const StageHeaderRec& header, const CellVector& grid, const CellVector& palette,
                    const PaletteNameTable& blockNames, const PaletteNameTable& characterNames,
                    const PaletteNameTable& itemNames, const InputLog* log, const char* path);

// A palette file into memory (65 cells and the three name tables).
struct LoadedPalette {
  char Version[4] = {};
  CellVector Palette;
  PaletteNameTables Names;
};
bool ParsePaletteFile(const char* path, LoadedPalette* out, std::string* reason);
bool ParsePaletteStream(std::FILE* stream, long long size, LoadedPalette* out, std::string* reason);
void CommitLoadedPalette(LoadedPalette& loaded, CellVector& palette, PaletteNameTable& blockNames,
                         PaletteNameTable& characterNames, PaletteNameTable& itemNames);

// 1 when the file was read (the palette and names replaced, FileVersion
// set), 0 when it could not be opened or is damaged (a damaged file shows its
// reason in an error box); a failure changes nothing.
int ReadPaletteFile(CellVector& palette, PaletteNameTable& blockNames,
                    PaletteNameTable& characterNames, PaletteNameTable& itemNames, const char* path);
bool WritePaletteFile(const CellVector& palette, const PaletteNameTable& blockNames,
                      const PaletteNameTable& characterNames, const PaletteNameTable& itemNames,
                      const char* path);

// The shared section and the compact part forms, for the writers above and
// for tools. Readers return false with the reason at the first fault; the
// part they read into is then left partly read, to be thrown away.
struct StageFileReader {
  ByteReader& in;
  int versionNumber = 0;  // groups of files of version 95 and below are remapped
  std::string reason;
  bool Fail(const std::string& why);
};
bool ReadPaletteSection(StageFileReader& r, CellVector& palette, PaletteNameTables& names);
bool ReadCharacterData(StageFileReader& r, CharacterData& character);
bool ReadItemData(StageFileReader& r, ItemData& item);
void WritePaletteSection(ByteWriter& w, const CellVector& palette, const PaletteNameTable& blockNames,
                         const PaletteNameTable& characterNames, const PaletteNameTable& itemNames);
void WriteCharacterData(ByteWriter& w, const CharacterData& character);
void WriteItemData(ByteWriter& w, const ItemData& item);
