#include "platform/music.hpp"

#include <map>
#include <mutex>

#include "platform/window.hpp"

namespace plat {
namespace {

struct DeviceRec {
  bool playing = false;
  Handle notify = 0;
  std::uint64_t play = 0;  // the play a notice may belong to
};

// The table is shared with the back end's audio thread through
// MidiPieceEnded. Back-end calls are made without the lock held, since the
// back end takes the audio lock, under which the audio thread calls in here.
struct MusicState {
  std::unique_ptr<MusicBackend> backend;
  std::mutex lock;
  std::map<MidiDevice, DeviceRec> devices;
  MidiDevice nextDevice = 1;
  std::uint64_t nextPlay = 1;
};

// Never destroyed, back end included: the audio thread plays through the
// back end and reports ends here (see process_end.hpp).
MusicState& State() {
  static MusicState& state = *new MusicState;
  return state;
}

// Marks the device stopped and forgets its pending notice; false when it is
// not open.
bool Halt(MidiDevice device) {
  MusicState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.devices.find(device);
  if (it == s.devices.end()) return false;
  it->second.playing = false;
  it->second.play = s.nextPlay++;
  return true;
}

}  // namespace

void SetMusicBackend(std::unique_ptr<MusicBackend> backend) {
  MusicState& s = State();
  std::map<MidiDevice, DeviceRec> open;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    open.swap(s.devices);
  }
  if (s.backend) {
    for (const auto& [device, rec] : open) s.backend->Close(device);
  }
  s.backend = std::move(backend);
}

MusicBackend* GetMusicBackend() { return State().backend.get(); }

MidiDevice OpenMidiSequencer(const char* path) {
  MusicState& s = State();
  if (!s.backend || !path) return 0;
  MidiDevice device = 0;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    device = s.nextDevice++;
  }
  if (!s.backend->Open(device, path)) return 0;
  std::lock_guard<std::mutex> guard(s.lock);
  s.devices[device] = DeviceRec{};
  return device;
}

bool PlayMidi(MidiDevice device, Handle notifyWindow, bool from, std::uint32_t fromMs) {
  MusicState& s = State();
  std::uint64_t play = 0;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.devices.find(device);
    if (it == s.devices.end()) return false;
    play = s.nextPlay++;
    it->second = DeviceRec{true, notifyWindow, play};
  }
  s.backend->Play(device, from, fromMs, play);
  return true;
}

bool PauseMidi(MidiDevice device) {
  if (!Halt(device)) return false;
  State().backend->Pause(device);
  return true;
}

bool StopMidi(MidiDevice device) {
  if (!Halt(device)) return false;
  State().backend->Stop(device);
  return true;
}

bool CloseMidi(MidiDevice device) {
  MusicState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.devices.erase(device) == 0) return false;
  }
  s.backend->Close(device);
  return true;
}

bool MidiDeviceIsOpen(MidiDevice device) {
  MusicState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.devices.count(device) != 0;
}

void MidiPieceEnded(MidiDevice device, std::uint64_t play) {
  MusicState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.devices.find(device);
  if (it == s.devices.end() || !it->second.playing || it->second.play != play) return;
  it->second.playing = false;
  if (it->second.notify != 0) {
    PostMessage(it->second.notify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL,
                static_cast<LParam>(device));
  }
}

}  // namespace plat
