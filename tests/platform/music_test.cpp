/*
 * Tests MIDI playback at three levels: device and notice rules on a fake backend, the file parser
 * on byte strings built in memory, and the synthesiser rendered into sample vectors. A play that
 * names a window owes it one MM_MCINOTIFY message when the piece runs out, and Notices() drains
 * the queue to see which devices reported. Since draining empties the queue, each check sees just
 * what arrived after the one before. In the synthesiser cases time passes only as frames are
 * rendered, so a piece ends at a point the case chooses.
 */
#include "platform/music.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/backends.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/midi_file.hpp"
#include "support/midi_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using kztest::Bytes;
using kztest::MidiFile;
using kztest::Track;

// A window class needs a procedure, but the cases take messages off the queue themselves, so this
// one has nothing to do.
plat::LResult IgnoreProc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the fakes come first, then the class, then the window, which is created
    // by the class's name.
    plat::fake::InstallFakes();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", IgnoreProc));
    window_ = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
    ASSERT_NE(window_, 0u);
    dir_ = std::make_unique<kztest::TempDir>();
  }
  void TearDown() override {
    // Puts the fakes back in place of a backend the case may have set, before the directory with
    // its files goes away.
    plat::fake::InstallFakes();
    dir_.reset();
  }

  // The end notices waiting in the queue, as device numbers.
  static std::vector<plat::MidiDevice> Notices() {
    std::vector<plat::MidiDevice> seen;
    plat::Message m;
    // Messages of other kinds are dropped on the way. A notice carries its result in wParam and
    // its device in lParam.
    while (plat::PeekMessage(&m)) {
      if (m.message == plat::MM_MCINOTIFY) {
        EXPECT_EQ(m.wParam, plat::MCI_NOTIFY_SUCCESSFUL);
        seen.push_back(static_cast<plat::MidiDevice>(m.lParam));
      }
    }
    return seen;
  }

  // Writes a short two-note piece and opens it. The result is 0 when no device could be opened, so
  // callers check it before relying on playback.
  plat::MidiDevice OpenPiece(const char* name = "piece.mid") {
    kztest::WriteFile(name, kztest::PianoPhrase(2));
    return plat::OpenMidiSequencer(name);
  }

  plat::Handle window_ = 0;
  std::unique_ptr<kztest::TempDir> dir_;
};

TEST_F(MusicTest, APieceThatRunsOutNotifiesTheWindowOnce) {
  plat::MidiDevice d = OpenPiece();
  ASSERT_NE(d, 0u);
  // With true, the piece starts at the given position, here 250; with false it resumes, as the log
  // shows in the pause case below.
  ASSERT_TRUE(plat::PlayMidi(d, window_, true, 250));
  EXPECT_EQ(plat::fake::Music().log.back(), "play " + std::to_string(d) + " from 250");
  plat::fake::Music().Finish(d);
  // The first end spent the pending notice, so a second end report must add nothing.
  plat::fake::Music().Finish(d);
  EXPECT_EQ(Notices(), std::vector<plat::MidiDevice>{d});
}

