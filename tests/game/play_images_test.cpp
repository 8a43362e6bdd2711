// The play screens as pictures, with the program folder's own sheets and the
// main font: the first play frames of a world course, a user stage and a test
// play, the stage titles, the pause menus, a message, the clear and the game
// over. The stages hold only blocks and a player that is not drawn, so the
// pictures stay what this display draws.
#include <filesystem>
#include <string>

#include "game/play_fixture.hpp"
#include "gfx/font.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/fonts.hpp"
#include "support/golden_image.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kDecide = 1;

class PlayImageTest : public kztest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // Every sheet and background assetgen wrote into the program folder.
    const fs::path from =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game" / "bmp";
    ASSERT_TRUE(fs::exists(from / "Block.bmp")) << from;
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
      fs::copy_file(e.path(), fs::path("bmp") / e.path().filename(),
                    fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(Start(0, 32, 1));
    ResetFontState();
    plat::SetFontBackend(nullptr);
    if (DefaultFontDesc.fastMode == 2) DefaultFontDesc.fastMode = 1;
    ASSERT_TRUE(CreateFonts(&MainFont, &DefaultFontDesc, 1));
  }
  void TearDown() override {
    plat::fake::Input().Release(plat::VK_SPACE);
    kztest::DestroyScenes();
    ResetFontState();
    PlayTest::TearDown();
  }
  static void ExpectGolden(const std::string& name) {
    kztest::ExpectGoldenIn(fs::path(__FILE__).parent_path() / "golden",
                           fs::read_symlink("/proc/self/exe").parent_path(), name);
  }

  // Grass on earth, a ledge of bricks on a wall, two boxes in the air with a
  // transparent one between them, a switched-off block left out, glass panes
  // on the front layer; the player (not drawn) at the left.
  void BuildStage() {
    NewPlayStage(32, 15);
    CharacterData& p = PutPlayer(3, 12);
    p.Transparent = 1;
    p.HitPoints = 10;
    for (int c = 0; c < 32; ++c) {
      PutBlock(c, 13).Graphic = 8;  // grass on earth
      PutBlock(c, 14).Graphic = 5;  // earth
    }
    for (int c = 8; c < 14; ++c) PutBlock(c, 9).Graphic = 1;    // bricks
    for (int r = 10; r < 13; ++r) PutBlock(13, r).Graphic = 2;  // a wall
    PutBlock(9, 6).Graphic = 16;                                // a box of coins
    PutBlock(10, 6).Graphic = 16;
    PutBlock(11, 6).Graphic = 16;
    BlockData& hidden = PutBlock(10, 6);
    hidden.Graphic = 16;
    hidden.Transparent = 1;  // left out
    BlockData& off = PutBlock(15, 10);
    off.Graphic = 3;
    off.AppearSwitch = 1;  // its switch is off: left out
    for (int c = 16; c < 20; ++c) {
      BlockData& front = PutBlock(c, 12, kBlockPassable);
      front.Graphic = 22;  // a glass pane in front
      front.Layer = 1;
    }
    PutBlock(17, 11, kBlockPassable).Graphic = 35;  // a patterned block on the panes
  }
  // Enters play and runs play frames until the given one.
  void PlayUntil(int playFrame) {
    EnterPlay();
    for (int frame = 1; frame <= playFrame; ++frame) Frame();
  }
  void Pause() {
    plat::fake::Input().Press(plat::VK_SPACE);
    Frame();
    plat::fake::Input().Release(plat::VK_SPACE);
    Frame();
  }
  // A text as the rules measure it for the banner and the message box.
  static QueuedMessage Measured(const char* text) {
    QueuedMessage m;
    std::snprintf(m.Text, sizeof m.Text, "%s", text);
    const TextExtent e = MainFont.MeasureText(nullptr, m.Text);
    m.Width = e.width + 1;
    m.Height = e.height + 1;
    return m;
  }
};

