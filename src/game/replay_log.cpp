/*
 * Keeps input words under one cursor that Record and Next both move, so a fresh recording plays
 * from its start only once Cursor is back at 0.
 */
#include "game/replay_log.hpp"

#include "core/input.hpp"
#include "core/message_box.hpp"
#include "core/system_info.hpp"

void ReplayLog::Record(std::uint32_t word) {
  // Every substep is recorded, whatever the frame rate: playback runs every
  // substep too and must read the same words.
  Words.resize(static_cast<std::size_t>(Cursor) + 1);
  Words[static_cast<std::size_t>(Cursor)] = word;
  ++Cursor;
}

int ReplayLog::Next(std::uint32_t* word) {
  if (Cursor < 0 || Cursor >= static_cast<int>(Words.size())) return 1;
  *word = Words[static_cast<std::size_t>(Cursor)];
  ++Cursor;
  return 0;
}

void ReplayLog::Assign(const ReplayLog& source) {
  if (this == &source) return;
  // Only growth counts, at four bytes a word: going from 400 words to 1000 asks for 2400 bytes.
  long long need = (static_cast<long long>(source.Words.size()) -
                    static_cast<long long>(Words.size())) * 4;
  if (need < 0) need = 0;
  const std::uint32_t remain = GetRemainMemory();
  if (remain < need) {
    DebugErrorF("メモリ不足により、リプレイのスライドに失敗！\nGetRemainMemory() = %d nNeed = %d",
                static_cast<int>(remain), static_cast<int>(need));
    Clear();
    return;
  }
  Words = source.Words;
  Cursor = source.Cursor;
}

void ReplayLog::Clear() {
  Words.clear();
  Cursor = 0;
}

// Directions 0x0004 with buttons 0x0001 make 0x00010004; ApplyInputWord must split it at the same
// bit.
std::uint32_t InputWord(const InputState& input) {
  return static_cast<std::uint32_t>(input.Directions) |
         (static_cast<std::uint32_t>(input.Buttons) << 16);
}

void ApplyInputWord(InputState& input, std::uint32_t word) {
  input.Directions = static_cast<std::uint16_t>(word & 0xFFFFu);
  input.Buttons = static_cast<std::uint16_t>(word >> 16);
  // Code is worked out from the directions because the word has no bits for it.
  input.Code = DirectionCode(input.Directions);
}