// The blocks share one device and run in order. Each ends by draining the queue, so a notice found
// in one block cannot come from an earlier one.
TEST_F(MusicTest, AStopAPauseANewerPlayOrACloseCancelsTheNotice) {
  plat::fake::FakeMusic& music = plat::fake::Music();
  plat::MidiDevice d = OpenPiece();
  ASSERT_NE(d, 0u);
  {
    SCOPED_TRACE("stop");
    plat::PlayMidi(d, window_, true, 0);
    plat::StopMidi(d);
    // The end report arrives after the stop, as a late one could, and must find no notice pending.
    music.Finish(d);
    EXPECT_TRUE(Notices().empty());
  }
  {
    SCOPED_TRACE("pause, then resume and run out");
    plat::PlayMidi(d, window_, true, 0);
    plat::PauseMidi(d);
    music.Finish(d);
    EXPECT_TRUE(Notices().empty());
    // Resuming names the window again, which sets up a new notice in place of the one the pause
    // cancelled.
    plat::PlayMidi(d, window_, false, 0);
    EXPECT_EQ(music.log.back(), "play " + std::to_string(d) + " resume");
    music.Finish(d);
    EXPECT_EQ(Notices().size(), 1u);
  }
  {
    SCOPED_TRACE("newer play");
    plat::PlayMidi(d, window_, true, 0);
    // Keep the first play's number before the second play replaces it. Reporting an end with the
    // old number then stands for a late report, which must not count as the end of the newer play.
    std::uint64_t older = music.plays[d];
    plat::PlayMidi(d, window_, true, 0);
    plat::MidiPieceEnded(d, older);
    EXPECT_TRUE(Notices().empty());
  }
  {
    SCOPED_TRACE("no notice asked for");
    // The second play above still has its notice pending. Playing with window 0 must replace that
    // request, or Finish would deliver it here.
    plat::PlayMidi(d, 0, true, 0);
    music.Finish(d);
    EXPECT_TRUE(Notices().empty());
  }
  {
    SCOPED_TRACE("close");
    plat::PlayMidi(d, window_, true, 0);
    ASSERT_TRUE(plat::CloseMidi(d));
    music.Finish(d);
    EXPECT_TRUE(Notices().empty());
    // After the close the number is dead: closing or playing it again returns false.
    EXPECT_FALSE(plat::MidiDeviceIsOpen(d));
    EXPECT_FALSE(plat::CloseMidi(d));
    EXPECT_FALSE(plat::PlayMidi(d, window_, true, 0));
  }
}

TEST_F(MusicTest, TheNoticeMayComeFromTheAudioThread) {
  plat::MidiDevice d = OpenPiece();
  plat::PlayMidi(d, window_, true, 0);
  std::thread audio([d] { plat::fake::Music().Finish(d); });
  // Blocks until the other thread has queued the notice. The thread is joined before the queue is
  // read.
  plat::WaitMessage();
  audio.join();
  EXPECT_EQ(Notices(), std::vector<plat::MidiDevice>{d});
}

TEST_F(MusicTest, DevicesAreNeverNumberedTwiceAndMissingFilesDoNotOpen) {
  plat::MidiDevice a = OpenPiece("a.mid");
  // The first device is closed before the second opens, when its number would be free for reuse;
  // the numbers must still differ.
  plat::CloseMidi(a);
  plat::MidiDevice b = OpenPiece("b.mid");
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(plat::OpenMidiSequencer("missing.mid"), 0u);
  EXPECT_EQ(plat::OpenMidiSequencer(nullptr), 0u);
}

// --- The file reader ---

TEST(MidiFileReader, MergesTracksInTimeAlongTheTempoMap) {
  // 96 ticks a quarter; the tempo track halves the tempo after one quarter.
  std::string tempo = Track({{0, kztest::Tempo(500000)}, {96, kztest::Tempo(1000000)}});
  // Running status for the second note-on.
  std::string notes = Track({{0, Bytes({0x90, 60, 100})},
                             {96, Bytes({62, 100})},
                             {96, Bytes({0x80, 60, 0})},
                             {0, Bytes({0xC1, 5})}});
  // Note 62 falls on tick 96, after one quarter of 500000 microseconds. The release falls on tick
  // 192, one quarter of 1000000 later, so at 1500000. The last event has delta 0 and shares that
  // time.
  std::string file = MidiFile(1, 96, {tempo, notes});
  plat::MidiSong song;
  std::string why;
  ASSERT_TRUE(plat::ParseMidiFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                  &song, &why))
      << why;
  // The two tempo changes shape the times but are not listed as events.
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(song.events[0].micros, 0u);
  EXPECT_EQ(song.events[1].micros, 500000u);
  // The file left this status byte out; the parser must fill in 0x90 from the event before.
  EXPECT_EQ(song.events[1].status, 0x90);
  EXPECT_EQ(song.events[1].data1, 62);
  EXPECT_EQ(song.events[2].micros, 1500000u);
  EXPECT_EQ(song.events[3].status, 0xC1);
  EXPECT_EQ(song.events[3].data1, 5);
  EXPECT_EQ(song.lengthMicros, 1500000u);
}

