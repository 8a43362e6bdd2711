#pragma once
// Choosing replay files in the file chooser, and the play keys that save the
// running and the previous attempt.

// True when a replay file on the program's drive was chosen; path (260
// bytes) then holds it relative to the program folder.
bool ChooseReplayOpenPath(char* path);

// The chooser for saving a replay of the stage at stagePath; name (260
// bytes) comes in empty and holds the chosen file when true is returned.
// The name offered is the stage's file name with the replay extension and
// the first free "_ij" in user_data\rplk; an empty stage path, or a name
// that would not fit in a path, offers none.
bool ChooseReplaySavePath(char* name, const char* stagePath);

// The name ChooseReplaySavePath offers (the file name alone), or empty.
void ProposeReplayName(char* name, const char* stagePath);

// F1 saves the running attempt, F2 the one before, as a replay file; true
// when one of them was handled (the play frame then ends at once).
bool HandleReplaySaveKeys();
