#pragma once
// Every test of the services starts from program start: fresh fakes, the
// services' globals reset, and its own current folder holding the start's
// sound effects and pictures. It leaves the globals reset too, so that no
// test of a binary sees what another left, in whatever order they run.
#include <gtest/gtest.h>

#include <memory>

#include "core/core_globals.hpp"
#include "core/frame_timing.hpp"
#include "core/input.hpp"
#include "core/key_config.hpp"
#include "core/logs.hpp"
#include "core/main_window.hpp"
#include "core/menu_cursor.hpp"
#include "core/music.hpp"
#include "core/sound.hpp"
#include "platform/fake/fakes.hpp"
#include "support/bitmap_files.hpp"
#include "support/sound_files.hpp"
#include "support/temp_dir.hpp"

namespace kztest {

// Every global of the services as at program start.
inline void ResetCoreState() {
  ResetCoreGlobals();
  ResetLogState();
  ResetFrameTiming();
  ResetInputState();
  ResetKeyConfig();
  ResetMenuCursor();
  ResetSoundState();
  ResetMusicState();
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ResetCoreState();
    MakeFolder();
  }
  void TearDown() override {
    ResetCoreState();
    dir_.reset();
  }

  static void ResetCoreServices() { ResetCoreState(); }
  void MakeFolder() {
    dir_.reset();  // back to the old folder before a new one is made
    dir_ = std::make_unique<TempDir>();
    // A start needs its sound effects.
    WriteTestWaves();
    // And the palette and the frame-rate sheet.
    WriteStartBitmaps();
  }

  std::unique_ptr<TempDir> dir_;
};

}  // namespace kztest
