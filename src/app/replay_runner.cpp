/*
 * Advances the headless program one frame at a time and classifies how the attempt ended.
 * RunLoadedReplay looks at the scene before and after each frame, Finish copies the final figures
 * from the globals, and ReplayRunJson prints them. A replay must already be loaded, and the
 * program is left in the state where the attempt stopped.
 */
#include "app/replay_runner.hpp"

#include <cstdio>

#include "app/headless_program.hpp"
#include "core/scene_ids.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "game/play/play_state_hash.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr int kNoTimeLimit = 601;
// Frames outside play (fades, titles, messages) allowed per play frame asked
// for, and beyond that, before a run counts as stuck.
constexpr int kSpareFrames = 10000;

bool IsPlaying(const PlayScene* scene) {
  return scene && CurrentScene == kScenePlay && scene->StageReady && scene->Mode == kStatePlaying;
}

void Finish(ReplayRunResult& r, const char* outcome) {
  r.outcome = outcome;
  r.words = CurrentReplay.Cursor;
  r.logWords = static_cast<int>(CurrentReplay.Words.size());
  if (const PlayScene* scene = HeadlessPlayScene()) r.points = scene->Points;
  r.stagePercent = PlayStatus.StagePercent;
  r.total = PlayStatus.TotalScore;
  r.lives = PlayStatus.Lives;
  r.playerX = ThePlayer.X;
  r.playerY = ThePlayer.Y;
}

}  // namespace

ReplayRunResult RunLoadedReplay(int maxFrames, int hashEvery) {
  ReplayRunResult r;
  bool tapped = false;
  // With 36000 play frames asked for, the limit is 82000 loops. The sum is made in long long so a
  // large maxFrames cannot overflow.
  const long long frameLimit = static_cast<long long>(maxFrames) * 2 + kSpareFrames;
  for (long long loop = 0;; ++loop) {
    // Taken before the frame runs, so that a frame counts as play only if it began in the playing
    // state. Right after a load this finds no scene, because the loader destroyed them all.
    PlayScene* scene = HeadlessPlayScene();
    const bool playing = IsPlaying(scene);
    // A waiting message is closed by a fresh press of decide.
    const bool message = scene && CurrentScene == kScenePlay && scene->Mode == kStateMessages;
    // Alternates press and release: a key held over two frames would not count as a fresh press.
    const std::uint16_t buttons = message && !tapped ? 1 : 0;
    tapped = buttons != 0;
    HeadlessFrame(0, buttons);
    // The program ended, or the play left for another scene (a stage
    // without a player): the replay cannot be played.
    if (HeadlessClosed() || (CurrentScene != kScenePlay && NextScene != kScenePlay)) {
      const auto& boxes = plat::fake::Dialogs().boxes;
      if (!boxes.empty()) r.closedReason = boxes.back().text;
      Finish(r, "closed");
      return r;
    }
    // Fetched again because the frame may have created or deleted the scene.
    scene = HeadlessPlayScene();
    if (playing) {
      ++r.frames;
      if (hashEvery > 0 && scene && r.frames % hashEvery == 0) {
        r.hashes.emplace_back(r.frames, PlayStateHash(*scene));
      }
      if (ThePlayer.Dead) {
        const bool outOfTime = scene && scene->TimeLeft == 0 && StageHeader.TimeLimit != kNoTimeLimit;
        Finish(r, outOfTime ? "time_up" : "died");
        return r;
      }
      if (scene && scene->Mode == kStateFadeOut) {
        Finish(r, "log_end");
        return r;
      }
    }
    // Outside the playing test, because the frame that reaches this screen need not have begun in
    // play.
    if (scene && CurrentScene == kScenePlay && scene->Mode == kStateClearScreen) {
      Finish(r, "cleared");
      return r;
    }
    if (r.frames >= maxFrames || loop >= frameLimit) {
      Finish(r, "playing");
      return r;
    }
  }
}

std::string ReplayRunJson(const ReplayRunResult& r, bool withHashes) {
  char buffer[512];
  // 17 significant digits bring a double back exactly. outcome needs no escaping, being one of the
  // fixed words given to Finish; closedReason is not printed.
  std::snprintf(buffer, sizeof buffer,
                "{\"outcome\":\"%s\",\"frames\":%d,\"words\":%d,\"log_words\":%d,\"points\":%d,"
                "\"stage_percent\":%d,\"total\":%d,\"lives\":%d,\"player\":{\"x\":%.17g,\"y\":%.17g}",
                r.outcome.c_str(), r.frames, r.words, r.logWords, r.points, r.stagePercent, r.total,
                r.lives, r.playerX, r.playerY);
  std::string out = buffer;
  if (withHashes) {
    out += ",\"hashes\":[";
    for (std::size_t i = 0; i < r.hashes.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, "%s{\"frame\":%d,\"hash\":\"%016llx\"}", i ? "," : "",
                    r.hashes[i].first, static_cast<unsigned long long>(r.hashes[i].second));
      out += buffer;
    }
    out += "]";
  }
  out += "}";
  return out;
}
