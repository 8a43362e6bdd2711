#pragma once
// The player on a floor, run frame by frame as the loop runs the play scene,
// with pages for its action lists and a record of what each frame did.
#include <gtest/gtest.h>

#include <vector>

#include "game/objects/player_actions.hpp"
#include "game/play_fixture.hpp"

namespace kztest {

// Use keys of the pages.
constexpr std::int8_t kKeyAChange = 1;
constexpr std::int8_t kKeyBChange = 2;
constexpr std::int8_t kKeyAAdd = 5;
constexpr std::int8_t kKeyAutoChange = -2;
constexpr std::int8_t kKeyAutoAdd = -1;

inline ActionPage Page(std::int8_t type, std::int8_t key, int useTime = 1, int interval = 0,
                       int timing = 0) {
  ActionPage p;
  p.Type = type;
  p.UseKey = key;
  p.Duration = static_cast<std::int8_t>(useTime);
  p.Interval = static_cast<std::int8_t>(interval);
  p.Timing = static_cast<std::int8_t>(timing);
  p.Enlarge = 1;
  return p;
}

class PlayerTest : public PlayTest {
 protected:
  // A stage at the level with a floor under row 13 and the player at
  // (column, 13); its pages are filled in before the scene starts.
  CharacterData& FloorStage(int level, double gravity = 0.5, int width = 64, int column = 20) {
    DestroyScenes();  // a scene run before goes with its stage
    CurrentPlayScene = nullptr;
    NewPlayStage(width, 15, level, gravity);
    for (int c = 0; c < width; ++c) PutBlock(c, 14);
    CharacterData& d = PutPlayer(column, 13);
    d.Speed = 4;
    return d;
  }

  // The scene entered and playing; frame 0 is the next Step.
  void StartPlay() {
    EnterPlay();
    frame_ = 0;
    drawProbed_ = false;
  }

  // One frame as the loop runs it. Until the play display draws the player
  // and its shots, they are drawn here as it would, so the animations move
  // once a frame as the figures assume.
  void Step(std::uint16_t directions = 0, std::uint16_t buttons = 0) {
    const AnimCursor before = ThePlayer.Anim.Cursor;
    Frame(directions, buttons);
    if (!drawProbed_) {
      const AnimCursor& after = ThePlayer.Anim.Cursor;
      displayDraws_ = after.tick != before.tick || after.step != before.step;
      drawProbed_ = true;
    }
    if (!displayDraws_ && TheScenes.play && TheScenes.play->Mode == kStatePlaying) {
      ThePlayer.UpdateScreenBox();
      if (ThePlayer.Dead) {
        ThePlayer.DrawDeath(nullptr, false);
      } else {
        ThePlayer.Draw(nullptr, false);
      }
      for (ShotList* list : {&TheScenes.play->EnemyShots, &ThePlayer.Shots}) {
        for (Shot& s : *list) {
          if (!s.IsOnScreen() || (ThePlayer.Dead && !s.IsShot)) continue;
          s.UpdateScreenRect();
          s.Draw(nullptr, false);
        }
      }
    }
    ++frame_;
  }

  // Frames (from 0) in which the sound played, over a run of frames with
  // the buttons held from frame 1 on.
  std::vector<int> SoundFrames(SoundId id, int frames, std::uint16_t directions,
                               std::uint16_t buttons) {
    std::vector<int> out;
    for (int f = 0; f < frames; ++f) {
      Step(f == 0 ? 0 : directions, f == 0 ? 0 : buttons);
      if (Played(id)) out.push_back(f);
    }
    return out;
  }

  static ActionList& List(int i) { return ThePlayer.ActionLists[i]; }

  int frame_ = 0;
  bool drawProbed_ = false;
  bool displayDraws_ = false;
};

}  // namespace kztest
