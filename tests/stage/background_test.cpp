#include "stage/background.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_globals.hpp"
#include "core/main_window.hpp"
#include "platform/window.hpp"
#include "stage_fixture.hpp"

namespace {

plat::LResult IgnoreProc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

class BackgroundTest : public kztest::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    ResetCoreGlobals();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", IgnoreProc));
    MainWindow = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
    // Empties the queue after creation, so ClosePosted reports just what the test itself caused.
    plat::Message m;
    while (plat::PeekMessage(&m)) {
    }
  }
  void TearDown() override {
    ResetCoreGlobals();
    StageTest::TearDown();
  }

  // Tries files with the given answers, recording the paths asked for.
  bool Create(int background, std::vector<bool> answers) {
    StageHeaderRec h{};
    // The rest of the header stays zero, since the choice of picture is the subject here.
    h.Background = background;
    return CreateBackgroundWith(h, [&](const char* path) {
      tried.push_back(path);
      // Answers are used up from the front, and once they run out a load counts as failed.
      const bool ok = answers.empty() ? false : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      return ok;
    });
  }
  // Reads the queue to its end, so a second call would not find the same message again. A close
  // for another window does not count.
  static bool ClosePosted() {
    plat::Message m;
    bool closed = false;
    while (plat::PeekMessage(&m)) closed = closed || (m.message == plat::WM_CLOSE && m.window == MainWindow);
    return closed;
  }

  std::vector<std::string> tried;
};

TEST_F(BackgroundTest, TableHoldsBothNamesOfEveryBackground) {
  // In table order, since the index is the number stored in a stage.
  const char* english[kBackgrounds] = {"Grass", "Forest", "Underwater", "Ruin", "Space",
                                       "Cave",  "Castle", "Dark",       "Light", "Puzzle"};
  for (int i = 0; i < kBackgrounds; ++i) {
    EXPECT_EQ(std::string(BackgroundTable[i].Second), std::string("bmp\\Back_") + english[i] + ".bmp");
  }
  EXPECT_EQ(std::string(BackgroundTable[0].First), "bmp\\背景＿草原.bmp");
  EXPECT_EQ(std::string(BackgroundTable[9].First), "bmp\\背景＿パズル.bmp");
  // "背景＿" in Shift-JIS.
  EXPECT_EQ(std::string(BackgroundTable[6].First).substr(4, 6), "\x94\x77\x8C\x69\x81\x51");
}

TEST_F(BackgroundTest, TriesTheFirstPathThenTheSecond) {
  EXPECT_TRUE(Create(3, {true}));
  EXPECT_EQ(tried, (std::vector<std::string>{BackgroundTable[3].First}));
  tried.clear();
  // The first name fails, so the second of the same row is tried. A fallback that works must leave
  // no log entry and no close request.
  EXPECT_TRUE(Create(7, {false, true}));
  EXPECT_EQ(tried, (std::vector<std::string>{BackgroundTable[7].First, BackgroundTable[7].Second}));
  EXPECT_FALSE(ClosePosted());
  EXPECT_EQ(DebugLogText(), "");
}

TEST_F(BackgroundTest, BothFailingLogsAndClosesTheProgram) {
  // The function returns false and posts a close message instead of ending the program, which lets
  // the normal shutdown run.
  EXPECT_FALSE(Create(2, {false, false}));
  EXPECT_EQ(tried.size(), 2u);
  EXPECT_EQ(DebugLogText(), "背景生成失敗！\n");
  EXPECT_TRUE(ClosePosted());
}

TEST_F(BackgroundTest, ABackgroundOutsideTheTableReadsTheFirstRow) {
  // One past the last row, one below the first, and far outside. These must not index the table.
  for (int background : {10, -1, 1000}) {
    tried.clear();
    EXPECT_TRUE(Create(background, {true}));
    EXPECT_EQ(tried, (std::vector<std::string>{BackgroundTable[0].First}));
  }
  // The log is not cleared in the loop, so three bad numbers give three entries.
  EXPECT_EQ(kztest::Count(DebugLogText(), "not in the table"), 3);
}

}  // namespace
