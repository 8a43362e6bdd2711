#pragma once
// The play scene and its objects on the fakes, without a display: stages are
// built in memory cell by cell, a scene is either set up on its own (for the
// objects and collision) or run frame by frame through the scene driver.
// The debug log is on, so tests can read the lines the play writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/bits.hpp"
#include "core/input.hpp"
#include "core/scene_ids.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "game/scene_driver.hpp"
#include "gfx/display_fixture.hpp"
#include "platform/sound.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/stage_ops.hpp"

namespace kztest {

class PlayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ResetStageLayerState();
    ResetGameGlobals();
    ASSERT_TRUE(DS_Init(MainWindow, 22050, 16, 2));
    ASSERT_EQ(DSCreateBufferGroup(SoundGroups, WaveTable), 1);
  }
  void TearDown() override {
    DestroyScenes();
    scene_.reset();
    CurrentPlayScene = nullptr;
    MeasuredFps = 60;
    DS_Release();
    ResetGameGlobals();
    ResetStageLayerState();
    DisplayTest::TearDown();
  }

  // A stage of width x height empty cells with the new stage's settings at
  // the hit-check level; no time limit, no auto-scroll, no scroll limits. A
  // scene set up before goes first (its end frees the stage).
  void NewPlayStage(int width, int height, int level = 10, double gravity = 0.4) {
    scene_.reset();
    CurrentPlayScene = nullptr;
    StageHeaderRec& h = StageHeader;
    h = StageHeaderRec{};
    h.Width = width;
    h.WidthPx = width * 32;
    h.WidthShift = BitIndex(static_cast<std::uint32_t>(width));
    h.Height = height;
    h.HeightPx = height * 32;
    h.TimeLimit = 601;
    h.ScrollMinX = h.ScrollMaxX = h.ScrollMinY = h.ScrollMaxY = -1;
    h.StageFrameRate = 60;
    h.Gravity = gravity;
    SetHitCheckLevel(h, level);
    StageGrid.assign(static_cast<std::size_t>(width) * height, StageCell{});
    UndoGrid.assign(StageGrid.size(), StageCell{});
  }
  static StageCell& Cell(int column, int row) {
    return StageGrid.at(static_cast<std::size_t>(column + row * StageHeader.Width));
  }
  static CharacterData& PutPlayer(int column, int row) {
    CharacterData& d = Cell(column, row).Character;
    d = CharacterData{};
    d.Kind = CharacterPlayer;
    d.Graphic = 1;
    d.Facing = 1;
    d.Enlarge = 1;
    d.HitPoints = 10;
    return d;
  }
  static CharacterData& PutCharacter(int column, int row) {
    CharacterData& d = Cell(column, row).Character;
    d = CharacterData{};
    d.Kind = CharacterOther;
    d.Graphic = 2;
    d.Enlarge = 1;
    d.HitPoints = 10;
    d.Faction = 1;
    return d;
  }
  static BlockData& PutBlock(int column, int row, std::int8_t type = kBlockSolid) {
    BlockData& b = Cell(column, row).Block;
    b = BlockData{};
    b.Graphic = 1;
    b.Type = type;
    b.ExemptFaction = -1;
    return b;
  }
  // A block straight into the play grid (grid cells, not stage cells).
  static FieldCell& GridBlock(int column, int row, std::int8_t type = kBlockSolid) {
    FieldCell& c = PlayField.at(static_cast<std::size_t>(
        column + (static_cast<long long>(row) << (StageHeader.WidthShift + 1))));
    c = FieldCell{};
    c.Graphic = 1;
    c.Type = type;
    c.ExemptFaction = -1;
    return c;
  }

  // A scene made and set up on its own, not run by frames.
  PlayScene& SetUpStage() {
    scene_ = std::make_unique<PlayScene>();
    CurrentPlayScene = scene_.get();
    EXPECT_TRUE(scene_->SetStage(StageHeader, StageGrid, CharacterList, ItemList));
    return *scene_;
  }

  // The play scene entered from the course select, run through its fade-in
  // and stage title until it plays.
  void EnterPlay() {
    CurrentScene = kScenePlay;
    SceneEntryKind = kSceneSelect;
    for (int i = 0; i < 200 && !(TheScenes.play && TheScenes.play->Mode == kStatePlaying); ++i) {
      Frame();
    }
    ASSERT_NE(TheScenes.play, nullptr);
    ASSERT_EQ(TheScenes.play->Mode, kStatePlaying);
  }
  // One frame of the loop for the scenes: the switch, then the update.
  void Frame(std::uint16_t directions = 0, std::uint16_t buttons = 0) {
    for (auto& g : SoundGroups) {
      for (auto b : g.Buffers) plat::StopSoundBuffer(b);
    }
    MainInput.Directions = directions;
    MainInput.Buttons = buttons;
    SetScene(CurrentScene);
    UpdateCurrentScene();
  }
  static PlayScene& Live() { return *TheScenes.play; }

  static bool Played(SoundId id) {
    for (auto b : GroupOf(id)->Buffers) {
      if (plat::SoundBufferPlaying(b)) return true;
    }
    return false;
  }
  static void StopSounds() {
    for (auto& g : SoundGroups) {
      for (auto b : g.Buffers) plat::StopSoundBuffer(b);
    }
  }

  std::unique_ptr<PlayScene> scene_;
};

}  // namespace kztest
