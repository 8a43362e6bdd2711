// Three short pieces composed in code and written as standard MIDI files
// (format 1, 480 ticks a quarter note): a bright march for the title, a calm
// piece for the editor and a driving one for the stages. Each is 16 bars long
// and ends exactly on its last bar line, so that the restart loops it cleanly.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/music.hpp"
#include "platform/files.hpp"
#include "writers.hpp"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Also written into each file's header as the time division, so a tick means the same to the
// player as it does here. A bar is 4 x 480 = 1920 ticks and a whole piece 16 x 1920 = 30720.
constexpr int kTicksPerQuarter = 480;
constexpr int kEighth = kTicksPerQuarter / 2;
constexpr int kBar = kTicksPerQuarter * 4;
constexpr int kBars = 16;
// MIDI channels count from zero in the status byte, so 9 is the tenth channel, which General MIDI
// keeps for percussion.
constexpr int kDrumChannel = 9;

// Times are in ticks from the start of the piece, not from the previous note; MidiBytes turns each
// entry into a note-on and a note-off.
struct NoteEvent {
  int start;
  int length;
  int key;
  int velocity;
};

// Becomes one track. The channel is ORed into the status bytes and so must stay within 0 to 15;
// volume and pan are controller values from 0 to 127, with pan 64 in the centre.
struct Part {
  const char* name;
  int channel;
  int program;  // -1 for the drum channel
  int volume;
  int pan;
  std::vector<NoteEvent> notes;
};

struct Piece {
  int beatsPerMinute;
  std::vector<Part> parts;
};

// "C5", "F#4", "Bb3" -> a MIDI key (C4 is 60); -1 for a rest ("r").
int KeyOf(const std::string& name) {
  if (name == "r") return -1;
  // Semitones above C. A and B come out highest because octave numbers change at C, not at A. The
  // letter must be a capital from A to G, since it indexes the table directly.
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int key = kSteps[name[0] - 'A'];
  std::size_t i = 1;
  if (i < name.size() && name[i] == '#') ++key, ++i;
  if (i < name.size() && name[i] == 'b') --key, ++i;
  int octave = std::stoi(name.substr(i));
  // Octave -1 starts at key 0, hence the + 1. "F#4" gives 12 * 5 + 6 = 66 and "Bb3" gives 12 * 4 +
  // 10 = 58.
  return 12 * (octave + 1) + key;
}

// A line of "name:eighths" tokens, laid end to end from `start`.
void AddLine(Part* part, int start, const std::string& line, int velocity) {
  std::istringstream in(line);
  std::string token;
  int at = start;
  while (in >> token) {
    std::size_t colon = token.find(':');
    int key = KeyOf(token.substr(0, colon));
    int length = std::stoi(token.substr(colon + 1)) * kEighth;
    // A note stops 10 ticks early, so a repeated key is released before it is struck again: "G4:2"
    // takes 480 ticks and sounds for 470. A rest adds no note but still moves the time on.
    if (key >= 0) part->notes.push_back({at, length - 10, key, velocity});
    at += length;
  }
}

// Each string starts on its own bar line, whatever the one before added up to. The lengths in a
// string should total 8 eighths; a longer one would run into the next bar.
void AddMelody(Part* part, const std::vector<std::string>& bars, int velocity) {
  for (std::size_t b = 0; b < bars.size(); ++b) {
    AddLine(part, static_cast<int>(b) * kBar, bars[b], velocity);
  }
}

// "C", "Am", "Fmaj7", "Dm7", "C7" -> the root key in octave 3 and the intervals.
struct Chord {
  int root;
  std::vector<int> intervals;
};

// Splits the name into root and kind: "Bbmaj7" gives the root "Bb3", key 58, and the kind "maj7",
// so the chord sounds 58, 62, 65 and 69. An empty or unlisted kind becomes a major triad.
Chord ChordOf(const std::string& name) {
  std::size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
  Chord c{KeyOf(name.substr(0, rootLength) + "3"), {}};
  std::string kind = name.substr(rootLength);
  if (kind == "m") c.intervals = {0, 3, 7};
  else if (kind == "maj7") c.intervals = {0, 4, 7, 11};
  else if (kind == "m7") c.intervals = {0, 3, 7, 10};
  else if (kind == "7") c.intervals = {0, 4, 7, 10};
  else c.intervals = {0, 4, 7};
  return c;
}

void AddHeldChords(Part* part, const std::vector<std::string>& chords, int octaveShift,
                   int velocity) {
  for (std::size_t b = 0; b < chords.size(); ++b) {
    Chord c = ChordOf(chords[b]);
    for (int iv : c.intervals) {
      // The 20 ticks left free separate this chord from the next when both share a key. "Am" with
      // a shift of 1 gives 69, 72 and 76.
      part->notes.push_back({static_cast<int>(b) * kBar, kBar - 20, c.root + 12 * octaveShift + iv,
                             velocity});
    }
  }
}

