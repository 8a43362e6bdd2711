#pragma once
// Choosing replay files in the file chooser.

// True when a replay file on the program's drive was chosen; path (260
// bytes) then holds it relative to the program folder.
bool ChooseReplayOpenPath(char* path);
