// The title and both select screens as pictures: rendered on the fakes and
// compared with golden PNGs that someone has looked at. A missing golden file
// is written and the test fails, so that the new picture gets looked at.
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scene_fixture.hpp"
#include "gfx/surface.hpp"
#include "platform/bitmap.hpp"

namespace {

namespace fs = std::filesystem;

class ScreenImageTest : public kztest::SceneTest {
 protected:
  // The back buffer of a DirectDraw display at 32 bits, as RGB rows.
  static std::vector<std::uint8_t> BackBufferRgb() {
    std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
    SurfaceLock lock;
    EXPECT_TRUE(lock.Lock(&BackBuffer));
    if (!lock.pixels) return rgb;
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* p = lock.Row(y);
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* o = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        o[0] = p[x * 4 + 2];
        o[1] = p[x * 4 + 1];
        o[2] = p[x * 4 + 0];
      }
    }
    return rgb;
  }
  static bool WritePng(const fs::path& path, const std::vector<std::uint8_t>& rgb) {
    return stbi_write_png(path.string().c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3) != 0;
  }
  static void ExpectGolden(const std::string& name) {
    const std::vector<std::uint8_t> rgb = BackBufferRgb();
    const fs::path golden = fs::path(__FILE__).parent_path() / "golden" / (name + ".png");
    if (!fs::exists(golden)) {
      fs::create_directories(golden.parent_path());
      ASSERT_TRUE(WritePng(golden, rgb));
      FAIL() << "no golden picture yet: wrote " << golden << "; look at it, then run again";
    }
    int w = 0, h = 0, comp = 0;
    stbi_uc* want = stbi_load(golden.string().c_str(), &w, &h, &comp, 3);
    ASSERT_NE(want, nullptr) << golden;
    int differing = 0;
    std::string first;
    if (w == kWidth && h == kHeight) {
      for (int i = 0; i < kWidth * kHeight; ++i) {
        if (std::equal(want + i * 3, want + i * 3 + 3, rgb.begin() + i * 3)) continue;
        if (differing++ == 0) first = std::to_string(i % kWidth) + "," + std::to_string(i / kWidth);
      }
    }
    stbi_image_free(want);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    if (differing != 0) {
      const fs::path actual = TestBinaryFolder() / (name + ".actual.png");
      WritePng(actual, rgb);
      ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden
                    << ", the first at " << first << "; this run's picture is " << actual;
    }
  }

  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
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
