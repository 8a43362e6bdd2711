// The shared audio output on SDL. A host without audio output gets SDL's
// silent driver, which still pulls the mix at the real pace, so music ends and
// loops as it would be heard.
#include <dlfcn.h>

#include <cstring>

#include "platform/audio.hpp"
#include "platform/backends.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace plat::sdl {
namespace {

constexpr int kOutputRate = 44100;
constexpr Uint16 kOutputFrames = 1024;

struct AudioHost {
  bool up = false;
  SDL_AudioDeviceID device = 0;  // the output's, while it is open
  // Opened paused when audio starts, for the output's first open to take.
  SDL_AudioDeviceID ready = 0;
  int readyRate = 0;
};

AudioHost& A() {
  static AudioHost host;
  return host;
}

bool OnSilentDriver() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && std::strcmp(driver, "dummy") == 0;
}

bool StartSilentDriver() {
  if (A().up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  A().up = false;
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SDL_Log("SDL audio (silent driver): %s", SDL_GetError());
    return false;
  }
  A().up = true;
  return true;
}

// ALSA writes every failed look for a sound card to the terminal before SDL
// moves on; the fall-back to silence is said in Report.txt instead. The
// library stays loaded, so the handler holds when SDL loads it in turn.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(SilentAlsaError);
}

void Pull(void*, Uint8* stream, int bytes) {
  RenderAudio(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

SDL_AudioDeviceID OpenDevice(int* rate) {
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kOutputFrames;
  want.callback = Pull;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device runs at, so the mix (and the music
  // synthesiser made for it ahead of time) always runs at kOutputRate.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id != 0) *rate = have.freq;
  return id;
}

// The default device, else the silent driver's when the host has none.
SDL_AudioDeviceID OpenDeviceOrSilence(int* rate) {
  SDL_AudioDeviceID id = OpenDevice(rate);
  if (id == 0 && !OnSilentDriver() && StartSilentDriver()) id = OpenDevice(rate);
  return id;
}

class SdlAudioOutput : public AudioOutputBackend {
 public:
  bool Open(AudioOutputInfo* info) override {
    AudioHost& h = A();
    if (!h.up || h.device != 0) return false;
    int rate = kOutputRate;
    if (h.ready != 0) {
      h.device = h.ready;
      rate = h.readyRate;
      h.ready = 0;
    } else {
      h.device = OpenDeviceOrSilence(&rate);
    }
    if (h.device == 0) {
      SDL_Log("SDL audio device: %s", SDL_GetError());
      return false;
    }
    info->rate = rate;
    info->silent = OnSilentDriver();
    SDL_PauseAudioDevice(h.device, 0);
    return true;
  }

  int PlannedRate() const override { return kOutputRate; }

  // The device made ready at start goes too: its thread runs even paused.
  void Close() override {
    AudioHost& h = A();
    if (h.device != 0) SDL_CloseAudioDevice(h.device);
    if (h.ready != 0) SDL_CloseAudioDevice(h.ready);
    h.device = 0;
    h.ready = 0;
  }
};

}  // namespace

void InitAudio() {
  AudioHost& h = A();
  if (h.up) return;
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    h.up = true;
  } else if (!StartSilentDriver()) {
    return;
  }
  // Finding out that the host has no output takes a while (ALSA's look for a
  // card, SDL's restart on its silent driver): done now, before the program's
  // start-up report, rather than on the way to its first frame.
  h.ready = OpenDeviceOrSilence(&h.readyRate);
}

void QuitAudio() {
  AudioHost& h = A();
  if (h.device != 0) SDL_CloseAudioDevice(h.device);
  if (h.ready != 0) SDL_CloseAudioDevice(h.ready);
  h.device = 0;
  h.ready = 0;
  if (h.up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  h.up = false;
}

}  // namespace plat::sdl

namespace plat {
std::unique_ptr<AudioOutputBackend> MakeSdlAudioOutput() {
  return std::make_unique<sdl::SdlAudioOutput>();
}
}  // namespace plat
