/*
 * Checks the table of bitmaps and how DDCreateSurfaceFromBitmapList turns its entries into surface
 * slots. Each test writes the bitmaps it needs, starts a display mode and passes a list of slot
 * numbers. DirectDraw builds a real surface for a derived entry, with mirrored pixels where the
 * entry asks for them. Direct3D makes no texture for such an entry but links the slot to its
 * source through alias and mirrors while drawing. The remaining tests cover failed textures, blank
 * entries without a size, numbers outside the list and slots that are made twice.
 */
#include "gfx/bitmap_list.hpp"

#include <gtest/gtest.h>

#include "gfx/blit.hpp"
#include "gfx/display_fixture.hpp"
#include "platform/fake/fake_dialogs.hpp"

namespace {

using kztest::IndexedBitmap;
using kztest::SaveBitmap;

class BitmapListTest : public kztest::DisplayTest {
 protected:
  // Two 32-pixel cells whose columns all differ: column x has palette number 10 + x.
  static void Characters() {
    // Row 0 is number 0 throughout, which gives the tests a strip that keyed drawing must skip. In
    // the other rows column 3 is 13, so a pixel tells which column it came from.
    SaveBitmap("bmp/Character1.bmp", IndexedBitmap(64, 32, [](int x, int y) { return y == 0 ? 0 : 10 + x; }));
  }
};

TEST_F(BitmapListTest, TheListHoldsThirtyThreeEntries) {
  EXPECT_STREQ(BitmapList[0].path, "bmp\\Palette.bmp");
  EXPECT_STREQ(BitmapList[1].path, "bmp\\Debug.bmp");
  EXPECT_EQ(BitmapList[1].colorKey, 1);
  EXPECT_STREQ(BitmapList[7].path, "bmp\\Character1.bmp");
  EXPECT_EQ(BitmapList[7].derived, 1);
  EXPECT_EQ(BitmapList[7].mirrorCellWidth, 32);
  EXPECT_EQ(BitmapList[16].ddMemoryType, 1);
  EXPECT_EQ(BitmapList[16].mirrorCellWidth, 32);
  EXPECT_EQ(BitmapList[23].ddMemoryType, 1);
  EXPECT_STREQ(BitmapList[23].path, "bmp\\Shot.bmp");
  EXPECT_STREQ(BitmapList[25].path, "bmp\\Item.bmp");
  EXPECT_EQ(BitmapList[27].colorKey, 0);
  EXPECT_STREQ(BitmapList[30].path, "bmp\\Back_Way.bmp");
  EXPECT_EQ(BitmapList[30].ddMemoryType, 1);
  // The two blank entries have no file and start with width 0; a size has to be filled in before
  // they can be made.
  for (int i : {31, 32}) {
    EXPECT_STREQ(BitmapList[i].path, "E");
    EXPECT_EQ(BitmapList[i].d3dMemoryType, DTMEMORYTYPE_VIDEO_NORT);
    EXPECT_EQ(BitmapList[i].blankWidth, 0);
  }
  for (const BitmapDesc& d : BitmapList) {
    EXPECT_EQ(d.paletteMap, 0);
    EXPECT_EQ(d.optional, 0);
    EXPECT_EQ(d.mirrorCellHeight, 0);
  }
}

TEST_F(BitmapListTest, DirectDrawKeepsRealMirroredAndSystemMemoryCopies) {
  Characters();
  ASSERT_TRUE(Start(0, 8, 0));
  // Slot 6 is the plain sheet, 7 a mirrored copy, 15 a copy in system memory and 16 a copy that is
  // both.
  const int ids[] = {6, 7, 15, 16};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 4));
  plat::DirectDrawSurface* plain = SurfaceSlots[6].lpDDS->surface;
  plat::DirectDrawSurface* mirrored = SurfaceSlots[7].lpDDS->surface;
  for (int x = 0; x < 64; ++x) {
    // Mirroring happens inside each 32-pixel cell, not across the sheet: x 40 lies in the cell at
    // 32 and shows column 32 + 31 - 8 = 55.
    int cell = x / 32 * 32;
    EXPECT_EQ(mirrored->PixelAt(x, 5), plain->PixelAt(cell + 31 - x % 32, 5)) << x;
  }
  // With 8 bits a pixel is the palette number itself, so column 3 reads as 10 + 3.
  EXPECT_EQ(plain->PixelAt(3, 5), 13u);
  EXPECT_TRUE(plain->InVideoMemory());
  EXPECT_FALSE(SurfaceSlots[15].lpDDS->surface->InVideoMemory());
  // The first pixel of a mirrored cell shows the cell's last column, 31.
  EXPECT_EQ(SurfaceSlots[16].lpDDS->surface->PixelAt(0, 5), 10u + 31);
  EXPECT_STREQ(SurfaceSlots[7].szFileName, "bmp\\Character1.bmp");
  EXPECT_TRUE(plain->HasColorKey());
  EXPECT_EQ(plain->ColorKey().low, TransmitPixel);
}

