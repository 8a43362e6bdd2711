/*
 * Plays PCM sounds by mixing them in software. CreateSoundBuffer decodes the data to floats and
 * files a Voice under a new id; later calls find that voice by id and change its state, and
 * SoundMixer::Mix adds the playing voices into the output block. The audio thread works on the
 * same voices, so the public functions touch them under AudioLock. OpenSoundDevice must come
 * first, as no buffer is created without it.
 */
#include "platform/sound.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio.hpp"

namespace plat {
namespace {

// Samples as floats, one value per channel per frame, shared by duplicates.
struct Sample {
  int channels = 1;
  std::uint32_t rate = 22050;
  // Bytes per frame in the source data, kept because callers give positions in bytes.
  std::uint32_t blockAlign = 1;
  std::uint64_t frames = 0;
  std::vector<float> values;
  float At(std::uint64_t frame, int channel) const {
    return values[static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels) +
                  static_cast<std::size_t>(channel)];
  }
};

// Position in frames with 32 fractional bits, so that any rate steps evenly.
constexpr int kFractionBits = 32;

struct Voice {
  std::shared_ptr<const Sample> sample;
  std::uint64_t position = 0;
  bool playing = false;
  bool looping = false;
  int volume = kSoundVolumeFull;
  // Derived from volume by GainOf and stored, so that mixing needs no pow; the two must change
  // together.
  float gain = 1.0f;
};

// Amplitude is 10 to the power dB / 20, and volume is dB * 100: -2000 gives 0.1. The silent end
// returns an exact 0 where the formula would leave 0.00001.
float GainOf(int volume) {
  if (volume <= kSoundVolumeSilent) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void MixVoice(Voice& v, float* mix, int frames, int rate) {
  const Sample& s = *v.sample;
  const std::uint64_t end = s.frames << kFractionBits;
  // Source frames per output frame: 22050 Hz into 44100 Hz steps by 0.5, or 0x80000000.
  const std::uint64_t step = (static_cast<std::uint64_t>(s.rate) << kFractionBits) /
                             static_cast<std::uint64_t>(rate);
  for (int i = 0; i < frames; ++i) {
    if (v.position >= end) {
      if (!v.looping) {
        v.playing = false;
        v.position = 0;
        return;
      }
      // The remainder keeps the overshoot, so a loop stays in time, and copes with a step longer
      // than the whole sample. end is not 0, since a buffer has at least one frame.
      v.position %= end;
    }
    std::uint64_t frame = v.position >> kFractionBits;
    // After the last frame a loop blends into frame 0; otherwise the last frame blends with
    // itself, so nothing is read beyond the data.
    std::uint64_t next = frame + 1 < s.frames ? frame + 1 : (v.looping ? 0 : frame);
    float t = static_cast<float>(v.position & 0xFFFFFFFFull) / 4294967296.0f;
    float left = s.At(frame, 0) + (s.At(next, 0) - s.At(frame, 0)) * t;
    float right = left;
    if (s.channels == 2) right = s.At(frame, 1) + (s.At(next, 1) - s.At(frame, 1)) * t;
    mix[2 * i] += left * v.gain;
    mix[2 * i + 1] += right * v.gain;
    v.position += step;
  }
}

class SoundMixer : public AudioSource {
 public:
  // A silent voice still moves on, so that it ends when it would be heard to.
  void Mix(float* mix, int frames, int rate) override {
    for (auto& [id, voice] : voices) {
      if (voice.playing) MixVoice(voice, mix, frames, rate);
    }
  }

  std::map<SoundBuffer, Voice> voices;
};

struct SoundState {
  bool open = false;
  SoundBuffer nextId = 1;
  SoundMixer mixer;
};

// Never destroyed: the audio thread mixes its voices (see process_end.hpp).
SoundState& State() {
  static SoundState& state = *new SoundState;
  return state;
}

// With AudioLock held.
Voice* Find(SoundBuffer id) {
  auto& voices = State().mixer.voices;
  auto it = voices.find(id);
  return it == voices.end() ? nullptr : &it->second;
}

// The block size check matters to Decode, which divides by it and assumes packed samples: 16-bit
// stereo must give 2 * 2 = 4.
bool PlayableFormat(const WaveFormat& f) {
  if (f.formatTag != WAVE_FORMAT_PCM) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.samplesPerSec < 100 || f.samplesPerSec > 384000) return false;
  return f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

std::shared_ptr<Sample> Decode(const WaveFormat& f, const std::uint8_t* data, std::size_t bytes) {
  auto s = std::make_shared<Sample>();
  s->channels = f.channels;
  s->rate = f.samplesPerSec;
  s->blockAlign = f.blockAlign;
  // Bytes after the last whole frame are dropped: 10 bytes at 4 per frame make 2 frames.
  s->frames = bytes / f.blockAlign;
  std::size_t count = static_cast<std::size_t>(s->frames) * f.channels;
  s->values.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (f.bitsPerSample == 8) {
      // 8-bit PCM is unsigned around 128, so 0 becomes -1.0; 16-bit is signed little-endian.
      s->values[i] = (static_cast<int>(data[i]) - 128) / 128.0f;
    } else {
      auto v = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
      s->values[i] = v / 32768.0f;
    }
  }
  return s;
}

// The caller holds AudioLock. Id 0 is skipped when the counter wraps, as it means no buffer.
SoundBuffer AddVoice(Voice voice) {
  SoundState& st = State();
  SoundBuffer id = st.nextId++;
  if (st.nextId == 0) st.nextId = 1;
  st.mixer.voices.emplace(id, std::move(voice));
  return id;
}

}  // namespace

