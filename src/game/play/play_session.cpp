// The game around the stages: a new game, lives, the time limit, the player's
// death, the clean-up of the play objects, and the scene's checked lists.
#include <algorithm>
#include <stdexcept>

#include "core/frame_timing.hpp"
#include "core/logs.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "stage/stage_globals.hpp"

namespace {

// One above kMostTime, so a counted time, which is cut at 600, never turns into the value that
// switches the limit off.
constexpr int kNoTimeLimit = 601;
constexpr int kMostTime = 600;
constexpr int kFramesPerSecond = 60;

// A bad index is logged and falls back to the first element: index 5 in a list of 3 gives list[0].
// Only an empty list, which has no element to lend, throws. The caller gets a reference into the
// list itself, so its changes reach the list.
template <typename List>
typename List::value_type& CheckedAt(List& list, int index, const char* what) {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    DebugLog(OutOfRangeMessage);
    if (list.empty()) throw std::out_of_range(what);
    return list[0];
  }
  return list[static_cast<std::size_t>(index)];
}

}  // namespace

BodyList::iterator BodyList::Remove(const Actor* body) {
  auto it = std::find(begin(), end(), body);
  // A body that is not listed leaves the list as it was and returns end(). Otherwise the result is
  // the entry after the erased one. Only the pointer goes; the actor itself is not touched.
  if (it == end()) return it;
  return erase(it);
}

QueuedMessage& PlayScene::MessageAt(int index) {
  return CheckedAt(MessageQueue, index, "MessageAt on an empty message queue");
}

BodyList& PlayScene::BodyListAt(int faction) {
  return CheckedAt(BodyLists, faction, "BodyListAt without body lists");
}

AttackList& PlayScene::AttackListAt(int faction) {
  return CheckedAt(AttackLists, faction, "AttackListAt without attack lists");
}

void PlayScene::ClearObjects(int freeStage) {
  // The faction lists point into the containers emptied here.
  EmptyFactionLists();
  FieldGrid().swap(PlayField);
  DestroyObjectList(CharacterList);
  DestroyObjectList(ItemList);
  CurrentReplay.Clear();
  PreviousReplay.Clear();
  if (freeStage != 0) {
    FreeCellTexts(StageGrid, 1);
    FreeCellTexts(UndoGrid, 1);
  }
}

void PlayScene::ResetGame() {
  PlayStatus.Lives = PlayStatus.InitialLives;
  PlayStatus.StagePercent = 0;
  PlayStatus.TotalScore = 0;
  AxisX.Position = 0.0;
  Step = StateFrames = KeyLatch = 0;
  Points = MaxPoints = TimeLeft = 0;
  SwitchBits = ActivationWord = 0;
  MessageQueue.clear();
  Banner = QueuedMessage{};
  BannerFrames = 0;
  // In replay mode the recorded input must survive the reset, because ReplayInput reads its words
  // from CurrentReplay.
  if (PlayMode != kPlayReplay) {
    CurrentReplay.Clear();
    PreviousReplay.Clear();
  }
  if (TestPlayFlag) PlayStatus.Stage = 1;
}

// Lives counts the tries still to be spent: with 1 left the call succeeds and leaves 0, and the
// next call returns false. Test play spends none. The argument is ignored.
bool PlayScene::UseLife(PlayStatusRec*) {
  if (TestPlayFlag) return true;
  if (PlayStatus.Lives < 1) return false;
  --PlayStatus.Lives;
  return true;
}

// Returns true only when this call brings the time to zero or below; a call that changes nothing
// returns false, even if TimeLeft is already 0.
bool PlayScene::TickTime(int change) {
  if (TimeLeft == kNoTimeLimit) return false;
  if (FrameCounter(1, kFramesPerSecond) == 0) return false;
  TimeLeft += change;
  // Without the cut, 598 plus 3 would give 601 and be taken for a stage without a limit.
  if (TimeLeft > kMostTime) {
    TimeLeft = kMostTime;
    return false;
  }
  if (TimeLeft > 0) return false;
  TimeLeft = 0;
  return true;
}

void PlayScene::PlayerDies() {
  PlaySoundGroup(GroupOf(SoundId::Scream), kPlayOnce);
  ThePlayer.Dead = 1;
}

void PlayScene::EmptyFactionLists() {
  BodyLists.assign(kFactions, BodyList{});
  AttackLists.assign(kFactions, AttackList{});
}
