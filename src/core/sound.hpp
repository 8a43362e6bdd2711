#pragma once
// The 31 sound effects: each a group of identical buffers made from one wave
// file under wave\, played round-robin from its start.
#include <vector>

#include "platform/sound.hpp"
#include "platform/types.hpp"

struct InputState;

enum class SoundId {
  CursorMove, Decide, Cancel, Error, Clear, Count, Sword, Jump, Scream, Damage, Death,
  Shot, Fire, Light, Wind, Thunder, Darkness, Invisible, WarCry, Up, Up2, Down, Down2,
  Recover, Gem, Gem2, Switch, Message, Equip, Equip2, Scroll,
};
constexpr int kSoundCount = 31;

struct SoundGroup {
  char Name[256] = {};                    // the wave file's path
  std::vector<plat::SoundBuffer> Buffers;  // 0 holds the data, the rest share it
  int Count = 0;
  int Next = 0;  // the buffer the next play uses
};

struct WaveTableRow {
  const char* Path;
  int Copies;
  int Volume;  // hundredths of a decibel, 0 full
};

extern SoundGroup SoundGroups[kSoundCount];
extern const WaveTableRow WaveTable[kSoundCount];

inline SoundGroup* GroupOf(SoundId id) { return &SoundGroups[static_cast<int>(id)]; }

// PlaySoundGroup flags.
constexpr int kPlayOnce = 0;
constexpr int kPlayLooping = 1;

// The sample format the primary buffer is asked for; the shared output mixes
// every buffer in its own format whatever this says.
bool DS_Init(plat::Handle window, int sampleRate, int bitsPerSample, int channels);
void DS_Release();
int DSCreateBufferGroup(SoundGroup* groups, const WaveTableRow* table);
bool DSCreateBufferGropeFromFile(SoundGroup* group, const char* path, int copies, int volume);
bool CreateBufferFromWave(plat::SoundBuffer* out, const char* path);
bool DuplicateGroupBuffer(plat::SoundBuffer* out, plat::SoundBuffer source);
void PlaySoundGroup(SoundGroup* group, int flags);
int SetSoundVolume(SoundGroup* group, int index, int volume, int relative);
int GetSoundVolume(const SoundGroup* group, int index);
// Plays the group for each chosen axis (bit 0 horizontal, bit 1 vertical)
// that has a direction set: twice on a diagonal with both axes.
void PlayCursorMoveSound(const InputState* input, int axes, SoundGroup* group);

// The sound globals back to program start (the device is forgotten, not released).
void ResetSoundState();
