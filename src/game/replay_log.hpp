#pragma once
// One attempt's input words, one per physics substep: recorded while playing,
// played back in replay mode.
#include "stage/stage_file.hpp"

struct ReplayLog {
  InputLog Words;  // low half the directions, high half the buttons
  int Cursor = 0;  // the next word to record or to play
};
