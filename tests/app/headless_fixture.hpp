#pragma once
// The whole program run headless in a folder of its own that holds the
// build's pictures, sounds, music and built-in stages, with fresh user data;
// stages for a test are built in memory and written as user stage files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_program.hpp"
#include "app/replay_runner.hpp"
#include "core/bits.hpp"
#include "core/scene_ids.hpp"
#include "game/game_globals.hpp"
#include "game/objects/actor.hpp"
#include "game/play/play_scene.hpp"
#include "game/play/play_state_hash.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/default_palette.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_ops.hpp"
#include "support/app_fixture.hpp"

namespace kztest {

namespace fs = std::filesystem;

constexpr std::uint16_t kLeft = 1;
constexpr std::uint16_t kRight = 2;
constexpr std::uint16_t kUp = 4;
constexpr std::uint16_t kDown = 8;
constexpr std::uint16_t kJump = 1;  // the decide button, Z

// A stage built cell by cell and written as a file.
struct TestStage {
  StageHeaderRec header;
  CellVector grid;

  TestStage(int width, int height, int level = 10) {
    header.Width = width;
    header.WidthPx = width * 32;
    header.WidthShift = BitIndex(static_cast<std::uint32_t>(width));
    header.Height = height;
    header.HeightPx = height * 32;
    header.TimeLimit = 601;
    header.ScrollMinX = header.ScrollMaxX = header.ScrollMinY = header.ScrollMaxY = -1;
    header.StageFrameRate = 60;
    header.Gravity = 0.4;
    SetHitCheckLevel(header, level);
    grid.assign(static_cast<std::size_t>(width) * height, StageCell{});
  }
  StageCell& Cell(int column, int row) {
    return grid.at(static_cast<std::size_t>(column + row * header.Width));
  }
  // The player with a jump on decide.
  CharacterData& Player(int column, int row) {
    CharacterData& d = Cell(column, row).Character;
    d = CharacterData{};
    d.Kind = CharacterPlayer;
    d.Graphic = 1;
    d.Facing = 1;
    d.Enlarge = 1;
    d.HitPoints = 10;
    d.Faction = 1;
    d.Speed = 4;
    d.Friction = 3;
    d.MaxSpeed = 4;
    ActionPage& jump = d.Pages[0];
    jump.Type = kActionJump;
    jump.UseKey = 1;
    jump.Duration = 7;
    jump.Enlarge = 1;
    return d;
  }
  BlockData& Block(int column, int row, std::int8_t type = 2) {
    BlockData& b = Cell(column, row).Block;
    b = BlockData{};
    b.Graphic = type == 1 ? 31 : 1;
    b.Type = type;
    b.ExemptFaction = -1;
    return b;
  }
  // A floor along the bottom row and walls at both ends.
  void Frame() {
    for (int c = 0; c < header.Width; ++c) Block(c, header.Height - 1);
    for (int r = 0; r < header.Height; ++r) {
      Block(0, r);
      Block(header.Width - 1, r);
    }
  }
  // The stage file (or, with a log, a replay of it), by the program's writer.
  void Write(const char* path, const InputLog* log = nullptr) const {
    CellVector palette;
    PaletteNameTables names;
    MakeDefaultPalette(palette, names.BlockNames, names.CharacterNames, names.ItemNames);
    ASSERT_TRUE(WriteStageFile(header, grid, palette, names.BlockNames, names.CharacterNames,
                               names.ItemNames, log, path));
  }
};

class HeadlessTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    LinkProgramFolder();
    std::string error;
    ASSERT_TRUE(HeadlessStart(&error)) << error;
  }
  void TearDown() override {
    HeadlessStop();
    AppTest::TearDown();
  }

  // The folder assetgen wrote for this build (build/game).
  static fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
  }
  // The build's pictures, sounds, music and built-in stages, each linked in;
  // the user data is this test's own.
  static void LinkProgramFolder() {
    const fs::path from = ProgramFolder();
    ASSERT_TRUE(fs::exists(from / "bmp" / "Palette.bmp")) << from;
    for (const char* dir : {"bmp", "wave", "midi", "data"}) {
      fs::create_directories(dir);
      for (const auto& entry : fs::directory_iterator(from / dir)) {
        const fs::path link = fs::path(dir) / entry.path().filename();
        fs::remove(link);
        fs::create_symlink(entry.path(), link);
      }
    }
    for (const char* dir : {"user_data/stgk", "user_data/pltk", "user_data/rplk"}) {
      fs::create_directories(dir);
    }
    for (const char* file : {"user_data/pltk/default.pltkx", "user_data/Construction.cnstkx"}) {
      if (fs::exists(from / file)) fs::copy_file(from / file, file);
    }
  }

  static PlayScene& Live() { return *HeadlessPlayScene(); }
  static bool Playing() {
    const PlayScene* s = HeadlessPlayScene();
    return s && CurrentScene == kScenePlay && s->StageReady && s->Mode == kStatePlaying;
  }
  // Frames without input until the play scene plays an attempt (a dead
  // player's frames are still play frames); the frames it took.
  static int UntilPlaying(int limit = 400) {
    int n = 0;
    while (!(Playing() && ThePlayer.Dead == 0) && n < limit) {
      HeadlessFrame(0, 0);
      ++n;
    }
    EXPECT_TRUE(Playing());
    return n;
  }
  // A play stage written to user_data\stgk and loaded as a user stage.
  static void PlayStage(const TestStage& stage, const char* name) {
    const std::string path = std::string("user_data\\stgk\\") + name + ".stgkx443";
    stage.Write(path.c_str());
    std::string error;
    ASSERT_TRUE(HeadlessLoadUserStage(path.c_str(), &error)) << error;
  }
};

}  // namespace kztest
