#pragma once
// Every test of the shell starts from program start: fresh fakes, all globals
// of every layer reset, and its own current folder; it leaves them reset.
#include <gtest/gtest.h>

#include "app/app_globals.hpp"
#include "app/scene_manager.hpp"
#include "game/game_globals.hpp"
#include "gfx/display_context.hpp"
#include "gfx/sprite_batch.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "support/core_fixture.hpp"

namespace kztest {

class AppTest : public CoreTest {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ResetEveryLayer();
    MakeFolder();
  }
  void TearDown() override {
    ResetEveryLayer();
    CoreTest::TearDown();
  }

  static void ResetEveryLayer() {
    SceneManager::DestroyScenes();
    TheSceneManager = SceneManager{};
    SceneCreateFails = false;
    ResetAppGlobals();
    ResetGameGlobals();
    TheLoadRequest.StopThread();
    ResetStageGlobals();
    ResetSettingsGlobals();
    ResetDisplayState();
    ResetBatches();
    ResetCoreState();
  }
};

}  // namespace kztest
