// What the play scene shows, in the order it is drawn: the field, the figures,
// the items, the shots, the darkness, the head-up display, the START picture
// and the Space-key hint. Drawing also moves play on (the end of the player's
// death, finished characters leaving, animation ticks off screen, the
// counters), so it runs whether or not a display exists.
#include "core/anim_cursor.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/sprite_batch.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr int kFontSPSheet = 29;
constexpr int kFont16Sheet = 3;
constexpr int kStartFrames = 50;

}  // namespace

void PlayScene::DrawPlay(int frozen, int playing) {
  SD* target = &BackBuffer;
  DrawBackground(target);
  DrawBlocks(target, 0);
  // The player's end of death may set the stage up again here: every later
  // step reads the lists afresh.
  if (ThePlayer.Definition.Layer == 0) DrawPlayer(frozen);
  DrawItems(frozen, false);
  DrawCharacters(frozen, false);
  DrawMarkers(target, CharacterList, 0);
  DrawShots(EnemyShots, frozen, false);
  DrawShots(ThePlayer.Shots, frozen, ThePlayer.Dead != 0);
  DrawBlocks(target, 1);
  if (ThePlayer.Definition.Layer != 0) DrawPlayer(frozen);
  DrawCharacters(frozen, true);
  DrawMarkers(target, CharacterList, 1);
  DrawLightMask(ThePlayer, target);
  DrawHud(target);
  DrawTime(target, playing);
  DrawBanner(target, ThePlayer);
  if (StateFrames < kStartFrames) {
    ++StateFrames;
    DDBlt(target, 288, 224, 64, 32, &SurfaceSlots[kFontSPSheet], 192, 160, 1);
  }
  DrawHint(true);
  CyclePalette();
}

void PlayScene::DrawFrozen(int frozen, int playing) {
  SD* target = &BackBuffer;
  DrawBackground(target);
  if (Mode == kStatePaused && ConstructionRecord.HideFieldWhilePaused != 0) return;
  DrawBlocks(target, 0);
  if (ThePlayer.Definition.Layer == 0) DrawPlayerStill(frozen);
  DrawItems(frozen, true);
  for (Character& c : CharacterList) {
    if (c.Definition.Layer == 0) DrawCharacterStill(c, frozen);
  }
  DrawMarkers(target, CharacterList, 0);
  DrawShots(EnemyShots, frozen, false);
  DrawShots(ThePlayer.Shots, frozen, ThePlayer.Dead != 0);
  DrawBlocks(target, 1);
  if (ThePlayer.Definition.Layer != 0) DrawPlayerStill(frozen);
  for (Character& c : CharacterList) {
    if (c.Definition.Layer != 0) DrawCharacterStill(c, frozen);
  }
  DrawMarkers(target, CharacterList, 1);
  DrawLightMask(ThePlayer, target);
  DrawHud(target);
  DrawTime(target, playing);
  DrawBanner(target, ThePlayer);
  DrawHint(false);
  CyclePalette();
}

void PlayScene::DrawPlayer(int frozen) {
  ThePlayer.UpdateScreenBox();
  if (ThePlayer.Dead == 0) {
    ThePlayer.Draw(&BackBuffer, frozen != 0);
    ThePlayer.DrawHpBar(&BackBuffer);
    return;
  }
  if (!ThePlayer.DrawDeath(&BackBuffer, frozen != 0)) return;
  // The death has been shown: the stage again, or the game is over. A
  // played-back replay costs no life.
  if (PlayMode == kPlayReplay || UseLife(&PlayStatus)) {
    SetStage(StageHeader, StageGrid, CharacterList, ItemList);
    Mode = kStateStageIntro;
  } else {
    Mode = kStateGameOver;
  }
}

bool PlayScene::DrawCharacter(Character& c, int frozen) {
  if (c.Dead != 0) {
    c.UpdateScreenRect();
    return c.DrawDeath(&BackBuffer, frozen != 0);
  }
  if (c.Active == 0) {
    // Off screen it keeps its animation going while its group runs.
    if (c.SwitchTest(ActivationWord)) {
      c.UpdateScreenRect();
      c.Anim.Cursor.Advance();
    }
    return false;
  }
  c.UpdateScreenRect();
  if (c.Transparent != 0) {
    c.Anim.Cursor.Advance();
  } else {
    c.Draw(&BackBuffer, frozen != 0);
  }
  c.DrawHpBar(&BackBuffer);
  return false;
}

void PlayScene::DrawPlayerStill(int frozen) {
  if (ThePlayer.Dead != 0) return;
  ThePlayer.UpdateScreenBox();
  ThePlayer.Draw(&BackBuffer, frozen != 0);
  ThePlayer.DrawHpBar(&BackBuffer);
}

void PlayScene::DrawCharacterStill(Character& c, int frozen) {
  if (c.Transparent != 0 || !IsFlagActive(c.AppearanceMask) || !c.IsOnScreen()) return;
  c.UpdateScreenRect();
  // A dead one keeps its last death picture; only the moving display removes it.
  if (c.Dead != 0) {
    c.DrawDeath(&BackBuffer, frozen != 0);
    return;
  }
  c.Draw(&BackBuffer, frozen != 0);
  c.DrawHpBar(&BackBuffer);
}

void PlayScene::DrawItems(int frozen, bool byAppearance) {
  BeginSpriteBatch(0);
  for (int i = 0; i < ItemCount(ItemList); ++i) {
    Item& item = ItemAt(ItemList, i);
    // Playing shows the items on screen; the still field every item that
    // exists.
    const bool shown = byAppearance ? IsFlagActive(item.AppearanceMask) : item.Active != 0;
    if (!shown || item.Data.Transparent != 0) continue;
    item.UpdateScreenRect();
    item.Draw(&BackBuffer, frozen != 0);
  }
  FlushSpriteBatch();
}

void PlayScene::DrawCharacters(int frozen, bool frontLayer) {
  for (auto it = CharacterList.begin(); it != CharacterList.end();) {
    if ((it->Definition.Layer != 0) != frontLayer || !DrawCharacter(*it, frozen)) {
      ++it;
      continue;
    }
    // The death has been shown: the character leaves its faction and the list.
    BodyListAt(it->Faction).Remove(&*it);
    it = CharacterList.erase(it);
  }
}

void PlayScene::DrawShots(ShotList& shots, int frozen, bool skipStrikes) {
  BeginSpriteBatch(0);
  for (Shot& s : shots) {
    if (!s.IsOnScreen() || (skipStrikes && s.IsShot == 0)) continue;
    s.UpdateScreenRect();
    s.Draw(&BackBuffer, frozen != 0);
  }
  FlushSpriteBatch();
}

void PlayScene::DrawHint(bool replayHint) {
  const char* text = nullptr;
  if (replayHint && PlayMode == kPlayReplay) {
    text = "^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ﾀｲﾄﾙ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ";
  } else if (TestPlayFlag) {
    text = "^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ｴﾃﾞｨｯﾄ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ";
  }
  if (text) DrawBitmapText(&BackBuffer, 144, 456, 16, 16, &SurfaceSlots[kFont16Sheet], text);
}