// Broken chords in eighths: up through the chord and back.
void AddArpeggios(Part* part, const std::vector<std::string>& chords, int velocity) {
  for (std::size_t b = 0; b < chords.size(); ++b) {
    Chord c = ChordOf(chords[b]);
    std::vector<int> up;
    for (int iv : c.intervals) up.push_back(c.root + 12 + iv);
    up.push_back(c.root + 24);
    std::vector<int> pattern = up;
    // Adds the way down without the top and bottom notes, which would otherwise sound twice in a
    // row. A four-note chord has 5 keys going up and 3 coming down, exactly the 8 eighths of a
    // bar; a triad gives 6, so its last two steps begin the pattern again.
    for (std::size_t i = up.size() - 1; i-- > 1;) pattern.push_back(up[i]);
    for (int step = 0; step < 8; ++step) {
      int key = pattern[static_cast<std::size_t>(step) % pattern.size()];
      // Each note rings through the following eighth as well. The last one of the piece would pass
      // the final bar line, and MidiBytes cuts it there.
      part->notes.push_back({static_cast<int>(b) * kBar + step * kEighth, kEighth * 2, key,
                             velocity - (step % 2) * 10});
    }
  }
}

// A bass line from a pattern of (eighth, interval above the root) steps.
void AddBass(Part* part, const std::vector<std::string>& chords,
             const std::vector<std::pair<int, int>>& pattern, int length, int velocity) {
  for (std::size_t b = 0; b < chords.size(); ++b) {
    Chord c = ChordOf(chords[b]);
    for (auto [eighth, interval] : pattern) {
      // The bass sits an octave below the chord root: for "Am" the root 57 becomes 45, and an
      // interval of 7 adds the fifth at 52.
      part->notes.push_back({static_cast<int>(b) * kBar + eighth * kEighth, length,
                             c.root - 12 + interval, velocity});
    }
  }
}

// One bar of drums from a grid of eighths per instrument: 'x' loud, 'o' soft.
void AddDrumBar(Part* part, int bar, int key, const std::string& grid) {
  // Position in the string is time: index 4 falls on the third beat. A character other than '.'
  // and 'x' counts as soft.
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (grid[i] == '.') continue;
    part->notes.push_back({bar * kBar + static_cast<int>(i) * kEighth, kEighth / 2, key,
                           grid[i] == 'x' ? 100 : 60});
  }
}

// Key numbers of the General MIDI percussion map; they choose a drum only on the drum channel.
constexpr int kKick = 36, kSideStick = 37, kSnare = 38, kClosedHat = 42, kOpenHat = 46,
              kCrash = 49, kRide = 51, kHighTom = 50, kLowTom = 45;

Piece Title() {
  const std::vector<std::string> chords = {"C", "G", "Am", "F", "C", "F", "G", "C",
                                           "C", "G", "Am", "F", "F", "G", "G", "C"};
  // Program numbers are zero-based here, as they are sent in the file, so trumpet is 56 and not
  // 57.
  Part lead{"Trumpet", 0, 56, 120, 64, {}};
  AddMelody(&lead,
            {"G4:2 C5:2 E5:3 G5:1", "D5:2 B4:2 G4:2 B4:2", "C5:2 E5:2 A5:3 G5:1",
             "F5:2 E5:2 D5:2 C5:2", "E5:3 G5:1 C6:2 B5:1 A5:1", "A5:2 F5:2 C5:2 F5:2",
             "G5:2 F5:1 E5:1 D5:2 B4:2", "C5:6 r:2", "E5:1 F5:1 G5:2 G5:2 E5:2",
             "D5:1 E5:1 F5:2 F5:2 D5:2", "C5:1 D5:1 E5:2 A5:2 E5:2", "F5:3 E5:1 D5:2 C5:2",
             "A4:2 C5:2 F5:2 A5:2", "G5:2 B5:2 D6:2 B5:2", "C6:2 B5:1 A5:1 G5:2 D5:2",
             "C5:4 G4:2 C5:2"},
            100);
  Part strings{"Strings", 1, 48, 95, 40, {}};
  AddHeldChords(&strings, chords, 1, 70);
  Part bass{"Bass", 2, 33, 115, 64, {}};
  AddBass(&bass, chords, {{0, 0}, {2, 7}, {4, 0}, {6, 7}}, kEighth * 2 - 20, 100);
  Part drums{"Drums", kDrumChannel, -1, 105, 64, {}};
  for (int bar = 0; bar < kBars; ++bar) {
    AddDrumBar(&drums, bar, kKick, "x...x...");
    // The last bar rolls into the loop.
    AddDrumBar(&drums, bar, kSnare, bar == kBars - 1 ? "..x.xxxx" : "..x...x.");
    AddDrumBar(&drums, bar, kClosedHat, "xoxoxoxo");
    // Bars 0 and 8, the start of each half.
    if (bar % 8 == 0) AddDrumBar(&drums, bar, kCrash, "x.......");
  }
  return Piece{132, {lead, strings, bass, drums}};
}

