/*
 * Draws the player, shots and strikes into the back buffer and reads single pixels to learn which
 * sheet cell was used. Set-up writes bitmaps whose cells each hold one palette number, then loads
 * them as surfaces. A test places the box at (100, 100), clears the buffer, draws and compares.
 * The background is 5 and cell numbers start at 16, so an untouched pixel cannot be mistaken for a
 * sprite.
 */
#include "gfx/blit.hpp"
#include "gfx/display_context.hpp"
#include "game/player_fixture.hpp"

namespace {

using kztest::IndexedBitmap;
using kztest::SaveBitmap;

// Sheets whose 32-px cells (16-px for the shots) are each one palette
// number: 16 + 16 x row + column, so a pixel tells which cell was drawn.
int CellIndex(int x, int y, int cell) { return 16 + 16 * (y / cell) + x / cell; }

class PlayerDrawTest : public kztest::PlayerTest {
 protected:
  void SetUp() override {
    // The bitmaps must be on disk before the surfaces are created from them. The largest number is
    // 16 + 16 x 12 + 15 = 223, so all fit an 8-bit palette.
    PlayerTest::SetUp();
    SaveBitmap("bmp/Character1.bmp",
               IndexedBitmap(512, 416, [](int x, int y) { return CellIndex(x, y, 32); }));
    SaveBitmap("bmp/Shot.bmp",
               IndexedBitmap(160, 160, [](int x, int y) { return CellIndex(x, y, 16); }));
    ASSERT_TRUE(Start(0, 8, 0));
    const int ids[] = {6, 7, 14, 15, 16, 23};
    ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 6));
    FloorStage(11);
    SetUpStage();
  }
  static void Clear() { DDFillRect(&BackBuffer, 0, 0, 640, 480, 5); }
  // The palette number at the middle of a 32-px box at (100, 100).
  static std::uint32_t Drawn(int offset = 16) {
    return PixelOf(&BackBuffer, 100 + offset, 100 + offset);
  }
  static void PlaceBox(ObjectCore& o) {
    // Right and Bottom are inclusive, hence the - 1. The size comes from the sprite fields, so a
    // test that changes them has to do so before calling this.
    o.Anim.Box.Left = o.Anim.Box.Top = 100;
    o.Anim.Box.Right = o.Anim.Box.Left + o.Anim.Box.SpriteWidth - 1;
    o.Anim.Box.Bottom = o.Anim.Box.Top + o.Anim.Box.SpriteHeight - 1;
  }
  // The same numbering as CellIndex, but taking cells instead of pixels: column 4, row 5 is 16 +
  // 80 + 4 = 100.
  static constexpr std::uint32_t Cell(int column, int row) { return 16 + 16 * row + column; }
};

TEST_F(PlayerDrawTest, TheSpriteComesFromItsGraphicsRowAndFrame) {
  Player& p = ThePlayer;
  struct Case {
    int graphic;
    int facing;
    int flying;
    int hitPoints;
    std::uint32_t cell;
  };
  // The graphic number selects the row. Flying moves graphic 1 by 8 columns, and 128 px are 4
  // columns of 32.
  const Case cases[] = {
      {1, 1, 0, 10, Cell(0, 1)},   // standing, the mirrored sheet
      {1, 0, 0, 10, Cell(0, 1)},   // facing left, the plain one
      {1, 1, 1, 10, Cell(8, 1)},   // graphic 1 has flying frames
      {5, 1, 1, 10, Cell(0, 5)},   // others do not
      {5, 1, 0, 255, Cell(4, 5)},  // no hit points: the frames 128 px on
      {12, 0, 0, 10, Cell(0, 12)},
  };
  for (const Case& c : cases) {
    Clear();
    p.Anim.Graphic = c.graphic;
    p.Facing = c.facing;
    p.Flying = c.flying;
    p.Definition.HitPoints = static_cast<std::uint8_t>(c.hitPoints);
    // Restarted for each case, since the draw at the end of the previous one advanced the cursor.
    p.Anim.Cursor.Start(0);
    PlaceBox(p);
    p.Draw(&BackBuffer, false);
    EXPECT_EQ(Drawn(), c.cell) << c.graphic << " " << c.facing;
  }
  // Walking frame 1.
  Clear();
  p.Anim.Graphic = 1;
  p.Flying = 0;
  p.Definition.HitPoints = 10;
  p.Anim.Cursor.Start(1);
  p.Draw(&BackBuffer, false);
  EXPECT_EQ(Drawn(), Cell(1, 1));
}

