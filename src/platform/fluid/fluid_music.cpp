// The sequencer device on FluidSynth: our own file reader and timing, the
// synthesiser for the sound, mixed into the shared audio output. Everything
// that touches the synthesiser or the playing piece runs with the audio lock
// held, on the main thread or in the output's pull; the loader thread makes
// the first synthesiser before anything else can see it.
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <system_error>
#include <thread>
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
  // Looked at, not opened: the synthesiser opens the one it loads.
  for (const char* path : kSoundfonts) {
    if (::access(path, R_OK) == 0) return path;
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

// A synthesiser with the whole soundfont in memory: read in one go, so that
// no piece ever waits for its instruments to be read.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int rate = 0;

  void Free() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    *this = Synth{};
  }
};

Synth LoadSynth(int rate) {
  Synth s;
  const std::string soundfont = FindSoundfont();
  if (soundfont.empty()) return s;
  s.settings = new_fluid_settings();
  fluid_settings_setnum(s.settings, "synth.sample-rate", rate);
  fluid_settings_setnum(s.settings, "synth.gain", kMusicGain);
  fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
  fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 0);
  // A hundred megabytes and more cannot be locked in memory without rights.
  fluid_settings_setint(s.settings, "synth.lock-memory", 0);
  s.synth = new_fluid_synth(s.settings);
  if (!s.synth || fluid_synth_sfload(s.synth, soundfont.c_str(), 1) == FLUID_FAILED) {
    s.Free();
    return s;
  }
  s.rate = rate;
  return s;
}

struct Piece {
  MidiSong song;
  std::size_t next = 0;       // the first event not yet sent
  double positionMicros = 0;  // how far the piece has played
};

class FluidMusic : public MusicBackend, public AudioSource {
 public:
  // The soundfont is read once, from the moment the back end exists, on a
  // thread of its own: the start of the program (its processor measurement,
  // the window) hides the load, and the first piece finds it done.
  FluidMusic() {
    QuietLogs();
    const int rate = PlannedAudioOutputRate();
    if (rate <= 0) return;
    try {
      loader_ = std::thread([this, rate] { loaded_ = LoadSynth(rate); });
    } catch (const std::system_error&) {
      // Without a thread the first piece loads it.
    }
  }

  ~FluidMusic() override {
    ReleaseOutput();
    if (loader_.joinable()) loader_.join();
    loaded_.Free();
    synth_.Free();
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
    if (!synth_.synth || rate != synth_.rate) return;
    Piece* p = nullptr;
    if (running_) {
      auto it = pieces_.find(active_);
      if (it != pieces_.end()) p = &it->second;
    }
    if (!p && fluid_synth_get_active_voice_count(synth_.synth) == 0) return;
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
      fluid_synth_write_float(synth_.synth, n, left_.data(), 0, 1, right_.data(), 0, 1);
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
    const int rate = AudioOutputRate();
    if (loader_.joinable()) loader_.join();
    Synth made = loaded_;
    loaded_ = Synth{};
    if (synth_.synth && synth_.rate == rate) {
      made.Free();
      return true;
    }
    if (made.synth && made.rate != rate) made.Free();  // the output did not get the planned rate
    if (!made.synth) {
      if (loadFailed_) return false;
      made = LoadSynth(rate);
      if (!made.synth) {
        loadFailed_ = true;
        return false;
      }
    }
    Synth old;
    {
      std::lock_guard<std::mutex> guard(AudioLock());
      old = synth_;
      synth_ = made;
    }
    old.Free();
    return true;
  }

  void Send(const MidiEvent& e) {
    int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_.synth, channel, e.data1); break;
      case 0x90: fluid_synth_noteon(synth_.synth, channel, e.data1, e.data2); break;
      case 0xA0: fluid_synth_key_pressure(synth_.synth, channel, e.data1, e.data2); break;
      case 0xB0: fluid_synth_cc(synth_.synth, channel, e.data1, e.data2); break;
      case 0xC0: fluid_synth_program_change(synth_.synth, channel, e.data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_.synth, channel, e.data1); break;
      case 0xE0: fluid_synth_pitch_bend(synth_.synth, channel, e.data1 | (e.data2 << 7)); break;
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
  // are sent again in their turn.
  void Chase(Piece& p) {
    Silence();
    fluid_synth_system_reset(synth_.synth);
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
    for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(synth_.synth, channel, 64, 0);
    fluid_synth_all_notes_off(synth_.synth, -1);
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

  std::thread loader_;
  Synth loaded_;  // the loader's, until the first piece takes it
  Synth synth_;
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