Piece Edit() {
  const std::vector<std::string> chords = {"Fmaj7", "Dm7", "Gm7", "C7", "Fmaj7", "Dm7", "Gm7", "C7",
                                           "Fmaj7", "Dm7", "Gm7", "C7", "Bbmaj7", "Dm7", "Gm7", "C7"};
  Part flute{"Flute", 0, 73, 120, 72, {}};
  AddMelody(&flute,
            {"r:4 A5:2 C6:2", "D6:4 C6:2 A5:2", "Bb5:3 A5:1 G5:4", "E5:4 r:4", "r:2 F5:2 A5:2 C6:2",
             "F6:3 E6:1 D6:4", "D6:2 C6:2 Bb5:2 G5:2", "C6:6 r:2", "A5:2 G5:2 F5:2 A5:2",
             "D6:4 F5:4", "G5:2 A5:2 Bb5:2 D6:2", "C6:4 E5:4", "F5:3 G5:1 A5:2 C6:2",
             "D6:2 E6:2 F6:4", "E6:2 D6:2 C6:2 Bb5:2", "A5:6 r:2"},
            80);
  Part piano{"Electric piano", 1, 4, 110, 50, {}};
  // All the chords of this piece have four notes, so each arpeggio fills its bar without wrapping.
  AddArpeggios(&piano, chords, 70);
  Part bass{"Bass", 2, 32, 120, 64, {}};
  AddBass(&bass, chords, {{0, 0}, {4, 7}, {6, 12}}, kEighth * 2 - 20, 85);
  Part drums{"Drums", kDrumChannel, -1, 100, 64, {}};
  for (int bar = 0; bar < kBars; ++bar) {
    AddDrumBar(&drums, bar, kKick, "x.....o.");
    AddDrumBar(&drums, bar, kSideStick, "....o...");
    AddDrumBar(&drums, bar, kRide, "oooooooo");
  }
  return Piece{96, {flute, piano, bass, drums}};
}

Piece Stage() {
  // One chord a bar, to be kept in step with the melody below: the E chords have G#, and the lead
  // plays G#5 over them.
  const std::vector<std::string> chords = {"Am", "F", "G", "Em", "Am", "F", "G", "E",
                                           "Am", "F", "C", "G", "F", "G", "E", "Am"};
  Part lead{"Square lead", 0, 80, 72, 64, {}};
  AddMelody(&lead,
            {"A4:1 C5:1 E5:2 A5:2 G5:1 E5:1", "F5:2 A5:2 C6:2 A5:2", "G5:1 F5:1 D5:2 B4:2 D5:2",
             "E5:3 D5:1 B4:4", "A4:1 C5:1 E5:2 A5:2 B5:1 C6:1", "C6:2 A5:2 F5:2 A5:2",
             "B5:2 G5:2 D6:2 B5:2", "G#5:4 E5:4", "E6:2 C6:1 A5:1 E6:2 C6:2",
             "F6:2 C6:1 A5:1 F5:2 A5:2", "G5:2 E5:1 C5:1 E5:2 G5:2", "D6:2 B5:1 G5:1 D5:2 B4:2",
             "C5:2 F5:2 A5:2 C6:2", "B5:2 G5:2 D5:2 G5:2", "G#5:2 B5:2 E6:2 D6:2",
             "C6:2 B5:1 G#5:1 A5:4"},
            100);
  Part pad{"Synth strings", 1, 50, 55, 40, {}};
  AddHeldChords(&pad, chords, 1, 60);
  Part bass{"Saw bass", 2, 38, 72, 64, {}};
  AddBass(&bass, chords, {{0, 0}, {1, 0}, {2, 12}, {3, 0}, {4, 0}, {5, 12}, {6, 0}, {7, 7}},
          kEighth - 30, 100);
  Part drums{"Drums", kDrumChannel, -1, 90, 64, {}};
  // Stops one bar short, because the last bar gets its own fill instead of this beat.
  for (int bar = 0; bar < kBars - 1; ++bar) {
    AddDrumBar(&drums, bar, kKick, "x..x.x..");
    AddDrumBar(&drums, bar, kSnare, "..x...x.");
    AddDrumBar(&drums, bar, kClosedHat, "xxxxxxx.");
    AddDrumBar(&drums, bar, kOpenHat, ".......o");
    if (bar % 8 == 0) AddDrumBar(&drums, bar, kCrash, "x.......");
  }
  // A tom fill into the loop.
  AddDrumBar(&drums, kBars - 1, kKick, "x.......");
  // The fill passes down the drums in pairs of eighths: high tom on 2 and 3, low tom on 4 and 5,
  // snare on 6 and 7.
  AddDrumBar(&drums, kBars - 1, kHighTom, "..xx....");
  AddDrumBar(&drums, kBars - 1, kLowTom, "....xx..");
  AddDrumBar(&drums, kBars - 1, kSnare, "......xx");
  return Piece{150, {lead, pad, bass, drums}};
}

