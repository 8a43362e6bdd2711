/*
 * Checks how PlayMusic, the end-of-piece notice and the shutdown drive the MIDI player, by
 * comparing the fake device's command log. PlayMusic opens a file into slot 0 and keeps its number
 * in CurrentMusic; when the piece ends, MM_MCINOTIFY reaches MainWndProc, which starts it again on
 * the same device. Tests clear the log between steps so that it holds one step's commands alone.
 */
#include "core/music.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "support/app_fixture.hpp"
#include "support/app_start.hpp"

namespace {

using plat::fake::Music;

class MusicTest : public kztest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Each piece in the table gets a stub holding just the MThd mark of a MIDI file, enough for
    // the fake to open it.
    for (const MusicRow& row : MusicTable) kztest::WriteFile(plat::ToHostPath(row.Path), "MThd");
  }

  static bool Title(int force = 0) {
    return PlayMusic(&TheMidiPlayer, 0, kMusicTitle, MusicTable[0].Path, MusicTable[0].LoopStart,
                     force);
  }
  static std::vector<std::string>& Log() { return Music().log; }
  static plat::MidiDevice Device() { return TheMidiPlayer.Slots.at(0).DeviceId; }
  // wParam 1 is MCI's code for a piece that ran to its end, and lParam carries the device that
  // finished.
  static plat::LResult Notice(plat::MidiDevice device, plat::WParam wParam = 1) {
    return MainWndProc(MainWindow, plat::MM_MCINOTIFY, wParam, static_cast<plat::LParam>(device));
  }
};

TEST_F(MusicTest, TheSameMusicIsNotRestartedUnlessForced) {
  ASSERT_TRUE(kztest::StartApplication());
  ASSERT_TRUE(Title());
  // The device number is read again after each open, since the expected log names the old device
  // in stop and close and the new one in play.
  std::string d = std::to_string(Device());
  EXPECT_EQ(Log(), (std::vector<std::string>{"open midi\\Title.mid", "play " + d + " from 0"}));
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, kMusicTitle);

  Log().clear();
  ASSERT_TRUE(Title());  // the course select asks again
  EXPECT_TRUE(Log().empty());

  ASSERT_TRUE(Title(1));
  std::string e = std::to_string(Device());
  EXPECT_EQ(Log(), (std::vector<std::string>{"stop " + d, "close " + d, "open midi\\Title.mid",
                                              "play " + e + " from 0"}));

  // Another number opens its own file.
  Log().clear();
  ASSERT_TRUE(PlayMusic(&TheMidiPlayer, 0, kMusicEdit, MusicTable[1].Path, 1500, 0));
  EXPECT_EQ(Log().back(), "play " + std::to_string(Device()) + " from 1500");
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, kMusicEdit);
  std::string last = std::to_string(Device());
  ShutdownApplication(MainWindow);
  EXPECT_EQ(Log().back(), "close " + last);
  EXPECT_EQ(TheMidiPlayer.Enabled, 0);
  EXPECT_TRUE(Music().openPaths.empty());
}

TEST_F(MusicTest, AFailedOpenLeavesNoCurrentMusicAndTheNextRequestTriesAgain) {
  ASSERT_TRUE(kztest::StartApplication());
  ASSERT_TRUE(Title());
  EXPECT_FALSE(PlayMusic(&TheMidiPlayer, 0, kMusicStage, "midi\\missing.mid", 0, 1));
  // A failed open clears the number. Had kMusicStage stayed current, the unforced request below
  // would count as already playing and no open would be logged.
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, -1);
  EXPECT_EQ(Device(), 0u);

  // The same number again is a new attempt, and the title music starts anew.
  Log().clear();
  EXPECT_FALSE(PlayMusic(&TheMidiPlayer, 0, kMusicStage, "midi\\missing.mid", 0, 0));
  EXPECT_EQ(Log(), (std::vector<std::string>{"open midi\\missing.mid"}));
  ASSERT_TRUE(Title());
  EXPECT_EQ(TheMidiPlayer.CurrentMusic, kMusicTitle);
  EXPECT_NE(Device(), 0u);
  ShutdownApplication(MainWindow);
}

