// The head-up display: the top bar (course, stage, score, points, hit points,
// flight, lives), the time left with its last-seconds count, and the banner
// above the player.
#include "core/frame_timing.hpp"
#include "core/sound.hpp"
#include "game/game_globals.hpp"
#include "game/play/play_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "gfx/font.hpp"
#include "gfx/widgets.hpp"
#include "stage/stage_globals.hpp"

namespace {

constexpr int kFont16Sheet = 3;
constexpr int kFont10Sheet = 4;
constexpr int kItemSheet = 24;
constexpr int kAccessorySheet = 26;
constexpr int kWindowSheet = 27;
constexpr int kFontSPSheet = 29;

constexpr int kNoTimeLimit = 601;
constexpr int kCountFrom = 20;  // the last seconds count aloud
constexpr int kBannerFrames = 120;
constexpr int kGaugeWidth = 50;
constexpr int kLowGauge = 16;  // at this width or less the fill turns to its low picture

SD* Sheet(int slot) { return &SurfaceSlots[slot]; }

void Text16(SD* target, int x, int y, const char* format, int value) {
  DrawBitmapTextF(target, x, y, 16, 16, Sheet(kFont16Sheet), format, value);
}
void Text10(SD* target, int x, int y, const char* format, int value) {
  DrawBitmapTextF(target, x, y, 10, 10, Sheet(kFont10Sheet), format, value);
}

// The gauge fill in pixels: hit points of the maximum on 50 pixels. A maximum
// of 0 (only a file brings one) fills nothing.
int GaugeFill(int hp, int maxHp) {
  if (maxHp == 0) return 0;
  return static_cast<int>(static_cast<long long>(hp) * kGaugeWidth / maxHp);
}

}  // namespace

void PlayScene::DrawHud(SD* target) {
  SD* accessory = Sheet(kAccessorySheet);
  DrawWindow(target, 1, 1, 638, 20, Sheet(kWindowSheet), 1, 31);
  if (PlayMode == kPlayWorldCourse) {
    Text10(target, 8, 1, "^ﾜｰﾙﾄﾞ@ %d", PlayStatus.Course);
    Text10(target, 8, 11, "^ｽﾃｰｼﾞ@ %d", PlayStatus.Stage);
  } else {
    Text16(target, 8, 3, "^ｽﾃｰｼﾞ@ %d", PlayStatus.Stage);
  }
  if (PlayMode == kPlayUserStage && !TestPlayFlag) {
    Text10(target, 152, 1, "^ｽｺｱ@ %dP", PlayStatus.TotalScore);
    Text10(target, 152, 11, "^ﾊｲｽｺｱ@ %dP", CurrentStageFiles.UserStageBestScore);
  } else {
    Text16(target, 152, 3, "^ｽｺｱ@ %dP", PlayStatus.TotalScore);
  }
  DDBlt(&BackBuffer, 296, 3, 16, 16, accessory, 112, 32, 1);
  DrawBitmapTextF(target, 312, 3, 16, 16, Sheet(kFont16Sheet), "%d/%d", Points, MaxPoints);
  DrawBitmapText(target, 456, 3, 16, 16, Sheet(kFont16Sheet), "HP");
  DDBlt(target, 488, 3, kGaugeWidth, 16, accessory, 0, 64, 1);
  const int maxHp = ThePlayer.Definition.HitPoints;
  const int fill = GaugeFill(ThePlayer.Hp, maxHp);
  DDBlt(target, 488, 3, fill, 16, accessory, 0, fill > kLowGauge ? 80 : 96, 1);
  if (maxHp != kNoHitPoints) Text10(target, 488, 6, "%d", ThePlayer.Hp);
  DDBlt(&BackBuffer, 554, 3, 16, 16, accessory, ThePlayer.Definition.Flight * 16, 32, 1);
  DDBlt(target, 586, 3, 16, 16, accessory, 96, 0, 1);
  Text16(target, 602, 3, "%d", PlayStatus.Lives);
}

void PlayScene::DrawTime(SD* target, int playing) {
  if (TimeLeft == kNoTimeLimit) return;
  DrawNumber(target, 272, 24, 32, 32, Sheet(kFontSPSheet), 192, 288, 1, TimeLeft, 3, 1);
  // Once a second, just after the tick, while the play moves.
  if (TimeLeft >= 1 && TimeLeft <= kCountFrom && FrameCounter(2, 0) == 1 && playing) {
    PlaySoundGroup(GroupOf(SoundId::Count), kPlayOnce);
  }
}

void PlayScene::DrawBanner(SD* target, Player& player) {
  if (BannerFrames >= kBannerFrames) return;
  const DrawBox& box = player.Anim.Box;
  if (Banner.Text[0] != '\0') {
    const int x = box.Left + box.SpriteWidth / 2 - Banner.Width / 2;
    const int y = box.Top - Banner.Height - 3;
    DrawWindow(target, x, y, Banner.Width, Banner.Height, Sheet(kWindowSheet), 1, 31);
    MainFont.DrawText(target, x + 1, y + 1, Banner.Text, 0);
  } else if (Banner.Graphic != 0) {
    const int g = Banner.Graphic;
    DDBlt(target, box.Left + box.SpriteWidth / 2 - 8, box.Top - 19, 16, 16, Sheet(kItemSheet),
          ((g / 13) + 8) * 32, (g % 13) * 16, 1);
  }
  ++BannerFrames;
}
