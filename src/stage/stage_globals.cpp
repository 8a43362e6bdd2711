/*
 * Defines the storage for the one stage in memory; ResetStageGlobals empties the three cell
 * vectors with their texts and overwrites the rest with defaults.
 */
#include "stage/stage_globals.hpp"

StageHeaderRec StageHeader;
CellVector StageGrid;
CellVector UndoGrid;
CellVector PaletteCells;
PaletteNameTables PaletteNames;
char FileVersion[4] = {};
CurrentStageFilesRec CurrentStageFiles;

void ResetStageGlobals() {
  StageHeader = StageHeaderRec{};
  FreeCellTexts(StageGrid, 1);
  FreeCellTexts(UndoGrid, 1);
  FreeCellTexts(PaletteCells, 1);
  PaletteNames = PaletteNameTables{};
  for (char& c : FileVersion) c = 0;
  CurrentStageFiles = CurrentStageFilesRec{};
}
