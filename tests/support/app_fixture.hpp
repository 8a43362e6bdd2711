#pragma once
// Every test of the shell starts from program start: fresh fakes, all globals
// reset, and its own current folder.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_globals.hpp"
#include "app/frame_timing.hpp"
#include "app/input.hpp"
#include "app/key_config.hpp"
#include "app/logs.hpp"
#include "app/menu_cursor.hpp"
#include "app/music.hpp"
#include "app/scene_manager.hpp"
#include "app/sound.hpp"
#include "game/game_globals.hpp"
#include "gfx/display_context.hpp"
#include "platform/fake/fakes.hpp"
#include "support/bitmap_files.hpp"
#include "support/sound_files.hpp"
#include "support/temp_dir.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"

namespace kztest {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    SceneManager::DestroyScenes();
    TheSceneManager = SceneManager{};
    SceneCreateFails = false;
    ResetAppGlobals();
    ResetLogState();
    ResetFrameTiming();
    ResetInputState();
    ResetKeyConfig();
    ResetMenuCursor();
    ResetSoundState();
    ResetMusicState();
    ResetDisplayState();
    ResetGameGlobals();
    ResetStageGlobals();
    ResetSettingsGlobals();
    dir_.reset();  // back to the old folder before a new one is made
    dir_ = std::make_unique<TempDir>();
    // A start needs its sound effects.
    WriteTestWaves();
    // And the palette and the frame-rate sheet.
    WriteStartBitmaps();
  }
  void TearDown() override {
    SceneManager::DestroyScenes();
    dir_.reset();
  }

  std::unique_ptr<TempDir> dir_;
};

}  // namespace kztest
