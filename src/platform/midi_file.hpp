#pragma once
// Standard MIDI files (format 0 and 1) read into one time-ordered list of
// channel messages, for the sequencer device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct MidiEvent {
  std::uint64_t micros = 0;  // from the start of the piece
  std::uint8_t status = 0;   // 0x80 .. 0xEF
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

struct MidiSong {
  std::vector<MidiEvent> events;  // in time order; equal times keep file order
  std::uint64_t lengthMicros = 0;  // the end of the longest track
};

// False, with the reason in *why, for anything but a well-formed file: every
// length is checked against what the file holds.
bool ParseMidiFile(const std::uint8_t* data, std::size_t size, MidiSong* out, std::string* why);

}  // namespace plat
