#pragma once
// A sequencer device with no synthesiser: every command is written to a log,
// and a test ends the playing piece with Finish, as if it had run out.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/music.hpp"

namespace plat::fake {

class FakeMusic : public MusicBackend {
 public:
  bool Open(MidiDevice device, const char* path) override;
  void Play(MidiDevice device, bool from, std::uint32_t fromMs, std::uint64_t play) override;
  void Pause(MidiDevice device) override;
  void Stop(MidiDevice device) override;
  void Close(MidiDevice device) override;

  // The piece of the device's last play runs out (from the test's thread).
  void Finish(MidiDevice device);
  // The device that played last, 0 when none did.
  MidiDevice LastPlayed() const { return lastPlayed; }

  // Set by tests: opens fail for files that do not exist, and while this is set.
  bool failOpens = false;

  // Observed: "open <path>", "play <device> from <ms>", "play <device> resume",
  // "pause <device>", "stop <device>", "close <device>".
  std::vector<std::string> log;
  std::map<MidiDevice, std::string> openPaths;
  // The number of each device's last play, as MidiPieceEnded takes it.
  std::map<MidiDevice, std::uint64_t> plays;

 private:
  MidiDevice lastPlayed = 0;
};

FakeMusic& Music();

}  // namespace plat::fake
