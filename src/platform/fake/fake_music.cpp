/*
 * Writes each sequencer command to a text log and remembers, per device, the open path and the
 * number of the last play. No piece runs out by itself: Finish looks up the number that Play
 * stored and reports it through MidiPieceEnded, so Play has to come first.
 */
#include "platform/fake/fake_music.hpp"

#include "platform/backends.hpp"
#include "platform/files.hpp"

namespace plat::fake {

bool FakeMusic::Open(MidiDevice device, const char* path) {
  log.push_back(std::string("open ") + path);
  // The attempt is already logged here, so a failed open leaves a log line but no openPaths entry.
  if (failOpens || !FileExists(path)) return false;
  openPaths[device] = path;
  return true;
}

void FakeMusic::Play(MidiDevice device, bool from, std::uint32_t fromMs, std::uint64_t play) {
  log.push_back("play " + std::to_string(device) +
                (from ? " from " + std::to_string(fromMs) : std::string(" resume")));
  plays[device] = play;
  lastPlayed = device;
}

void FakeMusic::Pause(MidiDevice device) { log.push_back("pause " + std::to_string(device)); }
void FakeMusic::Stop(MidiDevice device) { log.push_back("stop " + std::to_string(device)); }

void FakeMusic::Close(MidiDevice device) {
  log.push_back("close " + std::to_string(device));
  openPaths.erase(device);
}

void FakeMusic::Finish(MidiDevice device) {
  auto it = plays.find(device);
  // A device that has never played has no number to report, so the call does nothing.
  if (it != plays.end()) MidiPieceEnded(device, it->second);
}

FakeMusic& Music() { return dynamic_cast<FakeMusic&>(*GetMusicBackend()); }

std::unique_ptr<MusicBackend> MakeMusic() { return std::make_unique<FakeMusic>(); }

}  // namespace plat::fake