TEST(MidiFileReader, TimeCodeDivisionsCountTicksPerSecond) {
  // 25 frames of 40 ticks: a tick is a millisecond.
  int division = ((256 - 25) << 8) | 40;
  std::string file = MidiFile(0, division, {Track({{0, Bytes({0x90, 60, 1})}, {750, Bytes({0x80, 60, 0})}})});
  plat::MidiSong song;
  ASSERT_TRUE(plat::ParseMidiFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                  &song, nullptr));
  // 25 x 40 is 1000 ticks a second, so 750 ticks last 750000 microseconds.
  EXPECT_EQ(song.events[1].micros, 750000u);
}

TEST(MidiFileReader, TimesPastADayAreRefusedAndADayIsPlayed) {
  // One tick a quarter at the slowest tempo: each long delta is 142 years.
  auto slowPiece = [](int deltas, std::uint32_t delta) {
    std::vector<kztest::TrackEvent> events = {{0, kztest::Tempo(0xFFFFFF)}};
    // An empty text event carries the delta without sounding. The note after it has delta 0, so
    // its time is the sum of all the deltas.
    for (int i = 0; i < deltas; ++i) events.push_back({delta, Bytes({0xFF, 0x01, 0x00})});
    events.push_back({0, Bytes({0x90, 60, 100})});
    return MidiFile(0, 1, {Track(events)});
  };
  struct Case {
    const char* name;
    std::string file;
    bool read;
  };
  const Case cases[] = {
      // 5000 x 0x0FFFFFFF ticks of 16.8 s: more microseconds than 64 bits hold.
      {"past what 64 bits hold", slowPiece(5000, 0x0FFFFFFF), false},
      {"142 years", slowPiece(1, 0x0FFFFFFF), false},
      // 5149 quarters of 16.777215 s: 23.99 hours.
      {"just under a day", slowPiece(1, 5149), true},
  };
  for (const Case& c : cases) {
    plat::MidiSong song;
    std::string why;
    EXPECT_EQ(plat::ParseMidiFile(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(),
                                  &song, &why),
              c.read)
        << c.name << ": " << why;
    if (c.read) {
      // 5149 x 16777215 is 86385880035 microseconds, about 14 seconds short of a day; one more
      // quarter would pass it. The product needs 64 bits, hence the ull.
      EXPECT_EQ(song.lengthMicros, 5149ull * 0xFFFFFF) << c.name;
      EXPECT_EQ(song.events.back().micros, 5149ull * 0xFFFFFF) << c.name;
    }
  }
  // Time-code divisions are bounded the same way.
  const int slowestTimeCode = ((256 - 1) << 8) | 1;  // 1 frame a second, 1 tick a frame
  const std::string file = MidiFile(0, slowestTimeCode, {Track({{0x0FFFFFFF, Bytes({0x90, 60, 1})}})});
  plat::MidiSong song;
  // One tick is a whole second here, so this delta lasts over eight years.
  EXPECT_FALSE(plat::ParseMidiFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                   &song, nullptr));
}

TEST(MidiFileReader, RefusesDamagedFiles) {
  // A sound track, used where the fault lies in the header, so that nothing else can cause the
  // refusal.
  std::string good = Track({{0, Bytes({0x90, 60, 100})}});
  std::string longChunk = "MTrk" + kztest::Be(1000, 4) + Bytes({0x00, 0x90, 60, 100});
  // The chunk length of 8 is right, so the fault is the delta alone: its first four bytes all say
  // that another follows.
  std::string badVarLen = "MTrk" + kztest::Be(8, 4) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1});
  std::string noStatus = Track({{0, Bytes({60, 100})}});
  std::string statusInData = Track({{0, Bytes({0x90, 0x90, 100})}});
  std::string badStatus = Track({{0, Bytes({0xF4})}});
  // The event claims 0x40, or 64, bytes of text, but the chunk ends right after the length.
  std::string longMeta = "MTrk" + kztest::Be(4, 4) + Bytes({0x00, 0xFF, 0x01, 0x40});
  struct Case {
    const char* name;
    std::string file;
  };
  // The short header is given an explicit length of 10, because its zero bytes would otherwise end
  // the string early.
  const Case cases[] = {
      {"no header", "MThx" + good},
      {"header cut short", std::string("MThd\0\0\0\x06\0\0", 10)},
      {"format 2", MidiFile(2, 96, {good})},
      {"zero division", MidiFile(0, 0, {good})},
      {"no track", MidiFile(0, 96, {})},
      {"chunk longer than the file", MidiFile(0, 96, {longChunk})},
      {"five-byte delta", MidiFile(0, 96, {badVarLen})},
      {"data without status", MidiFile(0, 96, {noStatus})},
      {"status where data belongs", MidiFile(0, 96, {statusInData})},
      {"status a file cannot hold", MidiFile(0, 96, {badStatus})},
      {"meta event past the track", MidiFile(0, 96, {longMeta})},
  };
  for (const Case& c : cases) {
    plat::MidiSong song;
    std::string why;
    EXPECT_FALSE(plat::ParseMidiFile(reinterpret_cast<const std::uint8_t*>(c.file.data()),
                                     c.file.size(), &song, &why))
        << c.name;
  }
}

