// The construction settings and the play record at start, and the loading
// worker when the program closes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/entry_point.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/system.hpp"
#include "stage/default_palette.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "stage/stage_ops.hpp"
#include "support/app_fixture.hpp"
#include "support/app_start.hpp"

namespace {

// Builds a record file of `size` bytes, header included: "443" with its closing zero, then zeros
// except for the given fields. Offsets count from behind the 4-byte header, so {52, 30} puts 30
// into byte 56. Values are stored low byte first whatever the host's order, and at + 8 must not
// exceed size.
std::string Record(std::initializer_list<std::pair<std::size_t, std::int32_t>> fields, std::size_t size) {
  std::string b(size, '\0');
  std::memcpy(b.data(), "443", 4);
  for (auto [at, v] : fields) {
    for (int i = 0; i < 4; ++i) b[4 + at + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
  }
  return b;
}

class StartRecordsTest : public kztest::AppTest {
 protected:
  // The settings, the stage and the thread faults are globals, so values left by an earlier test
  // would otherwise reach this one.
  void SetUp() override {
    AppTest::SetUp();
    ResetSettingsGlobals();
    ResetStageGlobals();
    plat::GetThreadFaults() = plat::ThreadFaults{};
  }
  void TearDown() override {
    // The worker must have ended before the globals it may be working on are reset.
    TheLoadRequest.StopThread();
    ResetSettingsGlobals();
    ResetStageGlobals();
    AppTest::TearDown();
  }
};

TEST_F(StartRecordsTest, WithoutFilesTheStartUsesTheDefaults) {
  ConstructionRecord.LivesUser = 77;  // whatever a previous run left
  ASSERT_TRUE(kztest::StartApplication());
  EXPECT_TRUE(ConstructionRecord == ConstructionRec{});
  EXPECT_EQ(FrameRate, 60);
  EXPECT_EQ(TheMidiPlayer.Enabled, 1);
  EXPECT_EQ(PlayRecord.WorldsOpen, 1);
  EXPECT_EQ(PlayRecord.HellOpen, 1);
  ShutdownApplication(MainWindow);
}

TEST_F(StartRecordsTest, TheConstructionSetsTheFrameRateAndOpensCourses) {
  // MusicOn 1, WorldCount 4, HellStageCount 8, OpenAllWorlds 1, FrameRateOverride 1, rate 30.
  kztest::WriteFile("user_data/Construction.cnstkx",
                    Record({{0, 1}, {16, 4}, {20, 8}, {40, 1}, {48, 1}, {52, 30}}, 104));
  // Two worlds and three hell stages open in the record.
  kztest::WriteFile("user_data/Record.rec", Record({{800, 2}, {804, 3}, {0, 5000}}, 1612));
  ASSERT_TRUE(kztest::StartApplication());
  EXPECT_EQ(FrameRate, 30);
  // The record opens 2 worlds, and OpenAllWorlds raises that to the WorldCount of 4. The hell
  // stages keep the record's 3 and do not go up to the HellStageCount of 8.
  EXPECT_EQ(PlayRecord.WorldsOpen, 4);
  EXPECT_EQ(PlayRecord.HellOpen, 3);
  EXPECT_EQ(PlayRecord.BestWorld[0], 5000);
  ShutdownApplication(MainWindow);
}

TEST_F(StartRecordsTest, AnOverrideWithoutARateRunsAt60) {
  kztest::WriteFile("user_data/Construction.cnstkx", Record({{0, 1}, {48, 1}, {52, 0}}, 104));
  ASSERT_TRUE(kztest::StartApplication());
  EXPECT_EQ(FrameRate, 60);
  // The missing rate is replaced in the construction record too, not just in FrameRate.
  EXPECT_EQ(ConstructionRecord.ConstructionFrameRate, 60);
  ShutdownApplication(MainWindow);
}

TEST_F(StartRecordsTest, ClosingWithNoLoadRunningDestroysTheWindowAtOnce) {
  ASSERT_TRUE(kztest::StartApplication());
  // The handler is called directly, so the window has to be gone when it returns, without a
  // message loop to finish the job.
  EXPECT_EQ(MainWndProc(MainWindow, plat::WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(plat::IsWindow(MainWindow));
  ShutdownApplication(MainWindow);
}

TEST_F(StartRecordsTest, ClosingDuringALoadWaitsForTheReadAndLeavesTheQuitForTheMainLoop) {
  ASSERT_TRUE(kztest::StartApplication());
  // The exit markers checked at the end of the test are read from this log.
  SetDebugLog(1, "KZ_Game.txt");

  // The stage the worker will read, fed through a pipe the test controls.
  MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames, PaletteNames.ItemNames);
  NewStage(StageHeader, StageGrid, UndoGrid);
  ASSERT_TRUE(WriteStageFile(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                             PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr, "s.stgkx443"));
  const std::string stage = kztest::ReadFile("s.stgkx443");
  // Set after the file is written, so the file does not carry this change, and the check after the
  // load shows that the live header was left alone.
  StageHeader.Background = 5;  // what the user has
  // Opening a named pipe for reading blocks until a writer opens it, which holds the worker inside
  // its load until the feeder starts.
  ASSERT_EQ(::mkfifo("pipe.stgkx443", 0600), 0);

  // The user closes the window while the worker waits for its file; the file
  // then arrives.
  std::thread feeder;
  plat::fake::Window().onPump = [&feeder, &stage](int n) {
    // Acting on the third pump means that the load is already waiting. The close goes into the
    // queue before the feeder starts, so it is there before any data can arrive. The thread may be
    // started just once, since assigning to a joinable std::thread ends the process.
    if (n != 3) return;
    plat::fake::Window().hostEvents.push_back({1, plat::WM_CLOSE, 0, 0});
    feeder = std::thread([&stage] {
      const int fd = ::open("pipe.stgkx443", O_WRONLY);
      if (fd < 0) return;
      std::size_t done = 0;
      // A pipe holds a limited amount, so one write may take less than asked and the rest has to
      // follow. After an error the close gives the reader an end of file, so it does not wait on.
      while (done < stage.size()) {
        const ssize_t n = ::write(fd, stage.data() + done, stage.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  };
  const bool loaded = TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                                         PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr,
                                         "pipe.stgkx443", UndoGrid, 1);
  // The feeder has no thread if the third pump was never reached. If it has one, it must be joined
  // before `stage` and `feeder` go out of scope.
  if (feeder.joinable()) feeder.join();
  // The callback refers to locals of this test and must not outlive them.
  plat::fake::Window().onPump = nullptr;

  EXPECT_FALSE(loaded);  // the program is closing
  EXPECT_EQ(StageHeader.Background, 5);
  EXPECT_EQ(TheLoadRequest.ThreadHandle, nullptr);
  EXPECT_FALSE(plat::IsWindow(MainWindow));
  plat::Message m;
  ASSERT_TRUE(plat::PeekMessage(&m));
  EXPECT_EQ(m.message, plat::WM_QUIT);

  const std::string log = kztest::ReadFile("KZ_Game.txt");
  std::size_t at = 0;
  for (const char* marker : {"Exit A", "Exit B", "Exit C", "Exit D", "Exit E"}) {
    // Each search starts where the previous marker was found, so the markers must appear in this
    // order and not merely be present.
    const std::size_t found = log.find(marker, at);
    ASSERT_NE(found, std::string::npos) << marker;
    at = found;
  }
  ShutdownApplication(MainWindow);
}

// Atomic because one thread sets it while the worker reads it in a loop.
std::atomic<bool> g_releaseWorker{false};
std::uint32_t WaitingWorker() {
  while (!g_releaseWorker.load()) {
  }
  return 1;
}

TEST_F(StartRecordsTest, StopThreadWaitsOutRefusedResumesAndTheWorkersEnd) {
  // Set again here because the global would still be true if the test ran twice in one process.
  g_releaseWorker = false;
  ASSERT_TRUE(TheLoadRequest.StartThread(WaitingWorker));
  EXPECT_NE(TheLoadRequest.ThreadId, 0u);
  // The first three resumes are refused, so StopThread has to keep trying; the count of 0 checked
  // below shows that all three refusals were used up.
  plat::GetThreadFaults().failResumes = 3;
  // The release comes from a thread of its own because StopThread holds the test thread until the
  // worker ends.
  std::thread releaser([] { g_releaseWorker = true; });
  TheLoadRequest.StopThread();
  releaser.join();
  EXPECT_EQ(TheLoadRequest.ThreadHandle, nullptr);
  EXPECT_EQ(TheLoadRequest.ThreadId, 0u);
  EXPECT_EQ(plat::GetThreadFaults().failResumes, 0);
  TheLoadRequest.StopThread();  // nothing left to stop
}

}  // namespace
