/*
 * Plays sound groups on a fake audio device and checks buffers, volumes and mixed output. A group
 * holds several copies of one wave, and Next names the copy that the next play will use, so the
 * same sound can overlap itself. DS_Init must succeed before buffers can be made; without it the
 * calls do nothing and groups stay empty.
 */
#include "core/sound.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/input.hpp"
#include "core/music.hpp"
#include "platform/clock.hpp"
#include "support/app_start.hpp"
#include "support/core_fixture.hpp"
#include "support/sound_files.hpp"

namespace {

using kztest::WriteFile;

class SoundTest : public kztest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The output rate equals the rate of the device and the waves, so rendering 500 frames moves a
    // buffer by 500 samples.
    plat::fake::Audio().rate = 22050;
  }
  // A group of `copies` buffers from a flat 8-bit wave at `level`.
  SoundGroup MakeGroup(int copies, std::uint8_t level = 200, int volume = 0) {
    WriteFile("wave/flat.wav", kztest::FlatWave8(2000, level));
    SoundGroup g;
    EXPECT_TRUE(DSCreateBufferGropeFromFile(&g, "wave\\flat.wav", copies, volume));
    return g;
  }
  static bool Playing(const SoundGroup& g, int i) {
    return plat::SoundBufferPlaying(g.Buffers[static_cast<std::size_t>(i)]);
  }
};

TEST_F(SoundTest, ASilentHostIsReportedAndStillStarts) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  // Set before DS_Init, which still succeeds and leaves only a line in the report.
  plat::fake::Audio().silent = true;
  ASSERT_TRUE(DS_Init(0, 22050, 8, 1));
  EXPECT_NE(kztest::ReadFile("Report.txt").find("Sound : no audio output, playing silent"),
            std::string::npos);
  DS_Release();
}

TEST_F(SoundTest, GroupsPlayRoundRobinFromTheStart) {
  ASSERT_TRUE(DS_Init(0, 22050, 8, 1));
  SoundGroup g = MakeGroup(3, 150);
  ASSERT_EQ(g.Count, 3);
  PlaySoundGroup(&g, kPlayOnce);
  PlaySoundGroup(&g, kPlayOnce);
  EXPECT_TRUE(Playing(g, 0));
  EXPECT_TRUE(Playing(g, 1));
  EXPECT_FALSE(Playing(g, 2));
  PlaySoundGroup(&g, kPlayOnce);
  // Next went 0, 1, 2 and back to 0, so the fourth play takes the first buffer again.
  EXPECT_EQ(g.Next, 0);
  PlaySoundGroup(&g, kPlayOnce);
  EXPECT_EQ(g.Next, 1);
  // Three copies of one sample sound together.
  std::vector<std::int16_t> mix = plat::fake::Audio().Render(10);
  // Unsigned 8-bit samples are centred on 128, so each copy adds (150 - 128) * 256 = 5632, and
  // three make 16896. The default level of 200 would give 55296, past the 16-bit limit.
  EXPECT_NEAR(mix[0], 3 * (150 - 128) * 256, 8);
}

TEST_F(SoundTest, AOneCopyGroupRestartsItsOnlyBuffer) {
  ASSERT_TRUE(DS_Init(0, 22050, 8, 1));
  SoundGroup g = MakeGroup(1);
  PlaySoundGroup(&g, kPlayOnce);
  plat::fake::Audio().Render(500);
  std::uint32_t at = 0;
  plat::GetSoundBufferPosition(g.Buffers[0], &at);
  EXPECT_EQ(at, 500u);
  PlaySoundGroup(&g, kPlayOnce);
  plat::GetSoundBufferPosition(g.Buffers[0], &at);
  // Playing again rewinds a buffer that is still running, since there is no second copy to take
  // over.
  EXPECT_EQ(at, 0u);
  EXPECT_TRUE(Playing(g, 0));
  EXPECT_EQ(g.Next, 0);
}

