/*
 * Lets tests pull sound without a device: Open hands the preset rate and silent flag to the caller
 * and marks the output open, after which Render has RenderAudio fill a zeroed buffer. The two
 * level functions reduce such a buffer to one number relative to 32767, taking left and right
 * samples together.
 */
#include "platform/fake/fake_audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/backends.hpp"

namespace plat::fake {

bool FakeAudio::Open(AudioOutputInfo* info) {
  if (failOpen) return false;
  info->rate = rate;
  info->silent = silent;
  open = true;
  ++opens;
  return true;
}

std::vector<std::int16_t> FakeAudio::Render(int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0);
  if (open && frames > 0) RenderAudio(out.data(), frames);
  return out;
}

FakeAudio& Audio() { return dynamic_cast<FakeAudio&>(*GetAudioOutputBackend()); }

float PeakLevel(const std::vector<std::int16_t>& stereo) {
  int peak = 0;
  for (std::int16_t v : stereo) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak / 32767.0f;
}

float RmsLevel(const std::vector<std::int16_t>& stereo) {
  // An empty buffer would otherwise divide zero by zero.
  if (stereo.empty()) return 0.0f;
  double sum = 0;
  for (std::int16_t v : stereo) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(stereo.size())) / 32767.0);
}

std::unique_ptr<AudioOutputBackend> MakeAudioOutput() { return std::make_unique<FakeAudio>(); }

}  // namespace plat::fake
