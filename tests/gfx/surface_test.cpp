/*
 * Creates surfaces from files and from nothing under both back ends, and checks the resulting
 * sizes, memory type, error texts, registry entries and locks. Failures are provoked through
 * GetDisplayFaults, then read back from the return value, the Report and Debug logs and the
 * recorded dialog boxes. Tests that cover both back ends call SetUp again before starting the
 * second one. The SD records belong to the tests, which hand them back with DDReleaseSurface, also
 * after a failed creation.
 */
#include "gfx/surface.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gfx/display_fixture.hpp"
#include "platform/fake/fake_dialogs.hpp"

namespace {

using kztest::IndexedBitmap;
using kztest::SaveBitmap;

class SurfaceTest : public kztest::DisplayTest {
 protected:
  // Writes a checkerboard of 4-pixel cells in entries 0 and 9. Files are written with forward
  // slashes and loaded with backslashes; both spellings have to reach the same file.
  static void Sheet(const char* path, int w, int h) {
    SaveBitmap(path, IndexedBitmap(w, h, [](int x, int y) { return (x / 4 + y / 4) % 2 ? 9 : 0; }));
  }
  // Compares addresses and does not read the record, so it can also be asked about one that has
  // been destroyed.
  static bool InList(const SD* sd) {
    return std::find(SurfaceList.begin(), SurfaceList.end(), sd) != SurfaceList.end();
  }
};

TEST_F(SurfaceTest, FileTexturesTakeThePowerOfTwoAndSquareSizes) {
  struct Case {
    bool square;
    const char* path;
    int w, h, tw, th;
  };
  // Each side goes up to the next power of two: 640 to 1024, 480 and 400 to 512. A device that
  // needs square textures gets the larger side twice.
  for (const Case& c : {Case{false, "bmp\\Wide.bmp", 640, 480, 1024, 512},
                        Case{true, "bmp\\Wide.bmp", 640, 480, 1024, 1024},
                        Case{false, "bmp\\Odd.bmp", 600, 400, 1024, 512}}) {
    SCOPED_TRACE(c.path + std::string(c.square ? " square" : ""));
    SetUp();
    Sheet("bmp/Wide.bmp", 640, 480);
    Sheet("bmp/Odd.bmp", 600, 400);
    plat::GetDisplayFaults().squareTextures = c.square;
    ASSERT_TRUE(Start(1, 32, 1));
    SD sd;
    // Returns 0 on success and an error code otherwise, whereas DDCreateSurface returns true on
    // success; mixing the two up inverts a check.
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, c.path, 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    // width and height stay those of the picture; only the texture sizes carry the rounding.
    EXPECT_EQ(sd.width, c.w);
    EXPECT_EQ(sd.height, c.h);
    EXPECT_EQ(sd.textureWidth, c.tw);
    EXPECT_EQ(sd.textureHeight, c.th);
    EXPECT_STREQ(sd.szSurfaceType, "OffScreenFromFile");
    EXPECT_STREQ(sd.szFileName, c.path);
    EXPECT_TRUE(InList(&sd));
    DDReleaseSurface(&sd);
    EXPECT_FALSE(InList(&sd));
  }
}

TEST_F(SurfaceTest, OversizeAndBrokenFilesGiveTheirTexts) {
  plat::GetDisplayFaults().maxTextureWidth = 1024;
  plat::GetDisplayFaults().maxTextureHeight = 512;
  Sheet("bmp/Big.bmp", 1100, 100);
  kztest::WriteFile("bmp/Broken.bmp", "BM not a picture at all");
  ASSERT_TRUE(Start(1, 32, 1));
  SD sd;
  // 1100 is over the 1024 limit, yet the creation is still tried after the warning. The result is
  // therefore the device's own negative code, unlike the loader's positive 8 for the broken file
  // below.
  int r = DDCreateSurfaceFromFile(&sd, "bmp\\Big.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_LT(r, 0) << "the device's own result";
  std::string report = Report();
  EXPECT_TRUE(Has(report, "このビデオカードでは横幅1024を超える画像はサポートされていません！\n"
                          "上記の理由でテクスチャの描画が失敗する可能性があります。(bmp\\Big.bmp)\n"
                          "テクスチャの作成に失敗。(bmp\\Big.bmp)\n"))
      << report;
  EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Broken.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 8);
  EXPECT_TRUE(Has(Report(), "LoadImage Err bmp\\Broken.bmp\n"));
  // Translates the code into its name in the debug log and returns false.
  EXPECT_FALSE(ReportSurfaceError(8));
  EXPECT_TRUE(Has(Debug(), "LOADIMAGE_ERR\n"));
  DDReleaseSurface(&sd);

  // Under DirectDraw the same broken file fails its slot with the list's box.
  SetUp();
  kztest::WriteFile("bmp/Block.bmp", "BM broken");
  ASSERT_TRUE(Start(0, 16, 0));
  const int ids[] = {5};
  // The list loader turns the id into a file name, here bmp\Block.bmp, and names that file in the
  // box.
  EXPECT_FALSE(DDCreateSurfaceFromBitmapList(SurfaceSlots, ids, 1));
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "bmp\\Block.bmp の読み込みに失敗！");
}