TEST_F(MusicTest, WithMusicOffNoCommandIsEverSent) {
  // Music is switched off by the construction settings (MusicOn, the first field).
  kztest::WriteFile("user_data/Construction.cnstkx", std::string("443\0", 4) + std::string(100, '\0'));
  ASSERT_TRUE(kztest::StartApplication());
  EXPECT_EQ(TheMidiPlayer.Enabled, 0);
  // With music off the calls still report success; the empty log is what shows that nothing was
  // sent.
  EXPECT_TRUE(Title());
  EXPECT_TRUE(PlayMusic(&TheMidiPlayer, 0, kMusicStage, "midi\\Stage01.mid", 0, 1));
  TheMidiPlayer.Stop(kMidiStop);
  Notice(1);
  ShutdownApplication(MainWindow);
  EXPECT_TRUE(Log().empty());
}

TEST_F(MusicTest, AFinishedPieceComesBackThroughTheLoopAndRestartsWhileInactive) {
  plat::fake::Clock().stepPerRead = 1;
  kztest::WriteWindowedIni();
  plat::fake::FakeWindow& w = plat::fake::Window();
  // The title music starts, then another application takes the focus.
  w.onPump = [](int n) {
    if (n != 1) return;
    Title();
    plat::fake::Window().hostEvents.push_back({1, plat::WM_ACTIVATEAPP, 0, 0});
  };
  int waits = 0;
  // The first idle wait ends the piece, whose notice must be handled while the program is
  // inactive; the second closes the program.
  w.onIdleWait = [&waits] {
    if (++waits == 1) {
      Music().Finish(Music().LastPlayed());  // the piece runs out
    } else {
      plat::fake::Window().hostEvents.push_back({1, plat::WM_CLOSE, 0, 0});
    }
  };
  EXPECT_EQ(WinMain(1, 0, "", plat::SW_SHOWNORMAL), 0);
  EXPECT_EQ(AppActive, 0);
  ASSERT_GE(Log().size(), 4u);
  // The device is closed by now, so its number is cut out of the log: in "play 1 from 0" the space
  // after it is at 6, and 6 - 5 leaves one character, "1".
  std::string d = Log()[1].substr(5, Log()[1].find(' ', 5) - 5);
  EXPECT_EQ(Log()[0], "open midi\\Title.mid");
  EXPECT_EQ(Log()[1], "play " + d + " from 0");
  EXPECT_EQ(Log()[2], "stop " + d);
  EXPECT_EQ(Log()[3], "play " + d + " from " + std::to_string(MusicTable[0].LoopStart));
}

TEST_F(MusicTest, AStaleOrStrayNoticeDoesNothing) {
  ASSERT_TRUE(kztest::StartApplication());
  ASSERT_TRUE(Title());
  plat::MidiDevice old = Device();
  ASSERT_TRUE(PlayMusic(&TheMidiPlayer, 0, kMusicEdit, MusicTable[1].Path, 0, 0));
  Log().clear();
  Notice(old);                    // the closed device of the title music
  Notice(Device(), 4);            // not a successful end
  Notice(0);
  EXPECT_TRUE(Log().empty());

  // With no current music (a failed open) even the slot's own device is left alone.
  Notice(Device());
  // The matching device does cause a stop and a play, which shows that the silence above comes
  // from the checks and not from notices that have no effect.
  EXPECT_EQ(Log().size(), 2u);
  EXPECT_FALSE(PlayMusic(&TheMidiPlayer, 0, kMusicStage, "midi\\gone.mid", 0, 1));
  Log().clear();
  Notice(old);
  Notice(Device());
  EXPECT_TRUE(Log().empty());
  ShutdownApplication(MainWindow);
}

}  // namespace
