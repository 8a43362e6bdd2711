#pragma once
// The sound device: static sound buffers in their own PCM formats, mixed in
// software into the shared audio output. A duplicate shares its source's
// samples and has its own position, state and volume.
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// The wave format record as a "fmt " chunk holds it (18 bytes on disk).
struct WaveFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
};

// Volumes are attenuations in hundredths of a decibel.
constexpr int kSoundVolumeSilent = -10000;
constexpr int kSoundVolumeFull = 0;

using SoundBuffer = std::uint32_t;  // 0 is no buffer

// Opens the device (and the shared output). With no audio output on the host
// the device still opens, silent; SoundOutputIsSilent then says so.
bool OpenSoundDevice();
// Releases every buffer still alive and the device.
void CloseSoundDevice();
bool SoundDeviceOpen();
bool SoundOutputIsSilent();

// 8- or 16-bit PCM, 1 or 2 channels; the data is copied. 0 when the format is
// not one the mixer plays, the data holds no whole frame, or no device is open.
SoundBuffer CreateSoundBuffer(const WaveFormat& format, const void* data, std::size_t bytes);
SoundBuffer DuplicateSoundBuffer(SoundBuffer source);
void ReleaseSoundBuffer(SoundBuffer buffer);

// Plays from the current position; a buffer that plays to its end without
// looping stops and goes back to position 0.
bool PlaySoundBuffer(SoundBuffer buffer, bool loop);
bool StopSoundBuffer(SoundBuffer buffer);  // keeps the position
// Byte offsets into the buffer's data; false past its end.
bool SetSoundBufferPosition(SoundBuffer buffer, std::uint32_t byteOffset);
bool GetSoundBufferPosition(SoundBuffer buffer, std::uint32_t* byteOffset);
// False for a volume outside -10000 .. 0 (nothing changes then).
bool SetSoundBufferVolume(SoundBuffer buffer, int volume);
bool GetSoundBufferVolume(SoundBuffer buffer, int* volume);
bool SoundBufferPlaying(SoundBuffer buffer);
int LiveSoundBuffers();

// Forgets the device and every buffer without touching the output; used when
// the back ends are installed afresh.
void ResetSoundDevice();

}  // namespace plat
