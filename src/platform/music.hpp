#pragma once
// The MIDI sequencer device: open a file, play it from a position with an end
// notice, pause, stop, close. The notice reaches the window's queue as
// MM_MCINOTIFY with MCI_NOTIFY_SUCCESSFUL and the device in lParam, and only
// for a play that ran to its end: a stop, a pause, a newer play or a close
// before the end cancels it.
#include <cstdint>
#include <memory>

#include "platform/types.hpp"

namespace plat {

using MidiDevice = std::uint32_t;  // 0 is no device; numbers are never reused

// The path is in the program's form. 0 when the file cannot be read as MIDI
// or no synthesiser can be had.
MidiDevice OpenMidiSequencer(const char* path);
// notifyWindow 0 asks for no notice. With from false the piece goes on where
// it stands (after a pause); positions are milliseconds.
bool PlayMidi(MidiDevice device, Handle notifyWindow, bool from, std::uint32_t fromMs);
bool PauseMidi(MidiDevice device);
bool StopMidi(MidiDevice device);
// Closing 0 or a device that is not open does nothing and returns false.
bool CloseMidi(MidiDevice device);
bool MidiDeviceIsOpen(MidiDevice device);

class MusicBackend {
 public:
  virtual ~MusicBackend() = default;
  virtual bool Open(MidiDevice device, const char* path) = 0;
  // `play` numbers this play; the back end hands it to MidiPieceEnded when
  // the piece runs out.
  virtual void Play(MidiDevice device, bool from, std::uint32_t fromMs, std::uint64_t play) = 0;
  virtual void Pause(MidiDevice device) = 0;
  virtual void Stop(MidiDevice device) = 0;
  virtual void Close(MidiDevice device) = 0;
};

// Closes every device of the old back end.
void SetMusicBackend(std::unique_ptr<MusicBackend> backend);
MusicBackend* GetMusicBackend();

// Called by a back end, from any thread, when a play reached the end of its
// piece; posts the notice when that play is still the device's current one.
void MidiPieceEnded(MidiDevice device, std::uint64_t play);

}  // namespace plat
