#pragma once
// One attempt's input words, one per physics substep: recorded while playing,
// played back in replay mode.
#include <cstdint>

#include "stage/stage_file.hpp"

struct InputState;

struct ReplayLog {
  InputLog Words;  // low half the directions, high half the buttons
  int Cursor = 0;  // the next word to record or to play

  // Stores a word at the cursor; any words after it are cut off.
  void Record(std::uint32_t word);
  // 1 at the end of the log (word untouched), else 0 with the next word.
  int Next(std::uint32_t* word);
  // This log becomes a copy of source; emptied instead when free memory
  // cannot hold the copy.
  void Assign(const ReplayLog& source);
  void Clear();
};

// The input word of a frame's input: directions, then buttons.
std::uint32_t InputWord(const InputState& input);
// Directions and buttons from a word; the direction code follows them.
void ApplyInputWord(InputState& input, std::uint32_t word);
