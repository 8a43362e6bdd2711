// The title and both select screens as pictures: rendered on the fakes and
// compared with golden PNGs that someone has looked at. A missing golden file
// is written and the test fails, so that the new picture gets looked at.
#include <filesystem>
#include <string>

#include "game/scene_fixture.hpp"
#include "support/golden_image.hpp"

namespace {

class ScreenImageTest : public kztest::SceneTest {
 protected:
  static void ExpectGolden(const std::string& name) {
    kztest::ExpectGoldenIn(std::filesystem::path(__FILE__).parent_path() / "golden",
                           TestBinaryFolder(), name);
  }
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
