/*
 * Checks the report and the debug log by writing real files and reading them back. The report must
 * be created before lines can be added, and each line opens the existing file again. The debug log
 * is switched on by SetDebugLog and is emptied only at its first write after ResetLogState.
 * Writers return 1 when the line went out and 0 when it did not. FatalLogF also queues a close
 * message, which the fixture's window helpers collect.
 */
#include "core/logs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/window.hpp"
#include "support/core_fixture.hpp"

namespace {

using kztest::CoreTest;
using kztest::ReadFile;
using kztest::WriteFile;

plat::LResult IgnoreProc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

class LogsTest : public CoreTest {
 protected:
  // The messages waiting in the queue, removed.
  std::vector<plat::Message> TakeMessages() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (plat::PeekMessage(&m)) out.push_back(m);
    return out;
  }
  plat::Handle MakeWindow() {
    // EXPECT is used here because the ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(plat::RegisterWindowClass("Morvala", IgnoreProc));
    plat::Handle w = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
    EXPECT_NE(w, 0u);
    // Drops whatever creating the window queued, so a later count holds only messages from the
    // call under test.
    TakeMessages();
    return w;
  }
};

// ---- report

TEST_F(LogsTest, ReportIsRecreatedAndTakesOneLinePerCall) {
  // Text from an earlier run makes it visible that creating the report empties the file.
  WriteFile("Report.txt", "last run\n");
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  EXPECT_EQ(ReadFile("Report.txt"), "");
  EXPECT_EQ(ReportF("App : ver %s", "443"), 1);
  EXPECT_EQ(ReportF("Bpp : %d", 16), 1);
  // An empty text still writes its newline, which is the blank line at the end of the expected
  // file.
  EXPECT_EQ(ReportF("%s", ""), 1);
  EXPECT_EQ(ReadFile("Report.txt"), "App : ver 443\nBpp : 16\n\n");
}

TEST_F(LogsTest, ReportThatCannotBeOpenedWritesNothing) {
  EXPECT_EQ(ReportF("before any report"), 0) << "no report created yet";
  EXPECT_EQ(CreateReport("no_such_folder\\Report.txt"), 0);
  EXPECT_EQ(ReportF("x"), 0);

  ASSERT_EQ(CreateReport("Report.txt"), 1);
  // The report was created, so the logger still has its path; only the file is gone.
  std::filesystem::remove("Report.txt");
  EXPECT_EQ(ReportF("x"), 0) << "appends never create the file";
  EXPECT_FALSE(std::filesystem::exists("Report.txt"));

  ASSERT_EQ(CreateReport(std::string(300, 'a').c_str()), 0) << "a path that does not fit";
}

// The limit of 1023 applies to the text alone, and the newline is added after the cut. The
// two-byte character would end at byte 1024 after 1022 letters, so 1022 bytes remain; after 1021
// letters it ends at 1023 and stays.
TEST_F(LogsTest, FormattedTextsAreCutAt1023BytesOnACharacterBoundary) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  const std::string longAscii(2000, 'a');
  ReportF("%s", longAscii.c_str());
  // A two-byte character whose second byte would be byte 1024 is dropped whole.
  const std::string split = std::string(1022, 'b') + "ソ" + "tail";
  ReportF("%s", split.c_str());
  const std::string fits = std::string(1021, 'c') + "ソ";
  ReportF("%s", fits.c_str());
  EXPECT_EQ(ReadFile("Report.txt"), std::string(1023, 'a') + "\n" + std::string(1022, 'b') + "\n" +
                                        fits + "\n");
}

TEST_F(LogsTest, ReportAndDebugWritesBothAndKeepsPercentSigns) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  SetDebugLog(1, "KZ_Game.txt");
  // The text is formatted once and then written as it is. Formatting the result again would read
  // arguments that were never passed, and %n would write through one of them.
  EXPECT_EQ(ReportAndDebugF("DDInit %s", "100%d %s %n"), 1);
  EXPECT_EQ(DebugLog("50% %s %n"), 1);
  EXPECT_EQ(ReadFile("Report.txt"), "DDInit 100%d %s %n\n");
  EXPECT_EQ(ReadFile("KZ_Game.txt"), "DDInit 100%d %s %n\n50% %s %n\n");
}

TEST_F(LogsTest, ReportAndDebugWritesNowhereWithoutAReport) {
  SetDebugLog(1, "KZ_Game.txt");
  // The debug log is on, yet it gets nothing: the report line comes first, and without it the call
  // stops and returns 0.
  EXPECT_EQ(ReportAndDebugF("lost %d", 1), 0);
  EXPECT_FALSE(std::filesystem::exists("KZ_Game.txt"));
  EXPECT_FALSE(std::filesystem::exists("Report.txt"));
}

// ---- debug log

TEST_F(LogsTest, DebugLogSwitchedOffWritesNothing) {
  WriteFile("KZ_Game.txt", "old log\n");
  // The return value of 1 does not mean that logging is on; switching off returns it as well.
  EXPECT_EQ(SetDebugLog(0, "KZ_Game.txt"), 1);
  EXPECT_FALSE(IsDebugLogEnabled());
  EXPECT_EQ(DebugLog("a"), 0);
  EXPECT_EQ(DebugLogF("b %d", 1), 0);
  EXPECT_EQ(ReadFile("KZ_Game.txt"), "old log\n") << "not even truncated";
}

TEST_F(LogsTest, DebugLogStartsAfreshAtItsFirstWriteThenAppends) {
  WriteFile("KZ_Game.txt", "old log\n");
  SetDebugLog(1, "KZ_Game.txt");
  EXPECT_EQ(ReadFile("KZ_Game.txt"), "old log\n") << "switching it on writes nothing yet";
  EXPECT_EQ(DebugLogF("frame %d", 1), 1);
  EXPECT_EQ(DebugLog("second"), 1);
  EXPECT_EQ(ReadFile("KZ_Game.txt"), "frame 1\nsecond\n");

  // Acts as a new run of the program: the next first write empties the file again, so both earlier
  // lines vanish.
  ResetLogState();
  SetDebugLog(1, "KZ_Game.txt");
  DebugLog("next run");
  EXPECT_EQ(ReadFile("KZ_Game.txt"), "next run\n");
}

TEST_F(LogsTest, DebugLogWhoseFirstOpenFailsStaysQuiet) {
  SetDebugLog(1, "no_such_folder\\KZ_Game.txt");
  EXPECT_EQ(DebugLog("a"), 0);
  std::filesystem::create_directory("no_such_folder");
  // The fresh start was spent on the failed open; appends do not create files.
  EXPECT_EQ(DebugLog("b"), 0);
  EXPECT_FALSE(std::filesystem::exists("no_such_folder/KZ_Game.txt"));
}

TEST_F(LogsTest, FatalLogPostsCloseWhetherOrNotTheLogIsOn) {
  plat::Handle window = MakeWindow();
  for (int enabled : {0, 1}) {
    SCOPED_TRACE(enabled);
    // Each pass starts with a fresh log state, so the pass with the log off cannot affect the one
    // with it on.
    ResetLogState();
    SetDebugLog(enabled, "KZ_Game.txt");
    FatalLogF(window, "%s", "Create Error");
    std::vector<plat::Message> queued = TakeMessages();
    // Exactly one message must be queued, for the window that was passed in, even when nothing is
    // written to the log.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].window, window);
    EXPECT_EQ(queued[0].message, plat::WM_CLOSE);
  }
  EXPECT_EQ(ReadFile("KZ_Game.txt"), "Create Error\n");
}

}  // namespace
