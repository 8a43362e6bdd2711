#pragma once
// Choosing replay files in the file chooser.

// True when a replay file on the program's drive was chosen; path (260
// bytes) then holds it relative to the program folder.
bool ChooseReplayOpenPath(char* path);

// F1 saves the running attempt, F2 the one before, as a replay file; true
// when one of them was handled (the play frame then ends at once).
bool HandleReplaySaveKeys();
