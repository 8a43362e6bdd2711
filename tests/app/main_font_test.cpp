/*
 * Checks that the program's start creates the main font and its shutdown reports and releases it.
 * The fixture puts fake fonts in place of the platform's; each test opens Report.txt, starts the
 * application, shuts it down and reads what the report says about the font.
 */
#include "gfx/font.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/entry_point.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/display_present.hpp"
#include "support/app_fixture.hpp"
#include "platform/fake/fake_fonts.hpp"
#include "platform/window.hpp"
#include "support/app_start.hpp"

namespace {

// The start and the shutdown of the program with the main font.
class MainFontTest : public kztest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ResetFontState();
    plat::fake::InstallFakeFonts();
  }
  void TearDown() override {
    ResetFontState();
    plat::SetFontBackend(nullptr);
    AppTest::TearDown();
  }
};

TEST_F(MainFontTest, TheStartCreatesItAndTheShutdownReportsAndReleasesIt) {
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  ASSERT_TRUE(kztest::StartApplication());
  EXPECT_EQ(MainFont.cellHeight, 16);
  EXPECT_EQ(MainFont.fastMode, 1) << "automatic means cached under DirectDraw";
  EXPECT_EQ(plat::fake::Fonts().requests.at(0).family, "IPAGothic");
  EXPECT_EQ(plat::fake::Fonts().requests.at(0).height, 16);
  ASSERT_EQ(FontList.size(), 1u);
  ShutdownApplication(MainWindow);
  EXPECT_EQ(MainFont.gdiFont, nullptr);
  EXPECT_EQ(plat::LiveFonts(), 0);
  EXPECT_EQ(kztest::ReadFile("Report.txt").find("Font16"), std::string::npos) << "no cache, no line";
}

TEST_F(MainFontTest, ACachedMainFontReportsItsGlyphCount) {
  // Has to be set before the start, which builds the font from this description; with a cell width
  // of 16 the font gets the glyph cache whose count of 256 goes into the report.
  DefaultFontDesc.cellWidth = 16;
  ASSERT_EQ(CreateReport("Report.txt"), 1);
  ASSERT_TRUE(kztest::StartApplication());
  ASSERT_NE(MainFont.m_lpFastFont_FullAdd, nullptr);
  ShutdownApplication(MainWindow);
  EXPECT_NE(kztest::ReadFile("Report.txt").find("Font16 : 256\n"), std::string::npos);
}

}  // namespace
