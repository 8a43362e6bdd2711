/*
 * Tests the sound buffers by mixing them through a fake output and comparing the resulting samples
 * and positions with values worked out by hand. A case creates a buffer from raw bytes, plays it
 * and calls Render, which advances playback by that many stereo frames, so successive calls
 * continue where the last stopped. The device must be open before buffers are created, which
 * SoundTest::SetUp does at a fixed output rate. Small tolerances allow for rounding in the mixer.
 */
#include "platform/sound.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio.hpp"
#include "platform/fake/fakes.hpp"

namespace {

constexpr int kRate = 22050;

// Derives the dependent fields so that they agree: 2 channels of 16 bits give a blockAlign of 4,
// and at 22050 Hz 88200 bytes a second. The refusal case below starts from such a format and
// spoils it.
plat::WaveFormat Pcm(int channels, int bits, int rate = kRate) {
  plat::WaveFormat f;
  f.formatTag = plat::WAVE_FORMAT_PCM;
  f.channels = static_cast<std::uint16_t>(channels);
  f.samplesPerSec = static_cast<std::uint32_t>(rate);
  f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  f.bitsPerSample = static_cast<std::uint16_t>(bits);
  return f;
}

// 16-bit samples, all at value.
std::vector<std::uint8_t> Flat16(int samples, std::int16_t value) {
  std::vector<std::uint8_t> d;
  for (int i = 0; i < samples; ++i) {
    // Low byte first: 16384 is 0x4000 and is stored as 00 40.
    d.push_back(static_cast<std::uint8_t>(value & 0xFF));
    d.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  return d;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    // The output runs at the buffers' default rate, so one buffer frame makes one output frame
    // unless a case asks for another rate.
    plat::fake::Audio().rate = kRate;
    ASSERT_TRUE(plat::OpenSoundDevice());
  }

  plat::SoundBuffer Mono16(int samples, std::int16_t value, int rate = kRate) {
    auto data = Flat16(samples, value);
    return plat::CreateSoundBuffer(Pcm(1, 16, rate), data.data(), data.size());
  }

  static std::vector<std::int16_t> Render(int frames) { return plat::fake::Audio().Render(frames); }
  // Frames (of the stereo mix) whose left sample is not silent.
  static int SoundingFrames(const std::vector<std::int16_t>& mix) {
    int n = 0;
    // The mix alternates left and right samples, so a step of 2 visits each frame once.
    for (std::size_t i = 0; i < mix.size(); i += 2) n += mix[i] != 0;
    return n;
  }
};

TEST_F(SoundTest, TheMixHoldsAPlayedBufferAndNotAStoppedOne) {
  plat::SoundBuffer played = Mono16(1000, 16384);
  plat::SoundBuffer idle = Mono16(1000, -16384);
  ASSERT_NE(played, 0u);
  ASSERT_NE(idle, 0u);
  ASSERT_TRUE(plat::PlaySoundBuffer(played, false));
  std::vector<std::int16_t> mix = Render(100);
  // A mono buffer sounds on both sides, so every sample is checked. The idle buffer holds the
  // opposite value and would cancel the sum to about 0 if it were mixed in.
  for (std::size_t i = 0; i < mix.size(); ++i) EXPECT_NEAR(mix[i], 16383, 2) << i;

  ASSERT_TRUE(plat::StopSoundBuffer(played));
  EXPECT_EQ(SoundingFrames(Render(100)), 0);
  // A stopped buffer keeps its place and goes on from it.
  std::uint32_t at = 0;
  ASSERT_TRUE(plat::GetSoundBufferPosition(played, &at));
  // 100 frames of 2 bytes were played before the stop. The 100 frames rendered afterwards do not
  // move the position.
  EXPECT_EQ(at, 200u);
}

TEST_F(SoundTest, OneShotBuffersEndAndRewindLoopingOnesGoOn) {
  plat::SoundBuffer once = Mono16(100, 8000);
  plat::SoundBuffer loop = Mono16(100, 8000);
  plat::PlaySoundBuffer(once, false);
  EXPECT_EQ(SoundingFrames(Render(300)), 100);
  EXPECT_FALSE(plat::SoundBufferPlaying(once));
  // Starts at 1 so that the 0 below must come from the call.
  std::uint32_t at = 1;
  plat::GetSoundBufferPosition(once, &at);
  EXPECT_EQ(at, 0u);

  plat::PlaySoundBuffer(loop, true);
  // The 100-frame buffer has to wrap around to fill 300 frames without a gap.
  EXPECT_EQ(SoundingFrames(Render(300)), 300);
  EXPECT_TRUE(plat::SoundBufferPlaying(loop));
}

TEST_F(SoundTest, EightBitAndStereoFormatsPlayInTheirOwnFormat) {
  std::vector<std::uint8_t> eight(50, 192);  // +0.5
  plat::SoundBuffer b8 = plat::CreateSoundBuffer(Pcm(1, 8), eight.data(), eight.size());
  ASSERT_NE(b8, 0u);
  plat::PlaySoundBuffer(b8, false);
  std::vector<std::int16_t> mix = Render(10);
  // 8-bit samples are unsigned with silence at 128, so 192 gives (192 - 128) x 256 = 16384.
  EXPECT_NEAR(mix[0], 16383, 2);
  EXPECT_NEAR(mix[1], 16383, 2);
  // Stopped so that it does not add to the stereo mix below.
  plat::StopSoundBuffer(b8);

  // Left +0.25, right -0.25.
  std::vector<std::uint8_t> stereo;
  for (int i = 0; i < 50; ++i) {
    for (std::int16_t v : {std::int16_t{8192}, std::int16_t{-8192}}) {
      stereo.push_back(static_cast<std::uint8_t>(v & 0xFF));
      stereo.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
  }
  plat::SoundBuffer b2 = plat::CreateSoundBuffer(Pcm(2, 16), stereo.data(), stereo.size());
  ASSERT_NE(b2, 0u);
  plat::PlaySoundBuffer(b2, false);
  mix = Render(10);
  EXPECT_NEAR(mix[0], 8191, 2);
  EXPECT_NEAR(mix[1], -8192, 2);
}

TEST_F(SoundTest, ABufferAtAnotherRateLastsItsOwnLength) {
  plat::SoundBuffer half = Mono16(100, 8000, kRate / 2);
  plat::PlaySoundBuffer(half, false);
  // 100 frames at half the output rate stretch to 200 output frames.
  EXPECT_EQ(SoundingFrames(Render(400)), 200);
}

TEST_F(SoundTest, DuplicatesShareTheSamplesButNotTheirState) {
  plat::SoundBuffer source = Mono16(100, 4000);
  plat::SoundBuffer copy = plat::DuplicateSoundBuffer(source);
  ASSERT_NE(copy, 0u);
  ASSERT_NE(copy, source);
  plat::PlaySoundBuffer(source, false);
  plat::PlaySoundBuffer(copy, false);
  // Both buffers play the same samples, and the mix adds them: 4000 + 4000.
  EXPECT_NEAR(Render(1)[0], 8000, 2);

  plat::StopSoundBuffer(source);
  EXPECT_TRUE(plat::SoundBufferPlaying(copy));
  // Releasing the source leaves the copy its samples.
  plat::ReleaseSoundBuffer(source);
  EXPECT_NEAR(Render(1)[0], 4000, 2);
  // The released handle is dead, even though the copy still plays its samples.
  EXPECT_EQ(plat::DuplicateSoundBuffer(source), 0u);
}

TEST_F(SoundTest, VolumeIsAnAttenuationInHundredthsOfADecibel) {
  plat::SoundBuffer b = Mono16(1000, 20000);
  plat::PlaySoundBuffer(b, true);
  ASSERT_TRUE(plat::SetSoundBufferVolume(b, -600));  // -6 dB: about half
  // -600 hundredths is -6 dB, a factor of 10^(-6/20), about 0.501, so 20000 becomes about 10024.
  EXPECT_NEAR(Render(1)[0], 20000 * std::pow(10.0, -0.3), 3);
  ASSERT_TRUE(plat::SetSoundBufferVolume(b, plat::kSoundVolumeSilent));
  EXPECT_EQ(SoundingFrames(Render(50)), 0);
  // Silence is only a volume: the buffer keeps playing.
  EXPECT_TRUE(plat::SoundBufferPlaying(b));

  // Outside the range nothing changes.
  EXPECT_FALSE(plat::SetSoundBufferVolume(b, -10001));
  EXPECT_FALSE(plat::SetSoundBufferVolume(b, 1));
  int volume = 0;
  ASSERT_TRUE(plat::GetSoundBufferVolume(b, &volume));
  // The refused values leave the last accepted volume in place.
  EXPECT_EQ(volume, plat::kSoundVolumeSilent);
}

TEST_F(SoundTest, PositionsAreByteOffsetsInsideTheBuffer) {
  std::vector<std::uint8_t> ramp;
  for (int i = 0; i < 100; ++i) ramp.push_back(static_cast<std::uint8_t>(128 + i));
  plat::SoundBuffer b = plat::CreateSoundBuffer(Pcm(1, 8), ramp.data(), ramp.size());
  ASSERT_TRUE(plat::SetSoundBufferPosition(b, 50));
  plat::PlaySoundBuffer(b, false);
  // Byte 50 of the ramp holds 178, which is 50 above silence and so gives 12800.
  EXPECT_NEAR(Render(1)[0], 50 * 256, 2);
  // The last valid offset is 99; the buffer's own length is already outside.
  EXPECT_FALSE(plat::SetSoundBufferPosition(b, 100));
}

TEST_F(SoundTest, FormatsTheMixerCannotPlayAreRefused) {
  std::vector<std::uint8_t> data(64, 0);
  plat::WaveFormat notPcm = Pcm(1, 16);
  notPcm.formatTag = 3;
  plat::WaveFormat deep = Pcm(1, 16);
  deep.bitsPerSample = 24;
  // blockAlign is changed to fit the 24 bits, so the depth alone is the reason to refuse. The
  // three-channel format below is matched in the same way.
  deep.blockAlign = 3;
  plat::WaveFormat wide = Pcm(1, 16);
  wide.channels = 3;
  wide.blockAlign = 6;
  plat::WaveFormat misaligned = Pcm(2, 16);
  // Two 16-bit channels need 4 bytes a frame, not 2.
  misaligned.blockAlign = 2;
  plat::WaveFormat slow = Pcm(1, 8, 50);
  for (const plat::WaveFormat& f : {notPcm, deep, wide, misaligned, slow}) {
    EXPECT_EQ(plat::CreateSoundBuffer(f, data.data(), data.size()), 0u);
  }
  EXPECT_EQ(plat::CreateSoundBuffer(Pcm(1, 16), data.data(), 1), 0u);  // no whole frame
  EXPECT_EQ(plat::CreateSoundBuffer(Pcm(1, 16), nullptr, 64), 0u);
  // A refused creation must not leave a buffer behind.
  EXPECT_EQ(plat::LiveSoundBuffers(), 0);
}

TEST_F(SoundTest, CallsOnMissingBuffersFailQuietly) {
  EXPECT_FALSE(plat::PlaySoundBuffer(77, false));
  EXPECT_FALSE(plat::StopSoundBuffer(77));
  EXPECT_FALSE(plat::SetSoundBufferPosition(0, 0));
  EXPECT_FALSE(plat::SetSoundBufferVolume(77, 0));
  // There is no result to check; the call only has to return.
  plat::ReleaseSoundBuffer(77);
}

TEST_F(SoundTest, ClosingTheDeviceReleasesEveryBufferAndTheOutput) {
  Mono16(10, 1);
  Mono16(10, 1);
  EXPECT_EQ(plat::LiveSoundBuffers(), 2);
  plat::CloseSoundDevice();
  EXPECT_FALSE(plat::SoundDeviceOpen());
  EXPECT_EQ(plat::LiveSoundBuffers(), 0);
  EXPECT_FALSE(plat::fake::Audio().open);
  // With the device closed, creating a buffer gives 0.
  EXPECT_EQ(Mono16(10, 1), 0u);
}

TEST(SoundDevice, AHostWithoutAnOutputStillOpensSilentAndOneThatFailsDoesNot) {
  plat::fake::InstallFakes();
  // A silent output counts as success and is reported separately, while failOpen below makes the
  // opening itself fail and leaves the device closed.
  plat::fake::Audio().silent = true;
  ASSERT_TRUE(plat::OpenSoundDevice());
  EXPECT_TRUE(plat::SoundOutputIsSilent());
  plat::CloseSoundDevice();

  plat::fake::InstallFakes();
  plat::fake::Audio().failOpen = true;
  EXPECT_FALSE(plat::OpenSoundDevice());
  EXPECT_FALSE(plat::SoundDeviceOpen());
}

}  // namespace
