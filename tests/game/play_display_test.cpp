// Where the play display takes its pictures from and where it puts them, on a
// display whose sheets name every pixel's origin: the background tiles, the
// blocks, the markers, the gauge, the time, the START picture, the hints, the
// stage title, the clear and game-over screens, the message box; and the
// surfaces it makes: the play sheets and the darkness overlay; and the 8-bit
// palette cycling.
#include <algorithm>
#include <array>
#include <vector>

#include "core/frame_timing.hpp"
#include "core/input.hpp"
#include "core/menu_cursor.hpp"
#include "game/play_display_fixture.hpp"
#include "gfx/fade.hpp"
#include "gfx/palette.hpp"
#include "platform/ddraw_device.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/window.hpp"

namespace {

using kztest::CodedSheet;
using kztest::SourcePixel;

// Passed as the buttons of Frame to dismiss a message.
constexpr std::uint16_t kDecide = 1;

// Packs a palette colour in the order that PixelOf gives after masking with 0xFFFFFF, so the two
// can be compared directly.
std::uint32_t Rgb(const plat::RgbQuad& q) {
  return static_cast<std::uint32_t>(q.rgbRed) << 16 | static_cast<std::uint32_t>(q.rgbGreen) << 8 |
         q.rgbBlue;
}

// Tests here build a stage, bring the scene to a state, draw either through Frame or by calling
// one Draw method, and then ask the back buffer which sheet and which pixel each spot came from.
class PlayPicturesTest : public kztest::PlayDisplayTest {
 protected:
  // Lets the space key go wherever the test ended, before the base class takes the rest down, so
  // no held key is left behind.
  void TearDown() override {
    plat::fake::Input().Release(plat::VK_SPACE);
    kztest::PlayDisplayTest::TearDown();
  }