// --- The file writer ---

struct TimedBytes {
  // Absolute time; TrackChunk turns it into the distance from the previous event.
  int tick;
  int order;  // at one tick: meta first, then note-offs, then everything else
  std::string bytes;
};

// MIDI's variable-length number: seven bits a byte, highest first, with the top bit set on all but
// the last. Bytes are found from the low end and put in front, so 1920 becomes 8F 00.
std::string VarLen(std::uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

// Big-endian, as MIDI chunks require; bits above the requested bytes are dropped. Be(480, 2) gives
// 01 E0.
std::string Be(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string Meta(int type, const std::string& data) {
  return Bytes({0xFF, type}) + VarLen(static_cast<std::uint32_t>(data.size())) + data;
}

std::string TrackChunk(std::vector<TimedBytes> events, int endTick) {
  // Note-offs must come before note-ons at one tick. In an arpeggio the fourth note ends just as
  // the same key starts again two steps later, and the reverse order would silence the new note.
  // The stable sort keeps equal events in the order they were added.
  std::stable_sort(events.begin(), events.end(), [](const TimedBytes& a, const TimedBytes& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body;
  int at = 0;
  for (const TimedBytes& e : events) {
    body += VarLen(static_cast<std::uint32_t>(e.tick - at)) + e.bytes;
    at = e.tick;
  }
  // Every track ends on the last bar line.
  body += VarLen(static_cast<std::uint32_t>(std::max(0, endTick - at))) + Meta(0x2F, "");
  // The size covers only the body, not the eight bytes of name and size before it.
  return "MTrk" + Be(static_cast<std::uint32_t>(body.size()), 4) + body;
}

std::string MidiBytes(const Piece& piece) {
  const int end = kBars * kBar;
  std::vector<std::string> tracks;
  // Microseconds a quarter note: 132 beats give 454545. The value has to fit in the three bytes
  // written below, which holds from 4 beats a minute up.
  std::uint32_t tempo = 60000000u / static_cast<std::uint32_t>(piece.beatsPerMinute);
  // The first track carries only the tempo and the time signature. The signature stores its lower
  // number as a power of two, so 4, 2 means 4/4.
  tracks.push_back(TrackChunk({{0, 0, Meta(0x51, Be(tempo, 3))},
                               {0, 0, Meta(0x58, Bytes({4, 2, 24, 8}))}},
                              end));
  for (const Part& p : piece.parts) {
    std::vector<TimedBytes> ev;
    int ch = p.channel;
    ev.push_back({0, 0, Meta(0x03, p.name)});
    if (p.program >= 0) ev.push_back({0, 2, Bytes({0xC0 | ch, p.program})});
    ev.push_back({0, 2, Bytes({0xB0 | ch, 7, p.volume})});
    ev.push_back({0, 2, Bytes({0xB0 | ch, 10, p.pan})});
    ev.push_back({0, 2, Bytes({0xB0 | ch, 91, 40})});
    for (const NoteEvent& n : p.notes) {
      ev.push_back({n.start, 3, Bytes({0x90 | ch, n.key, n.velocity})});
      // Cut at the final bar line: a later note-off would push the end of its track past the
      // others and spoil the loop.
      ev.push_back({std::min(n.start + n.length, end), 1, Bytes({0x80 | ch, n.key, 0})});
    }
    tracks.push_back(TrackChunk(std::move(ev), end));
  }
  // The header body is 6 bytes: format 1, the number of tracks including the tempo track, and the
  // ticks a quarter note.
  std::string file = "MThd" + Be(6, 4) + Be(1, 2) + Be(static_cast<std::uint32_t>(tracks.size()), 2) +
                     Be(kTicksPerQuarter, 2);
  for (const std::string& t : tracks) file += t;
  return file;
}

}  // namespace

// The pieces must stand in the order of MusicTable, and each index needs one: an empty Piece has 0
// beats a minute, by which MidiBytes would divide. The first failed write ends the loop and is
// passed back to main.
bool WriteMusic(const fs::path& root) {
  const Piece pieces[kMusicCount] = {Title(), Edit(), Stage()};
  for (int i = 0; i < kMusicCount; ++i) {
    std::string bytes = MidiBytes(pieces[i]);
    if (!WriteBytes(root / plat::ToHostPath(MusicTable[i].Path), bytes.data(), bytes.size())) {
      return false;
    }
  }
  return true;
}

}  // namespace assetgen
