#pragma once
// Stage tests start from program start: fresh fakes, every global of this
// layer and those below reset (empty logs, an empty stage model, no display),
// in a folder of their own; they leave the globals reset too. The debug log, off in the program, is
// switched on into that folder so tests can read what was logged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/logs.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"
#include "support/gfx_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kztest {

// Every global of the stage data as at program start.
inline void ResetStageLayerState() {
  TheLoadRequest.StopThread();
  ResetStageGlobals();
  ResetSettingsGlobals();
}

// The same, and every global of the layers below.
inline void ResetStageState() {
  ResetStageLayerState();
  ResetGfxState();
}

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ResetStageState();
    dir_ = std::make_unique<TempDir>();
    SetDebugLog(1, "KZ_Game.txt");
  }
  void TearDown() override {
    ResetStageState();
    dir_.reset();
  }

  std::string DebugLogText() const { return ReadFile(dir_->Path() / "KZ_Game.txt"); }

  std::unique_ptr<TempDir> dir_;
};

// How many times needle occurs in text.
inline int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace kztest
