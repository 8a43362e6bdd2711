/*
 * Keeps one shared output open while anyone uses it and mixes the registered sources into 16-bit
 * stereo. Users acquire and release the back end through a count, while RenderAudio, called from
 * the back end's thread, walks the source list under the lock. Opening, closing and counting don't
 * take that lock.
 */
#include "platform/audio.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace plat {
namespace {

constexpr int kChunkFrames = 512;

struct AudioState {
  std::unique_ptr<AudioOutputBackend> backend;
  int users = 0;
  AudioOutputInfo info;
  std::mutex lock;
  std::vector<AudioSource*> sources;
  std::array<float, kChunkFrames * 2> mix{};
};

// Never destroyed: the output's thread may still pull while the process
// ends (see process_end.hpp).
AudioState& State() {
  static AudioState& state = *new AudioState;
  return state;
}

std::int16_t ToSample(float v) {
  // Clamped first, as loud sources can add up beyond the 16-bit range.
  v = std::clamp(v, -1.0f, 1.0f);
  return static_cast<std::int16_t>(v * 32767.0f);
}

}  // namespace

void SetAudioOutputBackend(std::unique_ptr<AudioOutputBackend> backend) {
  AudioState& s = State();
  // Closed before the lock is taken: Close waits for RenderAudio, which needs the same lock.
  if (s.users > 0 && s.backend) s.backend->Close();
  s.users = 0;
  s.info = AudioOutputInfo{};
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.sources.clear();
  }
  s.backend = std::move(backend);
}

AudioOutputBackend* GetAudioOutputBackend() { return State().backend.get(); }

bool AcquireAudioOutput() {
  AudioState& s = State();
  if (!s.backend) return false;
  if (s.users == 0) {
    AudioOutputInfo info;
    // A failed open leaves the count at 0, so the next acquire tries again.
    if (!s.backend->Open(&info) || info.rate <= 0) return false;
    s.info = info;
  }
  ++s.users;
  return true;
}

void ReleaseAudioOutput() {
  AudioState& s = State();
  if (s.users == 0) return;
  if (--s.users == 0 && s.backend) s.backend->Close();
}

void ShutDownAudioOutput() {
  AudioState& s = State();
  if (s.backend) s.backend->Close();
  // Holders that release later find a count of 0 and change nothing.
  s.users = 0;
}

bool AudioOutputOpen() { return State().users > 0; }
int AudioOutputRate() { return State().users > 0 ? State().info.rate : 0; }
bool AudioOutputSilent() { return State().users > 0 && State().info.silent; }
int PlannedAudioOutputRate() { return State().backend ? State().backend->PlannedRate() : 0; }

void AddAudioSource(AudioSource* source) {
  AudioState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // A source added twice would be mixed twice.
  if (std::find(s.sources.begin(), s.sources.end(), source) == s.sources.end()) {
    s.sources.push_back(source);
  }
}

void RemoveAudioSource(AudioSource* source) {
  AudioState& s = State();
  // Waits for a running mix, so the source isn't in use afterwards. The caller must not hold
  // AudioLock already.
  std::lock_guard<std::mutex> guard(s.lock);
  s.sources.erase(std::remove(s.sources.begin(), s.sources.end(), source), s.sources.end());
}

std::mutex& AudioLock() { return State().lock; }

void RenderAudio(std::int16_t* stereo, int frames) {
  AudioState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  int rate = s.info.rate > 0 ? s.info.rate : 44100;
  while (frames > 0) {
    // The mix buffer is fixed, so 1200 frames go out as 512, 512 and 176.
    int n = std::min(frames, kChunkFrames);
    std::fill(s.mix.begin(), s.mix.begin() + n * 2, 0.0f);
    for (AudioSource* source : s.sources) source->Mix(s.mix.data(), n, rate);
    for (int i = 0; i < n * 2; ++i) stereo[i] = ToSample(s.mix[static_cast<std::size_t>(i)]);
    stereo += n * 2;
    frames -= n;
  }
}

}  // namespace plat
