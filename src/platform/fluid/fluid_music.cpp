// The sequencer device on FluidSynth: our own file reader and timing, the
// synthesiser for the sound, mixed into the shared audio output. Everything
// that touches the synthesiser or the playing piece runs with the audio lock
// held, on the main thread or in the output's pull.
#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/backends.hpp"
#include "platform/files.hpp"
#include "platform/midi_file.hpp"
#include "platform/music.hpp"

namespace plat {
namespace {

// Debian's General MIDI soundfont; KZ_SOUNDFONT names another.
const char* const kSoundfonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
};

constexpr int kBlockFrames = 64;
constexpr double kMusicGain = 0.8;

std::string FindSoundfont() {
  if (const char* named = std::getenv("KZ_SOUNDFONT")) {
    if (*named) return named;
  }
  for (const char* path : kSoundfonts) {
    if (std::FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      return path;
    }
  }
  return {};
}

void QuietLogs() {
  static bool done = false;
  if (done) return;
  done = true;
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

struct Piece {
  MidiSong song;
  std::size_t next = 0;       // the first event not yet sent
  double positionMicros = 0;  // how far the piece has played
};

class FluidMusic : public MusicBackend, public AudioSource {
 public:
  ~FluidMusic() override {
    ReleaseOutput();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool Open(MidiDevice device, const char* path) override {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    Piece piece;
    if (!ParseMidiFile(bytes.data(), bytes.size(), &piece.song, nullptr)) return false;
    if (!HoldOutput() || !EnsureSynth()) {
      if (pieces_.empty()) ReleaseOutput();
      return false;
    }
    std::lock_guard<std::mutex> guard(AudioLock());
    pieces_[device] = std::move(piece);
    return true;
  }

  void Play(MidiDevice device, bool from, std::uint32_t fromMs, std::uint64_t play) override {
    std::lock_guard<std::mutex> guard(AudioLock());
    auto it = pieces_.find(device);
    if (it == pieces_.end()) return;
    Piece& p = it->second;
    if (from) p.positionMicros = static_cast<double>(fromMs) * 1000.0;
    if (from || active_ != device) Chase(p);
    active_ = device;
    play_ = play;
    running_ = true;
  }

  void Pause(MidiDevice device) override { Halt(device); }
  void Stop(MidiDevice device) override { Halt(device); }

  void Close(MidiDevice device) override {
    {
      std::lock_guard<std::mutex> guard(AudioLock());
      if (active_ == device) {
        Silence();
        active_ = 0;
        running_ = false;
      }
      pieces_.erase(device);
    }
    if (pieces_.empty()) ReleaseOutput();
  }

  void Mix(float* mix, int frames, int rate) override {
    if (!synth_ || rate != synthRate_) return;
    Piece* p = nullptr;
    if (running_) {
      auto it = pieces_.find(active_);
      if (it != pieces_.end()) p = &it->second;
    }
    if (!p && fluid_synth_get_active_voice_count(synth_) == 0) return;
    const double microsPerFrame = 1e6 / rate;
    int done = 0;
    while (done < frames) {
      int n = std::min(kBlockFrames, frames - done);
      if (p) {
        Dispatch(*p);
        if (p->next >= p->song.events.size() &&
            p->positionMicros >= static_cast<double>(p->song.lengthMicros)) {
          End();
          p = nullptr;
        } else {
          // Render up to the next event so that it sounds on its own frame.
          double until = p->next < p->song.events.size()
                             ? static_cast<double>(p->song.events[p->next].micros)
                             : static_cast<double>(p->song.lengthMicros);
          double gap = (until - p->positionMicros) / microsPerFrame;
          if (gap < n) n = std::max(1, static_cast<int>(gap + 0.999));
        }
      }
      fluid_synth_write_float(synth_, n, left_.data(), 0, 1, right_.data(), 0, 1);
      for (int i = 0; i < n; ++i) {
        mix[2 * (done + i)] += left_[static_cast<std::size_t>(i)];
        mix[2 * (done + i) + 1] += right_[static_cast<std::size_t>(i)];
      }
      if (p) p->positionMicros += n * microsPerFrame;
      done += n;
    }
  }

 private:
  bool HoldOutput() {
    if (holding_) return true;
    if (!AcquireAudioOutput()) return false;
    holding_ = true;
    AddAudioSource(this);
    return true;
  }

  void ReleaseOutput() {
    if (!holding_) return;
    RemoveAudioSource(this);
    ReleaseAudioOutput();
    holding_ = false;
  }

  // The synthesiser is made once, at the output's rate, and kept while that
  // rate stays, so that opening the next piece costs no soundfont load.
  bool EnsureSynth() {
    int rate = AudioOutputRate();
    if (synth_ && synthRate_ == rate) return true;
    if (loadFailed_) return false;
    QuietLogs();
    std::string soundfont = FindSoundfont();
    if (soundfont.empty()) {
      loadFailed_ = true;
      return false;
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setnum(settings, "synth.gain", kMusicGain);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // Only the instruments a piece selects are read from the soundfont.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
      if (synth) delete_fluid_synth(synth);
      delete_fluid_settings(settings);
      loadFailed_ = true;
      return false;
    }
    std::lock_guard<std::mutex> guard(AudioLock());
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = synth;
    settings_ = settings;
    synthRate_ = rate;
    return true;
  }

  void Send(const MidiEvent& e) {
    int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, channel, e.data1); break;
      case 0x90: fluid_synth_noteon(synth_, channel, e.data1, e.data2); break;
      case 0xA0: fluid_synth_key_pressure(synth_, channel, e.data1, e.data2); break;
      case 0xB0: fluid_synth_cc(synth_, channel, e.data1, e.data2); break;
      case 0xC0: fluid_synth_program_change(synth_, channel, e.data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, channel, e.data1); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, channel, e.data1 | (e.data2 << 7)); break;
      default: break;
    }
  }

