#pragma once
// The title, course-select and play scenes run frame by frame on the fakes,
// with the program folder's own pictures and a DirectDraw display at 32 bits.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/input.hpp"
#include "core/menu_cursor.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/scene_driver.hpp"
#include "game/select_menu_scene.hpp"
#include "game/title_scene.hpp"
#include "gfx/display_fixture.hpp"
#include "platform/sound.hpp"
#include "platform/window.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_file_support.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/stage_globals.hpp"

namespace kztest {

// Input bits as the scenes read them.
constexpr std::uint16_t kDecide = 1;
constexpr std::uint16_t kCancel = 2;

class SceneTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ResetStageLayerState();
    ResetGameGlobals();
    CopyProgramPictures();
    ASSERT_TRUE(Start(0, 32, 1));
    ASSERT_TRUE(DS_Init(MainWindow, 22050, 16, 2));
    ASSERT_EQ(DSCreateBufferGroup(SoundGroups, WaveTable), 1);
  }
  void TearDown() override {
    DestroyScenes();
    MeasuredFps = 60;
    DS_Release();
    ResetGameGlobals();
    ResetStageLayerState();
    DisplayTest::TearDown();
  }

  // The folder of the test executables (build/tests).
  static std::filesystem::path TestBinaryFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
  }
  // The pictures assetgen wrote into the program folder (build/game).
  static void CopyProgramPictures() {
    const std::filesystem::path from = TestBinaryFolder().parent_path() / "game" / "bmp";
    ASSERT_TRUE(std::filesystem::exists(from / "Title.bmp")) << from;
    for (const char* name : {"Palette.bmp", "Title.bmp", "FontSP.bmp", "Accessory.bmp",
                             "Window.bmp", "Font32.bmp"}) {
      std::filesystem::copy_file(from / name, std::filesystem::path("bmp") / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // One frame of the loop as far as the scenes are concerned: the scene
  // switch, then the current scene's update with this frame's input.
  void Frame(std::uint16_t directions = 0, std::uint16_t buttons = 0) {
    for (auto& g : SoundGroups) {
      for (auto b : g.Buffers) plat::StopSoundBuffer(b);
    }
    MainInput.Directions = directions;
    MainInput.Buttons = buttons;
    SetScene(CurrentScene);
    UpdateCurrentScene();
  }
  // Frames without input until the current scene's menu takes input.
  void UntilMenu() {
    for (int i = 0; i < 40 && SceneMode() != 1; ++i) Frame();
    ASSERT_EQ(SceneMode(), 1);
  }
  // Frames without input until the scene has switched.
  void UntilScene(int scene) {
    for (int i = 0; i < 40 && CurrentScene != scene; ++i) Frame();
    ASSERT_EQ(CurrentScene, scene);
  }
  // A tap: pressed for one frame, released for the next.
  void Tap(std::uint16_t directions, std::uint16_t buttons = 0) {
    Frame(directions, buttons);
    Frame();
  }
  static int SceneMode() {
    if (CurrentScene == kSceneTitle && TheScenes.title) return TheScenes.title->Mode;
    if (CurrentScene == kSceneSelect && TheScenes.select) return TheScenes.select->Mode;
    if (CurrentScene == kScenePlay && TheScenes.play) return TheScenes.play->Mode;
    return -2;
  }
  static bool Played(SoundId id) {
    for (auto b : GroupOf(id)->Buffers) {
      if (plat::SoundBufferPlaying(b)) return true;
    }
    return false;
  }
  static bool CloseWasPosted() {
    plat::Message msg;
    while (plat::PeekMessage(&msg)) {
      if (msg.message == plat::WM_CLOSE) return true;
    }
    return false;
  }
  // Enters the select scene as the title leaves it for a mode.
  void EnterSelect(int playMode) {
    PlayMode = playMode;
    CurrentScene = kSceneSelect;
    UntilMenu();
  }
};

}  // namespace kztest
