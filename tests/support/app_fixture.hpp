#pragma once
// Every test of the shell starts from program start: fresh fakes, all globals
// of every layer reset, and its own current folder.
#include <gtest/gtest.h>

#include "app/app_globals.hpp"
#include "app/scene_manager.hpp"
#include "game/game_globals.hpp"
#include "gfx/display_context.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "support/core_fixture.hpp"

namespace kztest {

class AppTest : public CoreTest {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    SceneManager::DestroyScenes();
    TheSceneManager = SceneManager{};
    SceneCreateFails = false;
    ResetAppGlobals();
    ResetCoreServices();
    ResetDisplayState();
    ResetGameGlobals();
    ResetStageGlobals();
    ResetSettingsGlobals();
    MakeFolder();
  }
  void TearDown() override {
    SceneManager::DestroyScenes();
    CoreTest::TearDown();
  }
};

}  // namespace kztest
