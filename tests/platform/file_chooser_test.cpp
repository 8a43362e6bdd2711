/*
 * Runs the platform layer's open and save choosers against a fake dialog host and a throwaway
 * folder tree. A test first queues a script of user actions in fake::Dialogs(), then makes the
 * GetOpenFileName or GetSaveFileName call that plays it. The outcome is judged by the return
 * value, by the path left in the shared buffer_, and by the record the fake keeps of folders,
 * notices and questions. A script that ends without an answer counts as a cancel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fakes.hpp"
#include "platform/file_chooser.hpp"
#include "platform/files.hpp"
#include "platform/window.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fake = plat::fake;

// "*.stgkx*;*.rplkx*" and its description, as the program's callers pass a filter.
const char kStageFilter[] =
    "StageFile ( *.stgkx*;*.rplkx* )\0*.stgkx*;*.rplkx*\0PaletteFile ( *.pltkx )\0*.pltkx\0";

class FileChooserTest : public ::testing::Test {
 protected:
  // The order matters: the fakes go in before any plat call, and the current folder is read only
  // once the temporary one exists, because the relative paths below and Absolute() both build on
  // it.
  void SetUp() override {
    fake::InstallFakes();
    dir_ = std::make_unique<kztest::TempDir>();
    ASSERT_TRUE(plat::GetCurrentDirectory(&cwd_));
    for (const char* folder : {"user_data", "user_data\\stgk", "user_data\\stgk\\sub", "user_data\\pltk"}) {
      ASSERT_TRUE(plat::MakeDirectory(folder));
    }
    // Beside the files a stage filter should list stand ones it must leave out: old.stgk_100 has
    // an underscore where the pattern wants an x, .hidden.stgkx443 matches but is a dot file, and
    // deep.stgkx443 is one folder down.
    for (const char* file : {"user_data\\stgk\\a.stgkx443", "user_data\\stgk\\通常1-1.stgkx120",
                             "user_data\\stgk\\r.rplkx443", "user_data\\stgk\\old.stgk_100",
                             "user_data\\stgk\\notes.txt", "user_data\\stgk\\.hidden.stgkx443",
                             "user_data\\stgk\\sub\\deep.stgkx443", "user_data\\pltk\\p.pltkx"}) {
      std::FILE* f = plat::OpenFile(file, "wb");
      ASSERT_NE(f, nullptr) << file;
      std::fclose(f);
    }
    // An empty buffer proposes no name, so the chooser starts in initialDir. A test that wants a
    // proposal writes it here before the call.
    std::memset(buffer_, 0, sizeof buffer_);
  }
  void TearDown() override { dir_.reset(); }

  // The record points at buffer_ for both the proposed name and the result, and building one does
  // not clear what the buffer already holds.
  plat::OpenFileName Record(const char* initialDir, const char* defExt, std::uint32_t flags) {
    plat::OpenFileName ofn;
    ofn.owner = 1;
    ofn.filter = kStageFilter;
    ofn.file = buffer_;
    ofn.maxFile = sizeof buffer_;
    ofn.initialDir = initialDir;
    ofn.title = "読み込むファイルの選択";
    ofn.defExt = defExt;
    ofn.flags = flags;
    return ofn;
  }

  std::string Absolute(const std::string& relative) const { return cwd_ + "\\" + relative; }

  std::unique_ptr<kztest::TempDir> dir_;
  std::string cwd_;
  char buffer_[260];
};

TEST_F(FileChooserTest, PatternsMatchLikeTheHostsDialogs) {
  // The less obvious rules: case is ignored, a star may match nothing or run across dots, "*.*"
  // also takes a name with no dot, and "?" stands for one character.
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"a.stgkx443", "*.stgkx*", true}, {"a.stgkx", "*.stgkx*", true},  {"A.STGKX443", "*.stgkx*", true},
      {"a.stgk_100", "*.stgkx*", false}, {"a.stgk_100", "*.stgk_*", true}, {"x.mid", "*.mid", true},
      {"x.midi", "*.mid", false},        {"x", "*.*", true},              {"ab", "a?", true},
      {"abc", "a?", false},              {"a.b.c", "*.c", true},          {"", "*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
  // The filter is a run of NUL-separated pairs, description then patterns, ended by an empty
  // string. Four strings therefore give two filters, and the semicolon splits the first one's
  // patterns in two.
  const auto filters = plat::ParseFileFilter(kStageFilter);
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.stgkx*", "*.rplkx*"}));
  EXPECT_EQ(filters[1].description, "PaletteFile ( *.pltkx )");
}

TEST_F(FileChooserTest, TheChooserOpensInTheInitialFolderWithTheFilteredFiles) {
  fake::Dialogs().fileScripts.push_back({fake::SelectFile("a.stgkx443"), fake::AcceptFile()});
  plat::OpenFileName ofn = Record("user_data\\stgk\\", "stgkx*;rplkx*", plat::OFN_FILEMUSTEXIST);
  ASSERT_TRUE(plat::GetOpenFileName(&ofn));
  EXPECT_STREQ(buffer_, Absolute("user_data\\stgk\\a.stgkx443").c_str());

  ASSERT_EQ(fake::Dialogs().fileChoosers.size(), 1u);
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.title, "読み込むファイルの選択");
  // The folder was passed with a trailing backslash; it is recorded without one.
  EXPECT_EQ(r.folder, Absolute("user_data\\stgk"));
  // Folders come first and carry a backslash, then the files in name order.
  EXPECT_EQ(r.entries, (std::vector<std::string>{"sub\\", "a.stgkx443", "r.rplkx443", "通常1-1.stgkx120"}));
  EXPECT_TRUE(r.answered);
  EXPECT_TRUE(r.chosen);
  // The current folder stays where it was.
  std::string now;
  ASSERT_TRUE(plat::GetCurrentDirectory(&now));
  EXPECT_EQ(now, cwd_);
}

TEST_F(FileChooserTest, FoldersAreEnteredAndLeftAndAnotherFilterListsOtherFiles) {
  // Accepting a typed folder name enters that folder instead of ending the chooser. The palette
  // filter must be picked before p.pltkx can be opened, since the stage filter does not list it.
  fake::Dialogs().fileScripts.push_back({fake::OpenItem("sub"), fake::FolderUp(), fake::FolderUp(),
                                         fake::TypeFileName("pltk"), fake::AcceptFile(), fake::PickFilter(1),
                                         fake::OpenItem("p.pltkx")});
  plat::OpenFileName ofn = Record("user_data\\stgk", nullptr, plat::OFN_FILEMUSTEXIST);
  ASSERT_TRUE(plat::GetOpenFileName(&ofn));
  EXPECT_STREQ(buffer_, Absolute("user_data\\pltk\\p.pltkx").c_str());
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  // Only moves are recorded here, so the initial folder is not the first entry.
  EXPECT_EQ(r.folders, (std::vector<std::string>{Absolute("user_data\\stgk\\sub"), Absolute("user_data\\stgk"),
                                                 Absolute("user_data"), Absolute("user_data\\pltk")}));
}

TEST_F(FileChooserTest, TheLocationLineShowsTheFolderAsTheUserKnowsIt) {
  // "ソ" ends in the byte of a backslash; it stays part of the name.
  ASSERT_TRUE(plat::MakeDirectory("user_data\\stgk\\ソフト"));
  fake::Dialogs().fileScripts.push_back({fake::OpenItem("ソフト"), fake::FolderUp(), fake::FolderUp(),
                                         fake::FolderUp(), fake::FolderUp()});
  plat::OpenFileName ofn = Record("user_data\\stgk", nullptr, plat::OFN_FILEMUSTEXIST);
  EXPECT_FALSE(plat::GetOpenFileName(&ofn));
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  // Above the program folder the host's own path shows.
  const std::string above = dir_->Path().parent_path().string();
  // Unlike folders, locations begins with the starting place: one entry for it and five for the
  // moves. They use forward slashes and are relative to the program folder, which itself shows as
  // a dot.
  EXPECT_EQ(r.locations, (std::vector<std::string>{"user_data/stgk", "user_data/stgk/ソフト", "user_data/stgk",
                                                   "user_data", ".", above}));
}

TEST_F(FileChooserTest, AnOpenChooserWantsAnExistingFile) {
  // The missing file raises a notice and leaves the chooser open, so the script can go on to a
  // second name, which is resolved against the open folder.
  fake::Dialogs().fileScripts.push_back(
      {fake::TypeFileName("missing.stgkx443"), fake::AcceptFile(), fake::TypeFileName("sub\\deep.stgkx443"),
       fake::AcceptFile()});
  plat::OpenFileName ofn = Record("user_data\\stgk", nullptr, plat::OFN_FILEMUSTEXIST);
  ASSERT_TRUE(plat::GetOpenFileName(&ofn));
  EXPECT_STREQ(buffer_, Absolute("user_data\\stgk\\sub\\deep.stgkx443").c_str());
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  ASSERT_EQ(r.notices.size(), 1u);
  EXPECT_NE(r.notices[0].find("missing.stgkx443"), std::string::npos);
}

TEST_F(FileChooserTest, ASaveAddsThePlainDefaultExtensionAndAsksBeforeReplacing) {
  // "p" becomes p.pltkx, which exists, so the question comes up; answering no returns to the
  // chooser. "new" becomes new.pltkx, which does not exist and is taken without asking.
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("p"), fake::AcceptFile(), fake::AnswerOverwrite(false),
                                         fake::TypeFileName("new"), fake::AcceptFile()});
  plat::OpenFileName ofn = Record("user_data\\pltk", "pltkx", plat::OFN_OVERWRITEPROMPT);
  ASSERT_TRUE(plat::GetSaveFileName(&ofn));
  EXPECT_STREQ(buffer_, Absolute("user_data\\pltk\\new.pltkx").c_str());
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, "読み込むファイルの選択");
  ASSERT_EQ(r.questions.size(), 1u);
  EXPECT_EQ(r.questions[0], Absolute("user_data\\pltk\\p.pltkx") + " は既に存在します。\n上書きしますか？");

  // The record is used again, so buffer_ now proposes the new.pltkx path from the first call; the
  // typed name replaces it.
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("p.pltkx"), fake::AcceptFile(),
                                         fake::AnswerOverwrite(true)});
  ASSERT_TRUE(plat::GetSaveFileName(&ofn));
  EXPECT_STREQ(buffer_, Absolute("user_data\\pltk\\p.pltkx").c_str());
}

TEST_F(FileChooserTest, AProposedNameIsOfferedAndItsFolderOpened) {
  // The proposal's folder wins over initialDir, and its own extension stays although defExt
  // differs. With 442 instead of 443 the file does not exist, so no overwrite question interrupts
  // the script.
  std::strcpy(buffer_, "user_data\\stgk\\sub\\deep.stgkx442");
  fake::Dialogs().fileScripts.push_back({fake::AcceptFile()});
  plat::OpenFileName ofn = Record("user_data\\pltk", "stgkx443", plat::OFN_OVERWRITEPROMPT);
  ASSERT_TRUE(plat::GetSaveFileName(&ofn));
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  EXPECT_EQ(r.folder, Absolute("user_data\\stgk\\sub"));
  EXPECT_EQ(r.name, "deep.stgkx442");
  EXPECT_STREQ(buffer_, Absolute("user_data\\stgk\\sub\\deep.stgkx442").c_str());
}

TEST_F(FileChooserTest, AFamilyOfExtensionsIsNotAddedToAName) {
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("stage"), fake::AcceptFile()});
  // A default extension with wildcards names no single ending, so nothing is appended. Flags of 0
  // let the open chooser accept a file that does not exist.
  plat::OpenFileName ofn = Record("user_data\\stgk", "stgkx*;rplkx*", 0);
  ASSERT_TRUE(plat::GetOpenFileName(&ofn));
  EXPECT_STREQ(buffer_, Absolute("user_data\\stgk\\stage").c_str());
}

TEST_F(FileChooserTest, APathLongerThan260BytesIsRefused) {
  const std::string longName(260 - cwd_.size() - 11, 'x');  // one byte too many with the NUL
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName(longName), fake::AcceptFile(), fake::CancelFile()});
  plat::OpenFileName ofn = Record("user_data", nullptr, 0);
  EXPECT_FALSE(plat::GetSaveFileName(&ofn));
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers[0];
  ASSERT_EQ(r.notices.size(), 1u);
  EXPECT_EQ(r.notices[0], "パスが長すぎます。");
  EXPECT_FALSE(r.chosen);
}

TEST_F(FileChooserTest, ASaveIntoAMissingFolderIsRefused) {
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("nope\\x.pltkx"), fake::AcceptFile()});
  plat::OpenFileName ofn = Record("user_data", nullptr, 0);
  EXPECT_FALSE(plat::GetSaveFileName(&ofn));
  ASSERT_EQ(fake::Dialogs().fileChoosers[0].notices.size(), 1u);
  EXPECT_FALSE(fake::Dialogs().fileChoosers[0].answered);  // the script ran out: cancelled
}

TEST_F(FileChooserTest, ATypedPatternFiltersTheList) {
  // Accepting a typed wildcard relists the folder rather than choosing a file; without that step
  // notes.txt is hidden by the stage filter.
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("*.txt"), fake::AcceptFile(),
                                         fake::OpenItem("notes.txt")});
  plat::OpenFileName ofn = Record("user_data\\stgk", nullptr, plat::OFN_FILEMUSTEXIST);
  ASSERT_TRUE(plat::GetOpenFileName(&ofn));
  EXPECT_STREQ(buffer_, Absolute("user_data\\stgk\\notes.txt").c_str());
}

TEST_F(FileChooserTest, CancellingReturnsFalseAndKeepsTheBuffer) {
  std::strcpy(buffer_, "keep");
  // The cancel ends the chooser, so the accept queued behind it must have no effect. A cancel from
  // the script counts as answered, though nothing is chosen.
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("a.stgkx443"), fake::CancelFile(), fake::AcceptFile()});
  plat::OpenFileName ofn = Record("user_data\\stgk", nullptr, 0);
  EXPECT_FALSE(plat::GetOpenFileName(&ofn));
  EXPECT_STREQ(buffer_, "keep");
  EXPECT_TRUE(fake::Dialogs().fileChoosers[0].answered);
}

TEST_F(FileChooserTest, MessagesWaitAndAClosedWindowClosesTheProgramAfterwards) {
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", [](plat::Handle, std::uint32_t, plat::WParam, plat::LParam) {
    return plat::LResult{0};
  }));
  ASSERT_NE(plat::CreateMainWindow("Morvala", "Game", 0, 0, 646, 506), 0u);
  plat::PostMessage(1, plat::WM_ACTIVATEAPP, 1, 0);
  // Closing the window ends the chooser with false, even though an accept follows in the script.
  fake::Dialogs().fileScripts.push_back({fake::CloseDuringChooser(), fake::AcceptFile()});
  plat::OpenFileName ofn = Record("user_data\\stgk", nullptr, 0);
  EXPECT_FALSE(plat::GetOpenFileName(&ofn));
  std::vector<std::uint32_t> after;
  plat::Message m;
  while (plat::PeekMessage(&m)) after.push_back(m.message);
  // The message posted before the chooser opened is still queued and comes out ahead of the close.
  EXPECT_EQ(after, (std::vector<std::uint32_t>{plat::WM_ACTIVATEAPP, plat::WM_CLOSE}));
}

}  // namespace
