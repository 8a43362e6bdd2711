/*
 * Turns the bytes of a MIDI file into one list of channel messages stamped in microseconds. The
 * header fixes the time unit; then each track chunk is read through its own bounded Reader into
 * event and tempo lists that all tracks share. Both lists are sorted by tick, and a single forward
 * walk over the events uses up the tempo changes as it converts ticks to time. Any failure returns
 * false with a reason, and the caller's song is written only at the very end.
 */
#include "platform/midi_file.hpp"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
// No piece lasts longer; later times (which could overflow the microsecond
// count) mark a damaged file.
constexpr double kLongestPieceMicros = 24.0 * 3600 * 1e6;

struct TickEvent {
  std::uint64_t tick;
  std::uint32_t order;  // file order, so that equal ticks keep it
  MidiEvent event;
};

struct TempoChange {
  std::uint64_t tick;
  std::uint32_t order;
  std::uint32_t microsPerQuarter;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // pos_ never passes size_, so this subtraction cannot wrap, while pos_ + n could for a huge n.
  bool Left(std::size_t n) const { return size_ - pos_ >= n; }
  bool Byte(std::uint8_t* out) {
    if (!Left(1)) return false;
    *out = data_[pos_++];
    return true;
  }
  bool Peek(std::uint8_t* out) const {
    if (!Left(1)) return false;
    *out = data_[pos_];
    return true;
  }
  bool Skip(std::size_t n) {
    if (!Left(n)) return false;
    pos_ += n;
    return true;
  }
  bool Be(int bytes, std::uint32_t* out) {
    if (!Left(static_cast<std::size_t>(bytes))) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | data_[pos_++];
    *out = v;
    return true;
  }
  // A variable-length quantity: at most four bytes.
  bool VarLen(std::uint32_t* out) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!Byte(&b)) return false;
      // Seven bits per byte, with the high bit set while more follow: 0x81 0x48 gives (1 << 7) |
      // 0x48 = 200. Four bytes fill at most 28 bits.
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *out = v;
        return true;
      }
    }
    return false;
  }
  bool Tag(const char* tag) {
    if (!Left(4) || std::memcmp(data_ + pos_, tag, 4) != 0) return false;
    pos_ += 4;
    return true;
  }
  const std::uint8_t* Here() const { return data_ + pos_; }
  std::size_t Position() const { return pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

int DataBytes(std::uint8_t status) {
  std::uint8_t kind = status & 0xF0;
  // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
  // messages two.
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

struct TrackResult {
  std::uint64_t endTick = 0;
};

bool ReadTrack(Reader& r, std::vector<TickEvent>* events, std::vector<TempoChange>* tempos,
               std::uint32_t* order, TrackResult* result, std::string* why) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (r.Left(1)) {
    std::uint32_t delta = 0;
    if (!r.VarLen(&delta)) return *why = "bad delta time", false;
    tick += delta;
    std::uint8_t b = 0;
    if (!r.Peek(&b)) return *why = "track ends inside an event", false;
    // The byte is only peeked at: with its high bit clear it is already the first data byte of a
    // message that reuses the last channel status, and must stay unread for the loop below.
    if (b & 0x80) {
      r.Byte(&b);
    } else if (running != 0) {
      b = running;
    } else {
      return *why = "data byte without a status", false;
    }
    if (b >= 0x80 && b <= 0xEF) {
      running = b;
      std::uint8_t d[2] = {0, 0};
      for (int i = 0; i < DataBytes(b); ++i) {
        if (!r.Byte(&d[i])) return *why = "track ends inside an event", false;
        if (d[i] & 0x80) return *why = "status byte where data was expected", false;
      }
      // The time stays 0 here, since a tempo change in a later track may still affect it;
      // ParseMidiFile fills it in after sorting.
      events->push_back(TickEvent{tick, (*order)++, MidiEvent{0, b, d[0], d[1]}});
    } else if (b == 0xF0 || b == 0xF7) {
      // These events cancel running status, so a data byte right after one is refused.
      running = 0;
      std::uint32_t len = 0;
      if (!r.VarLen(&len) || !r.Skip(len)) return *why = "system exclusive beyond the track", false;
    } else if (b == 0xFF) {
      running = 0;
      std::uint8_t type = 0;
      std::uint32_t len = 0;
      if (!r.Byte(&type) || !r.VarLen(&len) || !r.Left(len)) {
        return *why = "meta event beyond the track", false;
      }
      const std::uint8_t* p = r.Here();
      r.Skip(len);
      if (type == 0x51 && len == 3) {
        std::uint32_t tempo = (p[0] << 16) | (p[1] << 8) | p[2];
        // A zero tempo is dropped, as it would give every following tick no duration.
        if (tempo > 0) tempos->push_back(TempoChange{tick, (*order)++, tempo});
      } else if (type == 0x2F) {
        // Whatever follows the end-of-track event in the chunk is ignored.
        result->endTick = tick;
        return true;
      }
    } else {
      return *why = "status byte that a file cannot hold", false;
    }
    result->endTick = tick;
  }
  // A track without its end-of-track event ends with its chunk.
  return true;
}

}  // namespace

