#pragma once
// The one audio output that the sound mixer and the music synthesiser share.
// A back end pulls the mix from its own thread through RenderAudio; sources
// mix into it with AudioLock held, so anything that changes what a source
// plays takes that lock too.
#include <cstdint>
#include <memory>
#include <mutex>

namespace plat {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds `frames` stereo float frames (left, right; -1 .. 1) at `rate` Hz into mix.
  virtual void Mix(float* mix, int frames, int rate) = 0;
};

struct AudioOutputInfo {
  int rate = 44100;
  bool silent = false;  // the host has no audio output; the mix goes nowhere
};

// Counted: the first acquire opens the output, the last release closes it.
bool AcquireAudioOutput();
void ReleaseAudioOutput();
bool AudioOutputOpen();
int AudioOutputRate();  // 0 while closed
bool AudioOutputSilent();
// The rate the output will run at once opened (0 without a back end), so that
// a source can get ready for it before anything is played.
int PlannedAudioOutputRate();

void AddAudioSource(AudioSource* source);
void RemoveAudioSource(AudioSource* source);
std::mutex& AudioLock();

// Fills `frames` interleaved stereo 16-bit frames with the mix of every source.
void RenderAudio(std::int16_t* stereo, int frames);

class AudioOutputBackend {
 public:
  virtual ~AudioOutputBackend() = default;
  // Starts pulling RenderAudio; fills info.
  virtual bool Open(AudioOutputInfo* info) = 0;
  // The rate Open gives.
  virtual int PlannedRate() const = 0;
  // Returns once no RenderAudio call is running any more. Never called with
  // AudioLock held.
  virtual void Close() = 0;
};

// Stops the output for good, whoever holds it: the back end's thread has
// stopped pulling when this returns. For the ways out of the process.
void ShutDownAudioOutput();

// Closes the old output and forgets every source.
void SetAudioOutputBackend(std::unique_ptr<AudioOutputBackend> backend);
AudioOutputBackend* GetAudioOutputBackend();

}  // namespace plat
