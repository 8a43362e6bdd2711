#pragma once
// Stage tests start from program start: fresh fakes, empty logs and an empty
// stage model, in a folder of their own. The debug log, off in the program, is
// switched on into that folder so tests can read what was logged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/logs.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/stage_globals.hpp"
#include "support/temp_dir.hpp"

namespace kztest {

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ResetLogState();
    ResetStageGlobals();
    dir_ = std::make_unique<TempDir>();
    SetDebugLog(1, "KZ_Game.txt");
  }
  void TearDown() override {
    ResetStageGlobals();
    ResetLogState();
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