TEST_F(BitmapListTest, Direct3DDrawsDerivedSlotsFromTheirSourceMirrored) {
  Characters();
  ASSERT_TRUE(Start(1, 32, 1));
  const int ids[] = {6, 7, 15};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 3));
  SD& slot7 = SurfaceSlots[7];
  EXPECT_EQ(slot7.alias, &SurfaceSlots[6]);
  EXPECT_EQ(SurfaceSlots[15].alias, &SurfaceSlots[6]);
  // An alias slot owns no texture, yet it reports the width and cell size that callers use.
  EXPECT_EQ(slot7.lpDT->texture, nullptr);
  EXPECT_EQ(slot7.width, 64);
  EXPECT_EQ(slot7.mirrorCellWidth, 32);
  EXPECT_EQ(SurfaceList.size(), 3u) << "the two fixed render targets and slot 6 only";
  // One cell drawn from slot 7 shows cell 1 of slot 6 mirrored.
  DDFillRect(&BackBuffer, 0, 0, 64, 32, 3);
  DDBlt(&BackBuffer, 0, 0, 32, 32, &slot7, 32, 0, 1);
  for (int x : {0, 5, 31}) {
    // The source rectangle starts at 32, so x 5 shows column 32 + 31 - 5 = 58, whose palette
    // number is 68.
    plat::RgbQuad c = kztest::TestColor(10 + 32 + 31 - x);
    EXPECT_EQ(PixelOf(&BackBuffer, x, 4) & 0xFFFFFF,
              static_cast<std::uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue)
        << x;
  }
  // Row 0 is the transmit colour and keyed away.
  plat::RgbQuad three = kztest::TestColor(3);
  // The fill with number 3 still shows here, because the blit was keyed.
  EXPECT_EQ(PixelOf(&BackBuffer, 4, 0) & 0xFFFFFF,
            static_cast<std::uint32_t>(three.rgbRed) << 16 | three.rgbGreen << 8 | three.rgbBlue);
  // A source wider than a cell is drawn as it is.
  DDBlt(&BackBuffer, 0, 0, 64, 32, &slot7, 0, 0, 0);
  // The source is 64 wide against a cell of 32, so x 0 shows column 0 with number 10 and not a
  // mirrored column.
  plat::RgbQuad first = kztest::TestColor(10);
  EXPECT_EQ(PixelOf(&BackBuffer, 0, 4) & 0xFFFFFF,
            static_cast<std::uint32_t>(first.rgbRed) << 16 | first.rgbGreen << 8 | first.rgbBlue);
  DDReleaseSurface(&slot7);
  EXPECT_EQ(slot7.alias, &SurfaceSlots[6]) << "the link stays for the run";
}

TEST_F(BitmapListTest, AFailedTextureDoesNotStopTheList) {
  Characters();
  SaveBitmap("bmp/Block.bmp", IndexedBitmap(32, 32, [](int, int) { return 4; }));
  ASSERT_TRUE(Start(1, 32, 1));
  // The fault is used up by the first file texture, which is slot 5; slot 6 then succeeds. It is
  // set after Start so that it hits the list.
  plat::GetDisplayFaults().failFileTextures = 1;
  const int ids[] = {5, 6};
  EXPECT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 2));
  EXPECT_EQ(SurfaceSlots[5].lpDT->texture, nullptr);
  EXPECT_NE(SurfaceSlots[6].lpDT->texture, nullptr);
  EXPECT_TRUE(Has(Report(), "テクスチャの作成に失敗。(bmp\\Block.bmp)\n"));
  // The failure goes to the report alone and the call still returns true, so the program runs on
  // without a message box.
  EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
  // Drawing from the slot that has no texture draws nothing.
  DDBlt(&BackBuffer, 0, 0, 32, 32, &SurfaceSlots[5], 0, 0, 1);
}

TEST_F(BitmapListTest, ABlankEntryWithoutASizeRunsOutOfMemory) {
  ASSERT_TRUE(Start(0, 16, 0));
  const int ids[] = {31};
  // Here the call itself fails and a message box appears, unlike a texture that cannot be made
  // from its file.
  EXPECT_FALSE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "メモリが不足しています！");
  BitmapList[31].blankWidth = 64;
  BitmapList[31].blankHeight = 48;
  EXPECT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  EXPECT_EQ(SurfaceSlots[31].width, 64);
  // Ids outside the list name nothing.
  const int outside[] = {-1, 33, 1000};
  // These numbers are skipped and do not count as a failure; 33 is the first one past the end.
  EXPECT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, outside, 3));
}

TEST_F(BitmapListTest, MakingASlotAgainReplacesItsSurface) {
  SaveBitmap("bmp/Window.bmp", IndexedBitmap(16, 16, [](int, int) { return 8; }));
  ASSERT_TRUE(Start(1, 16, 1));
  const int ids[] = {27};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  // The count of live objects after the first call is the reference: a leaked surface would raise
  // it on the second call.
  int live = plat::LiveDisplayObjects();
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  EXPECT_EQ(plat::LiveDisplayObjects(), live);
  // The slot must also not be entered in SurfaceList a second time.
  EXPECT_EQ(std::count(SurfaceList.begin(), SurfaceList.end(), &SurfaceSlots[27]), 1);
}

}  // namespace
