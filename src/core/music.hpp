#pragma once
// Background music: MIDI files played by the sequencer device, one piece at a
// time by music number. A piece that ends by itself is restarted by the main
// window from its loop start, which is how music loops.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/music.hpp"
#include "platform/types.hpp"

// One slot's open record, as the sequencer is opened with it.
struct MciOpenRecord {
  plat::Handle Callback = 0;
  plat::MidiDevice DeviceId = 0;  // 0 while the slot holds no piece
  std::string DeviceType;
  std::string ElementName;
  std::string Alias;
};

// MidiPlayer::Play modes.
constexpr int kMidiPlayFrom = 0;
constexpr int kMidiResume = 1;
// MidiPlayer::Stop modes.
constexpr int kMidiStop = 0;
constexpr int kMidiPause = 1;

class MidiPlayer {
 public:
  int Enabled = 0;  // every operation does nothing while 0
  std::vector<MciOpenRecord> Slots;
  int CurrentSlot = -1;
  int SlotCount = 0;
  int CurrentMusic = -1;

  void Enable() { Enabled = 1; }
  void Disable() { Enabled = 0; }
  bool Open(int slot, const char* deviceType, const char* file);
  // notify 1 sends the end notice to notifyWindow; positions are milliseconds.
  void Play(plat::Handle notifyWindow, int slot, int notify, int mode, std::uint32_t position);
  void Stop(int mode);
  void CloseAll();
};

struct MusicRow {
  const char* Path;
  std::uint32_t LoopStart;
};

constexpr int kMusicCount = 3;
constexpr int kMusicTitle = 0;
constexpr int kMusicEdit = 1;
constexpr int kMusicStage = 2;

extern MidiPlayer TheMidiPlayer;
extern const MusicRow MusicTable[kMusicCount];

bool ResizeSound(MidiPlayer* player, int slotCount);
bool PlayMusic(MidiPlayer* player, int slot, int number, const char* path,
               std::uint32_t loopStart, int force);
// The main window's answer to the music-end notice: the current piece again
// from its loop start. A notice for a device no slot holds, or with no current
// music, does nothing.
void RestartFinishedMusic(plat::Handle window, plat::WParam wParam, plat::LParam lParam);

void ResetMusicState();
