/*
 * Checks the message boxes through a fake that records each box and hands back prepared answers
 * instead of waiting for a user. Plain error boxes appear at once, debug errors only while the
 * debug log is on, and reported errors only after the report has taken the line. The out-of-memory
 * case also looks in the message queue for the close request to MainWindow.
 */
#include "core/message_box.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/window.hpp"
#include "support/core_fixture.hpp"

namespace {

using kztest::CoreTest;
using kztest::ReadFile;

plat::LResult IgnoreProc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

class MessageBoxTest : public CoreTest {
 protected:
  std::vector<plat::fake::BoxRecord>& Boxes() { return plat::fake::Dialogs().boxes; }
  // The bounds check returns from this helper before an index past the end is used. The owner must
  // be 0: these boxes belong to no window.
  void ExpectBox(std::size_t i, const std::string& text, const std::string& caption,
                 unsigned type) {
    ASSERT_LT(i, Boxes().size());
    EXPECT_EQ(Boxes()[i].owner, 0u);
    EXPECT_EQ(Boxes()[i].text, text);
    EXPECT_EQ(Boxes()[i].caption, caption);
    EXPECT_EQ(Boxes()[i].type, type);
  }
};

TEST_F(MessageBoxTest, BoxesCarryTextCaptionTypeAndAnswer) {
  // One answer is prepared, so the first box gets IDNO. The boxes after it find none left and get
  // IDOK.
  plat::fake::Dialogs().boxAnswers = {plat::IDNO};
  EXPECT_EQ(ShowMessageBox("保存しますか？", "確認", plat::MB_YESNO), plat::IDNO);
  EXPECT_EQ(ShowError("読み込みに失敗しました"), plat::IDOK);
  EXPECT_EQ(ShowErrorF("%s : %d%%", "ｽﾃｰｼﾞ", 50), plat::IDOK);
  ASSERT_EQ(Boxes().size(), 3u);
  ExpectBox(0, "保存しますか？", "確認", plat::MB_YESNO);
  ExpectBox(1, "読み込みに失敗しました", "エラー", plat::MB_OK);
  ExpectBox(2, "ｽﾃｰｼﾞ : 50%", "エラー", plat::MB_OK);
  // Pins the encoding of the texts in this program: Shift-JIS, two bytes for each of the three
  // characters. Saving or building the sources in another encoding would break this line.
  EXPECT_EQ(std::string("エラー"), "\x83\x47\x83\x89\x81\x5B");
}

TEST_F(MessageBoxTest, ShowErrorFCutsLongTexts) {
  const std::string longText(3000, 'x');
  ShowErrorF("%s", longText.c_str());
  ASSERT_EQ(Boxes().size(), 1u);
  // The box text has the same limit of 1023 bytes as the log lines.
  EXPECT_EQ(Boxes()[0].text, std::string(1023, 'x'));
}

TEST_F(MessageBoxTest, DebugErrorShowsOnlyWhileTheDebugLogIsOn) {
  SetDebugLog(0, "KZ_Game.txt");
  // With the log off the call returns 0 and shows nothing, so 0 cannot be mistaken for the IDOK
  // that a shown box returns.
  EXPECT_EQ(DebugErrorF("trace %d", 1), 0);
  EXPECT_TRUE(Boxes().empty());
  SetDebugLog(1, "KZ_Game.txt");
  EXPECT_EQ(DebugErrorF("trace %d", 2), plat::IDOK);
  ASSERT_EQ(Boxes().size(), 1u);
  ExpectBox(0, "trace 2", "エラー", plat::MB_OK);
}

TEST_F(MessageBoxTest, ReportErrorWritesReportAndShowsTheSameText) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  SetDebugLog(1, "KZ_Game.txt");
  // The %s inside the argument must reach the report, the debug log and the box unchanged, so the
  // text may be formatted only once.
  EXPECT_EQ(ReportErrorF("%s", "Texture 100%s failed"), 1);
  EXPECT_EQ(ReadFile("Report.txt"), "Texture 100%s failed\n");
  EXPECT_EQ(ReadFile("KZ_Game.txt"), "Texture 100%s failed\n");
  ASSERT_EQ(Boxes().size(), 1u);
  ExpectBox(0, "Texture 100%s failed", "エラー", plat::MB_OK);
}

TEST_F(MessageBoxTest, ReportErrorWithoutAReportShowsNothing) {
  // No report was created, so the line cannot be written, and the box depends on that.
  EXPECT_EQ(ReportErrorF("no report %d", 1), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MessageBoxTest, OutOfMemoryShowsTheBoxThenClosesTheMainWindow) {
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", IgnoreProc));
  // FatalOutOfMemory takes no window; it finds its target in this global, which must be set first.
  MainWindow = plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506);
  ASSERT_NE(MainWindow, 0u);
  plat::Message m;
  // Empties the queue of anything left from creating the window, so the close message is the first
  // one found below.
  while (plat::PeekMessage(&m)) {
  }
  FatalOutOfMemory();
  ASSERT_EQ(Boxes().size(), 1u);
  ExpectBox(0, "メモリが不足しています！", "エラー", plat::MB_OK);
  ASSERT_TRUE(plat::PeekMessage(&m));
  EXPECT_EQ(m.window, MainWindow);
  EXPECT_EQ(m.message, plat::WM_CLOSE);
  // One close request is enough; a second would still be waiting here.
  EXPECT_FALSE(plat::PeekMessage(&m));
}

}  // namespace
