/*
 * Writes small settings and boot files, reads them back and compares the resulting records. The
 * ini reader goes by position: key names play no part, and it needs seven values, each ended
 * before the file is. The boot file is two 4-byte fields, and a short one fills just the fields
 * that are complete. All of these functions report success as 1 and failure as 0.
 */
#include "app/system_ini.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/app_fixture.hpp"

namespace {

using kztest::AppTest;
using kztest::WriteFile;

// Lists the fields in the order of the file's values, so index 0 is the first value read.
std::array<int, 7> Values(const SystemSettingsRec& s) {
  return {s.Direct3D, s.Window, s.ColorBits, s.VSync, s.Reserved, s.ShowFPS, s.ActionDelayVariant};
}

struct IniCase {
  const char* name;
  std::string text;
  int result;
  std::array<int, 7> values;  // checked only when result is 1
};

class SystemIniTest : public AppTest {};

TEST_F(SystemIniTest, ReadsValuesByPosition) {
  const std::string ones = "a=1\r\nb=1\r\nc=1\r\nd=1\r\ne=1\r\nf=1\r\ng=1\r\n";
  // Digits stop at the first other character, so "32bit" gives 32 and "on" gives 0. "[display]"
  // and the blank line have no sign and run into the key of the first value, which is still 1. An
  // eighth value is ignored, while a seventh without a line end does not count.
  const IniCase cases[] = {
      {"crlf lines", ones, 1, {1, 1, 1, 1, 1, 1, 1}},
      {"blanks round the sign", "a = 1\r\nb = 1\r\nc = 1\r\nd = 1\r\ne = 1\r\nf = 1\r\ng = 1\r\n", 1,
       {1, 1, 1, 1, 1, 1, 1}},
      {"tabs after the sign", "a=\t2\nb=\t 3\nc=32\nd=0\ne=0\nf=1\ng=0\n", 1, {2, 3, 32, 0, 0, 1, 0}},
      // The comment is read as part of the next key.
      {"comment after a value", "Direct3D=1 // draw with it\r\nWindow=0\r\nColorBits=16\r\nVSync=2\r\n"
                                "Reserved=0\r\nShowFPS=0\r\nActionDelay=1\r\n",
       1, {1, 0, 16, 2, 0, 0, 1}},
      {"digits then letters", "a=32bit\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n", 1, {32, 1, 1, 1, 1, 1, 1}},
      {"letters only", "a=on\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n", 1, {0, 1, 1, 1, 1, 1, 1}},
      {"negative values", "a=-1\nb=-5\nc=0\nd=0\ne=0\nf=0\ng=0\n", 1, {-1, -5, 0, 0, 0, 0, 0}},
      {"slash ends a value", "a=2/x\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n", 1, {2, 1, 1, 1, 1, 1, 1}},
      {"lines without a sign join the next key", "[display]\n\na=1\nb=2\nc=3\nd=4\ne=5\nf=6\ng=7\nh=8\n",
       1, {1, 2, 3, 4, 5, 6, 7}},
      {"only six values", "a=1\nb=1\nc=1\nd=1\ne=1\nf=1\n", 0, {}},
      {"seventh value not ended", "a=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1", 0, {}},
      {"empty file", "", 0, {}},
      {"value too long", "a=" + std::string(3000, '1') + "\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n", 0, {}},
      {"key too long", std::string(3000, 'k') + "=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n", 0, {}},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("System.ini", c.text);
    SystemSettingsRec s{};
    // No case contains 99, so finding it after a failure shows that nothing was stored, even where
    // six values had already been read.
    s.Direct3D = 99;
    EXPECT_EQ(ReadSystemIni("System.ini", &s), c.result);
    if (c.result == 1) {
      EXPECT_EQ(Values(s), c.values);
    } else {
      EXPECT_EQ(s.Direct3D, 99) << "a failed read changes nothing";
    }
  }
}

TEST_F(SystemIniTest, MissingFileFails) {
  SystemSettingsRec s{};
  EXPECT_EQ(ReadSystemIni("System.ini", &s), 0);
}

TEST_F(SystemIniTest, BootFileRoundTripAndShortFile) {
  // Creates the user_data folder, without which the boot file cannot be written.
  kztest::WriteFile("user_data/.keep", "");
  BootSettingsRec out{0, 1};
  ASSERT_EQ(WriteBootFile(&out), 1);
  // Each field is stored low byte first. The length of 8 is given because the text begins with a
  // zero byte and would otherwise be taken as empty.
  EXPECT_EQ(kztest::ReadFile("user_data/Boot.dat"), std::string("\0\0\0\0\1\0\0\0", 8));

  BootSettingsRec in{};
  ASSERT_EQ(ReadBootFile(&in), 1);
  EXPECT_EQ(in.DrawingMode, 0);
  EXPECT_EQ(in.DoNotAsk, 1);

  // Only the first field is there: the second keeps its value.
  WriteFile("user_data/Boot.dat", std::string("\0\0\0\0\1\0", 6));
  // Six bytes hold the first field and half of the second. The start values differ from the
  // file's, so DrawingMode must change from 1 to 0, while the two stray bytes must not turn the 7
  // into anything else.
  BootSettingsRec partial{1, 7};
  ASSERT_EQ(ReadBootFile(&partial), 1);
  EXPECT_EQ(partial.DrawingMode, 0);
  EXPECT_EQ(partial.DoNotAsk, 7);
}

TEST_F(SystemIniTest, MissingBootFileLeavesTheStartValues) {
  BootSettingsRec in{};
  EXPECT_EQ(ReadBootFile(&in), 0);
  EXPECT_EQ(in.DrawingMode, 1);
  EXPECT_EQ(in.DoNotAsk, 0);
  // No user_data folder: the write fails quietly.
  EXPECT_EQ(WriteBootFile(&in), 0);
}

}  // namespace