bool ParseMidiFile(const std::uint8_t* data, std::size_t size, MidiSong* out, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  Reader r(data, size);
  std::uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
  if (!r.Tag("MThd") || !r.Be(4, &headerLength) || headerLength < 6 || !r.Left(headerLength)) {
    return *why = "no MIDI header", false;
  }
  // The header may be longer than the six bytes read here; the surplus is skipped. The reads below
  // need no check because the whole header is known to be present.
  std::size_t headerEnd = r.Position() + headerLength;
  r.Be(2, &format);
  r.Be(2, &tracks);
  r.Be(2, &division);
  r.Skip(headerEnd - r.Position());
  if (format > 1) return *why = "only formats 0 and 1 are played", false;
  if (tracks == 0) return *why = "no tracks", false;

  // Ticks per second for time-code divisions; ticks per quarter otherwise.
  bool timeCode = (division & 0x8000) != 0;
  double ticksPerSecond = 0;
  if (timeCode) {
    // The high byte is the negated frame rate, the low byte the ticks per frame: 0xE728 holds -25
    // and 40, so 25 * 40 = 1000 ticks per second. A rate of 29 stands for 29.97.
    int fps = -static_cast<std::int8_t>(division >> 8);
    int perFrame = static_cast<int>(division & 0xFF);
    if (fps <= 0 || perFrame == 0) return *why = "bad time-code division", false;
    ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
  } else if (division == 0) {
    return *why = "zero ticks per quarter note", false;
  }

  std::vector<TickEvent> events;
  std::vector<TempoChange> tempos;
  std::uint32_t order = 0;
  std::uint64_t endTick = 0;
  std::uint32_t found = 0;
  // Eight bytes cover a chunk's tag and length, so the reads of both cannot fail. A file with
  // fewer tracks than its header announces is accepted as long as one was found.
  while (found < tracks && r.Left(8)) {
    std::uint32_t length = 0;
    bool isTrack = r.Tag("MTrk");
    // Tag moves on only when it matches, so an unknown tag has to be stepped over before the
    // length.
    if (!isTrack) r.Skip(4);
    r.Be(4, &length);
    if (!r.Left(length)) return *why = "chunk longer than the file", false;
    if (!isTrack) {
      r.Skip(length);
      continue;
    }
    // A reader limited to this chunk keeps a damaged track from running into the next one.
    Reader track(r.Here(), length);
    r.Skip(length);
    TrackResult result;
    if (!ReadTrack(track, &events, &tempos, &order, &result, why)) return false;
    endTick = std::max(endTick, result.endTick);
    ++found;
  }
  if (found == 0) return *why = "no track chunk", false;

  auto byTick = [](const auto& a, const auto& b) {
    // On equal ticks the smaller order wins, so messages of an earlier track come first.
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  };
  std::stable_sort(events.begin(), events.end(), byTick);
  std::stable_sort(tempos.begin(), tempos.end(), byTick);

  // Ticks to microseconds along the tempo map.
  auto microsAt = [&](std::uint64_t tick, std::size_t* tempoIndex, std::uint64_t* baseTick,
                      double* baseMicros, std::uint32_t* tempo) {
    if (timeCode) return static_cast<double>(tick) * 1e6 / ticksPerSecond;
    // The base moves to each tempo change passed, and the rest is counted at the current tempo.
    // With division 480 and a change to 250000 at tick 480, tick 960 is 500000 + 480 * 250000 /
    // 480 = 750000. The base never moves back, so calls must come in rising tick order.
    while (*tempoIndex < tempos.size() && tempos[*tempoIndex].tick <= tick) {
      const TempoChange& t = tempos[*tempoIndex];
      *baseMicros += static_cast<double>(t.tick - *baseTick) * *tempo / division;
      *baseTick = t.tick;
      *tempo = t.microsPerQuarter;
      ++*tempoIndex;
    }
    return *baseMicros + static_cast<double>(tick - *baseTick) * *tempo / division;
  };
  std::size_t tempoIndex = 0;
  std::uint64_t baseTick = 0;
  double baseMicros = 0;
  std::uint32_t tempo = kDefaultTempo;
  MidiSong song;
  song.events.reserve(events.size());
  for (const TickEvent& e : events) {
    MidiEvent m = e.event;
    const double micros = microsAt(e.tick, &tempoIndex, &baseTick, &baseMicros, &tempo);
    // Checked before the cast, because converting a double too large for the integer type is
    // undefined.
    if (!(micros <= kLongestPieceMicros)) return *why = "a piece longer than a day", false;
    m.micros = static_cast<std::uint64_t>(micros);
    song.events.push_back(m);
  }
  // The end of the longest track comes at or after every event.
  const double length = microsAt(endTick, &tempoIndex, &baseTick, &baseMicros, &tempo);
  if (!(length <= kLongestPieceMicros)) return *why = "a piece longer than a day", false;
  song.lengthMicros = static_cast<std::uint64_t>(length);
  *out = std::move(song);
  return true;
}

}  // namespace plat
