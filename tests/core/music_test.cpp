/*
 * Runs the MIDI player against a fake music device that logs its commands and lists the open
 * files. The player has to be enabled and given slots before a file can be opened, and a slot has
 * to be open before it can play. CurrentSlot follows what is playing and is -1 when nothing is.
 */
#include "core/music.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "support/app_start.hpp"
#include "support/core_fixture.hpp"

namespace {

using plat::fake::Music;

class MusicTest : public kztest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Each track in the table gets a stub file holding just the mark that begins a MIDI file.
    for (const MusicRow& row : MusicTable) kztest::WriteFile(plat::ToHostPath(row.Path), "MThd");
  }

  static bool Title(int force = 0) {
    return PlayMusic(&TheMidiPlayer, 0, kMusicTitle, MusicTable[0].Path, MusicTable[0].LoopStart,
                     force);
  }
  static std::vector<std::string>& Log() { return Music().log; }
  // Checked access throws when there are no slots, instead of reading past the end.
  static plat::MidiDevice Device() { return TheMidiPlayer.Slots.at(0).DeviceId; }
  static plat::LResult Notice(plat::MidiDevice device, plat::WParam wParam = 1) {
    return MainWndProc(MainWindow, plat::MM_MCINOTIFY, wParam, static_cast<plat::LParam>(device));
  }
};

TEST_F(MusicTest, PlayerCallsOutsideTheSlotsAreRefused) {
  TheMidiPlayer.Enable();
  // One slot means that index 0 is the only valid one, so 1 and -1 are refused below.
  ASSERT_TRUE(ResizeSound(&TheMidiPlayer, 1));
  EXPECT_FALSE(ResizeSound(&TheMidiPlayer, -1));
  EXPECT_FALSE(TheMidiPlayer.Open(1, "sequencer", "midi\\Title.mid"));
  EXPECT_FALSE(TheMidiPlayer.Open(-1, "sequencer", "midi\\Title.mid"));
  EXPECT_FALSE(TheMidiPlayer.Open(0, "waveaudio", "midi\\Title.mid"));
  TheMidiPlayer.Play(MainWindow, 3, 1, kMidiPlayFrom, 0);
  EXPECT_EQ(TheMidiPlayer.CurrentSlot, -1);
  ASSERT_TRUE(TheMidiPlayer.Open(0, "sequencer", "midi\\Title.mid"));
  TheMidiPlayer.Play(MainWindow, 0, 1, kMidiPlayFrom, 0);
  EXPECT_EQ(TheMidiPlayer.CurrentSlot, 0);
  TheMidiPlayer.Stop(kMidiPause);
  // Pausing clears CurrentSlot but keeps the device open, which is why slot 0 can resume without
  // another Open.
  EXPECT_EQ(TheMidiPlayer.CurrentSlot, -1);
  TheMidiPlayer.Play(MainWindow, 0, 1, kMidiResume, 0);
  EXPECT_EQ(Log().back(), "play " + std::to_string(Device()) + " resume");
  TheMidiPlayer.CloseAll();
  EXPECT_EQ(TheMidiPlayer.SlotCount, 0);
  EXPECT_TRUE(Music().openPaths.empty());
}

}  // namespace
