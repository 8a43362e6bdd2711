#include "game/game_globals.hpp"

int PlayMode = 0;
int TestPlayFlag = 0;
PlayStatusRec PlayStatus;
char PlayStagePath[kPathBytes] = {};
ReplayLog CurrentReplay;
ReplayLog PreviousReplay;

Player ThePlayer;
FieldGrid PlayField;
CharacterListRec CharacterList;
ItemListRec ItemList;

void FreePlayObjects() {
  DestroyObjectList(ItemList);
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
  FreePlayObjects();
}
