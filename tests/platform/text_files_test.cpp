/*
 * Checks conversion between CP932 and UTF-8, the mapping of program paths to host paths, and the
 * file functions built on both. Program strings are CP932 with backslashes, while names on disk
 * are UTF-8 with slashes, so many cases use characters whose second byte equals a backslash. The
 * file tests work on real files in a temporary folder. For atomic saves they follow the path from
 * Open through Stream to Commit or Discard, and check after failures that the old contents remain.
 * Some failures are injected through GetFileFaults, others are provoked in the file system.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using kztest::ReadFile;
using kztest::TempDir;
using kztest::WriteFile;

// UTF-8 bytes whatever the execution character set is.
std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// The iterator gives entries in no fixed order, so a caller that expects more than one name has to
// sort the result.
std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// ---- text

TEST(Cp932Text, ConvertsBothWays) {
  struct Case {
    const char* name;
    std::string cp932;
    std::string utf8;
  };
  // Each row is used in both directions, so it may hold just text that survives the round trip
  // unchanged.
  const Case cases[] = {
      {"ascii", "Report.txt", "Report.txt"},
      {"backslash and tilde stay ascii", "a\\b~c", "a\\b~c"},
      {"two-byte kana and kanji", "ソード表示", U8(u8"ソード表示")},
      {"half-width katakana are single bytes", "ﾛｰﾄﾞ", U8(u8"ﾛｰﾄﾞ")},
      {"full-width marks", "！？○", U8(u8"！？○")},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::Cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(plat::Utf8ToCp932(c.utf8), c.cp932);
  }
  // Pins the character set the compiler gives plain literals. The other tests rely on it: katakana
  // of half width take one byte each, and ソ ends in 5C, the code of a backslash.
  EXPECT_EQ(std::string("ﾛｰﾄﾞ"), "\xDB\xB0\xC4\xDE");
  EXPECT_EQ(std::string("ソ"), "\x83\x5C");
}

TEST(Cp932Text, BadSequencesBecomeOneQuestionMarkEach) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // The number of bytes consumed matters as much as the mark: 85 40 is taken as a pair and gives
  // one "?", after which z is still read as itself.
  const Case toUtf8[] = {
      {"unassigned two-byte code", "a\x85\x40z", "a?z"},
      {"lead byte at the end", "ab\x83", "ab?"},
      {"bytes that are never characters", "\xA0x\xFD", "?x?"},
  };
  for (const Case& c : toUtf8) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::Cp932ToUtf8(c.in), c.out);
  }
  // A four-byte UTF-8 character and the cut sequence E3 82 give one mark each. The second literal
  // is split because "\xFFb" would be read as one longer hex escape.
  const Case toCp932[] = {
      {"character without a CP932 form", U8(u8"a\U0001F600b"), "a?b"},
      {"broken UTF-8", "a\xFF" "b\xE3\x82", "a?b?"},
  };
  for (const Case& c : toCp932) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::Utf8ToCp932(c.in), c.out);
  }
}

TEST(Cp932Text, LeadBytes) {
  // The values sit on both sides of the two lead ranges, 81 to 9F and E0 to FC. The gap between
  // them includes the half-width katakana, which stand alone.
  const std::pair<unsigned, bool> cases[] = {
      {0x00, false}, {0x5C, false}, {0x80, false}, {0x81, true}, {0x9F, true},
      {0xA0, false}, {0xA1, false}, {0xDF, false}, {0xE0, true}, {0xFC, true},
      {0xFD, false}, {0xFF, false},
  };
  for (auto [byte, lead] : cases) EXPECT_EQ(plat::IsLeadByte(byte), lead) << byte;
}

TEST(Cp932Text, FitBytesNeverCutsACharacter) {
  const std::string text = "aソb";  // 61 83 5C 62
  // Pairs of limit and result. A limit of 2 falls between 83 and 5C, so just the "a" fits and the
  // result is 1. A limit of 9 is cut to the 4 bytes the text has.
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {9, 4}};
  for (auto [max, fit] : cases) EXPECT_EQ(plat::Cp932FitBytes(text, max), fit) << max;
  EXPECT_EQ(plat::Cp932FitBytes("ｱｲｳ", 2), 2u) << "half-width katakana are one byte";
  EXPECT_EQ(plat::Cp932FitBytes("ab\x83", 3), 3u) << "a lone lead byte at the end is one byte";
}

// ---- paths

TEST(HostPaths, BackslashesBecomeSlashesExceptInsideCharacters) {
  struct Case {
    const char* path;
    std::string host;
  };
  // Replacing bytes blindly would turn ソ into 83 2F and ruin the name, so the conversion has to
  // step over whole characters. The way back must restore the same bytes.
  const Case cases[] = {
      {"wave\\ソード.wav", U8(u8"wave/ソード.wav")},  // ソ is 83 5C
      {"user_data\\stgk\\表.stgk", U8(u8"user_data/stgk/表.stgk")},  // 表 is 95 5C
      {"bmp\\Palette.bmp", "bmp/Palette.bmp"},
      {"ﾃｽﾄ\\a", U8(u8"ﾃｽﾄ/a")},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(plat::ToHostPath(c.path), c.host);
    EXPECT_EQ(plat::FromHostPath(c.host), c.path);
  }
  EXPECT_EQ(plat::ToHostPath(nullptr), "");
}

// The tests pass relative names and then look for them under dir_, so that folder has to be the
// current directory while they run.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::fake::InstallFakes(); }
  TempDir dir_;
};

TEST_F(FilesTest, OpenFileMapsTheNameAndDropsTheTextFlag) {
  ASSERT_TRUE(plat::MakeDirectory("wave"));
  // The name is converted before the file is created, and the "t" in the mode must have no effect
  // on the bytes written.
  std::FILE* f = plat::OpenFile("wave\\ソード.wav", "wt");
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb\n", f);
  std::fclose(f);
  const fs::path onDisk = dir_.Path() / fs::path(u8"wave/ソード.wav");
  ASSERT_TRUE(fs::exists(onDisk));
  EXPECT_EQ(ReadFile(onDisk), "a\nb\n") << "no line-end translation";
  EXPECT_TRUE(plat::FileExists("wave\\ソード.wav"));
  EXPECT_TRUE(plat::IsDirectory("wave"));
  EXPECT_FALSE(plat::IsDirectory("wave\\ソード.wav"));
  EXPECT_TRUE(plat::RemoveFile("wave\\ソード.wav"));
  EXPECT_FALSE(plat::FileExists("wave\\ソード.wav"));
  EXPECT_EQ(plat::OpenFile("wave\\ソード.wav", "rt"), nullptr);
}

TEST_F(FilesTest, CurrentDirectoryComesBackInTheProgramsForm) {
  ASSERT_TRUE(plat::MakeDirectory("ステージ"));
  fs::current_path(dir_.Path() / fs::path(u8"ステージ"));
  std::string cwd;
  ASSERT_TRUE(plat::GetCurrentDirectory(&cwd));
  // Nine bytes in CP932: the backslash and four characters of two bytes. Just the tail is compared
  // because the start of the path depends on the host.
  const std::string tail = "\\ステージ";
  ASSERT_GE(cwd.size(), tail.size());
  EXPECT_EQ(cwd.substr(cwd.size() - tail.size()), tail);
  // A byte search is sound here, since 2F does not occur as the second byte of a CP932 character.
  EXPECT_EQ(cwd.find('/'), std::string::npos);
  // Goes back before dir_ is destroyed, so later relative names do not depend on the subfolder.
  fs::current_path(dir_.Path());
}

TEST_F(FilesTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
  WriteFile("Record.rec", "old contents");
  // The length is given because a plain C string would stop at the embedded NUL: 3 + 1 + 4 = 8
  // bytes.
  const std::string withNul("new\0data", 8);
  ASSERT_TRUE(plat::WriteFileAtomically("Record.rec", withNul.data(), withNul.size()));
  EXPECT_EQ(ReadFile("Record.rec"), withNul);
  EXPECT_EQ(FolderEntries(dir_.Path()), std::vector<std::string>{"Record.rec"});

  std::vector<std::uint8_t> back;
  ASSERT_TRUE(plat::ReadWholeFile("Record.rec", &back));
  EXPECT_EQ(std::string(back.begin(), back.end()), withNul);
}

TEST_F(FilesTest, FailedOrAbandonedSavesKeepTheOldFile) {
  WriteFile("Boot.dat", "old");

  // This fault is a switch that stays on until cleared, unlike the write-open fault, which counts
  // down.
  plat::GetFileFaults().failCommits = true;
  EXPECT_FALSE(plat::WriteFileAtomically("Boot.dat", "new", 3));
  EXPECT_EQ(ReadFile("Boot.dat"), "old");
  plat::GetFileFaults().failCommits = false;

  {
    // The block ends the object's life without a commit, which must drop the new data and leave
    // the target alone.
    plat::AtomicFile file;
    ASSERT_TRUE(file.Open("Boot.dat"));
    std::fputs("half written", file.Stream());
  }  // never committed
  EXPECT_EQ(ReadFile("Boot.dat"), "old");

  // Lives until the end of the test, so the folder check below shows that Discard removed the
  // temporary itself and did not leave it to the destructor.
  plat::AtomicFile file;
  ASSERT_TRUE(file.Open("Boot.dat"));
  std::fputs("discarded", file.Stream());
  file.Discard();
  EXPECT_FALSE(file.Commit()) << "nothing left to commit";
  EXPECT_EQ(ReadFile("Boot.dat"), "old");
  EXPECT_EQ(FolderEntries(dir_.Path()), std::vector<std::string>{"Boot.dat"});
}

TEST_F(FilesTest, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  // The modes are 0600, 0640 and 0744. With a common mask of 022 a new file would get 0644, so a
  // match shows that the old file's mode was carried over.
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                         fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WriteFile("Record.rec", "old");
    fs::permissions("Record.rec", mode);
    ASSERT_TRUE(plat::WriteFileAtomically("Record.rec", "new", 3));
    EXPECT_EQ(ReadFile("Record.rec"), "new");
    EXPECT_EQ(fs::status("Record.rec").permissions(), mode);
  }
  // A new file gets what the user's mask leaves of read and write for all.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_TRUE(plat::WriteFileAtomically("New.dat", "x", 1));
  // With a mask of 022 the result is 0666 & ~022 = 0644, without execute bits.
  EXPECT_EQ(static_cast<mode_t>(fs::status("New.dat").permissions()), 0666 & ~mask);
}

// The failures of the real file system, not the injected ones: a target that
// is a folder, a folder that goes away before the commit, a write that the
// file-size limit refuses when the data is flushed.
TEST_F(FilesTest, AtomicCommitsThatTheFileSystemRefusesFailAndKeepTheOldFile) {
  ASSERT_TRUE(plat::MakeDirectory("Boot.dat"));
  EXPECT_FALSE(plat::WriteFileAtomically("Boot.dat", "new", 3)) << "the rename onto a folder fails";
  EXPECT_TRUE(plat::IsDirectory("Boot.dat"));
  // The temporary must be gone even though the rename failed.
  EXPECT_EQ(FolderEntries(dir_.Path()), std::vector<std::string>{"Boot.dat"});

  ASSERT_TRUE(plat::MakeDirectory("user_data"));
  {
    plat::AtomicFile file;
    ASSERT_TRUE(file.Open("user_data\\Record.rec"));
    std::fputs("record", file.Stream());
    // The stream stays valid after this, since an open file follows its folder. What breaks is the
    // path that Commit needs.
    fs::rename("user_data", "moved");
    EXPECT_FALSE(file.Commit()) << "the folder is missing at the rename";
  }
  EXPECT_FALSE(fs::exists("moved/Record.rec"));
  EXPECT_FALSE(fs::exists("user_data"));

  WriteFile("Record.rec", "old");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Crossing the size limit raises this signal, which ends the process by default. When it is
  // ignored, the write returns an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // Just the soft limit is lowered, so the process can raise it again without special rights.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Starts true, so a failed Open also makes the later check fail instead of passing unnoticed.
  bool committed = true;
  {
    plat::AtomicFile file;
    // A plain condition instead of an ASSERT, because returning early would leave the low limit
    // and the ignored signal in force.
    if (file.Open("Record.rec")) {
      // Held in the stream's buffer until the commit flushes it.
      const std::string big(1000, 'x');
      std::fputs(big.c_str(), file.Stream());
      committed = file.Commit();
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  // Checked after the limit is restored, so that failure messages going to a file are not cut off
  // by it.
  EXPECT_FALSE(committed) << "the flush fails";
  EXPECT_EQ(ReadFile("Record.rec"), "old");
  EXPECT_FALSE(fs::exists("user_data"));
  std::vector<std::string> left = FolderEntries(dir_.Path());
  // Sorted by byte value, which puts the capital letters before "moved".
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Boot.dat", "Record.rec", "moved"}));
}

TEST_F(FilesTest, AtomicWriteIntoAMissingFolderFails) {
  EXPECT_FALSE(plat::WriteFileAtomically("no_such\\x.dat", "x", 1));
  plat::AtomicFile file;
  EXPECT_FALSE(file.Open("no_such\\x.dat"));
  // A failed Open leaves no stream behind, so nothing can be written by mistake.
  EXPECT_EQ(file.Stream(), nullptr);
}

TEST_F(FilesTest, InjectedOpenFaultsHitOnlyWritesAndRunOut) {
  WriteFile("a.txt", "text");
  // Two calls of OpenFile and one of AtomicFile::Open use these up, going 3, 2, 1, 0. The read in
  // between must not take one.
  plat::GetFileFaults().failWriteOpens = 3;

  std::FILE* r = plat::OpenFile("a.txt", "rb");
  ASSERT_NE(r, nullptr) << "reads are never failed";
  std::fclose(r);

  EXPECT_EQ(plat::OpenFile("a.txt", "wt"), nullptr);
  EXPECT_EQ(plat::OpenFile("a.txt", "rt+"), nullptr) << "an update opens for writing";
  plat::AtomicFile file;
  EXPECT_FALSE(file.Open("a.txt"));
  EXPECT_EQ(plat::GetFileFaults().failWriteOpens, 0);
  EXPECT_EQ(ReadFile("a.txt"), "text");

  // Appending also counts as writing, so this open would fail if a fault were left.
  std::FILE* w = plat::OpenFile("a.txt", "ab");
  ASSERT_NE(w, nullptr) << "the faults are used up";
  std::fclose(w);
}

TEST_F(FilesTest, ReadWholeFileOfAMissingFileChangesNothing) {
  // Filled beforehand to tell two results apart: a missing file leaves the vector as it is, while
  // an empty file succeeds and clears it.
  std::vector<std::uint8_t> out{1, 2, 3};
  EXPECT_FALSE(plat::ReadWholeFile("missing.bin", &out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
  WriteFile("empty.bin", "");
  EXPECT_TRUE(plat::ReadWholeFile("empty.bin", &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