// --- The synthesiser, rendered offline through the fake output ---

class FluidSynthMusicTest : public MusicTest {
 protected:
  void SetUp() override {
    // The base SetUp installs the fakes, so the synthesiser must be set after it or it would be
    // replaced. The output rate has to match the 22050 that Render uses to turn seconds into
    // frames.
    MusicTest::SetUp();
    plat::fake::Audio().rate = 22050;
    plat::SetMusicBackend(plat::MakeFluidSynthMusic());
  }
  static std::vector<std::int16_t> Render(double seconds) {
    return plat::fake::Audio().Render(static_cast<int>(seconds * 22050));
  }
};

TEST_F(FluidSynthMusicTest, AGeneratedPieceSoundsAndEndsWithItsNotice) {
  // Two notes of half a second each.
  plat::MidiDevice d = OpenPiece();
  // Without a soundfont the synthesiser opens no device, so the case is skipped, not failed.
  if (d == 0) GTEST_SKIP() << "no General MIDI soundfont installed (fluid-soundfont-gm)";
  EXPECT_TRUE(plat::fake::Audio().open);
  EXPECT_TRUE(plat::AudioOutputOpen());
  ASSERT_TRUE(plat::PlayMidi(d, window_, true, 0));

  // At 0.8 s the second note is still sounding and no notice is due; the next 0.3 s carries
  // playback to 1.1 s.
  std::vector<std::int16_t> first = Render(0.8);
  EXPECT_GT(plat::fake::RmsLevel(first), 0.01f);
  EXPECT_TRUE(Notices().empty());
  Render(0.3);  // past the end at 1.0 s
  EXPECT_EQ(Notices(), std::vector<plat::MidiDevice>{d});
  // The released notes die away.
  Render(2.0);
  EXPECT_LT(plat::fake::PeakLevel(Render(0.2)), 0.01f);

  // Played again from 0.5 s: the second note alone, and its end is sooner.
  plat::PlayMidi(d, window_, true, 500);
  // From 500 ms half a second is left: 0.4 s is still inside the piece, and 0.2 s more passes its
  // end.
  EXPECT_GT(plat::fake::RmsLevel(Render(0.4)), 0.01f);
  Render(0.2);
  EXPECT_EQ(Notices().size(), 1u);

  plat::CloseMidi(d);
  EXPECT_FALSE(plat::AudioOutputOpen());
}

TEST_F(FluidSynthMusicTest, AStoppedPieceFallsSilentAndNeverNotifies) {
  plat::MidiDevice d = OpenPiece();
  if (d == 0) GTEST_SKIP() << "no General MIDI soundfont installed (fluid-soundfont-gm)";
  plat::PlayMidi(d, window_, true, 0);
  Render(0.3);
  plat::StopMidi(d);
  // This lets the released notes fade and also runs past the 1.0 s end, where a notice that was
  // not cancelled would show up.
  Render(2.0);
  EXPECT_LT(plat::fake::PeakLevel(Render(0.2)), 0.01f);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(FluidSynthMusicTest, AFileThatIsNoMidiDoesNotOpen) {
  kztest::WriteFile("noise.mid", "RIFF....WAVE");
  EXPECT_EQ(plat::OpenMidiSequencer("noise.mid"), 0u);
  // A refused file must not leave the audio output open.
  EXPECT_FALSE(plat::AudioOutputOpen());
}

}  // namespace
