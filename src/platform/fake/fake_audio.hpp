#pragma once
// An audio output with no device behind it: a test pulls the mix into a
// buffer with Render, as the host's audio thread would.
#include <cstdint>
#include <vector>

#include "platform/audio.hpp"

namespace plat::fake {

class FakeAudio : public AudioOutputBackend {
 public:
  bool Open(AudioOutputInfo* info) override;
  void Close() override { open = false; }
  int PlannedRate() const override { return rate; }

  // Interleaved stereo frames of the current mix; silence while closed.
  std::vector<std::int16_t> Render(int frames);

  // Set by tests.
  int rate = 22050;
  bool silent = false;  // as on a host without audio output
  bool failOpen = false;  // as on a host whose sound device cannot be made

  // Observed.
  bool open = false;
  int opens = 0;
};

FakeAudio& Audio();

// Peak and root-mean-square level (0 .. 1) of a stretch of rendered frames.
float PeakLevel(const std::vector<std::int16_t>& stereo);
float RmsLevel(const std::vector<std::int16_t>& stereo);

}  // namespace plat::fake
