/*
 * Checks small helpers: an animation cursor stepped frame by frame, bit functions on ordinary and
 * out-of-range input, and path functions that work on buffers of kPathSize bytes. Tests with a
 * separate output buffer fill it with a sentinel first, so that a written result can be told from
 * a buffer left alone. The relative-path tests share a fixture that moves the process into a
 * temporary folder, since MakeRelativePath works against the current one. Paths use backslashes,
 * and the second byte of a two-byte character can equal one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/anim_cursor.hpp"
#include "core/bits.hpp"
#include "core/paths.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace {

// ---- animation ----

const AnimStep kLoopSeq[] = {{5, 3}, {6, 3}, {-2, 0}};
// A step is a value and the frames it lasts; a negative value is a control code. Here -1 holds the
// cursor on 8, while -2, used by kLoopSeq and kTargetSeq, goes back to the first step.
const AnimStep kHoldSeq[] = {{7, 2}, {8, 2}, {-1, 0}};
const AnimStep kTargetSeq[] = {{9, 2}, {4, 2}, {-2, 0}};
// The second number of a -3 step is an index into kTable, not a frame count: 2 leads to
// kTargetSeq, so 1 and 2 are followed by 9.
const AnimStep kSwitchSeq[] = {{1, 1}, {2, 1}, {-3, 2}};
const AnimStep* const kTable[] = {kLoopSeq, kHoldSeq, kTargetSeq, kSwitchSeq};

struct AnimCase {
  const char* name;
  int sequence;
  std::vector<int> values;  // one Advance per frame from a fresh start
  int sequenceAfter;
};

// Start itself shows the first frame. With {5, 3} only two Advance calls return 5 before the third
// returns 6, while a step reached through a control code gets its full length, like the two 9s
// after the switch.
TEST(AnimCursorTest, ControlValuesLoopHoldAndSwitch) {
  const AnimCase cases[] = {
      // after the loop the first step gets its full three frames
      {"loop", 0, {5, 5, 6, 6, 6, 5, 5, 5, 6, 6, 6, 5}, 0},
      {"hold", 1, {7, 8, 8, 8, 8, 8, 8, 8, 8}, 1},
      {"switch", 3, {2, 9, 9, 4, 4, 9, 9, 4}, 2},
  };
  for (const AnimCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnimCursor cursor;
    cursor.table = kTable;
    cursor.Start(c.sequence);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.values.size(); ++i) got.push_back(cursor.Advance());
    EXPECT_EQ(got, c.values);
    EXPECT_EQ(cursor.CurrentSequence(), c.sequenceAfter);
    EXPECT_EQ(cursor.CurrentValue(), c.values.back());
  }
}

TEST(AnimCursorTest, StartResetsPositionAndKeepsTheTable) {
  AnimCursor cursor;
  cursor.table = kTable;
  cursor.Start(0);
  cursor.Advance();
  cursor.Advance();
  cursor.Advance();
  // Three Advance calls use up the frames of {5, 3}. Had the cursor not left step 0, the reset
  // below would prove nothing.
  ASSERT_EQ(cursor.step, 1);
  cursor.Start(1);
  EXPECT_EQ(cursor.step, 0);
  EXPECT_EQ(cursor.tick, 0);
  EXPECT_EQ(cursor.table, kTable);
  EXPECT_EQ(cursor.CurrentSequence(), 1);
  EXPECT_EQ(cursor.CurrentValue(), 7);
}

// PeekNext reports the raw entry the next frame lands on. At the end of a sequence it returns the
// code itself where Advance follows it, -2 against 5, so a caller must expect negative values.
TEST(AnimCursorTest, PeekNextLooksOneFrameAheadWithoutApplyingControlCodes) {
  AnimCursor cursor;
  cursor.table = kTable;
  cursor.Start(0);
  EXPECT_EQ(cursor.PeekNext(), 5);  // tick 0 of 3
  cursor.Advance();
  EXPECT_EQ(cursor.PeekNext(), 5);
  cursor.Advance();
  EXPECT_EQ(cursor.PeekNext(), 6);  // the step ends on the next frame
  EXPECT_EQ(cursor.Advance(), 6);
  cursor.Advance();
  cursor.Advance();
  EXPECT_EQ(cursor.PeekNext(), -2);  // the loop code itself
  EXPECT_EQ(cursor.Advance(), 5);

  cursor.Start(3);
  EXPECT_EQ(cursor.PeekNext(), 2);
  cursor.Advance();
  EXPECT_EQ(cursor.PeekNext(), -3);  // an ending attack shows as the switch code
  EXPECT_EQ(cursor.CurrentSequence(), 3);
}

TEST(AnimCursorTest, NullTableGivesZero) {
  AnimCursor cursor;
  cursor.Start(2);
  EXPECT_EQ(cursor.Advance(), 0);
  EXPECT_EQ(cursor.PeekNext(), 0);
  EXPECT_EQ(cursor.CurrentValue(), 0);
  EXPECT_EQ(cursor.CurrentSequence(), 2);
}

// ---- bits ----

TEST(BitsTest, BitIndexPowerOfTwoAndBitMask) {
  // A value with exactly one bit set gives that bit's position. Zero and values with several bits,
  // such as 96 = 64 + 32, give 0, the same answer as for 1.
  const struct {
    std::uint32_t v;
    int index;
  } indexCases[] = {{1, 0},    {2, 1},  {4, 2},           {6, 0},          {0, 0},
                    {3, 0},    {1024, 10}, {0x80000000u, 31}, {0xFFFFFFFFu, 0}, {96, 0}};
  for (const auto& c : indexCases) EXPECT_EQ(BitIndex(c.v), c.index) << c.v;

  // Only 1 to 31 give a true power. Zero and negative exponents give 2048, and 32 or more gives 0,
  // where a plain 32-bit shift would be undefined.
  const struct {
    int n;
    std::uint32_t value;
  } powerCases[] = {{0, 2048},  {-1, 2048},           {-100, 2048}, {1, 2},
                    {10, 1024}, {31, 0x80000000u}, {32, 0},      {1000, 0}};
  for (const auto& c : powerCases) EXPECT_EQ(PowerOfTwo(c.n), c.value) << c.n;

  // The bit number wraps modulo 32 in both directions: 33 acts as 1 and gives 2, -1 acts as 31.
  const struct {
    int n;
    std::uint32_t mask;
  } maskCases[] = {{0, 1}, {5, 32}, {31, 0x80000000u}, {32, 1}, {33, 2}, {-1, 0x80000000u},
                   {-32, 1}};
  for (const auto& c : maskCases) EXPECT_EQ(BitMask(c.n), c.mask) << c.n;
}

// ---- path editing ----

constexpr char kSentinel[] = "untouched";

// MakeRelativePath edits its argument in place and gets no size, so the text needs a buffer of the
// full kPathSize. The string may have at most kPathSize - 1 bytes, or the copied terminator would
// run past the end.
std::string Filled(const std::string& s) {
  std::string buffer(kPathSize, '\0');
  std::memcpy(buffer.data(), s.c_str(), s.size() + 1);
  return buffer;
}

struct ExtCase {
  const char* in;
  const char* extension;  // null: cut the extension
  bool ok;
  const char* out;
};

// The last dot of the whole path counts, whatever separators follow it. Without a dot the call
// returns false but still copies the input, which is why the last two cases expect the input and
// not the sentinel.
TEST(PathsTest, ReplaceExtension) {
  const ExtCase cases[] = {
      {"data\\w1.stgkx443", "stgkx", true, "data\\w1.stgkx"},
      {"data\\w1.stgkx443", nullptr, true, "data\\w1"},
      {"user_data\\stgk\\a.b.stgkx", "erc", true, "user_data\\stgk\\a.b.erc"},
      // the only dot stands in a folder name: the path is cut there
      {"my.dir\\file", "erc", true, "my.erc"},
      {"my.dir\\file", nullptr, true, "my"},
      {"a.", "rplkx443", true, "a.rplkx443"},
      {"wave\\ソード.wav", "ogg", true, "wave\\ソード.ogg"},
      {"noext", "x", false, "noext"},
      {"dir\\noext", nullptr, false, "dir\\noext"},
  };
  for (const ExtCase& c : cases) {
    SCOPED_TRACE(c.in);
    char out[kPathSize];
    std::strcpy(out, kSentinel);
    EXPECT_EQ(ReplaceExtension(out, c.in, c.extension), c.ok);
    EXPECT_STREQ(out, c.out);
  }
}

TEST(PathsTest, ReplaceExtensionInPlace) {
  char path[kPathSize] = "user_data\\stgk\\s.stgkx";
  EXPECT_TRUE(ReplaceExtension(path, path, "rplkx443"));
  EXPECT_STREQ(path, "user_data\\stgk\\s.rplkx443");
}

// Everything after the last dot is returned, separators included. A trailing dot succeeds with an
// empty string; without a dot the output stays untouched, unlike in ReplaceExtension.
TEST(PathsTest, GetExtension) {
  const struct {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"a\\b.stgkx443", true, "stgkx443"},
      {"a.b\\c", true, "b\\c"},
      {"x.", true, ""},
      {"wave\\ソード.wav", true, "wav"},
      {"noext", false, kSentinel},
      {"", false, kSentinel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    char out[kPathSize];
    std::strcpy(out, kSentinel);
    EXPECT_EQ(GetExtension(out, c.in), c.ok);
    EXPECT_STREQ(out, c.out);
  }
}

TEST(PathsTest, StripDirectoryStepsOverTwoByteCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"user_data\\rplk\\s.rplkx443", "s.rplkx443"},
      {"name.txt", "name.txt"},
      {"dir\\", ""},
      {"\\root", "root"},
      // "ソ" and "表" end in byte 0x5C; it is no separator
      {"wave\\ソード.wav", "ソード.wav"},
      {"ソード.wav", "ソード.wav"},
      {"表示\\ソ", "ソ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    char path[kPathSize];
    std::strcpy(path, c.in);
    StripDirectory(path);
    EXPECT_STREQ(path, c.out);
  }
}

// An underscore and the digits a and b go in before the last dot: 0 and 7 turn s.rplkx443 into
// s_07.rplkx443. Without a dot the name is copied and the call returns false.
TEST(PathsTest, MakeNumberedName) {
  const struct {
    const char* in;
    int a, b;
    bool ok;
    const char* out;
  } cases[] = {
      {"user_data\\rplk\\s.rplkx443", 0, 7, true, "user_data\\rplk\\s_07.rplkx443"},
      {"s.rplkx443", 8, 8, true, "s_88.rplkx443"},
      {"a.b\\c.d", 1, 2, true, "a.b\\c_12.d"},
      {"wave\\ソード.wav", 3, 4, true, "wave\\ソード_34.wav"},
      {"dir.x\\name", 1, 2, true, "dir_12.x\\name"},  // the last dot anywhere
      {"noext", 1, 2, false, "noext"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    char out[kPathSize];
    std::strcpy(out, kSentinel);
    EXPECT_EQ(MakeNumberedName(out, c.in, c.a, c.b), c.ok);
    EXPECT_STREQ(out, c.out);
  }
}

TEST(PathsTest, ResultsThatWouldNotFitFailAndLeaveTheOutputAlone) {
  // kPathSize is 260, so the stem has 254 bytes and a path may have at most 259 before its
  // terminator.
  const std::string stem(kPathSize - 6, 'a');  // "stem.xy" is 257 bytes, fits
  const std::string in = stem + ".xy";
  ASSERT_LT(in.size(), kPathSize);
  char out[kPathSize];

  std::strcpy(out, kSentinel);
  EXPECT_FALSE(ReplaceExtension(out, in.c_str(), "stgkx"));  // 260 bytes
  EXPECT_STREQ(out, kSentinel);
  EXPECT_TRUE(ReplaceExtension(out, in.c_str(), "xyz"));  // 258 bytes, fits
  EXPECT_EQ(std::string(out), stem + ".xyz");

  std::strcpy(out, kSentinel);
  EXPECT_FALSE(MakeNumberedName(out, in.c_str(), 0, 1));
  EXPECT_STREQ(out, kSentinel);

  // An unterminated buffer is refused instead of being read past.
  char unterminated[kPathSize];
  std::memset(unterminated, 'a', sizeof unterminated);
  // With a dot present, the three extension calls below can't fail merely because there is no
  // extension to find.
  unterminated[10] = '.';
  std::strcpy(out, kSentinel);
  EXPECT_FALSE(ReplaceExtension(out, unterminated, "x"));
  EXPECT_FALSE(GetExtension(out, unterminated));
  EXPECT_FALSE(MakeNumberedName(out, unterminated, 0, 0));
  EXPECT_STREQ(out, kSentinel);
  StripDirectory(unterminated);
  EXPECT_FALSE(MakeRelativePath(unterminated));
  EXPECT_EQ(unterminated[0], 'a');
}

// ---- relative paths ----

class RelativePathTest : public ::testing::Test {
 protected:
  // parent_ must be read before the move into "game" and cwd_ after it. The last check makes sure
  // they differ by that folder alone, on which the expected results rest.
  void SetUp() override {
    plat::fake::InstallFakes();
    dir_ = std::make_unique<kztest::TempDir>();
    ASSERT_TRUE(plat::GetCurrentDirectory(&parent_));
    ASSERT_EQ(::mkdir("game", 0777), 0);
    ASSERT_EQ(::chdir("game"), 0);
    ASSERT_TRUE(plat::GetCurrentDirectory(&cwd_));
    ASSERT_EQ(cwd_, parent_ + "\\game");
  }
  void TearDown() override { dir_.reset(); }  // back to the old current folder

  std::unique_ptr<kztest::TempDir> dir_;
  std::string parent_;  // program-form path of the temporary folder
  std::string cwd_;     // its "game" folder, the current directory
};

TEST_F(RelativePathTest, RewritesFromTheCurrentFolder) {
  std::size_t depth = 0;  // folders between the root and the current one
  for (char c : cwd_) depth += c == '\\';
  std::string up;
  for (std::size_t i = 0; i < depth; ++i) up += "..\\";

  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {cwd_ + "\\user_data\\stgk\\a.stgkx", ".\\user_data\\stgk\\a.stgkx"},
      {cwd_ + "\\a.mid", ".\\a.mid"},
      {cwd_ + "\\wave\\ソード.wav", ".\\wave\\ソード.wav"},
      // a name ending in a 0x5C trail byte keeps it
      {cwd_ + "\\ソ", ".\\ソ"},
      {parent_ + "\\other\\b.mid", "..\\other\\b.mid"},
      {parent_ + "\\b.mid", "..\\b.mid"},
      {parent_ + "\\gamex\\b.mid", "..\\gamex\\b.mid"},  // a longer name is no prefix
      {"\\elsewhere\\f.stgkx", up + "elsewhere\\f.stgkx"},
      {cwd_ + "\\midi\\..\\data\\.\\w.stgkx", ".\\data\\w.stgkx"},
      // a relative path already lies in the current folder
      {"midi\\song.mid", ".\\midi\\song.mid"},
      {".\\midi\\song.mid", ".\\midi\\song.mid"},
      {"..\\x.mid", "..\\x.mid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string buffer = Filled(c.in);
    ASSERT_TRUE(MakeRelativePath(buffer.data()));
    EXPECT_STREQ(buffer.c_str(), c.out.c_str());
  }
}

TEST_F(RelativePathTest, AnotherDriveFailsAndLeavesThePath) {
  for (const char* in : {"X:\\game\\a.mid", "c:\\a", "D:a.mid", "\\\\server\\share\\a.mid"}) {
    SCOPED_TRACE(in);
    std::string buffer = Filled(in);
    EXPECT_FALSE(MakeRelativePath(buffer.data()));
    EXPECT_STREQ(buffer.c_str(), in);
  }
}

TEST_F(RelativePathTest, ResultMustFitTheBuffer) {
  // ".\\" is added in front: 257 bytes of input make 259, 258 would make 260.
  const std::string fits = "midi\\" + std::string(kPathSize - 3 - 5, 'm');
  const std::string tooLong = fits + "m";
  std::string buffer = Filled(fits);
  ASSERT_TRUE(MakeRelativePath(buffer.data()));
  EXPECT_EQ(std::string(buffer.c_str()), ".\\" + fits);

  buffer = Filled(tooLong);
  EXPECT_FALSE(MakeRelativePath(buffer.data()));
  EXPECT_EQ(std::string(buffer.c_str()), tooLong);
}

TEST_F(RelativePathTest, WorksInsideAFolderWithAJapaneseName) {
  // mkdir and chdir get the host's UTF-8 name, while the program's own paths are two-byte text.
  // The cast is needed where u8 literals have type char8_t, as in C++20.
  const char* utf8Name = reinterpret_cast<const char*>(u8"ソード");
  ASSERT_EQ(::mkdir(utf8Name, 0777), 0);
  ASSERT_EQ(::chdir(utf8Name), 0);
  std::string cwd;
  ASSERT_TRUE(plat::GetCurrentDirectory(&cwd));
  ASSERT_EQ(cwd, cwd_ + "\\ソード");

  std::string buffer = Filled(cwd + "\\a.wav");
  ASSERT_TRUE(MakeRelativePath(buffer.data()));
  EXPECT_STREQ(buffer.c_str(), ".\\a.wav");
  // ソ and ソード begin with the same two bytes, the second being 0x5C. Split at that byte, the
  // folders would seem to share a parent; as whole names they differ, so the result goes up one
  // level and names ソ.
  buffer = Filled(cwd_ + "\\ソ\\b.wav");
  ASSERT_TRUE(MakeRelativePath(buffer.data()));
  EXPECT_STREQ(buffer.c_str(), "..\\ソ\\b.wav");
}

TEST_F(RelativePathTest, UnreadableCurrentFolderFails) {
  ASSERT_EQ(::mkdir("gone", 0777), 0);
  ASSERT_EQ(::chdir("gone"), 0);
  // Named through its parent, because rmdir refuses a path whose last component is a single dot.
  ASSERT_EQ(::rmdir("../gone"), 0);
  std::string ignored;
  if (plat::GetCurrentDirectory(&ignored)) GTEST_SKIP() << "host still reports a removed folder";
  std::string buffer = Filled("midi\\a.mid");
  EXPECT_FALSE(MakeRelativePath(buffer.data()));
  EXPECT_STREQ(buffer.c_str(), "midi\\a.mid");
}

}  // namespace
