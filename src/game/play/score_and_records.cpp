// What follows a stage's end: the stage score with its extra lives, the best
// scores, the next stage or scene after a clear with the course records, and
// the banner and message queue that show texts during play.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "core/scene_ids.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/font.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"
#include "stage/stage_loading.hpp"

namespace {

constexpr int kMostLives = 99;
constexpr int kLastSeriesStage = 9;
constexpr char kStageExtension[] = "stgkx";

// Record entries exist for courses 1..100 only.
bool HasRecordEntry(int number) { return number >= 1 && number <= kCourseTableSize; }

// An open count after a clear: one past the cleared course, within the
// courses the game is built with and the record can hold.
void OpenNext(std::int32_t& open, int cleared, int built) {
  if (open > cleared) return;
  open = std::clamp(std::min(cleared + 1, built), 1, kCourseTableSize);
}

void EmptyReplayLogs() {
  CurrentReplay.Clear();
  PreviousReplay.Clear();
}

}  // namespace

void PlayScene::AddStageScore() {
  const int before = PlayStatus.TotalScore / 100;
  // Points beyond the counted total can make any percent: the total stops at
  // the ends of its range rather than wrapping round.
  const long long total =
      static_cast<long long>(PlayStatus.TotalScore) + PlayStatus.StagePercent;
  PlayStatus.TotalScore = static_cast<int>(
      std::clamp<long long>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // One life at most, however many hundreds the percent passes.
  if (PlayStatus.TotalScore / 100 > before) {
    PlayStatus.Lives = std::min(PlayStatus.Lives, kMostLives - 1) + 1;
    ShowMessage("1UP!!", 0, false);
  }
  SaveHighScore();
}

void PlayScene::SaveHighScore() {
  if (TestPlayFlag) return;
  switch (PlayMode) {
    case kPlayWorldCourse: {
      const int world = PlayStatus.Course;
      if (!HasRecordEntry(world)) return;
      std::int32_t& best = PlayRecord.BestWorld[world - 1];
      if (PlayStatus.TotalScore < best) return;
      best = PlayStatus.TotalScore;
      WritePlayRecord(PlayRecord);
      return;
    }
    case kPlayHellStages: {
      const int stage = PlayStatus.Stage;
      if (!HasRecordEntry(stage)) return;
      std::int32_t& best = PlayRecord.BestHell[stage - 1];
      if (PlayStatus.StagePercent < best) return;
      best = PlayStatus.StagePercent;
      WritePlayRecord(PlayRecord);
      return;
    }
    case kPlayUserStage:
      if (PlayStatus.TotalScore < CurrentStageFiles.UserStageBestScore) return;
      CurrentStageFiles.UserStageBestScore = PlayStatus.TotalScore;
      WriteStageScore(CurrentStageFiles);
      return;
    default:
      return;
  }
}

int PlayScene::AdvanceStage() {
  switch (PlayMode) {
    case kPlayWorldCourse: {
      const int cleared = PlayStatus.Stage;
      PlayStatus.Stage = NextStage;
      ClearObjects(1);
      std::snprintf(PlayStagePath, sizeof PlayStagePath, "data\\通常%d-%d.%s", PlayStatus.Course,
                    PlayStatus.Stage, kStageExtension);
      if (LoadNewestStageFile(PlayStagePath)) {
        EmptyReplayLogs();
        return kScenePlay;
      }
      // No next stage: the world is finished.
      const int world = PlayStatus.Course;
      if (HasRecordEntry(world)) PlayRecord.WorldCleared[world - 1] = 1;
      OpenNext(PlayRecord.WorldsOpen, world, ConstructionRecord.WorldCount);
      WritePlayRecord(PlayRecord);
      PlayStatus.Stage = cleared;
      return kSceneSelect;
    }
    case kPlayHellStages: {
      const int stage = PlayStatus.Stage;
      if (HasRecordEntry(stage)) PlayRecord.HellCleared[stage - 1] = 1;
      OpenNext(PlayRecord.HellOpen, stage, ConstructionRecord.HellStageCount);
      WritePlayRecord(PlayRecord);
      return kSceneSelect;
    }
    case kPlayUserStage: {
      if (TestPlayFlag) return kSceneEditor;
      if (CurrentStageFiles.UserStageSeriesFlag == 0) return kSceneSelect;
      const int cleared = PlayStatus.Stage;
      PlayStatus.Stage = NextStage;
      if (PlayStatus.Stage > kLastSeriesStage) {
        SaveHighScore();
        return kSceneSelect;
      }
      ClearObjects(1);
      // The series' base is the score path without its closing dot.
      std::string base = CurrentStageFiles.ScorePath;
      if (!base.empty()) base.pop_back();
      const std::string path =
          base + "-" + std::to_string(PlayStatus.Stage) + "." + kStageExtension;
      // A name that does not fit a path buffer is not tried: the series ends
      // there as if the stage were missing.
      if (path.size() < sizeof PlayStagePath) {
        std::memcpy(PlayStagePath, path.c_str(), path.size() + 1);
        if (LoadNewestStageFile(PlayStagePath)) {
          EmptyReplayLogs();
          return kScenePlay;
        }
      }
      SaveHighScore();
      PlayStatus.Stage = cleared;
      return kSceneSelect;
    }
    case kPlayReplay:
      return kScenePlay;  // the replay plays again from its start
    default:
      return kSceneSelect;
  }
}

void PlayScene::ShowMessage(const char* text, int graphic, bool pause) {
  if (text == nullptr || text[0] == '\0') {
    // No text: the banner shows the item's graphic as an icon.
    Banner.Text[0] = '\0';
    Banner.Width = Banner.Height = 0;
    Banner.Graphic = graphic;
    BannerFrames = 0;
    return;
  }
  QueuedMessage m;
  std::size_t n = 0;
  for (std::size_t i = 0; text[i] != '\0' && i < kMessageBytes - 1; ++i) {
    if (text[i] != '\r') m.Text[n++] = text[i];
  }
  m.Text[n] = '\0';
  // Measured as the font measures what it draws.
  const TextExtent e =
      MainFont.cellWidth ? MainFont.MeasureTextFixed(m.Text) : MainFont.MeasureText(nullptr, m.Text);
  m.Width = e.width + 1;
  m.Height = e.height + 1;
  if (pause) {
    m.Graphic = 0;
    MessageQueue.push_back(m);
    return;
  }
  std::memcpy(Banner.Text, m.Text, sizeof Banner.Text);
  Banner.Width = m.Width;
  Banner.Height = m.Height;
  BannerFrames = 0;
}
