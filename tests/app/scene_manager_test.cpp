/*
 * Drives the scene manager one frame at a time through its global state and checks which scene
 * objects are alive afterwards. A test writes a scene number to CurrentScene, calls RunFrame and
 * then looks at the four scene pointers of TheSceneManager. A scene whose Mode is -1 gets its
 * enter step, which leaves the mode at 0 or above. The fixture supplies a window and a message
 * queue, so a request to end the program shows up as a WM_CLOSE message.
 */
#include "app/scene_manager.hpp"

#include "core/scene_enter.hpp"

#include <gtest/gtest.h>

#include "editor/edit_scene.hpp"
#include "game/play/play_scene.hpp"
#include "game/select_menu_scene.hpp"
#include "game/title_scene.hpp"
#include "platform/window.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_ops.hpp"
#include "support/app_fixture.hpp"

namespace {

class SceneManagerTest : public kztest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The class must exist under the same name before the window is created from it. A failed
    // ASSERT here also keeps the test body from running.
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", [](plat::Handle, std::uint32_t,
                                                        plat::WParam, plat::LParam) {
      return plat::LResult{0};
    }));
    MainWindowLive = MainWindow = plat::CreateMainWindow("Morvala", "Game", 0, 0, 640, 480);
  }

  static int LiveScenes() {
    const SceneManager& m = TheSceneManager;
    return (m.title != nullptr) + (m.select != nullptr) + (m.play != nullptr) +
           (m.editor != nullptr);
  }

  // A new stage with the built-in palette: the player stands in it.
  static void UsePlayableStage() {
    MakeDefaultPalette(PaletteCells, PaletteNames.BlockNames, PaletteNames.CharacterNames,
                       PaletteNames.ItemNames);
    NewStage(StageHeader, StageGrid, UndoGrid);
  }

  // Takes one message off the queue, whatever it is, so a WM_CLOSE behind another message is not
  // found, and a false result may have used up a message.
  static bool NextMessageIsClose() {
    plat::Message msg;
    return plat::PeekMessage(&msg) && msg.message == plat::WM_CLOSE;
  }
};

TEST_F(SceneManagerTest, FirstFrameCreatesTheTitleAndRunsItsEnterStep) {
  EXPECT_EQ(SceneManager::RunFrame(), 1);
  ASSERT_NE(TheSceneManager.title, nullptr);
  EXPECT_EQ(TheSceneManager.title->Mode, 0);
  EXPECT_EQ(LiveScenes(), 1);
}

TEST_F(SceneManagerTest, SwitchingKeepsOnlyTheRequestedScene) {
  SceneManager::RunFrame();
  // The order visits all four numbers and comes back to 2, so the play scene is deleted and
  // created again on the way. CurrentPlayScene must follow it to null each time.
  for (int scene : {2, 1, 3, 0, 2}) {
    SCOPED_TRACE(scene);
    CurrentScene = scene;
    SceneManager::RunFrame();
    EXPECT_EQ(LiveScenes(), 1);
    EXPECT_EQ(CurrentPlayScene, TheSceneManager.play);
  }
  ASSERT_NE(TheSceneManager.play, nullptr);
  EXPECT_EQ(CurrentPlayScene, TheSceneManager.play);
}

TEST_F(SceneManagerTest, SceneThatRequestsItselfIsEnteredAgain) {
  SceneManager::RunFrame();
  TitleScene* first = TheSceneManager.title;
  // The end of a fade-out: the scene's mode goes back to -1 and it names itself.
  first->Mode = -1;
  NextScene = 0;
  CurrentScene = NextScene;
  SceneManager::RunFrame();
  EXPECT_EQ(TheSceneManager.title, first);
  EXPECT_EQ(first->Mode, 0);
}

TEST_F(SceneManagerTest, PlaySceneThatNamesItselfIsKeptAndEnteredAgain) {
  UsePlayableStage();
  PlayStatus.InitialLives = 3;
  CurrentScene = kScenePlay;
  SceneManager::RunFrame();
  PlayScene* first = TheSceneManager.play;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PlayStatus.Lives, 2);
  // The fade-out of a replay's end or a next stage names the play scene.
  first->Mode = kStateFadeOut;
  NextScene = kScenePlay;
  // The fade-out takes several frames. The limit of 40 turns a fade that never finishes into a
  // failed assertion instead of an endless loop.
  for (int i = 0; i < 40 && SceneEntryKind != kScenePlay; ++i) SceneManager::RunFrame();
  ASSERT_EQ(SceneEntryKind, kScenePlay);
  ASSERT_EQ(CurrentScene, kScenePlay);
  SceneManager::RunFrame();
  EXPECT_EQ(TheSceneManager.play, first);
  EXPECT_EQ(CurrentPlayScene, first);
  EXPECT_GE(first->Mode, 0);       // its enter step ran again
  EXPECT_EQ(PlayStatus.Lives, 2);  // without a new game
  EXPECT_FALSE(PlayField.empty());
}

TEST_F(SceneManagerTest, CreateErrorEndsTheProgramInOrder) {
  SceneCreateFails = true;
  EXPECT_EQ(SceneManager::RunFrame(), 1);
  EXPECT_EQ(LiveScenes(), 0);
  EXPECT_TRUE(NextMessageIsClose());
}

TEST_F(SceneManagerTest, SceneOutsideTheRangeDeletesEveryScene) {
  SceneManager::RunFrame();
  // Without a display the title's enter step asks to close; only what follows counts.
  plat::Message msg;
  while (plat::PeekMessage(&msg)) {
  }
  CurrentScene = 7;
  EXPECT_EQ(SceneManager::RunFrame(), 1);
  EXPECT_EQ(LiveScenes(), 0);
  EXPECT_FALSE(NextMessageIsClose());
}

TEST_F(SceneManagerTest, PlaySceneGetsTheMeasuredFrameRate) {
  UsePlayableStage();
  CurrentScene = 2;
  plat::fake::Clock().now = 1000;
  // The test moves the clock by 30 * 20 = 600 ms and then by 500 ms, so the last frame runs 1100
  // ms after the first. More than a second has then passed, and the expected rate is the 30 frames
  // run before it.
  for (int i = 0; i < 30; ++i) {
    SceneManager::RunFrame();
    plat::fake::Clock().Advance(20);
  }
  plat::fake::Clock().Advance(500);
  SceneManager::RunFrame();
  ASSERT_NE(TheSceneManager.play, nullptr);
  EXPECT_EQ(TheSceneManager.play->MeasuredFps, 30);
}

TEST_F(SceneManagerTest, ThrownEnterStepClosesTheProgramAndMovesOn) {
  int mode = -1;
  int entered = 0;
  RunEnterStep(&mode, [&] {
    ++entered;
    throw "DDCreateSurfaceFromBitmapList Error";
  });
  // The throw still leaves the mode at 0, so the second call finds no -1 and skips its step;
  // entered stays at 1.
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(NextMessageIsClose());
  RunEnterStep(&mode, [&] { ++entered; });
  EXPECT_EQ(entered, 1) << "the step runs only while the mode is -1";
}

}  // namespace
