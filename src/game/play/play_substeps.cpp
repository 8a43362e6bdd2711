// The steps of a play frame and of each physics substep, in the order the
// frame runs them.
#include <iterator>

#include "core/input.hpp"
#include "core/logs.hpp"
#include "core/scene_ids.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"

namespace {

// Results of the moves.
constexpr int kDies = 2;
constexpr int kLeavesGrid = 4;  // a character's horizontal move
constexpr int kFellOut = 7;
constexpr int kFlewOut = 8;

// The value a sword strike's animation ends on.
constexpr int kStrikeOver = -4;

bool CrushedBetween(const Actor& a) {
  return (a.ContactLeft && a.ContactRight) || (a.ContactUp && a.ContactDown);
}

}  // namespace

void PlayScene::ApplyKeyLocks() {
  if (ThePlayer.MoveKeysOff) ResetInput(&MainInput);
  if (ThePlayer.ActionKeysOff) ClearButtons(&MainInput);
}

void PlayScene::ApplyKeyLatch() {
  // Buttons held over from a message or the pause menu do nothing until all
  // have been released once.
  if (MainInput.Buttons == 0) {
    KeyLatch = 0;
  } else if (KeyLatch) {
    MainInput.Buttons = 0;
  }
}

bool PlayScene::ReplayInput() {
  if (PlayMode != kPlayReplay) {
    CurrentReplay.Record(InputWord(MainInput));
    return true;
  }
  ResetInput(&MainInput);
  ClearButtons(&MainInput);
  std::uint32_t word = 0;
  if (CurrentReplay.Next(&word) != 0) {
    // The replay is over: it plays again from its start.
    NextScene = kScenePlay;
    Mode = kStateFadeOut;
    return false;
  }
  ApplyInputWord(MainInput, word);
  return true;
}

void PlayScene::AgeHitMemories() {
  ThePlayer.AgeHitMemory();
  // The characters age in ActivateObjects.
}

void PlayScene::ActivateObjects() {
  ThePlayer.Active = 1;
  ActivationWord = 0;
  // One pass does a character's steps 2 to 4 (nothing of one character
  // depends on another's): the list is long, and read once instead of four
  // times.
  for (auto it = CharacterList.begin(); it != CharacterList.end(); ++it) {
    Character& c = *it;
    // The next one's hit memory is asked for early: only its pointer finds
    // it, and the miss then overlaps this character's work.
    if (auto next = std::next(it); next != CharacterList.end()) {
      if (const HitMemory* m = next->Memory.get()) __builtin_prefetch(m);
    }
    c.AgeHitMemory();
    if (!IsFlagActive(c.AppearanceMask)) {
      c.Active = 0;
      c.InView = 0;
    } else {
      c.Active = c.IsOnScreen() ? 1 : 0;
      c.InView = c.ApplySwitch(ActivationWord) ? 1 : 0;
    }
    c.ClearContacts();
    c.SaveBox();
  }
  for (int i = 0; i < ItemCount(ItemList); ++i) {
    Item& item = ItemAt(ItemList, i);
    item.Active = IsFlagActive(item.AppearanceMask) && item.IsOnScreen() ? 1 : 0;
  }
  for (Shot& s : ThePlayer.Shots) s.Active = s.IsOnScreen() ? 1 : 0;
  for (Shot& s : EnemyShots) s.Active = s.IsOnScreen() ? 1 : 0;
}

void PlayScene::ClearContactsAndSaveBoxes() {
  // The characters' part ran in ActivateObjects.
  ThePlayer.ClearContacts();
  ThePlayer.SaveBox();
  ThePlayer.SaveFacing();
}

bool PlayScene::MoveSolidCharacters() {
  if (!UseSolidIndex) return MoveCharacters(true);
  // The solid characters, found without reading the others, in list order;
  // those that come during the pass are at the list's end and follow.
  SolidPass = SolidIndex.SolidPositions(CharacterList);
  const std::size_t before = CharacterList.size();
  std::size_t gone = 0;
  for (CharacterListRec::iterator it : SolidPass) {
    bool erased = false;
    if (!MoveCharacter(it, true, erased)) return false;
    if (erased) ++gone;
  }
  const std::size_t arrived = CharacterList.size() - (before - gone);
  if (arrived == 0) return true;
  auto it = std::prev(CharacterList.end(), static_cast<std::ptrdiff_t>(arrived));
  while (it != CharacterList.end()) {
    bool erased = false;
    if (!MoveCharacter(it, true, erased)) return false;
  }
  return true;
}

bool PlayScene::MoveOtherCharacters() { return MoveCharacters(false); }

// Solid characters move first, as blocks the others meet; the others after
// the player, riding, pushed and crushed by them.
bool PlayScene::MoveCharacters(bool solid) {
  for (auto it = CharacterList.begin(); it != CharacterList.end();) {
    bool erased = false;
    if (!MoveCharacter(it, solid, erased)) return false;
  }
  return true;
}