  // A 32 x 15 stage, the player standing on a floor at the left.
  void FloorStage() {
    // NewPlayStage comes first because the player and the blocks are put into the stage it makes.
    // The floor fills row 13, directly under the player's row 12.
    NewPlayStage(32, 15);
    PutPlayer(4, 12);
    for (int c = 0; c < 32; ++c) PutBlock(c, 13);
  }
  static SourcePixel Sp(int x, int y) { return From(kztest::kCodedFontSP, x, y); }
  static bool IsFontSP(const SourcePixel& p) { return p.sheet == kztest::kCodedFontSP; }
  // Jumps straight into a state. Step has to go back to 0 as well, or the new state would start at
  // the step the old one had reached.
  static void Into(int state) {
    Live().Mode = state;
    Live().Step = 0;
  }
  // Takes messages off the queue up to the first WM_CLOSE, so a second call does not find the same
  // message again.
  static bool CloseWasPosted() {
    plat::Message msg;
    while (plat::PeekMessage(&msg)) {
      if (msg.message == plat::WM_CLOSE) return true;
    }
    return false;
  }
};

// What a frame leaves of the play, whether or not it could be drawn.
struct PlayTrace {
  // Equality compares every field, but the printed form below leaves out the lives, the key latch,
  // the palette counters, the characters and the sound flag; a mismatch in one of those prints two
  // lines that look alike.
  int mode, step, stateFrames, timeLeft, bannerFrames, keyLatch, lives;
  int blink, paletteFrames, paletteStep, deathCounter;
  std::size_t words, characters;
  bool counted;
  bool operator==(const PlayTrace&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PlayTrace& t) {
  return os << "mode " << t.mode << "." << t.step << " frames " << t.stateFrames << " time "
            << t.timeLeft << " banner " << t.bannerFrames << " blink " << t.blink << " death "
            << t.deathCounter << " words " << t.words;
}

TEST_F(PlayPicturesTest, AHeadlessRunEndsEveryFrameInTheSameState) {
  // Both runs must start from identical state, so the scenes go first, then the globals, timing,
  // input, cursor and fade are reset, and only then is the stage built.
  auto run = [this] {
    kztest::DestroyScenes();
    ResetGameGlobals();
    ResetFrameTiming();
    ResetInputState();
    ResetMenuCursor();
    ResetFadeState();
    FloorStage();
    PutCharacter(15, 12);
    Cell(15, 12).Item.Graphic = 14;
    // A short time limit makes the time run out well within the 900 frames, so the trace also
    // covers the death and the restart.
    StageHeader.TimeLimit = 8;
    PlayStatus.InitialLives = 2;
    CurrentScene = kScenePlay;
    SceneEntryKind = kSceneSelect;
    std::vector<PlayTrace> trace;
    for (int frame = 1; frame <= 900; ++frame) {
      std::uint16_t buttons = 0;
      // Puts a message into the running game by hand: it is both queued and set as the current
      // banner, and the mode is switched with its step at 0.
      if (frame == 150) {
        QueuedMessage m;
        std::snprintf(m.Text, sizeof m.Text, "%s", "message");
        m.Width = 60;
        m.Height = 17;
        Live().MessageQueue.push_back(m);
        Live().Banner = m;
        Live().BannerFrames = 0;
        Live().Mode = kStateMessages;
        Live().Step = 0;
      }
      // The button comes at 160 and 175, with a press of the space key between them at 170, so the
      // trace includes both kinds of input.
      if (frame == 160 || frame == 175) buttons = kDecide;
      if (frame == 170) plat::fake::Input().Press(plat::VK_SPACE);
      if (frame == 171) plat::fake::Input().Release(plat::VK_SPACE);
      // Holds right in two frames of every three, which makes the player move and stop repeatedly.
      Frame(frame % 3 ? kDirRight : 0, buttons);
      const PlayScene& p = Live();
      trace.push_back(PlayTrace{p.Mode, p.Step, p.StateFrames, p.TimeLeft, p.BannerFrames,
                                p.KeyLatch, PlayStatus.Lives, PlayDisplayCounters.MarkerBlink,
                                PlayDisplayCounters.PaletteFrames, PlayDisplayCounters.PaletteStep,
                                ThePlayer.DeathCounter, CurrentReplay.Words.size(),
                                CharacterList.size(), Played(SoundId::Count)});
    }
    return trace;
  };
  const std::vector<PlayTrace> drawn = run();
  // The run goes through the time-out, the death and the restart.
  EXPECT_NE(std::find_if(drawn.begin(), drawn.end(),
                         [](const PlayTrace& t) { return t.deathCounter == 80; }),
            drawn.end());
  EXPECT_EQ(drawn.back().lives, 0);
  // From here on there is no display, so the second run has to advance all of its counters without
  // drawing.
  DDRelease();
  const std::vector<PlayTrace> headless = run();
  // The lengths must agree before headless is indexed by drawn's size. The loop then stops at the
  // first frame that differs, since later ones would only follow from it.
  ASSERT_EQ(headless.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    ASSERT_EQ(headless[i], drawn[i]) << "frame " << i + 1;
  }
}

TEST_F(PlayPicturesTest, TheBackgroundTilesUnderTheCamera) {
  // Replaces the fixture's 640 x 480 background before EnterPlay loads it. A size of 100 x 70
  // divides neither side of the screen, so cut tiles appear at the edges.
  WriteCoded("Back_Grass", kztest::kCodedBackground, 100, 70);
  NewPlayStage(32, 30);
  PutPlayer(4, 20);
  EnterPlay();
  struct Case {
    double x, y;
    int firstX, firstY;  // the source of the screen's top left
  };
  const Case cases[] = {
      // ox = 642 - 16 x 32 = 130, oy = 365 - 10 x 32 = 45: the first tile is
      // 70 wide from x 30, the first row 25 high from y 45.
      {642.7, 365.2, 30, 45},
      // A view beside the stage (ox -112): the tiles still meet.
      {400.0, 300.0, 88, 50},
  };
  // In the second case the offsets are negative and must wrap upwards: 400 - 512 = -112 gives -112
  // + 200 = 88, and 300 - 320 = -20 gives 50.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Live().AxisX.Position = c.x;
    Live().AxisY.Position = c.y;
    ClearBackBuffer();
    Live().DrawBackground(&BackBuffer);
    const Screen s = Snapshot();
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const SourcePixel want =
            From(kztest::kCodedBackground, (x + c.firstX) % 100, (y + c.firstY) % 70);
        // Every wrong pixel is counted but only the first is reported, since a shifted tile could
        // otherwise print up to 307200 failures.
        if (s.At(x, y) != want && wrong++ == 0)
          ADD_FAILURE() << x << "," << y << ": " << s.At(x, y);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // Without a background nothing is drawn (and nothing divides by its size).
  DDReleaseSurface(&SurfaceSlots[30]);
  // Slot 30 held the background. The clear colour decodes to no sheet, so any tile drawn now would
  // show.
  ClearBackBuffer();
  Live().DrawBackground(&BackBuffer);
  EXPECT_EQ(At(0, 0).sheet, kztest::kNoSheet);
}

TEST_F(PlayPicturesTest, BlocksComeFromTheirColumnOfThirteenUnderTheCamera) {
  NewPlayStage(32, 15);
  PutPlayer(4, 12);
  EnterPlay();
  // Grid row 12; camera x 530 puts grid column 17 at screen x 14, and y 284
  // puts row 12 at screen y 100.
  GridBlock(17, 12).Graphic = 14;
  // The sheet holds columns of 13 blocks: 51 = 3 x 13 + 12, so the picture starts at x 96, y 384.
  // In the same way 14 gives column 1, row 1, which is (32, 32).
  GridBlock(18, 12).Graphic = 51;
  FieldCell& front = GridBlock(19, 12);
  front.Graphic = 5;
  front.Layer = 1;
  GridBlock(20, 12).Transparent = 1;
  FieldCell& switched = GridBlock(21, 12);
  // A block with a switch mask stays hidden until the matching bit is set in SwitchBits, as it is
  // further down.
  switched.Graphic = 7;
  switched.SwitchMask = 1;
  // The fractions must be cut off, not rounded: 544 - 530 = 14, while 531 would put the block at x
  // 13, which is checked to be empty.
  Live().AxisX.Position = 530.9;
  Live().AxisY.Position = 284.5;
  ClearBackBuffer();
  Live().DrawBlocks(&BackBuffer, 0);
  EXPECT_EQ(At(14, 100), From(kztest::kCodedBlock, 32, 32));
  EXPECT_EQ(At(45, 131), From(kztest::kCodedBlock, 63, 63));
  EXPECT_EQ(At(13, 100).sheet, kztest::kNoSheet);
  EXPECT_EQ(At(14, 99).sheet, kztest::kNoSheet);
  EXPECT_EQ(At(46, 100), From(kztest::kCodedBlock, 96, 384));
  EXPECT_EQ(At(78, 100).sheet, kztest::kNoSheet) << "layer 1";
  EXPECT_EQ(At(110, 100).sheet, kztest::kNoSheet) << "transparent";
  EXPECT_EQ(At(142, 100).sheet, kztest::kNoSheet) << "switched off";
  // Draws on top of the first result without clearing, which is enough because the spot at x 78
  // was still empty.
  Live().DrawBlocks(&BackBuffer, 1);
  EXPECT_EQ(At(78, 100), From(kztest::kCodedBlock, 0, 160));
  Live().SwitchBits = 1;
  Live().DrawBlocks(&BackBuffer, 0);
  EXPECT_EQ(At(142, 100), From(kztest::kCodedBlock, 0, 224));
}

TEST_F(PlayPicturesTest, MarkersBlinkAboveCharactersThatCarryAnItem) {
  FloorStage();
  PutCharacter(15, 12);
  Cell(15, 12).Item.Graphic = 14;
  PutCharacter(18, 12);  // carries nothing
  EnterPlay();
  // front and back below are only two different characters if the list holds exactly these two.
  ASSERT_EQ(CharacterList.size(), 2u);
  // The scene has already run by now, so the counter is set back to make the frame numbers below
  // count from a known point.
  PlayDisplayCounters.MarkerBlink = 0;
  for (int frame = 1; frame <= 80; ++frame) {
    SCOPED_TRACE(frame);
    Frame();
    const DrawBox& a = CharacterList.front().Anim.Box;
    const DrawBox& b = CharacterList.back().Anim.Box;
    // Half the character's width in, less a quarter of the item's; half the
    // item's height above. A character without an item has an item of size 0.
    const SourcePixel carried = At(a.Left + 16 - 8, a.Top - 16);
    const SourcePixel none = At(b.Left + 16, b.Top);
    // The first picture shows in frames 33 to 40 and the second, 16 pixels further right in the
    // sheet, in 41 to 48. After a pause the first returns in frame 80, 47 frames after it began.
    if (frame >= 33 && frame <= 40) {
      EXPECT_EQ(carried, From(kztest::kCodedItem, 288, 16));
      EXPECT_EQ(none, From(kztest::kCodedItem, 256, 0));
    } else if (frame >= 41 && frame <= 48) {
      EXPECT_EQ(carried, From(kztest::kCodedItem, 304, 16));
      EXPECT_EQ(none, From(kztest::kCodedItem, 272, 0));
    } else if (frame == 80) {
      EXPECT_EQ(carried, From(kztest::kCodedItem, 288, 16));
    } else {
      EXPECT_NE(carried.sheet, kztest::kCodedItem);
      EXPECT_NE(none.sheet, kztest::kCodedItem);
    }
  }
}

TEST_F(PlayPicturesTest, TheGaugeFillsByHitPointsOfTheMaximum) {
  struct Case {
    int hp, maxHp, width, row;
  };
  // The width is 50 x hp / maximum, cut to whole pixels: 7 of 20 gives 17.5, so 17. The row of the
  // picture depends on the share left: 35 % still uses row 80, while 32 % uses row 96.
  const Case cases[] = {
      {7, 20, 17, 80},  {6, 20, 15, 96}, {16, 50, 16, 96},
      {20, 20, 50, 80}, {5, 0, 0, 0},  // a maximum of 0 (only a file has one) fills nothing
  };
  FloorStage();
  EnterPlay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp * 100 + c.maxHp);
    ThePlayer.Hp = c.hp;
    ThePlayer.Definition.HitPoints = static_cast<std::uint8_t>(c.maxHp);
    ClearBackBuffer();
    Live().DrawHud(&BackBuffer);
    if (c.width > 0) {
      EXPECT_EQ(At(488, 17), From(kztest::kCodedAccessory, 0, c.row + 14));
      EXPECT_EQ(At(488 + c.width - 1, 17), From(kztest::kCodedAccessory, c.width - 1, c.row + 14));
    }
    if (c.width < 50) {
      // The next column must already be the empty gauge, whose picture starts at row 64: 64 + 14 =
      // 78.
      EXPECT_EQ(At(488 + c.width, 17), From(kztest::kCodedAccessory, c.width, 78));
    }
  }
  // The number over the gauge, unless the player has no hit points.
  ThePlayer.Hp = 7;
  ThePlayer.Definition.HitPoints = 20;
  Live().DrawHud(&BackBuffer);
  // The font has 16 characters to a row in code order: "7" is 55 = 3 x 16 + 7, so column 7 and row
  // 3 of 10 pixels each.
  EXPECT_EQ(At(488, 6), From(kztest::kCodedFont10, 70, 30));
  // A maximum of 255 stands for no hit points. The buffer is not cleared, so this also shows that
  // the gauge's picture covers the digit drawn just before.
  ThePlayer.Definition.HitPoints = 255;
  Live().DrawHud(&BackBuffer);
  EXPECT_EQ(At(488, 6).sheet, kztest::kCodedAccessory);
}