TEST_F(PlayImageTest, TheFirstFrameOfAWorldCourse) {
  BuildStage();
  StageHeader.TimeLimit = 120;
  PlayMode = kPlayWorldCourse;
  PlayStatus.Course = 2;
  PlayStatus.Stage = 3;
  PlayStatus.InitialLives = 3;
  PlayUntil(1);
  ExpectGolden("play_world");
}

TEST_F(PlayImageTest, AUserStageWithABanner) {
  BuildStage();
  PlayMode = kPlayUserStage;
  PlayStatus.Stage = 1;
  PlayStatus.InitialLives = 3;
  CurrentStageFiles.UserStageBestScore = 5678;
  PlayUntil(55);
  PlayStatus.TotalScore = 1234;
  ThePlayer.Hp = 3;  // 15 pixels: the low gauge
  Live().Banner = Measured("1UP!!");
  Live().BannerFrames = 0;
  for (int frame = 56; frame <= 60; ++frame) Frame();
  ExpectGolden("play_user");
}

TEST_F(PlayImageTest, ATestPlay) {
  BuildStage();
  Cell(3, 12).Character.HitPoints = 255;
  PlayMode = kPlayUserStage;
  TestPlayFlag = 1;
  PlayUntil(60);
  ExpectGolden("play_test");
}

TEST_F(PlayImageTest, TheStageTitles) {
  for (int user : {0, 1}) {
    SCOPED_TRACE(user);
    kztest::DestroyScenes();
    BuildStage();
    PlayMode = user ? kPlayUserStage : kPlayWorldCourse;
    PlayStatus.Course = 1;
    PlayStatus.Stage = user ? 12 : 4;
    CurrentScene = kScenePlay;
    SceneEntryKind = kSceneSelect;
    for (int update = 1; update <= 16 + 40; ++update) Frame();
    ASSERT_EQ(Live().Mode, kStateStageIntro);
    ExpectGolden(user ? "intro_user" : "intro_world");
  }
}

TEST_F(PlayImageTest, ATwoRowPauseWithTheFieldHidden) {
  BuildStage();
  ConstructionRecord.HideFieldWhilePaused = 1;
  PlayMode = kPlayHellStages;
  PlayStatus.Stage = 2;
  PlayUntil(60);
  Pause();
  ASSERT_EQ(Live().Mode, kStatePaused);
  ExpectGolden("pause_two_hidden");
}

TEST_F(PlayImageTest, AThreeRowPauseInTestPlay) {
  BuildStage();
  PlayMode = kPlayUserStage;
  TestPlayFlag = 1;
  PlayUntil(60);
  Pause();
  ASSERT_EQ(Live().Mode, kStatePaused);
  ExpectGolden("pause_three_test");
}

TEST_F(PlayImageTest, AMessage) {
  BuildStage();
  PlayMode = kPlayWorldCourse;
  PlayStatus.Course = 1;
  PlayStatus.Stage = 1;
  PlayUntil(60);
  Live().MessageQueue.push_back(Measured("宝箱を見つけた！\n扉の鍵が入っている。"));
  Live().Mode = kStateMessages;
  Live().Step = 0;
  Frame();
  ExpectGolden("message");
}

TEST_F(PlayImageTest, TheClearScreenAtItsRate) {
  BuildStage();
  PlayMode = kPlayWorldCourse;
  PlayStatus.Course = 1;
  PlayStatus.Stage = 2;
  PlayUntil(60);
  Live().Points = 7;
  Live().MaxPoints = 9;
  Live().Mode = kStateClearTally;
  for (int i = 0; i < 1 + 200; ++i) Frame();
  ASSERT_EQ(Live().Mode, kStateClearScreen);
  ASSERT_EQ(PlayStatus.StagePercent, 77);
  ExpectGolden("clear");
}

TEST_F(PlayImageTest, GameOver) {
  BuildStage();
  PlayMode = kPlayWorldCourse;
  PlayStatus.Course = 3;
  PlayStatus.Stage = 5;
  PlayUntil(60);
  Live().Mode = kStateGameOver;
  Frame();
  Frame();
  ExpectGolden("game_over");
  Frame(0, kDecide);
  EXPECT_EQ(CurrentScene, kSceneTitle);
}

}  // namespace
