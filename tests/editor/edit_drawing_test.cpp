// What the editor draws and where: the picture-source table, the texts, and
// pixels of sheets whose regions each have a colour of their own.
#include "editor/edit_drawing.hpp"

#include <cstring>
#include <string>

#include "editor/edit_buttons.hpp"
#include "editor/edit_pictures.hpp"
#include "editor/editor_fixture.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/font.hpp"
#include "gfx/surface.hpp"
#include "stage/stage_loading.hpp"

namespace {

using kztest::IndexedBitmap;
using kztest::PalettePoint;
using kztest::SaveBitmap;
using kztest::TestColor;
using kztest::ViewPoint;

// ---- the picture-source table

struct Source {
  int sheet, x, y, size;
};
void ExpectSource(const PictureSource& p, Source want) {
  EXPECT_EQ(p.sheet, want.sheet);
  EXPECT_EQ(p.x, want.x);
  EXPECT_EQ(p.y, want.y);
  EXPECT_EQ(p.w, want.size);
  EXPECT_EQ(p.h, want.size);
}

TEST(EditPicturesTest, BlocksHaveThreePictures) {
  BlockData b;
  b.Graphic = 30;
  ExpectSource(BlockViewPicture(b), {5, 288, 64, 16});
  ExpectSource(BlockEditorPicture(b), {5, 192, 128, 32});
  ExpectSource(BlockFieldPicture(b), {5, 64, 128, 32});
  // The view reads the graphic unsigned.
  b.Graphic = -56;  // 200
  ExpectSource(BlockViewPicture(b), {5, 256 + 16 * 15, 16 * 5, 16});
}

TEST(EditPicturesTest, CharactersFaceBothWaysOnTheirSheetAndItsMirror) {
  CharacterData c;
  c.Graphic = 15;
  c.HitPoints = 10;
  ExpectSource(CharacterViewPicture(c), {8, 512, 64, 16});
  c.Facing = 1;
  ExpectSource(CharacterViewPicture(c), {9, 528, 64, 16});
  // Invincible: the two pictures swap.
  c.HitPoints = 255;
  ExpectSource(CharacterViewPicture(c), {9, 512, 64, 16});
  c.Facing = 0;
  ExpectSource(CharacterViewPicture(c), {8, 528, 64, 16});
  c.HitPoints = 10;
  c.BlockLike = 1;
  ExpectSource(CharacterViewPicture(c), {8, 512, 80, 16});
  // Full size: never mirrored unless asked, whatever the facing.
  c.Facing = 1;
  ExpectSource(CharacterFullPicture(c, false), {8, 256, 64, 32});
  c.HitPoints = 255;
  ExpectSource(CharacterFullPicture(c, true), {9, 384, 64, 32});
  c.Graphic = 51;
  c.BlockLike = 0;
  c.HitPoints = 1;
  ExpectSource(CharacterFullPicture(c, false), {12, 0, 384, 32});
}

TEST(EditPicturesTest, ACharacterGraphicBeyondTheFourSheetsHasNoPicture) {
  CharacterData c;
  for (int graphic : {52, 65, 127, -1, -128}) {
    c.Graphic = static_cast<std::int8_t>(graphic);
    EXPECT_EQ(CharacterViewPicture(c).sheet, -1) << graphic;
    EXPECT_EQ(CharacterFullPicture(c, true).sheet, -1) << graphic;
  }
  // Only bit 0 of the facing picks the mirror: no other sheet is reached.
  c.Graphic = 51;
  c.Facing = 7;
  EXPECT_EQ(CharacterViewPicture(c).sheet, 13);
  c.Facing = 6;
  EXPECT_EQ(CharacterViewPicture(c).sheet, 12);
}

TEST(EditPicturesTest, ItemsAndShots) {
  ItemData i;
  i.Graphic = 30;
  ExpectSource(ItemFullPicture(i), {24, 128, 128, 32});
  ExpectSource(ItemHalfPicture(i), {24, 320, 64, 16});
  ExpectSource(ShotPicture(0), {14, 0, 48, 16});
  ExpectSource(ShotPicture(26), {14, 0, 464, 16});
}

// ---- texts

TEST(EditTextsTest, TheStatusLineShowsTheFileMarkOnlyWithoutAFile) {
  StageHeaderRec h;
  h.Width = 32;
  h.Height = 15;
  h.TimeLimit = 601;
  EXPECT_EQ(StatusLineText(h, ""), "^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ -  ^ﾌｧｲﾙ@ ----");
  EXPECT_EQ(StatusLineText(h, "user_data\\stgk\\a.stgkx443"), "^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ -");
  h.TimeLimit = 300;
  EXPECT_EQ(StatusLineText(h, "user_data\\stgk\\a.stgkx443"), "^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ 300");
  h.Width = 512;
  h.Height = 200;
  EXPECT_EQ(StatusLineText(h, nullptr), "^ｻｲｽﾞ@ 512,200  ^ﾀｲﾑ@ 300  ^ﾌｧｲﾙ@ ----");
}

TEST(EditTextsTest, TheMessageRowShowsTheFirstLineUpToSixteenBytes) {
  ItemData item;
  EXPECT_EQ(MessageRowText(item), "");
  SetItemText(item, "short");
  EXPECT_EQ(MessageRowText(item), "short");
  SetItemText(item, "first line\r\nsecond");
  EXPECT_EQ(MessageRowText(item), "first line");
  SetItemText(item, "one\ntwo");
  EXPECT_EQ(MessageRowText(item), "one");
  SetItemText(item, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(MessageRowText(item), "abcdefghijklmnop");
  // Fifteen bytes and a two-byte character: the character goes whole.
  SetItemText(item, "abcdefghijklmnoあいう");
  EXPECT_EQ(MessageRowText(item), "abcdefghijklmno");
  SetItemText(item, "あいうえおかきくけこ");
  EXPECT_EQ(MessageRowText(item), "あいうえおかきく");
  EXPECT_EQ(MessageRowText(item).size(), 16u);
}

TEST(EditTextsTest, ARowWithoutUseShowsDashesAndNamesComeBeforeNumbers) {
  BlockData block;
  PageRowParts parts;
  parts.kind = ParamPartBlock;
  parts.block = &block;
  bool userText = true;
  block.Action = 0;
  EXPECT_EQ(PageRowValue(parts, 7, &userText), "----");
  EXPECT_FALSE(userText);
  block.Action = 1;
  block.ActionValue = 7;
  EXPECT_EQ(PageRowValue(parts, 7, &userText), " 7");
  EXPECT_EQ(PageRowValue(parts, 6, &userText), "^ｼﾞｬﾝﾌﾟ@");
  EXPECT_EQ(PageRowValue(parts, 8, &userText), "") << "no such row";
  // An invincible character's hit points by name; others by number.
  CharacterData c;
  c.Kind = CharacterOther;
  c.HitPoints = 255;
  parts = PageRowParts{};
  parts.kind = ParamPartCharacter;
  parts.character = &c;
  EXPECT_EQ(PageRowValue(parts, 8, &userText), "ﾑﾃｷ");
  c.HitPoints = 200;
  EXPECT_EQ(PageRowValue(parts, 8, &userText), "200");
  // The item's message is the user's own text.
  ItemData item;
  SetItemText(item, "hi there\r\nmore");
  parts = PageRowParts{};
  parts.kind = ParamPartItem;
  parts.item = &item;
  EXPECT_EQ(PageRowValue(parts, 21, &userText), "hi there");
  EXPECT_TRUE(userText);
}

// ---- pixels

class EditDrawingTest : public kztest::EditorTest {
 protected:
  // The 32-bit pixel a sheet's colour i becomes.
  static std::uint32_t SheetColour(int i) {
    const plat::RgbQuad c = TestColor(i);
    return static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
  }
  // The pixel a fill with palette number p gives.
  static std::uint32_t FillColour(int p) {
    DDFillRect(&BackBuffer, 639, 479, 1, 1, static_cast<std::uint32_t>(p));
    return Pixel(639, 479);
  }
  static std::uint32_t Pixel(int x, int y) { return PixelOf(&BackBuffer, x, y) & 0xFFFFFFu; }

  // A sheet of w x h whose cells of `cell` pixels take colour(column, row).
  static void WriteSheet(const char* name, int w, int h, int cell,
                         const std::function<int(int, int)>& colour) {
    SaveBitmap(std::string("bmp/") + name,
               IndexedBitmap(w, h, [&](int x, int y) { return colour(x / cell, y / cell); }));
  }
};

TEST_F(EditDrawingTest, TheBackgroundTilesAtHalfScaleFromTheViewsScroll) {
  // Columns of 16 pixels numbered across, rows of 16 numbered down.
  WriteSheet("Back_Grass.bmp", 640, 480, 16, [](int c, int) { return 1 + c; });
  MakeStage(64, 30, 1, 28);
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  e->ViewX = 5;
  e->ViewY = 3;
  e->DrawViewBackground(&BackBuffer);
  // Source columns 160..639 into 32..271, then 0..159 into 272..351.
  for (int x = 32; x < 352; ++x) {
    const int source = x < 272 ? 160 + 2 * (x - 32) : 2 * (x - 272);
    ASSERT_EQ(Pixel(x, 200), SheetColour(1 + source / 16)) << x;
  }
  EXPECT_NE(Pixel(352, 200), SheetColour(1 + 160 / 16)) << "nothing past the view";
  // Source rows 96..479 into 112..303, then 0..95 into 304..351.
  WriteSheet("Back_Grass.bmp", 640, 480, 16, [](int, int r) { return 1 + r; });
  RebuildStageBackground(StageHeader);
  e->DrawViewBackground(&BackBuffer);
  for (int y = 112; y < 352; ++y) {
    const int source = y < 304 ? 96 + 2 * (y - 112) : 2 * (y - 304);
    ASSERT_EQ(Pixel(100, y), SheetColour(1 + source / 16)) << y;
  }
}

TEST_F(EditDrawingTest, WithoutABackgroundTheViewIsFilled) {
  OpenLayer(EditLayer::Blocks);
  DDReleaseSurface(&SurfaceSlots[kBackgroundSlot]);
  DDFillSurface(&BackBuffer, 200);
  Editor()->DrawViewBackground(&BackBuffer);
  const std::uint32_t fill = FillColour(16);
  EXPECT_EQ(Pixel(32, 112), fill);
  EXPECT_EQ(Pixel(351, 351), fill);
  EXPECT_NE(Pixel(31, 112), fill);
  EXPECT_NE(Pixel(352, 351), fill);
}

TEST_F(EditDrawingTest, BlocksInTheViewThePaletteAndThePreview) {
  // Each picture region of the block sheet has colours of its own.
  WriteSheet("Block.bmp", 320, 416, 16, [](int c, int r) {
    if (c >= 16) return 1 + (c - 16) * 26 + r;          // the view's: 1..104
    if (c >= 8) return 110 + (c - 8) / 2 * 13 + r / 2;  // the editor's: 110..161
    return 170 + c / 2 * 13 + r / 2;                    // the play field's: 170..221
  });
  Cell(2, 3).Block.Graphic = 30;
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  EditWork.PenPattern.Blocks[0][0].Graphic = 30;
  EditWork.PatternEntry = 7;
  Frame();
  const kztest::Point v = ViewPoint(2, 3);
  EXPECT_EQ(Pixel(v.x, v.y), SheetColour(1 + 2 * 26 + 4)) << "view (288, 64)";
  // Entry 14 (graphic 14) at (480, 96), entry 64 (graphic 51) at (576, 448).
  EXPECT_EQ(Pixel(480 + 16, 96 + 16), SheetColour(110 + 13 + 1));
  EXPECT_EQ(Pixel(576 + 16, 448 + 16), SheetColour(110 + 3 * 13 + 12));
  EXPECT_EQ(Pixel(394 + 16, 268 + 16), SheetColour(170 + 2 * 13 + 4)) << "preview (64, 128)";
  EXPECT_EQ(Pixel(448, 200), FillColour(31)) << "the palette's frame";
  EXPECT_EQ(e->Panel, PanelMode::Palette);
}

TEST_F(EditDrawingTest, CharactersInTheViewFaceTheirWay) {
  // The view pictures of sheet 2: left and right halves of each 16 x 16
  // picture in colours of their own, so that a mirrored one shows.
  SaveBitmap("bmp/Character2.bmp", IndexedBitmap(544, 416, [](int x, int y) {
               if (x < 512) return 0;
               return 1 + (x - 512) / 8 * 26 + y / 16;
             }));
  CharacterData c = PaletteCells[15].Character;
  c.HitPoints = 10;
  Cell(1, 1).Character = c;
  c.Facing = 1;
  Cell(3, 1).Character = c;
  c.HitPoints = 255;
  Cell(5, 1).Character = c;
  c.Facing = 0;
  c.HitPoints = 10;
  c.BlockLike = 1;
  Cell(7, 1).Character = c;
  c.Graphic = 60;
  Cell(9, 1).Character = c;
  OpenLayer(EditLayer::Characters);
  DDFillSurface(&BackBuffer, 200);
  Editor()->DrawViewCharacters(&BackBuffer);
  // (x, y) is a view cell's top-left; its left half and its right half.
  auto halves = [](int column) {
    const kztest::Point p = ViewPoint(column, 1);
    return std::pair{Pixel(p.x - 6, p.y), Pixel(p.x + 6, p.y)};
  };
  const int row = 4;  // graphic 15: 2 x 2
  // Facing left: the plain picture, as drawn.
  EXPECT_EQ(halves(1), (std::pair{SheetColour(1 + row), SheetColour(1 + 26 + row)}));
  // Facing right: the plain picture, mirrored.
  EXPECT_EQ(halves(3), (std::pair{SheetColour(1 + 26 + row), SheetColour(1 + row)}));
  // Invincible, facing right: the second picture, mirrored.
  EXPECT_EQ(halves(5), (std::pair{SheetColour(1 + 3 * 26 + row), SheetColour(1 + 2 * 26 + row)}));
  // Block-like: the next row.
  EXPECT_EQ(halves(7), (std::pair{SheetColour(1 + row + 1), SheetColour(1 + 26 + row + 1)}));
  // No sheet for graphic 60: nothing.
  const std::uint32_t back = FillColour(200);
  EXPECT_EQ(halves(9), (std::pair{back, back}));
}

TEST_F(EditDrawingTest, ItemsInTheViewAreSmallMarks) {
  WriteSheet("Item.bmp", 384, 416, 32, [](int c, int r) { return 1 + c * 13 + r; });
  Cell(4, 2).Item.Graphic = 30;
  OpenLayer(EditLayer::Items);
  DDFillSurface(&BackBuffer, 200);
  Editor()->DrawViewItems(&BackBuffer);
  // The 32 x 32 at (128, 128) as 8 x 8 in the cell's top-right quarter.
  const int x = 32 + 16 * 4, y = 112 + 16 * 2;
  const std::uint32_t item = SheetColour(1 + 4 * 13 + 4);
  EXPECT_EQ(Pixel(x + 8, y), item);
  EXPECT_EQ(Pixel(x + 15, y + 7), item);
  const std::uint32_t back = FillColour(200);
  EXPECT_EQ(Pixel(x + 7, y), back);
  EXPECT_EQ(Pixel(x + 8, y + 8), back);
}

TEST_F(EditDrawingTest, TheSwitchStripMarksSwitchesGroupsAndInitialSwitches) {
  SaveBitmap("bmp/FontSP.bmp", IndexedBitmap(640, 400, [](int x, int y) {
               if (y < 352) return 0;
               if (x < 528) return 50;                 // the strip, opaque
               if (x < 544) return y < 368 ? 60 : 70;  // the two markers
               return 0;
             }));
  Cell(10, 3).Item.SwitchOperation = 1;
  Cell(10, 3).Item.SwitchNumber = 5;
  Cell(11, 3).Item.SwitchOperation = 0;  // turns off: no mark
  Cell(11, 3).Item.SwitchNumber = 7;
  Cell(12, 3).Item.SwitchOperation = 2;
  Cell(12, 3).Item.SwitchNumber = 32;
  Cell(5, 5).Character.Group = 10;
  Cell(6, 5).Character.Group = 67;
  Cell(7, 5).Character.Group = 5;  // no group
  StageHeader.InitialSwitches = 1u << 3;
  OpenLayer(EditLayer::Items);
  DDFillSurface(&BackBuffer, 200);
  Editor()->DrawSwitchUsage(&BackBuffer);
  const std::uint32_t strip = SheetColour(50), used = SheetColour(60), initial = SheetColour(70);
  EXPECT_EQ(Pixel(8, 8), strip);
  EXPECT_EQ(Pixel(535, 55), strip);
  EXPECT_EQ(Pixel(88, 24), used) << "switch 5";
  EXPECT_EQ(Pixel(88 + 15, 24 + 15), used);
  EXPECT_EQ(Pixel(24 + 16 * 31, 24), used) << "switch 32";
  EXPECT_EQ(Pixel(24 + 16 * 6, 24), strip) << "switch 7 is only turned off";
  EXPECT_EQ(Pixel(40, 40), used) << "group 10";
  EXPECT_EQ(Pixel(24, 40), used) << "group 67";
  EXPECT_EQ(Pixel(56, 40), strip);
  EXPECT_EQ(Pixel(72, 24), initial) << "initial bit 3";
  // The hover frame over box 5 of the switches.
  EditWork.MouseState.X = 24 + 16 * 4 + 3;
  EditWork.MouseState.Y = 30;
  Editor()->DrawSwitchHover(&BackBuffer, 64);
  EXPECT_EQ(Pixel(88, 24), FillColour(64));
  EXPECT_EQ(Pixel(88 + 8, 24 + 8), used);
}

TEST_F(EditDrawingTest, DraggingARectangleTakesThePalettesHighlightAway) {
  SaveBitmap("bmp/Accessory.bmp", IndexedBitmap(512, 256, [](int x, int y) {
               return x >= 64 && x < 96 && y < 32 ? 90 : 0;
             }));
  OpenLayer(EditLayer::Blocks);
  PressAt(PalettePoint(14));
  ReleaseAt(PalettePoint(14));
  EXPECT_EQ(EditWork.PatternEntry, 14);
  const std::uint32_t highlight = SheetColour(90);
  EXPECT_EQ(Pixel(480 + 2, 96 + 2), highlight);
  Clock().now += 1000;  // not a double click
  PressAt(ViewPoint(3, 3), plat::kMouseRight);
  ASSERT_EQ(EditWork.PenShape, PenShape::RectangleDrag);
  EXPECT_EQ(EditWork.PatternEntry, -1);
  MoveTo(ViewPoint(6, 5));
  Frame();
  EXPECT_NE(Pixel(480 + 2, 96 + 2), highlight);
}

TEST_F(EditDrawingTest, TheMouseHintBlinks) {
  UseProgramPictures();
  OpenLayer(EditLayer::Blocks);
  EditScene* e = Editor();
  ResetEditDrawing();
  auto shown = [e] {
    DDFillRect(&BackBuffer, 540, 30, 100, 20, 200);
    const std::uint32_t back = Pixel(540, 30);
    e->DrawMouseHint(&BackBuffer);
    for (int y = 35; y < 45; ++y) {
      for (int x = 544; x < 640; ++x) {
        if (Pixel(x, y) != back) return true;
      }
    }
    return false;
  };
  for (int frame = 1; frame <= 200; ++frame) {
    const bool want = (frame >= 61 && frame <= 121) || frame >= 181;
    ASSERT_EQ(shown(), want) << "frame " << frame;
  }
}

TEST_F(EditDrawingTest, APageShowsNoNameForAGraphicPastTheNameTables) {
  UseProgramPictures();
  OpenLayer(EditLayer::Blocks);
  ASSERT_TRUE(CreateFonts(&MainFont, &DefaultFontDesc, 1));
  EditScene* e = Editor();
  e->Panel = PanelMode::PlacedObject;
  BlockData& block = Cell(3, 3).Block;
  // Where a 101st block name would be, and the name of graphic 10.
  std::strcpy(PaletteNames.CharacterNames[35], "NAME");
  std::strcpy(PaletteNames.BlockNames[10], "NAME");
  auto nameArea = [&] {
    DDFillSurface(&BackBuffer, 200);
    e->DrawBlockPage(&BackBuffer, &block);
    std::uint32_t sum = 0;
    for (int y = 92; y < 108; ++y) {
      for (int x = 424; x < 480; ++x) sum = sum * 31 + Pixel(x, y);
    }
    return sum;
  };
  block.Graphic = 11;
  const std::uint32_t empty = nameArea();
  block.Graphic = 10;
  EXPECT_NE(nameArea(), empty) << "a name is drawn";
  block.Graphic = 100;
  EXPECT_EQ(nameArea(), empty);
  MainFont.Release();
}

TEST_F(EditDrawingTest, ABigPensFrameReachesPastTheView) {
  OpenLayer(EditLayer::Blocks);
  EditWork.PatternCols = 5;
  EditWork.PatternRows = 3;
  MoveTo(ViewPoint(18, 13));
  Frame();
  const std::uint32_t frame = FillColour(39);
  // From (320, 320), 80 x 48.
  EXPECT_EQ(Pixel(320, 330), frame);
  EXPECT_EQ(Pixel(399, 330), frame);
  EXPECT_EQ(Pixel(360, 367), frame);
}

}  // namespace
