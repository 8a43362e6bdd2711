#pragma once
// The one stage the program holds: its settings, its grid, the editor's undo
// copy, the palette with its names, the version of the last file read and the
// editor's current file paths. Kept together so tests can reset them.
#include <cstdint>

#include "stage/stage_model.hpp"

struct PaletteNameTables {
  // Indexed by graphic number 0..64; NUL-terminated Shift-JIS.
  char BlockNames[kPaletteEntries][kPaletteNameBytes] = {};
  char CharacterNames[kPaletteEntries][kPaletteNameBytes] = {};
  char ItemNames[kPaletteEntries][kPaletteNameBytes] = {};
};

struct CurrentStageFilesRec {
  char CurrentStagePath[kPathBytes] = {};    // empty: none
  char CurrentPalettePath[kPathBytes] = {};
  char ScorePath[kPathBytes] = {};
  std::int32_t UserStageBestScore = 0;
  std::int32_t UserStageSeriesFlag = 0;
};

extern StageHeaderRec StageHeader;
extern CellVector StageGrid;
extern CellVector UndoGrid;
extern CellVector PaletteCells;  // exactly kPaletteEntries once set up
extern PaletteNameTables PaletteNames;
extern char FileVersion[4];
extern CurrentStageFilesRec CurrentStageFiles;

// Everything above back to program start: empty grids and palette (their
// texts released), zeroed header, names and paths.
void ResetStageGlobals();
