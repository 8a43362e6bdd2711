#pragma once
// The small files besides the stages: the construction settings (read only),
// the editor configuration, the play record and one best-score file per user
// stage. All are little-endian records; the first three begin with a version
// text. Their globals live here with a reset for tests.
#include <cstdint>

#include "stage/stage_globals.hpp"
#include "stage/stage_model.hpp"

inline constexpr char kConstructionPath[] = "user_data\\Construction.cnstkx";
inline constexpr char kEditConfigPath[] = "user_data\\EditConfig.edtkx";
inline constexpr char kPlayRecordPath[] = "user_data\\Record.rec";
inline constexpr char kDefaultPalettePath[] = "user_data\\pltk\\default.pltkx";

inline constexpr int kCourseTableSize = 100;  // worlds and hell stages a record can hold

// How the game is built. The initial values are the defaults the start uses
// when the file cannot be read.
struct ConstructionRec {
  std::int32_t MusicOn = 1;
  std::int32_t TitleWorldCourse = 1;
  std::int32_t TitleHellStages = 1;
  std::int32_t TitleUserStage = 1;
  std::int32_t WorldCount = 4;
  std::int32_t HellStageCount = 8;
  std::int32_t LivesWorld = 3;
  std::int32_t LivesHell = 3;
  std::int32_t LivesUser = 3;
  std::int32_t HideFieldWhilePaused = 0;
  std::int32_t OpenAllWorlds = 0;
  std::int32_t OpenAllHellStages = 0;
  std::int32_t FrameRateOverride = 0;
  std::int32_t ConstructionFrameRate = 60;
  std::uint8_t Unused56[44] = {};

  bool operator==(const ConstructionRec&) const = default;
};
inline constexpr std::size_t kConstructionBytes = 100;

struct EditConfigRec {
  char DefaultPalettePath[kPathBytes] = {};  // relative to the program folder
  std::uint8_t Unused[32] = {};

  bool operator==(const EditConfigRec&) const = default;
};
inline constexpr std::size_t kEditConfigBytes = 292;

struct PlayRecordRec {
  std::int32_t BestWorld[kCourseTableSize] = {};  // world n at n - 1
  std::int32_t BestHell[kCourseTableSize] = {};
  std::int32_t WorldsOpen = 1;
  std::int32_t HellOpen = 1;
  std::int32_t WorldCleared[kCourseTableSize] = {};
  std::int32_t HellCleared[kCourseTableSize] = {};

  bool operator==(const PlayRecordRec&) const = default;
};
inline constexpr std::size_t kPlayRecordBytes = 1608;

extern ConstructionRec ConstructionRecord;
extern EditConfigRec EditConfig;
extern PlayRecordRec PlayRecord;

// The three records back to program start (the construction defaults, an
// empty configuration, the record with one world and one hell stage open).
void ResetSettingsGlobals();

// 0 when the file cannot be read whole (the record is untouched), else 1. A
// frame rate of 0 reads as 60; so does one outside 1..1000, and counts used
// as table indices are kept within 1..100.
int ReadConstruction(const char* path, ConstructionRec* record);
// FrameRate for the run: 60, or the construction's rate when it overrides.
int ConstructionFrameRateFor(const ConstructionRec& record);

// Sets FileVersion to the file's version.
int ReadEditConfig(EditConfigRec* record, const char* path);
// The same, touching no global; version may be null.
bool ParseEditConfigFile(const char* path, EditConfigRec* record, char* version);
// False, after an error box, when the file could not be written; an old file
// is then kept as it was.
bool WriteEditConfig(const EditConfigRec& record, const char* path);

// Always kPlayRecordPath. The open counts are kept within 1..100.
int ReadPlayRecord(PlayRecordRec* record);
bool WritePlayRecord(const PlayRecordRec& record);
// After the record is read at start: the construction's open-all switches.
void ApplyConstructionOverrides(const ConstructionRec& construction, PlayRecordRec* record);

// Reduces ScorePath (the user stage as chosen) to the base of its score file
// and sets UserStageSeriesFlag: "x\\abc-1.stgkx443" is the series "x\\abc."
// (flag 1), "x\\abc.stgkx443" the single stage "x\\abc." (flag 0). Only the
// file name is looked at; a file name without a dot gives an empty path.
void MakeScorePath(CurrentStageFilesRec* files);
// The score file is ScorePath with the extension "erc".
int ReadStageScore(CurrentStageFilesRec* files);
bool WriteStageScore(const CurrentStageFilesRec& files);

// Whether a path read from a data file (a palette, a piece of music) may be
// opened: relative, inside the program folder (".." steps that stay inside
// are fine), never absolute, a drive or a network path.
bool IsProgramFolderPath(const char* path);