  void Dispatch(Piece& p) {
    const auto& events = p.song.events;
    while (p.next < events.size() &&
           static_cast<double>(events[p.next].micros) <= p.positionMicros) {
      Send(events[p.next++]);
    }
  }

  // The synthesiser gets every setting (programs, controllers, bends) the
  // piece makes up to the start point, and no note. Those at the start point
  // are sent again in their turn; selecting them here loads their samples now,
  // on the caller's thread, rather than in the output's pull.
  void Chase(Piece& p) {
    Silence();
    fluid_synth_system_reset(synth_);
    const auto& events = p.song.events;
    p.next = 0;
    for (std::size_t i = 0;
         i < events.size() && static_cast<double>(events[i].micros) <= p.positionMicros; ++i) {
      std::uint8_t kind = events[i].status & 0xF0;
      if (kind != 0x80 && kind != 0x90 && kind != 0xA0) Send(events[i]);
      if (static_cast<double>(events[i].micros) < p.positionMicros) p.next = i + 1;
    }
  }

  // Notes end as a released key would; held pedals let go first.
  void Silence() {
    for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(synth_, channel, 64, 0);
    fluid_synth_all_notes_off(synth_, -1);
  }

  void Halt(MidiDevice device) {
    std::lock_guard<std::mutex> guard(AudioLock());
    if (active_ != device || !running_) return;
    running_ = false;
    Silence();
  }

  void End() {
    running_ = false;
    Silence();
    MidiPieceEnded(active_, play_);
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int synthRate_ = 0;
  bool loadFailed_ = false;
  bool holding_ = false;
  std::map<MidiDevice, Piece> pieces_;
  MidiDevice active_ = 0;
  std::uint64_t play_ = 0;
  bool running_ = false;
  std::array<float, kBlockFrames> left_{};
  std::array<float, kBlockFrames> right_{};
};

}  // namespace

std::unique_ptr<MusicBackend> MakeFluidSynthMusic() { return std::make_unique<FluidMusic>(); }

}  // namespace plat