bool PlayScene::MoveCharacter(CharacterListRec::iterator& it, bool solid, bool& erased) {
  Character& c = *it;
  if (c.IsSolid() != solid || c.Dead || !IsFlagActive(c.AppearanceMask) ||
      !c.SwitchTest(ActivationWord)) {
    ++it;
    return true;
  }
  if (c.UpdateActions(ThePlayer, EnemyShots)) {
    // Killed by its own action: gone at once, without a death animation.
    const int result = KillCharacter(c);
    it = EraseCharacter(it);
    erased = true;
    return result == kGoOn;
  }
  if (!solid && c.Riding) RideCharacter(c, CharacterList);
  bool dying = false;
  bool leaving = false;
  if (c.MoveX() == kLeavesGrid) leaving = true;
  if (CollideBlocksX(c) == kDies) dying = true;
  c.ApplyGravity();
  const int vertical = c.MoveY();
  if (vertical == kFellOut) dying = true;
  if (vertical == kFlewOut) leaving = true;
  if (CollideBlocksY(c) == kDies) dying = true;
  if (!solid) {
    if (CollideSolidCharacters(c, CharacterList) == kDies) dying = true;
    RecheckBlocksX(c);
    RecheckBlocksY(c);
    if (CrushedBetween(c)) dying = true;
  }
  if (dying) {
    PlaySoundGroup(GroupOf(SoundId::Death), kPlayOnce);
    const int result = KillCharacter(c);
    if (result == kStageCleared) {
      it = EraseCharacter(it);
      erased = true;
      return false;
    }
    if (result != kGoOn) return false;
    // It stays, dead, until the display has shown its death.
    ++it;
    return true;
  }
  if (leaving) {
    it = EraseCharacter(it);
    erased = true;
    return true;
  }
  c.DecayHorizontalPush();
  c.DecayVerticalPush();
  ++it;
  return true;
}

bool PlayScene::MovePlayer() {
  Player& p = ThePlayer;
  auto dies = [this] {
    PlayerDies();
    return false;
  };
  ApplyPlayerInput(p, MainInput);
  ApplyBlockEffect(p);
  if (p.Riding) RideCharacter(p, CharacterList);
  p.MoveX();
  KeepInScreenX(p);
  if (CollideBlocksX(p) == kDies) return dies();
  KeepInScreenX(p);
  p.ApplyGravity();
  if (p.MoveY() == kFellOut) return dies();
  if (KeepInScreenY(p) == kDies) return dies();
  if (CollideBlocksY(p) == kDies) return dies();
  if (KeepInScreenY(p) == kDies) return dies();
  if (CollideSolidCharacters(p, CharacterList) == kDies && !p.Dead) {
    DebugLog("Dead1");
    return dies();
  }
  if ((p.ContactLeft || p.ContactRight) && RecheckBlocksX(p) == kDies && !p.Dead) return dies();
  if ((p.ContactUp || p.ContactDown) && RecheckBlocksY(p) == kDies && !p.Dead) return dies();
  if (CrushedBetween(p)) {
    DebugLogF("Quomel.LRUD = %d,%d,%d,%d", p.ContactLeft, p.ContactRight, p.ContactUp,
              p.ContactDown);
    p.RestoreBox();
    DebugLog("Dead4");
    return dies();
  }
  p.DecayHorizontalPush();
  p.DecayVerticalPush();
  return true;
}

void PlayScene::MovePlayerShots() { MoveShots(ThePlayer.Shots, true); }

void PlayScene::MoveEnemyShots() { MoveShots(EnemyShots, false); }

void PlayScene::MoveShots(ShotList& shots, bool swordTest) {
  for (auto it = shots.begin(); it != shots.end();) {
    Shot& s = *it;
    bool remove = s.Update(ThePlayer);
    if (!remove) {
      s.ApplyGravity();
      remove = s.MoveY() == kFellOut;
    }
    if (!remove) {
      s.MoveX();
      remove = s.IsOutOfRange();
    }
    if (!remove) {
      if (!s.IsShot) {
        remove = swordTest && s.Anim.Cursor.CurrentValue() == kStrikeOver;
      } else {
        remove = s.HitsBlock();
      }
    }
    if (remove) {
      AttackListAt(s.Page.Faction).Remove(&s);
      it = shots.erase(it);
    } else {
      ++it;
    }
  }
}

bool PlayScene::HandleResult(int result) {
  switch (result) {
    case kGoOn:
      return true;
    case kStageCleared:
      Mode = kStateClearTally;
      return false;
    case kPlayerDies:
      PlayerDies();
      return false;
    case kShowMessage:
      Mode = kStateMessages;
      return false;
    default:
      return true;
  }
}

CharacterListRec::iterator PlayScene::EraseCharacter(CharacterListRec::iterator it) {
  BodyListAt(it->Faction).Remove(&*it);
  return CharacterList.erase(it);
}
