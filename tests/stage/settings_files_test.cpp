/*
 * Checks the small files kept under user_data, namely construction settings, editor configuration,
 * play record and stage score, along with the rules for paths. Most tests write a file, either as
 * raw bytes or through the matching write function, then read it into a fresh record and compare.
 * Readers return 1 on success and 0 when the file is missing or too short. Settings globals such
 * as PlayRecord are reset around each test, so no test depends on values left by another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "stage/settings_files.hpp"
#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

using kztest::Bytes;
using kztest::PutU32;

class SettingsFilesTest : public kztest::StageTest {
 protected:
  // The base setup comes first and the base teardown last, so both resets run inside the
  // environment it provides. The folder must exist before a test writes into it; if it cannot be
  // made, the fatal assertion keeps the test body from running.
  void SetUp() override {
    kztest::StageTest::SetUp();
    ResetSettingsGlobals();
    ASSERT_TRUE(plat::MakeDirectory("user_data"));
  }
  void TearDown() override {
    ResetSettingsGlobals();
    kztest::StageTest::TearDown();
  }

  // A construction file: the version, then fourteen int32 fields and the unused bytes.
  static void WriteConstruction(const std::int32_t (&fields)[14], std::size_t size = 104) {
    Bytes b(104, 0);
    std::memcpy(b.data(), "443", 4);
    // Field i lies at 4 + 4 * i, so the last one ends at byte 60 and the remaining 44 bytes stay
    // zero. The cast keeps the bits of negative values.
    for (int i = 0; i < 14; ++i) PutU32(b, 4 + 4 * i, static_cast<std::uint32_t>(fields[i]));
    b.resize(size);
    kztest::WriteBytes("user_data/Construction.cnstkx", b);
  }
};

// ---- construction settings

TEST_F(SettingsFilesTest, AMissingConstructionFileLeavesTheRecordAsItWas) {
  ConstructionRec r;
  // A value that differs from the default, so a reader that resets the record before failing would
  // be noticed.
  r.LivesUser = 42;
  EXPECT_EQ(ReadConstruction(kConstructionPath, &r), 0);
  EXPECT_EQ(r.LivesUser, 42);
  // The defaults the start falls back on.
  const ConstructionRec d;
  EXPECT_EQ(d.MusicOn, 1);
  EXPECT_EQ(d.WorldCount, 4);
  EXPECT_EQ(d.HellStageCount, 8);
  EXPECT_EQ(d.LivesWorld + d.LivesHell + d.LivesUser, 9);
  EXPECT_EQ(d.ConstructionFrameRate, 60);
  EXPECT_EQ(ConstructionFrameRateFor(d), 60);
}

TEST_F(SettingsFilesTest, TheConstructionFileIsReadFieldByField) {
  // The fifth and sixth values are the world and hell stage counts, the seventh to ninth the
  // lives, and the last two the frame rate override and the rate.
  WriteConstruction({0, 1, 0, 1, 6, 12, 5, 4, 2, 1, 1, 0, 1, 30});
  ConstructionRec r;
  ASSERT_EQ(ReadConstruction(kConstructionPath, &r), 1);
  EXPECT_EQ(r.MusicOn, 0);
  EXPECT_EQ(r.TitleHellStages, 0);
  EXPECT_EQ(r.WorldCount, 6);
  EXPECT_EQ(r.HellStageCount, 12);
  EXPECT_EQ(r.LivesWorld, 5);
  EXPECT_EQ(r.LivesUser, 2);
  EXPECT_EQ(r.HideFieldWhilePaused, 1);
  EXPECT_EQ(r.OpenAllWorlds, 1);
  EXPECT_EQ(r.FrameRateOverride, 1);
  EXPECT_EQ(ConstructionFrameRateFor(r), 30);
  EXPECT_EQ(std::string(FileVersion, 4), std::string(4, '\0'));  // not changed by this file
}

TEST_F(SettingsFilesTest, ConstructionValuesTheProgramCannotUseAreRepaired) {
  // Counts are clamped to 1 through 100, so 0 becomes 1 and 5000 becomes 100. An unusable rate is
  // not clamped but replaced by 60: 1001 gives 60, while 120 is kept.
  struct Case {
    std::int32_t worlds, hells, rate;
    std::int32_t wantWorlds, wantHells, wantRate;
  } cases[] = {
      {4, 8, 0, 4, 8, 60},        {0, -3, -5, 1, 1, 60},   {100, 100, 120, 100, 100, 120},
      {101, 5000, 1001, 100, 100, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    WriteConstruction({1, 1, 1, 1, c.worlds, c.hells, 3, 3, 3, 0, 0, 0, 1, c.rate});
    ConstructionRec r;
    ASSERT_EQ(ReadConstruction(kConstructionPath, &r), 1);
    EXPECT_EQ(r.WorldCount, c.wantWorlds);
    EXPECT_EQ(r.HellStageCount, c.wantHells);
    EXPECT_EQ(r.ConstructionFrameRate, c.wantRate);
  }
  // Sixty bytes still hold the version and all fourteen fields, so the missing unused tail alone
  // is enough to make the read fail.
  WriteConstruction({1, 1, 1, 1, 4, 8, 3, 3, 3, 0, 0, 0, 1, 30}, 60);  // cut short
  ConstructionRec r;
  EXPECT_EQ(ReadConstruction(kConstructionPath, &r), 0);
}

// ---- editor configuration

TEST_F(SettingsFilesTest, TheEditorConfigurationRoundTrips) {
  EditConfigRec c;
  std::strcpy(c.DefaultPalettePath, "user_data\\pltk\\mine.pltkx");
  // Unused bytes must survive as well, which the comparison of the whole record below confirms.
  c.Unused[31] = 7;
  ASSERT_TRUE(WriteEditConfig(c, kEditConfigPath));
  const Bytes f = kztest::ReadBytes("user_data/EditConfig.edtkx");
  ASSERT_EQ(f.size(), 296u);
  // The writer puts the version in front by itself; four bytes are compared, so its NUL counts.
  EXPECT_EQ(std::memcmp(f.data(), "443", 4), 0);
  EditConfigRec back;
  ASSERT_EQ(ReadEditConfig(&back, kEditConfigPath), 1);
  EXPECT_TRUE(back == c);
  EXPECT_EQ(ReadEditConfig(&back, "user_data\\none.edtkx"), 0);
}

TEST_F(SettingsFilesTest, AFailedConfigurationWriteKeepsTheOldFileAndSaysSo) {
  EditConfigRec c;
  std::strcpy(c.DefaultPalettePath, "old");
  ASSERT_TRUE(WriteEditConfig(c, kEditConfigPath));
  std::strcpy(c.DefaultPalettePath, "new");
  // The fault stays on until cleared, so it is switched off right after the one write that should
  // fail.
  plat::GetFileFaults().failCommits = true;
  EXPECT_FALSE(WriteEditConfig(c, kEditConfigPath));
  plat::GetFileFaults().failCommits = false;
  // The failed write tells the user through exactly one dialog.
  EXPECT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EditConfigRec back;
  ASSERT_EQ(ReadEditConfig(&back, kEditConfigPath), 1);
  EXPECT_STREQ(back.DefaultPalettePath, "old");
}

// ---- play record

TEST_F(SettingsFilesTest, AMissingRecordKeepsTheStartValuesAndARecordRoundTrips) {
  EXPECT_EQ(ReadPlayRecord(&PlayRecord), 0);
  EXPECT_EQ(PlayRecord.WorldsOpen, 1);
  EXPECT_EQ(PlayRecord.HellOpen, 1);
  EXPECT_EQ(PlayRecord.BestWorld[0], 0);

  PlayRecordRec r;
  r.BestWorld[0] = 12345;
  r.BestHell[99] = 77;
  r.WorldsOpen = 3;
  r.HellOpen = 100;
  r.WorldCleared[2] = 1;
  r.HellCleared[50] = 1;
  ASSERT_TRUE(WritePlayRecord(r));
  const Bytes f = kztest::ReadBytes("user_data/Record.rec");
  // Four leading bytes, two score tables of 100 int32 values, two open counts and two cleared
  // tables of 100: 4 + 800 + 8 + 800 = 1612. WorldsOpen therefore follows the scores at 804, and
  // HellCleared[50] lies 200 bytes into the table that starts at 1212.
  ASSERT_EQ(f.size(), 1612u);
  EXPECT_EQ(kztest::GetU32(f, 4), 12345u);
  EXPECT_EQ(kztest::GetU32(f, 4 + 800), 3u);
  EXPECT_EQ(kztest::GetU32(f, 4 + 1208 + 200), 1u);
  PlayRecordRec back;
  ASSERT_EQ(ReadPlayRecord(&back), 1);
  EXPECT_TRUE(back == r);
}

TEST_F(SettingsFilesTest, OpenCountsUsedAsIndicesAreKeptInsideTheTables) {
  PlayRecordRec r;
  r.WorldsOpen = 1000;
  r.HellOpen = -4;
  ASSERT_TRUE(WritePlayRecord(r));
  PlayRecordRec back;
  ASSERT_EQ(ReadPlayRecord(&back), 1);
  // Both counts end up within 1 through 100 after the round trip, whichever side they left it on.
  EXPECT_EQ(back.WorldsOpen, 100);
  EXPECT_EQ(back.HellOpen, 1);

  ConstructionRec c;
  c.OpenAllWorlds = 1;
  c.WorldCount = 4;
  PlayRecordRec p;
  p.WorldsOpen = 2;
  p.HellOpen = 5;
  // Only the world flag is set, so WorldsOpen rises from 2 to the WorldCount of 4 and HellOpen
  // keeps its 5 until its own flag is set below.
  ApplyConstructionOverrides(c, &p);
  EXPECT_EQ(p.WorldsOpen, 4);
  EXPECT_EQ(p.HellOpen, 5);
  c.OpenAllHellStages = 1;
  c.HellStageCount = 8;
  ApplyConstructionOverrides(c, &p);
  EXPECT_EQ(p.HellOpen, 8);
}

// ---- stage scores

TEST_F(SettingsFilesTest, TheScorePathLooksForTheSeriesMarkInTheFileNameOnly) {
  // The extension goes but its dot stays, ready for the score extension. A trailing mark such as
  // -1 or -12 is removed and sets the flag; of two marks only the last goes, so s-1-1 becomes s-1.
  // Marks in folder names do not count, and a name without a dot gives an empty path.
  struct Case {
    const char* chosen;
    const char* base;
    int series;
  } cases[] = {
      {".\\user_data\\stgk\\abc-1.stgkx443", ".\\user_data\\stgk\\abc.", 1},
      {".\\user_data\\stgk\\abc.stgkx443", ".\\user_data\\stgk\\abc.", 0},
      {"a-12.x", "a.", 1},
      {"abc", "", 0},
      {".\\user_data\\stgk\\abc", "", 0},
      {".\\my-1\\stage.stgkx443", ".\\my-1\\stage.", 0},
      {"\\folder-1\\s-1-1.stgkx443", "\\folder-1\\s-1.", 1},
      {"\\ソ\\b.stgkx443", "\\ソ\\b.", 0},  // the second byte of "ソ" is a backslash
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    CurrentStageFilesRec files;
    std::strcpy(files.ScorePath, c.chosen);
    // Neither valid result, so the flag must be written in every case, even when the path comes
    // out empty.
    files.UserStageSeriesFlag = 7;
    MakeScorePath(&files);
    EXPECT_STREQ(files.ScorePath, c.base);
    EXPECT_EQ(files.UserStageSeriesFlag, c.series);
  }
}

TEST_F(SettingsFilesTest, StageScoresAreFourBytesBesideTheStage) {
  ASSERT_TRUE(plat::MakeDirectory("user_data\\stgk"));
  CurrentStageFilesRec files;
  std::strcpy(files.ScorePath, "user_data\\stgk\\abc-1.stgkx443");
  // Must run before the score is read or written, since it turns the stage path into the base that
  // the score file name is built from.
  MakeScorePath(&files);
  files.UserStageBestScore = 99;
  EXPECT_EQ(ReadStageScore(&files), 0);  // no file yet: the caller shows 0
  EXPECT_EQ(files.UserStageBestScore, 99);
  files.UserStageBestScore = 0x01020304;
  ASSERT_TRUE(WriteStageScore(files));
  // The series mark is gone from the name, so abc-1 keeps its score in abc.erc. The value is
  // stored with the low byte first and has no header.
  EXPECT_EQ(kztest::ReadBytes("user_data/stgk/abc.erc"), (Bytes{4, 3, 2, 1}));
  // Cleared so that the value checked below can only have come from the file.
  files.UserStageBestScore = 0;
  ASSERT_EQ(ReadStageScore(&files), 1);
  EXPECT_EQ(files.UserStageBestScore, 0x01020304);

  CurrentStageFilesRec none;
  EXPECT_FALSE(WriteStageScore(none));  // no stage, no file
  EXPECT_EQ(ReadStageScore(&none), 0);
}

// ---- paths read from files

TEST_F(SettingsFilesTest, OnlyPathsInsideTheProgramFolderAreOpened) {
  // Parent steps are judged by where they lead: user_data\..\midi stays inside, while a second
  // step up leaves the folder. Rooted paths with either slash, server paths and drive letters are
  // refused, including c:a.mid, which has no slash at all. An empty path is refused too.
  struct Case {
    const char* path;
    bool inside;
  } cases[] = {
      {"user_data\\pltk\\default.pltkx", true},
      {"midi\\Stage01.mid", true},
      {".\\midi\\a.mid", true},
      {"user_data\\..\\midi\\a.mid", true},
      {"..\\other\\a.pltkx", false},
      {"user_data\\..\\..\\a.pltkx", false},
      {"\\etc\\passwd", false},
      {"/etc/passwd", false},
      {"C:\\Windows\\a.mid", false},
      {"c:a.mid", false},
      {"\\\\server\\share\\a.mid", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsProgramFolderPath(c.path), c.inside);
  }
}

}  // namespace