bool OpenSoundDevice() {
  SoundState& s = State();
  if (s.open) return true;
  if (!AcquireAudioOutput()) return false;
  s.open = true;
  AddAudioSource(&s.mixer);
  return true;
}

void CloseSoundDevice() {
  SoundState& s = State();
  if (!s.open) return;
  // The mixer leaves the output before its voices go, and the lock is dropped before the output is
  // released.
  RemoveAudioSource(&s.mixer);
  {
    std::lock_guard<std::mutex> guard(AudioLock());
    s.mixer.voices.clear();
  }
  s.open = false;
  ReleaseAudioOutput();
}

bool SoundDeviceOpen() { return State().open; }
bool SoundOutputIsSilent() { return State().open && AudioOutputSilent(); }

void ResetSoundDevice() {
  SoundState& s = State();
  RemoveAudioSource(&s.mixer);
  std::lock_guard<std::mutex> guard(AudioLock());
  s.mixer.voices.clear();
  s.open = false;
  // Ids start over, so one from before the reset may name a new buffer.
  s.nextId = 1;
}

SoundBuffer CreateSoundBuffer(const WaveFormat& format, const void* data, std::size_t bytes) {
  if (!State().open || !data || !PlayableFormat(format) || bytes < format.blockAlign) return 0;
  Voice v;
  // Decoded before the lock is taken, so a long sound does not keep AudioLock held.
  v.sample = Decode(format, static_cast<const std::uint8_t*>(data), bytes);
  std::lock_guard<std::mutex> guard(AudioLock());
  return AddVoice(std::move(v));
}

// The copy starts stopped at position 0, and the shared samples outlive the source if it is
// released first.
SoundBuffer DuplicateSoundBuffer(SoundBuffer source) {
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* from = Find(source);
  if (!from) return 0;
  Voice v;
  v.sample = from->sample;
  v.volume = from->volume;
  v.gain = from->gain;
  return AddVoice(std::move(v));
}

void ReleaseSoundBuffer(SoundBuffer buffer) {
  std::lock_guard<std::mutex> guard(AudioLock());
  State().mixer.voices.erase(buffer);
}

// Does not rewind: on a voice already playing it just updates the loop flag.
bool PlaySoundBuffer(SoundBuffer buffer, bool loop) {
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* v = Find(buffer);
  if (!v) return false;
  v->playing = true;
  v->looping = loop;
  return true;
}

bool StopSoundBuffer(SoundBuffer buffer) {
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* v = Find(buffer);
  if (!v) return false;
  v->playing = false;
  return true;
}

bool SetSoundBufferPosition(SoundBuffer buffer, std::uint32_t byteOffset) {
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* v = Find(buffer);
  if (!v) return false;
  // Rounds down to a whole frame, so an offset inside a frame selects that frame's start.
  std::uint64_t frame = byteOffset / v->sample->blockAlign;
  if (frame >= v->sample->frames) return false;
  v->position = frame << kFractionBits;
  return true;
}

bool GetSoundBufferPosition(SoundBuffer buffer, std::uint32_t* byteOffset) {
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* v = Find(buffer);
  if (!v || !byteOffset) return false;
  *byteOffset = static_cast<std::uint32_t>((v->position >> kFractionBits) * v->sample->blockAlign);
  return true;
}

bool SetSoundBufferVolume(SoundBuffer buffer, int volume) {
  if (volume < kSoundVolumeSilent || volume > kSoundVolumeFull) return false;
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* v = Find(buffer);
  if (!v) return false;
  v->volume = volume;
  v->gain = GainOf(volume);
  return true;
}

bool GetSoundBufferVolume(SoundBuffer buffer, int* volume) {
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* v = Find(buffer);
  if (!v || !volume) return false;
  *volume = v->volume;
  return true;
}

bool SoundBufferPlaying(SoundBuffer buffer) {
  std::lock_guard<std::mutex> guard(AudioLock());
  Voice* v = Find(buffer);
  return v && v->playing;
}

// Counts stopped voices and duplicates too.
int LiveSoundBuffers() {
  std::lock_guard<std::mutex> guard(AudioLock());
  return static_cast<int>(State().mixer.voices.size());
}

}  // namespace plat
