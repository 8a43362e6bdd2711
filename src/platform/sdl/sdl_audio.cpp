// The shared audio output on SDL. A host without audio output gets SDL's
// silent driver, which still pulls the mix at the real pace, so music ends and
// loops as it would be heard.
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
  SDL_AudioDeviceID device = 0;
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
  SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id != 0) *rate = have.freq;
  return id;
}

class SdlAudioOutput : public AudioOutputBackend {
 public:
  bool Open(AudioOutputInfo* info) override {
    AudioHost& h = A();
    if (!h.up || h.device != 0) return false;
    int rate = kOutputRate;
    h.device = OpenDevice(&rate);
    if (h.device == 0 && !OnSilentDriver()) {
      SDL_Log("SDL audio device: %s; going on silent", SDL_GetError());
      if (StartSilentDriver()) h.device = OpenDevice(&rate);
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

  void Close() override {
    AudioHost& h = A();
    if (h.device == 0) return;
    SDL_CloseAudioDevice(h.device);
    h.device = 0;
  }
};

}  // namespace

void InitAudio() {
  AudioHost& h = A();
  if (h.up) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    h.up = true;
    return;
  }
  SDL_Log("SDL audio: %s; going on silent", SDL_GetError());
  StartSilentDriver();
}

void QuitAudio() {
  AudioHost& h = A();
  if (h.device != 0) SDL_CloseAudioDevice(h.device);
  h.device = 0;
  if (h.up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  h.up = false;
}

}  // namespace plat::sdl

namespace plat {
std::unique_ptr<AudioOutputBackend> MakeSdlAudioOutput() {
  return std::make_unique<sdl::SdlAudioOutput>();
}
}  // namespace plat