TEST_F(SurfaceTest, AnEightBitDisplayTakesOnlyEightBitSheets) {
  SaveBitmap("bmp/True.bmp", kztest::TrueColorBitmap(8, 8, [](int, int) { return 0x808080u; }));
  ASSERT_TRUE(Start(0, 8, 0));
  SD sd;
  // A 24-bit picture cannot be copied to an 8-bit display and gives the same 8 as an unreadable
  // file, so only the log text tells the two apart.
  EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\True.bmp", 1, 8, 0, 0, 0, 0, 0, 0, 0), 8);
  EXPECT_TRUE(Has(Debug(), "CopyBitmap Err bmp\\True.bmp Bpp(24)\n"));
  DDReleaseSurface(&sd);
}

TEST_F(SurfaceTest, ExhaustedVideoMemoryMovesSurfacesToSystemMemory) {
  Sheet("bmp/Sheet.bmp", 32, 32);
  {
    SCOPED_TRACE("DirectDraw");
    ASSERT_TRUE(Start(0, 16, 0));
    std::uint64_t total = 0, free = 0;
    lpDD->GetAvailableVidMem(plat::DDSCAPS_VIDEOMEMORY, &total, &free);
    // Sets the limit to exactly what is already in use, so not one more byte fits.
    plat::GetDisplayFaults().videoMemoryBytes = total - free;
    SD blank, file;
    ASSERT_TRUE(DDCreateSurface(&blank, 64, 64, 1, 0, 0, 0, 0));
    // Type 1 is system memory. The record has to show where the surface ended up, not what was
    // asked for, and the move happens without a dialog box.
    EXPECT_EQ(blank.ddMemoryType, 1);
    EXPECT_FALSE(blank.lpDDS->surface->InVideoMemory());
    ASSERT_EQ(DDCreateSurfaceFromFile(&file, "bmp\\Sheet.bmp", 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(file.ddMemoryType, 1) << "the memory it really got";
    EXPECT_TRUE(plat::fake::Dialogs().boxes.empty());
    DDReleaseSurface(&blank);
    DDReleaseSurface(&file);
  }
  SetUp();
  {
    SCOPED_TRACE("Direct3D");
    Sheet("bmp/Sheet.bmp", 32, 32);
    ASSERT_TRUE(Start(1, 32, 1));
    plat::GetDisplayFaults().videoMemoryBytes = 0;
    SD blank, file;
    // Asks for a render target, which Direct3D 9 cannot place in system memory. The fallback
    // therefore has to clear renderTarget as well as change the memory type.
    ASSERT_TRUE(DDCreateSurface(&blank, 64, 64, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    EXPECT_EQ(blank.lpDT->memoryType, DTMEMORYTYPE_SYSTEM);
    EXPECT_EQ(blank.lpDT->renderTarget, 0);
    EXPECT_EQ(blank.lpDT->texture->Pool(), plat::D3DPOOL_SYSTEMMEM);
    ASSERT_EQ(DDCreateSurfaceFromFile(&file, "bmp\\Sheet.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(file.lpDT->memoryType, DTMEMORYTYPE_SYSTEM);
    std::string report = Report();
    // A surface made without a file has no name to report, so the text in brackets stands in for
    // one.
    EXPECT_TRUE(Has(report, "VRAM不足のためシステムメモリにテクスチャを作成します。(空)\n"));
    EXPECT_TRUE(Has(report, "VRAM不足のためシステムメモリにテクスチャを作成します。(bmp\\Sheet.bmp)\n"));
    DDReleaseSurface(&blank);
    DDReleaseSurface(&file);
  }
}

TEST_F(SurfaceTest, ASurfaceThatCannotBeMadeAtAllEndsTheProgramWithTheStartsText) {
  ASSERT_TRUE(Start(1, 32, 1));
  lpDTCon->textureFailureMessage = "テクスチャの作成に失敗しました！";
  // System memory is the last resort and is asked for directly, so no fallback remains. The logged
  // 8007000e is the standard out-of-memory result.
  plat::GetDisplayFaults().failSystemTextures = 1;
  SD sd;
  EXPECT_FALSE(DDCreateSurface(&sd, 8, 8, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  EXPECT_TRUE(Has(Report(), "D3DXCreateTexture Err hr = 8007000e\n"));
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text, "テクスチャの作成に失敗しました！");
  // Empties the message queue and remembers whether a WM_CLOSE was anywhere in it, since other
  // messages may come first.
  plat::Message m;
  bool closed = false;
  while (plat::PeekMessage(&m)) closed = closed || m.message == plat::WM_CLOSE;
  EXPECT_TRUE(closed);
  DDReleaseSurface(&sd);
}

TEST_F(SurfaceTest, TheRegistryHoldsOnlyLiveDirect3DSurfaces) {
  Sheet("bmp/Sheet.bmp", 32, 32);
  ASSERT_TRUE(Start(1, 32, 1));
  EXPECT_FALSE(InList(&BackBuffer));
  EXPECT_TRUE(InList(&VirBackBuffer));
  SD source, alias;
  ASSERT_EQ(DDCreateSurfaceFromFile(&source, "bmp\\Sheet.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  // Has to be set before the creation call. The alias gets its own lpDT but no texture or vertex
  // buffer, so releasing it has nothing of the source's to free.
  alias.alias = &source;
  ASSERT_TRUE(DDCreateSurface(&alias, 32, 32, 1, 0, 0, 1, 0));
  EXPECT_FALSE(InList(&alias));
  EXPECT_EQ(alias.lpDT->texture, nullptr);
  EXPECT_EQ(alias.lpDT->vertexBuffer, nullptr);
  DDReleaseSurface(&alias);
  EXPECT_NE(source.lpDT->texture, nullptr) << "releasing an alias leaves its source alone";
  {
    auto scoped = std::make_unique<SD>();
    ASSERT_TRUE(DDCreateSurface(scoped.get(), 8, 8, 0, 0, 0, 0, 0));
    SD* gone = scoped.get();
    EXPECT_TRUE(InList(gone));
    DDReleaseSurface(gone);
    // Creates again in the record just released, then lets the destructor do the clean-up.
    // Otherwise the registry would keep a pointer to freed memory.
    ASSERT_TRUE(DDCreateSurface(gone, 8, 8, 0, 0, 0, 0, 0));
    int live = plat::LiveDisplayObjects();
    scoped.reset();
    EXPECT_FALSE(InList(gone)) << "a record that goes away takes itself out";
    EXPECT_LT(plat::LiveDisplayObjects(), live) << "and gives its objects back";
  }
  DDReleaseSurface(&source);
  // A record that never held a surface and a null pointer are both accepted.
  SD never;
  DDReleaseSurface(&never);
  DDReleaseSurface(nullptr);
}

TEST_F(SurfaceTest, LocksGiveThePitchInPixelsUnderBothBackEnds) {
  ASSERT_TRUE(Start(0, 16, 0));
  SD sd;
  ASSERT_TRUE(DDCreateSurface(&sd, 10, 4, 0, 1, 0, 0, 0));
  plat::DDSurfaceDesc desc;
  void* pixels = nullptr;
  ASSERT_TRUE(DDLock(&sd, &desc, &pixels, 16));
  EXPECT_NE(pixels, nullptr);
  // DDLock leaves the unlocking to its caller, and this has to happen before SurfaceLock locks the
  // same surface.
  sd.lpDDS->surface->Unlock(nullptr);
  {
    SurfaceLock lock;
    ASSERT_TRUE(lock.Lock(&sd));
    // desc.pitch counts bytes and a 16-bit pixel takes two. Rows are wider than the 10 pixels
    // asked for, so stepping by width instead of pitch would land in the wrong row.
    EXPECT_EQ(lock.pitch, desc.pitch / 2);
    EXPECT_GT(lock.pitch, 10);
    // Row gives bytes, so column 9 starts at byte 18 with the low byte first: CD, AB reads back as
    // 0xABCD. Leaving the block ends the lock before the pixel is read.
    lock.Row(3)[2 * 9] = 0xCD;
    lock.Row(3)[2 * 9 + 1] = 0xAB;
  }
  EXPECT_EQ(sd.lpDDS->surface->PixelAt(9, 3), 0xABCDu);
  DDReleaseSurface(&sd);

  SetUp();
  ASSERT_TRUE(Start(1, 32, 1));
  EXPECT_FALSE(DDLock(&BackBuffer, &desc, &pixels, 32));
  // The pointer still held the address from the DirectDraw lock, so null here shows that the
  // failing call cleared it.
  EXPECT_EQ(pixels, nullptr);
  EXPECT_TRUE(Has(Debug(), "D3DではDDLockは未対応\n"));
  // A render target is read back and written back through its shadow.
  SD rt;
  ASSERT_TRUE(DDCreateSurface(&rt, 10, 4, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  {
    SurfaceLock lock;
    ASSERT_TRUE(lock.Lock(&rt));
    EXPECT_EQ(lock.pitch * 4, rt.lpDT->lpSystemSurface->Pitch());
    std::uint32_t v = 0x80123456u;
    // Writes to the system-memory shadow; the pixel reaches the render target only when the lock
    // goes out of scope.
    std::memcpy(lock.Row(2) + 4 * 3, &v, 4);
  }
  EXPECT_EQ(rt.lpDT->lpSurface->RawAt(3, 2), 0x80123456u);
  EXPECT_EQ(rt.lpDT->lpSurface->RawAt(0, 0), lpDTCon->backBufferTransmit) << "cleared when made";
  plat::GetDisplayFaults().failRenderTargetData = 1;
  // Destroyed at the end of the test, after rt has been released, so a failed Lock must leave its
  // destructor nothing to write back.
  SurfaceLock failing;
  EXPECT_FALSE(failing.Lock(&rt));
  EXPECT_TRUE(Has(Debug(), "FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )\n"));
  DDReleaseSurface(&rt);
}

}  // namespace
