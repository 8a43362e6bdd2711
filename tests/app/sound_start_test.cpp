/*
 * Starts and stops the program against a fake audio device and checks the wave buffers, the device
 * state and the mixed output. Tests of a good start call StartApplication and pair it with
 * ShutdownApplication, while tests of a failing start go through WinMain and look at its exit
 * value.
 */
#include "core/sound.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/input.hpp"
#include "core/music.hpp"
#include "platform/clock.hpp"
#include "support/app_fixture.hpp"
#include "support/app_start.hpp"
#include "support/sound_files.hpp"

namespace {

using kztest::WriteFile;

class SoundTest : public kztest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    plat::fake::Audio().rate = 22050;
  }
  // A group of `copies` buffers from a flat 8-bit wave at `level`.
  SoundGroup MakeGroup(int copies, std::uint8_t level = 200, int volume = 0) {
    WriteFile("wave/flat.wav", kztest::FlatWave8(2000, level));
    SoundGroup g;
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The next
    // call overwrites flat.wav, so groups can differ in level only because each holds its own
    // samples once created.
    EXPECT_TRUE(DSCreateBufferGropeFromFile(&g, "wave\\flat.wav", copies, volume));
    return g;
  }
  static bool Playing(const SoundGroup& g, int i) {
    return plat::SoundBufferPlaying(g.Buffers[static_cast<std::size_t>(i)]);
  }
};

TEST_F(SoundTest, TheStartLoadsEveryWaveOfTheTable) {
  ASSERT_TRUE(kztest::StartApplication());
  for (int i = 0; i < kSoundCount; ++i) {
    EXPECT_EQ(SoundGroups[i].Count, 1) << i;
    EXPECT_STREQ(SoundGroups[i].Name, WaveTable[i].Path) << i;
  }
  EXPECT_EQ(plat::LiveSoundBuffers(), kSoundCount);
  ShutdownApplication(MainWindow);
  EXPECT_EQ(plat::LiveSoundBuffers(), 0);
  EXPECT_FALSE(plat::SoundDeviceOpen());
  EXPECT_EQ(SoundGroups[0].Count, 0);
}

TEST_F(SoundTest, AMissingWaveStopsTheStartWithAFailingExit) {
  plat::fake::Clock().stepPerRead = 1;
  kztest::WriteWindowedIni();
  // The table's path has to pass through ToHostPath before std::filesystem can find the file.
  std::filesystem::remove(plat::ToHostPath(WaveTable[static_cast<int>(SoundId::Thunder)].Path));
  EXPECT_NE(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
  EXPECT_EQ(plat::LiveSoundBuffers(), 0);
  EXPECT_FALSE(plat::SoundDeviceOpen());
}

TEST_F(SoundTest, AMachineWithoutASoundDeviceDoesNotStart) {
  plat::fake::Clock().stepPerRead = 1;
  kztest::WriteWindowedIni();
  plat::fake::Audio().failOpen = true;
  EXPECT_NE(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
}

TEST_F(SoundTest, TheMixHoldsThePlayedSoundAndNotAStoppedOne) {
  ASSERT_TRUE(kztest::StartApplication());
  // Replace two groups with waves whose levels tell them apart.
  SoundGroup* jump = GroupOf(SoundId::Jump);
  SoundGroup* shot = GroupOf(SoundId::Shot);
  *jump = MakeGroup(1, 160);  // +32
  *shot = MakeGroup(1, 64);   // -64
  PlaySoundGroup(jump, kPlayLooping);
  PlaySoundGroup(shot, kPlayOnce);
  plat::StopSoundBuffer(shot->Buffers[0]);
  std::vector<std::int16_t> mix = plat::fake::Audio().Render(3000);
  // Silence in an 8-bit wave is 128, so level 160 is +32, or 32 * 256 = 8192 in 16 bits. If the
  // stopped sound were still mixed in, the sum would be (32 - 64) * 256 = -8192.
  for (std::size_t i = 0; i < mix.size(); i += 500) EXPECT_NEAR(mix[i], 32 * 256, 4) << i;
  ShutdownApplication(MainWindow);
}

}  // namespace