TEST_F(PlayerDrawTest, NothingIsDrawnHiddenOrWithoutASheet) {
  Player& p = ThePlayer;
  PlaceBox(p);
  for (int g : {0, 52, 127, -1}) {
    Clear();
    p.Anim.Graphic = g;
    p.Draw(&BackBuffer, false);
    p.DrawDeath(&BackBuffer, false);
    EXPECT_EQ(Drawn(), 5u) << g;
  }
  // Back to a graphic that has a sheet, so that only the two flags below can keep the sprite from
  // being drawn. Each is tested alone.
  p.Anim.Graphic = 1;
  Clear();
  p.HiddenByAction = 1;
  p.Draw(&BackBuffer, false);
  EXPECT_EQ(Drawn(), 5u);
  p.HiddenByAction = 0;
  p.Transparent = 1;
  p.Draw(&BackBuffer, false);
  EXPECT_EQ(Drawn(), 5u);
}

TEST_F(PlayerDrawTest, AnEnlargedPlayerIsStretched) {
  Player& p = ThePlayer;
  p.Definition.Enlarge = 2;
  p.Anim.Box.SpriteWidth = p.Anim.Box.SpriteHeight = 64;
  PlaceBox(p);
  Clear();
  p.Draw(&BackBuffer, false);
  EXPECT_EQ(Drawn(2), Cell(0, 1));
  // Pixel 160 lies beyond an unstretched 32-px sprite, and the box ends at 163, so 165 must keep
  // the background.
  EXPECT_EQ(Drawn(60), Cell(0, 1));
  EXPECT_EQ(PixelOf(&BackBuffer, 165, 165), 5u);
}

TEST_F(PlayerDrawTest, TheDeathSplitsTheSpriteApart) {
  Player& p = ThePlayer;
  PlaceBox(p);
  Clear();
  p.DrawDeath(&BackBuffer, false);  // counter 0: whole
  EXPECT_EQ(Drawn(), Cell(0, 1));
  // Draws without a target still count, taking the counter from 1 to 3. At 10 px for each count
  // the pieces are then 30 px away, leaving the middle empty.
  for (int i = 1; i < 3; ++i) p.DrawDeath(nullptr, false);
  Clear();
  p.DrawDeath(&BackBuffer, true);  // 30 px apart, frozen
  EXPECT_EQ(Drawn(), 5u);
  EXPECT_EQ(PixelOf(&BackBuffer, 100 - 30 + 2, 100 - 30 + 2), Cell(0, 1));
  EXPECT_EQ(p.DeathCounter, 3);
}

TEST_F(PlayerDrawTest, ShotsAndStrikesComeFromTheShotSheet) {
  ActionPage page;
  page.Graphic = 2;
  Shot shot;
  shot.Setup(0, ThePlayer, kActionShot, page, 1000, 500, 4, 0);  // facing right
  PlaceBox(shot);
  Clear();
  shot.Draw(&BackBuffer, false);
  // Column 2, row 5 gives 16 + 80 + 2 = 98, read at the middle of a 16-px box.
  EXPECT_EQ(PixelOf(&BackBuffer, 108, 108), CellIndex(2 * 16, (2 + 3) * 16, 16));
  Shot strike;
  strike.Setup(0, ThePlayer, kActionSword, page, 1000, 500, 0, 0);
  strike.Facing = 0;
  PlaceBox(strike);
  // Each picture lasts 7 draws, so the eighth shows value 1. It is drawn frozen to keep the cursor
  // there, and 14 more draws pass values 1 and 2 to reach the end.
  for (int i = 0; i < 7; ++i) strike.Draw(nullptr, false);  // value 1
  Clear();
  strike.Draw(&BackBuffer, true);
  // 32 x 24 cells: value 1, row 0 facing left, in 16-px palette cells.
  EXPECT_EQ(PixelOf(&BackBuffer, 100 + 2, 100 + 2), CellIndex(32 + 2, 2, 16));
  for (int i = 0; i < 14; ++i) strike.Draw(nullptr, false);
  ASSERT_EQ(strike.Anim.Cursor.CurrentValue(), kStrikeEnd);
  Clear();
  strike.Draw(&BackBuffer, true);  // the end has no picture
  EXPECT_EQ(PixelOf(&BackBuffer, 102, 102), 5u);
}

}  // namespace
