#pragma once
// Every test of the shell starts from program start: fresh fakes, all globals
// reset, and its own current folder.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_globals.hpp"
#include "app/frame_timing.hpp"
#include "app/logs.hpp"
#include "app/scene_manager.hpp"
#include "platform/fake/fakes.hpp"
#include "support/temp_dir.hpp"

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
    dir_ = std::make_unique<TempDir>();
  }
  void TearDown() override {
    SceneManager::DestroyScenes();
    dir_.reset();
  }

  std::unique_ptr<TempDir> dir_;
};

}  // namespace kztest
