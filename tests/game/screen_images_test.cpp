// The title and both select screens as pictures: rendered on the fakes and
// compared with golden PNGs that someone has looked at. A missing golden file
// is written and the test fails, so that the new picture gets looked at.
#include <algorithm>
#include <filesystem>
#include <string>

#include "game/scene_fixture.hpp"
#include "platform/bitmap.hpp"
#include "support/golden_image.hpp"

namespace {

class ScreenImageTest : public kztest::SceneTest {
 protected:
  static void ExpectGolden(const std::string& name) {
    kztest::ExpectGoldenIn(std::filesystem::path(__FILE__).parent_path() / "golden",
                           TestBinaryFolder(), name);
  }

  static constexpr int kWidth = kztest::kGoldenWidth;
  static constexpr int kHeight = kztest::kGoldenHeight;
};

TEST_F(ScreenImageTest, Title) {
  PlayMode = kPlayHellStages;
  UntilMenu();
  Frame();
  ExpectGolden("title");
}

TEST_F(ScreenImageTest, TitleWithoutModes) {
  ConstructionRecord.TitleWorldCourse = 0;
  ConstructionRecord.TitleHellStages = 0;
  ConstructionRecord.TitleUserStage = 0;
  UntilMenu();
  Frame();
  ExpectGolden("title_replay_and_quit");
}

// The title picture leaves the menu open ground: its pointer (from x 208)
// and labels (x 240 to 400) from y 320 down cover nothing of the hero, who
// stands whole below the logo band (y 16 to 80) and inside the picture.
TEST_F(ScreenImageTest, TheTitleMenuStandsOnOpenGroundBesideTheWholeHero) {
  plat::Bitmap title;
  ASSERT_TRUE(plat::LoadBitmapFile("bmp\\Title.bmp", &title));
  ASSERT_EQ(title.width, kWidth);
  ASSERT_EQ(title.height, kHeight);
  // The hero's own colours in the shared palette: the outline ink (1), the
  // skin (240) and the hair (242); nothing else in the title has them.
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int i = title.IndexAt(x, y);
      if (i != 1 && i != 240 && i != 242) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no hero in the picture";
  const bool underTheMenu = right >= 208 && left < 400 && bottom >= 320;
  EXPECT_FALSE(underTheMenu) << "the hero spans x " << left << ".." << right << ", y " << top << ".." << bottom;
  EXPECT_GT(left, 0);
  EXPECT_LT(right, kWidth - 1);
  EXPECT_GE(top, 80) << "under the logo band";
  EXPECT_LT(bottom, kHeight - 1);
}

TEST_F(ScreenImageTest, WorldSelectOnItsLastPage) {
  PlayRecord.WorldsOpen = 25;
  for (int i = 0; i < 25; ++i) PlayRecord.BestWorld[i] = i * 37 % 1000;
  PlayRecord.WorldCleared[16] = 1;
  PlayRecord.WorldCleared[20] = 1;
  EnterSelect(kPlayWorldCourse);
  Tap(kDirRight);
  Tap(kDirRight);
  Frame(kDirDown);
  ExpectGolden("world_select");
}

TEST_F(ScreenImageTest, HellStageSelect) {
  PlayRecord.HellOpen = 3;
  PlayRecord.BestHell[0] = 120;
  PlayRecord.HellCleared[0] = 1;
  EnterSelect(kPlayHellStages);
  Frame();
  ExpectGolden("hell_select");
}

TEST_F(ScreenImageTest, UserStageMenu) {
  EnterSelect(kPlayUserStage);
  Tap(kDirDown);
  ExpectGolden("user_menu");
}

}  // namespace