TEST_F(SoundTest, VolumesAreClampedToTheirRange) {
  ASSERT_TRUE(DS_Init(0, 22050, 8, 1));
  SoundGroup g = MakeGroup(2);
  EXPECT_EQ(SetSoundVolume(&g, 0, -9800, 0), -9800);
  // A last argument of 1 adds to the current volume: -9800 - 500 = -10300, held at -10000. With 0
  // the value is set outright and held within the same range.
  EXPECT_EQ(SetSoundVolume(&g, 0, -500, 1), -10000);
  EXPECT_EQ(GetSoundVolume(&g, 0), -10000);
  EXPECT_EQ(SetSoundVolume(&g, 1, -200, 0), -200);
  EXPECT_EQ(SetSoundVolume(&g, 1, 500, 1), 0);
  EXPECT_EQ(SetSoundVolume(&g, 1, -20000, 0), -10000);
  EXPECT_EQ(SetSoundVolume(&g, 1, 300, 0), 0);
  // Buffers that do not exist.
  EXPECT_EQ(SetSoundVolume(&g, 2, -100, 0), 0);
  // The result for a missing buffer is 0, which is also full volume, so callers cannot tell the
  // two apart by it.
  EXPECT_EQ(SetSoundVolume(&g, -1, -100, 0), 0);
  EXPECT_EQ(GetSoundVolume(&g, 5), 0);

  // A row's volume is set on every copy.
  SoundGroup quiet = MakeGroup(2, 200, -1200);
  EXPECT_EQ(GetSoundVolume(&quiet, 0), -1200);
  EXPECT_EQ(GetSoundVolume(&quiet, 1), -1200);
}

TEST_F(SoundTest, WithoutADeviceEveryCallIsSilent) {
  SoundGroup g;
  // Returns 1 even though DS_Init has not run, but the groups keep a count of 0, so playing them
  // has no effect.
  EXPECT_EQ(DSCreateBufferGroup(SoundGroups, WaveTable), 1);
  EXPECT_EQ(SoundGroups[0].Count, 0);
  PlaySoundGroup(&g, kPlayOnce);
  PlaySoundGroup(GroupOf(SoundId::Decide), kPlayOnce);
  EXPECT_EQ(SetSoundVolume(&g, 0, -100, 0), 0);
  EXPECT_EQ(GetSoundVolume(&g, 0), 0);
  DS_Release();
  EXPECT_EQ(plat::LiveSoundBuffers(), 0);
}

TEST_F(SoundTest, AGroupNeedsAtLeastOneBuffer) {
  ASSERT_TRUE(DS_Init(0, 22050, 8, 1));
  // The file is valid, so the copy count is the only reason for the refusals below.
  WriteFile("wave/flat.wav", kztest::FlatWave8(100, 200));
  SoundGroup g;
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&g, "wave\\flat.wav", 0, 0));
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&g, "wave\\flat.wav", -3, 0));
  EXPECT_EQ(g.Count, 0);
  PlaySoundGroup(&g, kPlayOnce);
  EXPECT_EQ(plat::LiveSoundBuffers(), 0);
}

TEST_F(SoundTest, TheCursorSoundFollowsTheChosenAxes) {
  ASSERT_TRUE(DS_Init(0, 22050, 8, 1));
  SoundGroup g = MakeGroup(3);
  InputState diagonal;
  diagonal.Directions = kDirLeft | kDirDown;
  // In the second argument 1 stands for left and right, 2 for up and down. With 3 a diagonal plays
  // one sound per axis, taking Next from 0 to 2.
  PlayCursorMoveSound(&diagonal, 3, &g);
  EXPECT_EQ(g.Next, 2);  // twice in one frame
  PlayCursorMoveSound(&diagonal, 2, &g);
  EXPECT_EQ(g.Next, 0);
  InputState across;
  across.Directions = kDirRight;
  // Right does not match the vertical axis, so nothing plays and Next stays 0.
  PlayCursorMoveSound(&across, 2, &g);
  EXPECT_EQ(g.Next, 0);
  PlayCursorMoveSound(&across, 1, &g);
  EXPECT_EQ(g.Next, 1);
}

}  // namespace
