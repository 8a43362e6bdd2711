/*
 * Plays MIDI files through numbered slots, each holding at most one open sequencer device.
 * ResizeSound has to create the slots before anything can be opened. PlayMusic then opens a file,
 * starts it and asks for an end notice, and RestartFinishedMusic answers that notice by playing
 * the same device again. CurrentSlot tells what Stop acts on, while CurrentMusic remembers the
 * piece across restarts.
 */
#include "core/music.hpp"

#include <cstring>

#include "core/main_window.hpp"
#include "platform/window.hpp"

MidiPlayer TheMidiPlayer;

const MusicRow MusicTable[kMusicCount] = {
    {"midi\\Title.mid", 0},
    {"midi\\Edit.mid", 0},
    {"midi\\Stage01.mid", 0},
};

namespace {

constexpr const char* kSequencer = "sequencer";

bool ValidSlot(const MidiPlayer& p, int slot) {
  return slot >= 0 && slot < p.SlotCount && static_cast<std::size_t>(slot) < p.Slots.size();
}

// Zeroing the id makes a repeated close harmless.
void CloseSlot(MciOpenRecord* record) {
  if (record->DeviceId != 0) plat::CloseMidi(record->DeviceId);
  record->DeviceId = 0;
}

}  // namespace

bool ResizeSound(MidiPlayer* player, int slotCount) {
  if (!player->Enabled) return true;
  if (slotCount < 0) return false;
  // Devices are closed first because replacing the records would lose their ids.
  for (MciOpenRecord& r : player->Slots) CloseSlot(&r);
  player->Slots.assign(static_cast<std::size_t>(slotCount), MciOpenRecord{});
  player->CurrentSlot = -1;
  player->SlotCount = slotCount;
  return true;
}

bool MidiPlayer::Open(int slot, const char* deviceType, const char* file) {
  if (!Enabled) return true;
  if (!ValidSlot(*this, slot) || !file) return false;
  // This stops the current slot, whichever slot is being opened. If opening then fails, the slot
  // is left with device id 0.
  Stop(kMidiStop);
  MciOpenRecord& r = Slots[static_cast<std::size_t>(slot)];
  CloseSlot(&r);
  r.DeviceType = deviceType ? deviceType : "";
  r.ElementName = file;
  // The sequencer is the one device type this player knows.
  if (r.DeviceType != kSequencer) return false;
  r.DeviceId = plat::OpenMidiSequencer(file);
  return r.DeviceId != 0;
}

void MidiPlayer::Play(plat::Handle notifyWindow, int slot, int notify, int mode,
                      std::uint32_t position) {
  if (!Enabled) return;
  // Pausing sets CurrentSlot to -1, so a resume after it skips this stop and keeps its place.
  if (CurrentSlot >= 0) Stop(kMidiStop);
  if (!ValidSlot(*this, slot)) return;
  MciOpenRecord& r = Slots[static_cast<std::size_t>(slot)];
  // Resume ignores the position; only kMidiPlayFrom uses it, and other modes start at 0.
  bool from = mode != kMidiResume;
  std::uint32_t at = mode == kMidiPlayFrom ? position : 0;
  if (notify == 1) {
    r.Callback = notifyWindow;
    plat::PlayMidi(r.DeviceId, notifyWindow, from, at);
  } else if (notify == 0) {
    plat::PlayMidi(r.DeviceId, 0, from, at);
  }
  CurrentSlot = slot;
}

void MidiPlayer::Stop(int mode) {
  if (!Enabled || !ValidSlot(*this, CurrentSlot)) return;
  if (mode != kMidiStop && mode != kMidiPause) return;
  plat::MidiDevice device = Slots[static_cast<std::size_t>(CurrentSlot)].DeviceId;
  if (mode == kMidiStop) {
    plat::StopMidi(device);
  } else {
    plat::PauseMidi(device);
  }
  CurrentSlot = -1;
}

// Slots are gone afterwards, so Open refuses until ResizeSound runs again. Call it while the
// player is enabled, or it does nothing.
void MidiPlayer::CloseAll() {
  if (!Enabled) return;
  for (MciOpenRecord& r : Slots) CloseSlot(&r);
  Slots.clear();
  SlotCount = 0;
  CurrentSlot = -1;
}

bool PlayMusic(MidiPlayer* player, int slot, int number, const char* path,
               std::uint32_t loopStart, int force) {
  // Asking for the piece already current leaves it playing without a break, unless force is set.
  if (!player->Enabled || (number == player->CurrentMusic && force == 0)) return true;
  if (!player->Open(slot, kSequencer, path)) {
    // Forgetting the number lets a repeated request for the same piece try again.
    player->CurrentMusic = -1;
    return false;
  }
  player->Play(MainWindow, slot, 1, kMidiPlayFrom, loopStart);
  player->CurrentMusic = number;
  return true;
}

void RestartFinishedMusic(plat::Handle window, plat::WParam wParam, plat::LParam lParam) {
  MidiPlayer& p = TheMidiPlayer;
  if (wParam != plat::MCI_NOTIFY_SUCCESSFUL || !p.Enabled) return;
  if (p.CurrentMusic < 0 || p.CurrentMusic >= kMusicCount || !ValidSlot(p, 0)) return;
  plat::MidiDevice device = p.Slots[0].DeviceId;
  // lParam carries the device id of the notice, so one from a device that slot 0 no longer holds
  // is ignored.
  if (device == 0 || static_cast<plat::LParam>(device) != lParam ||
      !plat::MidiDeviceIsOpen(device)) {
    return;
  }
  // The loop start comes from the table, not from the value given to PlayMusic.
  p.Play(window, 0, 1, kMidiPlayFrom, MusicTable[p.CurrentMusic].LoopStart);
}

void ResetMusicState() {
  TheMidiPlayer = MidiPlayer{};
}