TEST_F(PlayPicturesTest, TheTimeIsCentredInThreeDigits) {
  FloorStage();
  EnterPlay();
  struct Case {
    int time;
    std::array<int, 3> digits;  // at x 272, 304, 336; -1 none
  };
  // Each digit is 32 wide and the group is centred on x 320: one digit starts at 304, three start
  // at 272. A time of 601 draws nothing.
  const Case cases[] = {
      {5, {-1, 5, -1}},
      {42, {-1, -1, -1}},
      {123, {1, 2, 3}},
      {601, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Live().TimeLeft = c.time;
    ClearBackBuffer();
    Live().DrawTime(&BackBuffer, 0);
    for (int i = 0; i < 3; ++i) {
      const SourcePixel p = At(272 + 32 * i, 24);
      if (c.digits[static_cast<std::size_t>(i)] < 0) {
        // The two digits of 42 lie across these three probes, so this case is left to the checks
        // after the loop.
        if (c.time != 42) {
          EXPECT_EQ(p.sheet, kztest::kNoSheet) << i;
        }
      } else {
        EXPECT_EQ(p, Sp(192 + 32 * c.digits[static_cast<std::size_t>(i)], 288)) << i;
      }
    }
  }
  // Two digits sit half a digit in: from x 288.
  Live().TimeLeft = 42;
  ClearBackBuffer();
  Live().DrawTime(&BackBuffer, 0);
  EXPECT_EQ(At(288, 24), Sp(192 + 4 * 32, 288));
  EXPECT_EQ(At(320, 24), Sp(192 + 2 * 32, 288));
  EXPECT_EQ(At(287, 24).sheet, kztest::kNoSheet);
}

TEST_F(PlayPicturesTest, TheStagesTitleShowsForSeventyNineCalls) {
  // Each kind of stage has its own title layout, so the scene is destroyed and entered afresh for
  // both.
  for (int user : {0, 1}) {
    SCOPED_TRACE(user);
    kztest::DestroyScenes();
    FloorStage();
    PlayMode = user ? kPlayUserStage : kPlayWorldCourse;
    PlayStatus.Stage = 3;
    CurrentScene = kScenePlay;
    SceneEntryKind = kSceneSelect;
    // The first sixteen frames after entry belong to the way in; the assertion makes sure that
    // call 1 below is the first of the intro.
    for (int update = 1; update <= 16; ++update) Frame();
    ASSERT_EQ(Live().Mode, kStateStageIntro);
    for (int call = 1; call <= 80; ++call) {
      SCOPED_TRACE(call);
      Frame();
      const bool shown = call <= 79;
      if (user) {
        // Comparing the match itself with shown also requires the title to be gone in call 80, the
        // one that switches to play.
        EXPECT_EQ(At(210, 224) == Sp(192, 128), shown);
        EXPECT_EQ(At(322, 224) == Sp(320, 128), shown);
        EXPECT_EQ(At(402, 224) == Sp(192 + 3 * 32, 288), shown);
      } else {
        EXPECT_EQ(At(256, 224) == Sp(192, 128), shown);
        EXPECT_EQ(At(384, 224) == Sp(192 + 3 * 32, 288), shown);
      }
    }
    EXPECT_EQ(Live().Mode, kStatePlaying);
  }
}

TEST_F(PlayPicturesTest, StartShowsInTheFirstFiftyPlayFramesAndHintsInReplayAndTestPlay) {
  struct Case {
    int playMode, testPlay;
    bool inPlay, inPause;
  };
  const Case cases[] = {
      {kPlayWorldCourse, 0, false, false},
      {kPlayReplay, 0, true, false},
      {kPlayUserStage, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playMode);
    kztest::DestroyScenes();
    FloorStage();
    PlayMode = c.playMode;
    TestPlayFlag = c.testPlay;
    // A replay takes its input from these words; ten thousand empty ones outlast the frames played
    // here, so it does not end early.
    CurrentReplay.Words.assign(10000, 0);
    EnterPlay();
    for (int frame = 1; frame <= 51; ++frame) {
      Frame();
      // Checks only the first and last frames in which START is due; the line after the loop then
      // sees frame 51 without it.
      if (frame == 1 || frame == 50) {
        EXPECT_EQ(At(288, 224), Sp(192, 160)) << frame;
      }
    }
    EXPECT_FALSE(IsFontSP(At(288, 224)));
    // In Shift-JIS this character is 189 = 11 x 16 + 13, so x is 13 x 16 = 208 and y is 11 x 16 =
    // 176.
    const SourcePixel hint = From(kztest::kCodedFont16, 208, 176);  // the first glyph, "ｽ"
    // The same spot is read in play and in pause: a replay shows its hint only in play, test play
    // in both, a normal course in neither.
    EXPECT_EQ(At(144, 456) == hint, c.inPlay);
    plat::fake::Input().Press(plat::VK_SPACE);
    Frame();
    plat::fake::Input().Release(plat::VK_SPACE);
    Frame();
    ASSERT_EQ(Live().Mode, kStatePaused);
    EXPECT_EQ(At(144, 456) == hint, c.inPause);
  }
}

TEST_F(PlayPicturesTest, TheClearCardSpinsThenStandsThenShowsTheRate) {
  FloorStage();
  EnterPlay();
  PlayStatus.StagePercent = 77;
  Into(kStateClearScreen);
  // The card's left and right edges in row 230.
  auto edges = [] {
    const Screen s = Snapshot();
    int left = -1, right = -1;
    for (int x = 200; x < 440; ++x) {
      if (!IsFontSP(s.At(x, 230))) continue;
      if (left < 0) left = x;
      right = x;
    }
    return std::pair<int, int>{left, right};
  };
  // The insets follow from the full width: 15 pixels in gives 256 + 15 = 271 and 383 - 15 = 368,
  // and 30 pixels in gives 286 and 353.
  for (int call = 1; call <= 200; ++call) {
    SCOPED_TRACE(call);
    Frame();
    if (call == 1 || call == 99) {
      // Times 15 and 1520: 15 pixels in on each side, the front face.
      EXPECT_EQ(edges(), std::make_pair(271, 368));
      // The narrow card still begins with source column 192, so it is squeezed together and not
      // cut off at its sides.
      EXPECT_EQ(At(271, 230), Sp(192, 198));
    } else if (call == 2) {
      EXPECT_EQ(edges(), std::make_pair(286, 353));  // time 30
    } else if (call == 50 || call == 100) {
      EXPECT_EQ(edges(), std::make_pair(256, 383));  // time 768: full width
      EXPECT_EQ(At(256, 230), Sp(192, 198));
      EXPECT_EQ(At(383, 230), Sp(319, 198));
    } else if (call == 199) {
      // One call before the end the rate must still be missing, so the checks after the loop fix
      // its appearance to call 200.
      EXPECT_FALSE(IsFontSP(At(256, 256)));
    }
  }
  EXPECT_EQ(At(256, 256), Sp(192, 224));  // RATE
  // 77 in three cells from x 368: nothing in the first.
  EXPECT_FALSE(IsFontSP(At(368, 256)));
  EXPECT_FALSE(IsFontSP(At(399, 270)));
  // The number is aligned to the right, so both sevens sit in the cells at 400 and 432, taken from
  // x 192 + 7 x 32 = 416.
  EXPECT_EQ(At(400, 256), Sp(192 + 7 * 32, 320));
  EXPECT_EQ(At(432, 256), Sp(192 + 7 * 32, 320));
}

TEST_F(PlayPicturesTest, GameOverAndMessageBoxesDrawOverTheStillField) {
  FloorStage();
  EnterPlay();
  Into(kStateGameOver);
  Frame();
  // The picture is 144 x 32, centred across the screen: 248 to 391. Its opposite corners together
  // fix both position and size.
  EXPECT_EQ(At(248, 224), Sp(192, 256));
  EXPECT_EQ(At(391, 255), Sp(335, 287));
  QueuedMessage m;
  std::snprintf(m.Text, sizeof m.Text, "%s", "text");
  m.Width = 120;
  m.Height = 18;
  Live().MessageQueue.push_back(m);
  // Only the text is emptied; the size stays, so a box drawn for it by mistake would cover the
  // same spots and be noticed.
  m.Text[0] = '\0';
  Live().MessageQueue.push_back(m);
  Into(kStateMessages);
  Frame();
  // The box: 122 x 18 from (260, 231), its frame one pixel outside.
  EXPECT_EQ(At(260, 248), From(kztest::kCodedWindow, 0, 17));
  EXPECT_EQ(At(381, 231), From(kztest::kCodedWindow, 121, 0));
  // The frame is a plain line and not a piece of a sheet, so its pixel decodes to no sheet.
  EXPECT_EQ(At(259, 231).sheet, kztest::kNoSheet);
  Frame(0, kDecide);  // the empty text: no box, but it waits
  EXPECT_EQ(Live().Mode, kStateMessages);
  // The corner that the first box covered must show the background again, which means the frame
  // redrew the field and put no second box on it.
  EXPECT_EQ(At(381, 231).sheet, kztest::kCodedBackground);
}

TEST_F(PlayPicturesTest, ThePauseMenuAndTheHiddenField) {
  FloorStage();
  EnterPlay();
  plat::fake::Input().Press(plat::VK_SPACE);
  Frame();
  plat::fake::Input().Release(plat::VK_SPACE);
  Frame();
  // The window, the text from its left edge, the cursor on the second row.
  EXPECT_EQ(At(399, 240), From(kztest::kCodedWindow, 159, 16));
  EXPECT_EQ(At(240, 224), From(kztest::kCodedFont16, 0, 32));  // " "
  // The menu's rows are 16 high from y 224, so y 240 is the second row.
  EXPECT_EQ(At(240, 240), From(kztest::kCodedAccessory, 112, 0));
  // The floor under the player shows, unless the field is hidden while paused.
  const int floorY = 13 * 32 - TruncInt(Live().AxisY.Position) + 10 * 32 + 4;
  // floorY is 4 pixels into the floor: stage row 13 is grid row 23, because the stage starts 10
  // rows down, less the camera's position.
  EXPECT_EQ(At(100, floorY).sheet, kztest::kCodedBlock);
  EXPECT_EQ(At(4, 6).sheet, kztest::kCodedWindow);  // the head-up display's bar
  // Hiding the field also takes away the head-up display, while the background and the menu's
  // cursor stay.
  ConstructionRecord.HideFieldWhilePaused = 1;
  Frame();
  EXPECT_EQ(At(100, floorY).sheet, kztest::kCodedBackground);
  EXPECT_EQ(At(4, 6).sheet, kztest::kCodedBackground);
  EXPECT_EQ(At(240, 240), From(kztest::kCodedAccessory, 112, 0));
}

TEST_F(PlayPicturesTest, TheFadeOutLeavesTheBackBufferDarkAndTheSceneNamedAgainKeepsItsSheets) {
  FloorStage();
  EnterPlay();
  NextScene = kScenePlay;
  Into(kStateFadeOut);
  // The fade takes sixteen frames; Mode -1 then marks the scene as finished.
  for (int i = 0; i < 16; ++i) Frame();
  ASSERT_EQ(Live().Mode, -1);
  EXPECT_EQ(PixelOf(&BackBuffer, 0, 0) & 0xFFFFFF, Rgb(kztest::TestColor(16)));
  // Entered again from itself, the scene makes no sheets: a broken one now
  // shows no box.
  kztest::WriteFile("bmp/Item.bmp", "BM broken");
  // One more than the 16 frames of the way in and the 80 of the title, so the scene is back in
  // play.
  for (int i = 0; i < 97; ++i) Frame();
  EXPECT_EQ(Live().Mode, kStatePlaying);
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  EXPECT_FALSE(CloseWasPosted());
}

TEST_F(PlayPicturesTest, ASheetThatFailsToLoadIsNamedAndClosesTheProgram) {
  kztest::WriteFile("bmp/Item.bmp", "BM broken");
  FloorStage();
  CurrentScene = kScenePlay;
  // Coming from the selection scene makes the play scene load its sheets, which is what has to
  // fail here.
  SceneEntryKind = kSceneSelect;
  Frame();
  // Exactly one box, and the count is asserted first because the next line reads the first entry.
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "bmp\\Item.bmp の読み込みに失敗！");
  EXPECT_TRUE(CloseWasPosted());
}

