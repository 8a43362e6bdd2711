/*
 * Runs loads on the worker thread through TheLoadRequest, then checks the search for the newest
 * version of a stage and the reset of the editor's data. The tests write their own files, start a
 * load and look at the model, the dialog boxes, the message queue and the thread handle. A load
 * that fails must leave the model as it was. A fake clock and thread faults stand in for real
 * delays and errors.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_loading.hpp"
#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

using kztest::GridCell;

class StageLoadingTest : public kztest::StageTest {
 protected:
  void SetUp() override {
    kztest::StageTest::SetUp();
    plat::GetThreadFaults() = plat::ThreadFaults{};
    ResetSettingsGlobals();
  }
  void TearDown() override {
    // A test that ends early may leave its worker running, so it is stopped before the thread
    // faults and settings are set back.
    TheLoadRequest.StopThread();
    plat::GetThreadFaults() = plat::ThreadFaults{};
    ResetSettingsGlobals();
    kztest::StageTest::TearDown();
  }

  // With a null log the replay trailer is not read. Flag 1 is an editor load, which sizes the undo
  // grid; flag 0 is a play load, which leaves it empty.
  static bool Run(const char* path, InputLog* log = nullptr, int flag = 0) {
    return TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                              PaletteNames.CharacterNames, PaletteNames.ItemNames, log, path,
                              UndoGrid, flag);
  }

  // A stage whose background number tells which file it came from.
  static void WriteStage(const char* path, int background) {
    kztest::MakeFreshStage();
    StageHeader.Background = background;
    ASSERT_TRUE(kztest::SaveGlobals(path));
    ResetStageGlobals();
  }

  // Empties the queue while counting, so other messages are dropped and a second call sees just
  // what came in since.
  static int Messages(std::uint32_t message) {
    int n = 0;
    plat::Message m;
    while (plat::PeekMessage(&m)) n += m.message == message;
    return n;
  }
};

TEST_F(StageLoadingTest, ALoadOnTheWorkerFillsTheModelAndEndsTheWorker) {
  kztest::MakeRichStage();
  const InputLog words = {4, 5, 6};
  ASSERT_TRUE(kztest::SaveGlobals("r.rplkx443", &words));
  const auto saved = kztest::ModelSnapshot::Take();
  ResetStageGlobals();

  InputLog log;
  ASSERT_TRUE(Run("r.rplkx443", &log, 1));
  EXPECT_EQ(log, words);
  EXPECT_TRUE(StageHeader == saved.header);
  EXPECT_TRUE(StageGrid == saved.grid);
  EXPECT_TRUE(PaletteCells == saved.palette);
  EXPECT_EQ(UndoGrid.size(), StageGrid.size());  // an editor load
  EXPECT_EQ(TheLoadRequest.ThreadHandle, nullptr);
  EXPECT_EQ(TheLoadRequest.Result, 1);

  ASSERT_TRUE(Run("r.rplkx443"));
  EXPECT_TRUE(UndoGrid.empty());  // a play load
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
}

TEST_F(StageLoadingTest, AFailedLoadShowsItsReasonAndKeepsTheStage) {
  // Three bytes are fewer than the four of the version field, so the load fails at the very start.
  kztest::WriteFile("bad.stgkx443", "443");
  kztest::MakeRichStage();
  const auto before = kztest::ModelSnapshot::Take();
  EXPECT_FALSE(Run("bad.stgkx443", nullptr, 1));
  before.ExpectUnchanged();
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_NE(plat::fake::Dialogs().boxes[0].text.find("bad.stgkx443"), std::string::npos);
  EXPECT_EQ(Messages(plat::WM_CLOSE), 0);
}

TEST_F(StageLoadingTest, AWorkerThatCannotStartChangesNothing) {
  WriteStage("s.stgkx443", 2);
  kztest::MakeRichStage();
  const auto before = kztest::ModelSnapshot::Take();
  // The file holds a complete stage, so the failure comes from the thread alone.
  plat::GetThreadFaults().failCreates = 1;
  EXPECT_FALSE(Run("s.stgkx443"));
  before.ExpectUnchanged();
  EXPECT_EQ(TheLoadRequest.ThreadHandle, nullptr);
}

TEST_F(StageLoadingTest, AfterTenSecondsTheLoadGivesUpAndAsksTheProgramToClose) {
  // A pipe nobody writes to keeps the worker waiting in its open.
  ASSERT_EQ(::mkfifo("slow.stgkx443", 0600), 0);
  kztest::MakeRichStage();
  const auto before = kztest::ModelSnapshot::Take();
  // The fake clock moves on by 250 with each read, so the time limit passes without any real
  // waiting. The step goes back to 0 right after the load, so the refusal of the second load below
  // does not come from another timeout.
  plat::fake::Clock().stepPerRead = 250;
  EXPECT_FALSE(Run("slow.stgkx443", nullptr, 1));
  plat::fake::Clock().stepPerRead = 0;
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "メモリ不足により、ファイルの読み込みに失敗しました！");
  EXPECT_EQ(Messages(plat::WM_CLOSE), 1);
  EXPECT_NE(TheLoadRequest.ThreadHandle, nullptr);  // the close request stops it
  // Another load waits until then.
  EXPECT_FALSE(Run("slow.stgkx443"));

  // The order matters. Opening a pipe for reading blocks until a writer opens it, so the worker
  // must be let out of its open before it is stopped. Closing at once then gives it an end of file
  // with no bytes.
  const int fd = ::open("slow.stgkx443", O_WRONLY);  // lets the worker's open finish
  ASSERT_GE(fd, 0);
  ::close(fd);
  TheLoadRequest.StopThread();
  EXPECT_EQ(TheLoadRequest.ThreadHandle, nullptr);
  // The worker that came back late must not have written to the model either.
  before.ExpectUnchanged();
}

// ---- the newest version

TEST_F(StageLoadingTest, TheNewestVersionThatLoadsIsTaken) {
  ASSERT_TRUE(plat::MakeDirectory("data"));
  WriteStage("data\\通常1-1.stgkx120", 1);
  WriteStage("data\\通常1-1.stgkx007", 2);
  WriteStage("data\\通常1-1.stgkx", 8);   // no digits: never a candidate
  WriteStage("data\\通常1-2.stgkx999", 9);  // another stage
  // The version in the path asked for, 443, belongs to no file here. Of the two candidates 120 is
  // above 007, so background 1 is expected.
  ASSERT_TRUE(LoadNewestStageFile("data\\通常1-1.stgkx443"));
  EXPECT_EQ(StageHeader.Background, 1);

  // A damaged newest version is passed over without a box.
  kztest::WriteFile(plat::ToHostPath("data\\通常1-1.stgkx120"), "120");
  ASSERT_TRUE(LoadNewestStageFile("data\\通常1-1.stgkx443"));
  EXPECT_EQ(StageHeader.Background, 2);
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());

  EXPECT_FALSE(LoadNewestStageFile("data\\通常9-9.stgkx443"));
}

TEST_F(StageLoadingTest, AnOlderFormatVersionIsFoundAfterEveryCurrentName) {
  ASSERT_TRUE(plat::MakeDirectory("data"));
  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  // An older file: a copy of the 16-wide minimal layout.
  std::string old(4 + 3 * 2080 + 65 * 16, '\0');
  // After the version, names and blocks come 65 characters with a 21-byte head and 65 items with a
  // 26-byte head, against 33 and 34 bytes in the current format. The zero words behind the heads
  // mean no text and no pages.
  for (int i = 0; i < 65; ++i) old += std::string(21 + 4, '\0');
  for (int i = 0; i < 65; ++i) old += std::string(26 + 4 + 4, '\0');
  std::string header(304, '\0');
  header[8] = 16;
  header[0] = 6;  // background
  old += header;
  old += std::string(16 * 21 * 16, '\0');
  old += std::string(8, '\0');  // no characters, no items
  kztest::WriteFile(plat::ToHostPath("data\\地獄3.stgk_250"), old);
  ASSERT_TRUE(LoadNewestStageFile("data\\地獄3.stgkx443"));
  EXPECT_EQ(StageHeader.Background, 6);
  // No height was put in the header, yet 21 comes back, the height that the 16 x 21 x 16 bytes of
  // blocks assume.
  EXPECT_EQ(StageHeader.Height, 21);
}

TEST_F(StageLoadingTest, APathWithoutADotIsTriedAsItStands) {
  ASSERT_TRUE(plat::MakeDirectory("data"));
  WriteStage("data\\plain100", 3);
  // There is no extension to replace, so the digits go straight on the end: plain and 100 give
  // plain100.
  ASSERT_TRUE(LoadNewestStageFile("data\\plain"));
  EXPECT_EQ(StageHeader.Background, 3);
}

// ---- the editor's data

TEST_F(StageLoadingTest, ResettingTheEditorWritesAMissingConfigurationAndFallsBackOnTheBuiltInPalette) {
  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  std::strcpy(CurrentStageFiles.CurrentStagePath, "x.stgkx443");
  std::strcpy(CurrentStageFiles.CurrentPalettePath, "x.pltkx");
  ResetEditorData();
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text,
            "デフォルトパレット「user_data\\pltk\\default.pltkx」が見つかりませんでした！");
  EditConfigRec config;
  ASSERT_EQ(ReadEditConfig(&config, kEditConfigPath), 1);
  EXPECT_STREQ(config.DefaultPalettePath, "user_data\\pltk\\default.pltkx");
  EXPECT_STREQ(EditConfig.DefaultPalettePath, "user_data\\pltk\\default.pltkx");
  EXPECT_STREQ(CurrentStageFiles.CurrentStagePath, "");
  EXPECT_STREQ(CurrentStageFiles.CurrentPalettePath, "");
  EXPECT_EQ(PaletteCells.size(), 65u);
  EXPECT_EQ(PaletteCells[1].Character.Kind, CharacterPlayer);
  EXPECT_EQ(StageGrid.size(), 480u);
  EXPECT_EQ(UndoGrid.size(), 480u);
  EXPECT_EQ(GridCell(1, 13).Character.Kind, CharacterPlayer);
}

TEST_F(StageLoadingTest, ResettingTheEditorReadsTheConfiguredPalette) {
  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  ASSERT_TRUE(plat::MakeDirectory("user_data\\pltk"));
  kztest::MakeFreshStage();
  std::strcpy(PaletteNames.ItemNames[4], "鍵");
  PaletteCells[4].Item.Score = 9;
  ASSERT_TRUE(kztest::SavePaletteGlobals("user_data\\pltk\\mine.pltkx"));
  ResetStageGlobals();
  EditConfigRec config;
  // The path goes up and down again but ends inside the program folder, so it is accepted.
  std::strcpy(config.DefaultPalettePath, "user_data\\pltk\\..\\pltk\\mine.pltkx");
  ASSERT_TRUE(WriteEditConfig(config, kEditConfigPath));

  ResetEditorData();
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  EXPECT_STREQ(PaletteNames.ItemNames[4], "鍵");
  EXPECT_EQ(PaletteCells[4].Item.Score, 9);
  EXPECT_EQ(StageGrid.size(), 480u);
}

TEST_F(StageLoadingTest, AConfiguredPaletteOutsideTheProgramFolderIsNotOpened) {
  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  ASSERT_TRUE(plat::MakeDirectory("user_data\\pltk"));
  kztest::MakeFreshStage();
  std::strcpy(PaletteNames.ItemNames[4], "外");
  ASSERT_TRUE(kztest::SavePaletteGlobals("user_data\\pltk\\outside.pltkx"));
  std::string cwd;
  ASSERT_TRUE(plat::GetCurrentDirectory(&cwd));
  ResetStageGlobals();
  EditConfigRec config;
  // The file was just saved and does exist, so the box and the built-in palette below come from
  // the full path being refused, not from a missing file.
  std::snprintf(config.DefaultPalettePath, sizeof config.DefaultPalettePath, "%s\\user_data\\pltk\\outside.pltkx",
                cwd.c_str());
  ASSERT_TRUE(WriteEditConfig(config, kEditConfigPath));

  ResetEditorData();
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_STREQ(PaletteNames.ItemNames[4], "");  // the built-in palette
}

}  // namespace
