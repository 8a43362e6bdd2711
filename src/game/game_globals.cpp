/*
 * Defines the game's shared state and two ways of dropping it: FreePlayObjects lets go of what a
 * stage is played on, and ResetGameGlobals clears the settings, replays and counters as well.
 */
#include "game/game_globals.hpp"

#include "game/play/play_scene.hpp"

int PlayMode = 0;
int TestPlayFlag = 0;
PlayStatusRec PlayStatus;
char PlayStagePath[kPathBytes] = {};
ReplayLog CurrentReplay;
ReplayLog PreviousReplay;
SelectMenuMemoryRec SelectMenuMemory;
PlayScene* CurrentPlayScene = nullptr;

Player ThePlayer;
FieldGrid PlayField;
CharacterListRec CharacterList;
ItemListRec ItemList;
PlayDisplayCountersRec PlayDisplayCounters;

void FreePlayObjects() {
  DestroyObjectList(ItemList);
  // The old grid moves into the temporary and dies with it, storage included.
  FieldGrid().swap(PlayField);
  ThePlayer = Player();
  DestroyObjectList(CharacterList);
}

void ResetGameGlobals() {
  PlayMode = 0;
  TestPlayFlag = 0;
  PlayStatus = PlayStatusRec{};
  PlayStagePath[0] = '\0';
  CurrentReplay = ReplayLog{};
  PreviousReplay = ReplayLog{};
  SelectMenuMemory = SelectMenuMemoryRec{};
  CurrentPlayScene = nullptr;
  PlayDisplayCounters = PlayDisplayCountersRec{};
  FreePlayObjects();
}