TEST_F(PlayPicturesTest, ABlankSheetThatCannotBeMadeFailsWithoutABox) {
  PlayScene scene;
  // A blank size makes slot 31 a sheet that is created empty, not read from a file, so there is no
  // file name a box could give.
  BitmapList[31].blankWidth = BitmapList[31].blankHeight = 8;
  const int ids[] = {31};
  plat::GetDisplayFaults().failOffscreenSurfaces = 100;
  EXPECT_FALSE(scene.LoadPlaySurfaces(SurfaceSlots, ids, 1, 0));
  // The fault is switched off again at once, and the bitmap list is reset at the end, because both
  // are global and would reach later tests.
  plat::GetDisplayFaults().failOffscreenSurfaces = 0;
  EXPECT_TRUE(Has(Debug(), "DDCreateSurface失敗！"));
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  ResetBitmapList();
}

TEST_F(PlayPicturesTest, TheDarknessOverlayHasADiscOrASquareOfLight) {
  NewPlayStage(32, 15);
  PutPlayer(4, 12);
  PlayScene& scene = SetUpStage();
  const std::uint32_t dark = Rgb(kztest::TestColor(16));
  const std::uint32_t light = Rgb(kztest::TestColor(0));
  // Slot 31 receives the overlay and slot 32 the circle that is made for the disc.
  SD* overlay = &SurfaceSlots[31];
  auto pixel = [overlay](int x, int y) { return PixelOf(overlay, x, y) & 0xFFFFFF; };
  struct Probe {
    int x, y;
    bool lit;
  };
  struct Case {
    int range, type, width, height;
    std::vector<Probe> probes;
  };
  // The overlay is twice the screen plus the light's diameter: 1280 + 2 x 64 = 1408 by 960 + 128 =
  // 1088, so its middle is (704, 544). The disc's probes are distances from there: 40 and 40 is
  // about 57 and lit, 50 and 50 is about 71 and dark. The square runs from 640 to 767 and from 480
  // to 607.
  const Case cases[] = {
      {64,
       3,
       1408,
       1088,
       {{704, 544, true},
        {766, 544, true},
        {767, 544, false},
        {704, 484, true},
        {744, 584, true},
        {754, 594, false},
        {704, 614, false},
        {0, 0, false},
        {1407, 1087, false}}},
      {64,
       4,
       1408,
       1088,
       {{640, 480, true},
        {767, 607, true},
        {768, 480, false},
        {639, 480, false},
        {640, 608, false}}},
      {0, 3, 1280, 960, {{640, 480, false}, {0, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range * 10 + c.type);
    ThePlayer.LightRange = c.range;
    ThePlayer.LightType = c.type;
    // Both slots are emptied before each build, so the sizes belong to this case and the check for
    // a missing circle at the end is not misled by an earlier one.
    DDReleaseSurface(overlay);
    DDReleaseSurface(&SurfaceSlots[32]);
    scene.BuildLightMask(overlay, &SurfaceSlots[32]);
    // The size must be right before the probes are read, since one of them is the last pixel of
    // the largest overlay.
    ASSERT_EQ(overlay->width, c.width);
    ASSERT_EQ(overlay->height, c.height);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(pixel(p.x, p.y), p.lit ? light : dark) << p.x << "," << p.y;
    }
  }
  EXPECT_EQ(SurfaceSlots[32].lpDDS, nullptr) << "a range of 0 makes no circle";
  ResetBitmapList();
}

TEST_F(PlayPicturesTest, PaletteCyclingRotatesSixRampsOnlyAtEightBits) {
  struct Case {
    int direct3D, bits;
    bool cycles;
  };
  const Case cases[] = {{0, 8, true}, {0, 32, false}, {1, 32, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direct3D * 100 + c.bits);
    // The colour depth belongs to the display, so each case starts a new one, and the counters
    // begin at zero with it.
    DDRelease();
    ASSERT_TRUE(Start(c.direct3D, c.bits, 1));
    PlayDisplayCounters = PlayDisplayCountersRec{};
    PlayScene scene;
    const std::vector<PaletteEntry> old(std::begin(ScreenPalette), std::end(ScreenPalette));
    auto same = [](const PaletteEntry& a, const PaletteEntry& b) {
      return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
    };
    // Tells whether each ramp of eight entries from 192 to 239 has moved up by k places, wrapping
    // within itself, while the entries outside that range are unchanged.
    auto rotatedBy = [&old, &same](int k) {
      for (int first = 192; first < 240; first += 8) {
        for (int i = 0; i < 8; ++i) {
          const PaletteEntry& now = ScreenPalette[first + (i + k) % 8];
          const PaletteEntry& was = old[static_cast<std::size_t>(first + i)];
          if (!same(now, was)) return false;
        }
      }
      return std::equal(old.begin(), old.begin() + 192, ScreenPalette, same) &&
             std::equal(old.begin() + 240, old.end(), ScreenPalette + 240, same);
    };
    // The first five calls only count; the sixth makes the first turn.
    for (int call = 1; call <= 5; ++call) scene.CyclePalette();
    EXPECT_TRUE(rotatedBy(0));
    scene.CyclePalette();
    EXPECT_TRUE(rotatedBy(c.cycles ? 1 : 0)) << "193 holds the old 192";
    for (int call = 7; call <= 12; ++call) scene.CyclePalette();
    // The second turn, in call 12, moves by two places and not one, so the total is 1 + 2 = 3.
    EXPECT_TRUE(rotatedBy(c.cycles ? 3 : 0));
    // The step counts on even where no colour is cycled, so its value does not depend on the
    // display.
    EXPECT_EQ(PlayDisplayCounters.PaletteStep, 2);
    if (c.cycles) {
      PaletteEntry shown[48];
      // Reads the six ramps, 6 x 8 = 48 entries, back from the display's own palette to show that
      // the turn reached it and not just the copy in memory.
      DDPalette->GetEntries(0, 192, 48, shown);
      EXPECT_TRUE(std::equal(shown, shown + 48, ScreenPalette + 192, same));
    }
  }
}

}  // namespace
