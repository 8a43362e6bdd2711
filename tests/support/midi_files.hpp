#pragma once
// Standard MIDI files built byte by byte for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace kztest {

inline std::string VarLen(std::uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

inline std::string Be(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// One event: a delta time and its bytes as they stand in the track.
struct TrackEvent {
  std::uint32_t delta;
  std::string bytes;
};

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

inline std::string Track(const std::vector<TrackEvent>& events, bool endOfTrack = true) {
  std::string body;
  for (const TrackEvent& e : events) body += VarLen(e.delta) + e.bytes;
  if (endOfTrack) body += VarLen(0) + Bytes({0xFF, 0x2F, 0x00});
  return "MTrk" + Be(static_cast<std::uint32_t>(body.size()), 4) + body;
}

inline std::string MidiFile(int format, int division, const std::vector<std::string>& tracks) {
  std::string f = "MThd" + Be(6, 4) + Be(static_cast<std::uint32_t>(format), 2) +
                  Be(static_cast<std::uint32_t>(tracks.size()), 2) +
                  Be(static_cast<std::uint32_t>(division), 2);
  for (const std::string& t : tracks) f += t;
  return f;
}

inline std::string Tempo(std::uint32_t microsPerQuarter) {
  return Bytes({0xFF, 0x51, 0x03}) + Be(microsPerQuarter, 3);
}

// A piano phrase of `notes` quarter notes at 120 beats a minute (480 ticks a
// quarter): half a second each.
inline std::string PianoPhrase(int notes) {
  std::vector<TrackEvent> events = {{0, Tempo(500000)}, {0, Bytes({0xC0, 0})}};
  for (int i = 0; i < notes; ++i) {
    int key = 60 + (i * 4) % 12;
    events.push_back({0, Bytes({0x90, key, 100})});
    events.push_back({480, Bytes({0x80, key, 0})});
  }
  return MidiFile(0, 480, {Track(events)});
}

}  // namespace kztest
