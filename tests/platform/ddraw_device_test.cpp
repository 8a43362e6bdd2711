/*
 * Drives a DirectDraw-like device through its calls and checks result codes, pixels and the frame
 * that reaches the fake presenter. Each test gets fresh fakes and a window, then creates the
 * device itself, mostly through a helper that also sets a full-screen mode. Objects a test creates
 * go into a list that is released before the device, and the count of live objects must then be
 * back at its starting value. A test that gets an object without the helpers has to add it to that
 * list or release it itself. Failures are provoked through one shared set of display faults.
 */
#include "platform/ddraw_device.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"

namespace {

// Does nothing with any message; the window only has to exist for the cooperative level and the
// client area.
plat::LResult Proc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

class DirectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", Proc));
    window_ = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 526);
    // Taken before the device is created, so TearDown can tell whether anything from this test
    // outlives it.
    live_ = plat::LiveDisplayObjects();
  }
  void TearDown() override {
    // The order matters: a surface holds a reference to its device, so releasing the device first
    // would not bring its count to 0.
    for (plat::RefCounted* o : owned_) o->Release();
    if (dd_) {
      EXPECT_EQ(dd_->Release(), 0u);
    }
    EXPECT_EQ(plat::LiveDisplayObjects(), live_) << "every object was released";
  }

  // Stores the new device in dd_ without releasing an earlier one, so a test that wants a second
  // device must release the first and clear dd_. Surface helpers need this or another creation
  // call to have run first.
  plat::DirectDraw* FullScreen(int bits) {
    EXPECT_EQ(plat::DirectDrawCreateEx(&dd_), plat::DD_OK);
    EXPECT_EQ(dd_->SetCooperativeLevel(window_, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE), plat::DD_OK);
    EXPECT_EQ(dd_->SetDisplayMode(640, 480, bits, 0, 0), plat::DD_OK);
    return dd_;
  }
  // Creates the primary with a flip chain of the given number of back buffers. Only the primary
  // itself is noted for release; a back buffer fetched from it must be noted separately.
  plat::DirectDrawSurface* Primary(int backs) {
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS | plat::DDSD_BACKBUFFERCOUNT;
    d.caps = plat::DDSCAPS_PRIMARYSURFACE | plat::DDSCAPS_FLIP | plat::DDSCAPS_COMPLEX;
    d.backBufferCount = static_cast<std::uint32_t>(backs);
    plat::DirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s), plat::DD_OK);
    owned_.push_back(s);
    return s;
  }
  // Returns the result instead of checking it, so tests can also ask for a failure. Only a surface
  // that was created is noted for release.
  plat::DDResult Offscreen(int w, int h, bool system, plat::DirectDrawSurface** out) {
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
    d.width = static_cast<std::uint32_t>(w);
    d.height = static_cast<std::uint32_t>(h);
    d.caps = plat::DDSCAPS_OFFSCREENPLAIN | (system ? plat::DDSCAPS_SYSTEMMEMORY : 0);
    plat::DDResult r = dd_->CreateSurface(&d, out);
    if (r == plat::DD_OK) owned_.push_back(*out);
    return r;
  }

  plat::Handle window_ = 0;
  plat::DirectDraw* dd_ = nullptr;
  std::vector<plat::RefCounted*> owned_;
  int live_ = 0;
};

TEST_F(DirectDrawTest, DisplayModesGiveTheirPixelFormats) {
  struct Case {
    int bits;
    bool f555;
    std::uint32_t r, g, b;
  };
  // At 8 bits the masks are 0 because a pixel is a palette index. At 16 bits the usual split is 5,
  // 6 and 5 bits, and with the format555 setting 5, 5 and 5, which moves red from 0xF800 to
  // 0x7C00.
  for (const Case& c : {Case{8, false, 0, 0, 0}, Case{16, false, 0xF800, 0x07E0, 0x1F},
                        Case{16, true, 0x7C00, 0x03E0, 0x1F}, Case{32, false, 0xFF0000, 0xFF00, 0xFF}}) {
    SCOPED_TRACE(c.bits);
    plat::GetDisplayFaults().format555 = c.f555;
    FullScreen(c.bits);
    plat::DirectDrawSurface* primary = Primary(1);
    plat::DDPixelFormat pf;
    primary->GetPixelFormat(&pf);
    EXPECT_EQ(pf.bitCount, static_cast<std::uint32_t>(c.bits));
    EXPECT_EQ(pf.redMask, c.r);
    EXPECT_EQ(pf.greenMask, c.g);
    EXPECT_EQ(pf.blueMask, c.b);
    EXPECT_TRUE(plat::fake::Presenter().fullscreen);
    // Each case needs a device of its own, so everything goes here in TearDown's order. Clearing
    // the list and dd_ keeps TearDown from releasing the same objects again.
    for (auto* o : owned_) o->Release();
    owned_.clear();
    dd_->Release();
    dd_ = nullptr;
    EXPECT_FALSE(plat::fake::Presenter().fullscreen) << "the mode goes with the device";
  }
  FullScreen(16);
  // 24 bits is no display mode here, although other depths are accepted.
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 24, 0, 0), plat::DDERR_INVALIDMODE);
  plat::GetDisplayFaults().refuseRefreshRates = true;
  // With refresh rates refused, a request for 60 fails while 0, which leaves the rate open, still
  // succeeds. Callers can therefore fall back to 0.
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 60, 0), plat::DDERR_INVALIDMODE);
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), plat::DD_OK);
}

TEST_F(DirectDrawTest, LockGivesAPaddedPitch) {
  FullScreen(16);
  plat::DirectDrawSurface* s = nullptr;
  ASSERT_EQ(Offscreen(10, 3, false, &s), plat::DD_OK);
  plat::DDSurfaceDesc d;
  ASSERT_EQ(s->Lock(nullptr, &d, plat::DDLOCK_WAIT), plat::DD_OK);
  // Ten pixels of two bytes need 20 bytes, so a pitch of exactly 20 would hide code that wrongly
  // steps by the width.
  EXPECT_GT(d.pitch, 20) << "rows are padded";
  EXPECT_EQ(d.pitch % 2, 0);
  auto* p = static_cast<std::uint8_t*>(d.surface);
  // Addresses the last pixel of the last row, x = 9 and y = 2, by pitch. The low byte comes first,
  // so 0x34 and 0x12 read back as 0x1234.
  p[d.pitch * 2 + 2 * 9] = 0x34;
  p[d.pitch * 2 + 2 * 9 + 1] = 0x12;
  EXPECT_EQ(s->Unlock(nullptr), plat::DD_OK);
  EXPECT_EQ(s->PixelAt(9, 2), 0x1234u);
  // Locks and unlocks must pair; one unlock too many is an error.
  EXPECT_EQ(s->Unlock(nullptr), plat::DDERR_NOTLOCKED);
}

TEST_F(DirectDrawTest, VideoMemoryRunsOutAndSystemMemoryDoesNot) {
  FullScreen(32);
  plat::DirectDrawSurface* s = nullptr;
  ASSERT_EQ(Offscreen(64, 64, false, &s), plat::DD_OK);
  std::uint64_t total = 0, free = 0;
  dd_->GetAvailableVidMem(plat::DDSCAPS_VIDEOMEMORY, &total, &free);
  // The surface is the only user of video memory at this point, and it is charged by pitch times
  // rows, padding included.
  EXPECT_EQ(total - free, static_cast<std::uint64_t>(s->Pitch()) * 64);
  // Leaves 100 bytes free, while a second surface of this size needs at least 64 * 64 * 4 = 16384.
  plat::GetDisplayFaults().videoMemoryBytes = total - free + 100;
  plat::DirectDrawSurface* more = nullptr;
  EXPECT_EQ(Offscreen(64, 64, false, &more), plat::DDERR_OUTOFVIDEOMEMORY);
  // A failed creation leaves the caller's pointer null.
  EXPECT_EQ(more, nullptr);
  ASSERT_EQ(Offscreen(64, 64, true, &more), plat::DD_OK);
  EXPECT_FALSE(more->InVideoMemory());
  // The fault counts calls: 1 makes the next system memory surface fail and the one after it
  // succeed.
  plat::GetDisplayFaults().failSystemSurfaces = 1;
  plat::DirectDrawSurface* none = nullptr;
  EXPECT_NE(Offscreen(8, 8, true, &none), plat::DD_OK);
  EXPECT_EQ(Offscreen(8, 8, true, &none), plat::DD_OK) << "the fault was for one call";
}

TEST_F(DirectDrawTest, ColourKeysCompareRawPixelValues) {
  FullScreen(16);
  plat::DirectDrawSurface *src = nullptr, *dst = nullptr;
  ASSERT_EQ(Offscreen(4, 1, true, &src), plat::DD_OK);
  ASSERT_EQ(Offscreen(4, 1, true, &dst), plat::DD_OK);
  // unused
  plat::DDBltFx fill{100, 0x7777};
  // A background value that does not occur in the source, so a skipped pixel can be told from a
  // drawn one.
  dst->Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, &fill);
  plat::DDSurfaceDesc d;
  src->Lock(nullptr, &d, 0);
  const std::uint16_t values[4] = {0xF81F, 0xF81E, 0x0001, 0xF81F};
  // The surface has a single row, so its pitch does not matter for this copy.
  std::memcpy(d.surface, values, sizeof values);
  src->Unlock(nullptr);
  plat::DDColorKey key{0xF81F, 0xF81F};
  src->SetColorKey(plat::DDCKEY_SRCBLT, &key);
  ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, plat::DDBLTFAST_SRCCOLORKEY), plat::DD_OK);
  // Pixels 0 and 3 equal the key and keep the background; pixel 1 differs from the key in its
  // lowest bit alone and must be drawn.
  EXPECT_EQ(dst->PixelAt(0, 0), 0x7777u);
  EXPECT_EQ(dst->PixelAt(1, 0), 0xF81Eu) << "one step away from the key is drawn";
  EXPECT_EQ(dst->PixelAt(2, 0), 0x0001u);
  EXPECT_EQ(dst->PixelAt(3, 0), 0x7777u);
  // Without the flag the key does nothing; rectangles must fit.
  ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, 0), plat::DD_OK);
  EXPECT_EQ(dst->PixelAt(0, 0), 0xF81Fu);
  // Four columns starting at x = 1 would end at column 5 of a surface that has 4; the call refuses
  // this instead of clipping.
  EXPECT_EQ(dst->BltFast(1, 0, src, nullptr, 0), plat::DDERR_INVALIDRECT);
}

TEST_F(DirectDrawTest, ABlockMovedWithinOneSurfaceKeepsItsRows) {
  FullScreen(32);
  plat::DirectDrawSurface* s = nullptr;
  ASSERT_EQ(Offscreen(4, 4, true, &s), plat::DD_OK);
  // Gives row y the value 10 + y, so each row shows where it came from. It runs again before the
  // second move because the first one changes the rows.
  auto fillRows = [&] {
    for (int y = 0; y < 4; ++y) {
      plat::DDBltFx fx{100, static_cast<std::uint32_t>(10 + y)};
      plat::Rect r{0, y, 4, y + 1};
      s->Blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL, &fx);
    }
  };
  fillRows();
  plat::Rect from{0, 0, 4, 3}, down{0, 1, 4, 4};
  // Rows 1 to 3 must become 10, 11, 12. Copying from the top down would carry row 0 along and give
  // 10 in all three.
  ASSERT_EQ(s->Blt(&down, s, &from, 0, nullptr), plat::DD_OK);
  for (int y = 1; y < 4; ++y) EXPECT_EQ(s->PixelAt(2, y), static_cast<std::uint32_t>(10 + y - 1)) << y;
  fillRows();
  plat::Rect lower{0, 1, 4, 4}, up{0, 0, 4, 3};
  // Rows 0 to 2 must become 11, 12, 13; here a copy from the bottom up would give 13 in all three.
  ASSERT_EQ(s->Blt(&up, s, &lower, 0, nullptr), plat::DD_OK);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(s->PixelAt(2, y), static_cast<std::uint32_t>(10 + y + 1)) << y;
}

TEST_F(DirectDrawTest, FlipShowsTheBackBufferThroughThePalette) {
  FullScreen(8);
  plat::DirectDrawSurface* primary = Primary(1);
  plat::DirectDrawSurface* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(plat::DDSCAPS_BACKBUFFER, &back), plat::DD_OK);
  // Fetching the attached surface gives the caller a reference, which has to be released like that
  // of a created one.
  owned_.push_back(back);
  plat::PaletteEntry entries[256] = {};
  entries[5] = plat::PaletteEntry{10, 20, 30, 0};
  plat::DirectDrawPalette* pal = nullptr;
  ASSERT_EQ(dd_->CreatePalette(plat::DDPCAPS_8BIT, entries, &pal), plat::DD_OK);
  owned_.push_back(pal);
  ASSERT_EQ(primary->SetPalette(pal), plat::DD_OK);
  plat::DDBltFx fill{100, 5};
  plat::Rect r{0, 0, 2, 1};
  back->Blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL, &fill);
  int before = plat::fake::Presenter().presents;
  ASSERT_EQ(primary->Flip(nullptr, plat::DDFLIP_WAIT), plat::DD_OK);
  EXPECT_GT(plat::fake::Presenter().presents, before);
  // Pixel 1 holds index 5, and its entry 10, 20, 30 gives 0x0A141E with red in the highest byte.
  // Pixel 2 lies outside the filled rectangle and shows entry 0, which is black.
  EXPECT_EQ(plat::fake::Presenter().frame[1], 0x0A141Eu);
  EXPECT_EQ(plat::fake::Presenter().frame[2], 0u);
  // A changed palette entry shows at once.
  entries[5] = plat::PaletteEntry{1, 2, 3, 0};
  // No flip follows, so changing the palette must itself bring the picture up to date.
  pal->SetEntries(0, 5, 1, &entries[5]);
  EXPECT_EQ(plat::fake::Presenter().frame[0], 0x010203u);
}

TEST_F(DirectDrawTest, AWindowedPrimaryIsTheClientAreaOnTheScreen) {
  ASSERT_EQ(plat::DirectDrawCreateEx(&dd_), plat::DD_OK);
  // With 32 bits per pixel the fill value 0x123456 can be compared directly with the presented
  // frame.
  plat::fake::Window().desktopBits = 32;
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, plat::DDSCL_NORMAL), plat::DD_OK);
  plat::DDSurfaceDesc d;
  d.flags = plat::DDSD_CAPS;
  d.caps = plat::DDSCAPS_PRIMARYSURFACE;
  plat::DirectDrawSurface* primary = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &primary), plat::DD_OK);
  owned_.push_back(primary);
  plat::DirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper), plat::DD_OK);
  owned_.push_back(clipper);
  clipper->SetHWnd(0, window_);
  primary->SetClipper(clipper);
  plat::DirectDrawSurface* back = nullptr;
  ASSERT_EQ(Offscreen(640, 480, false, &back), plat::DD_OK);
  plat::DDBltFx fill{100, 0x123456};
  back->Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, &fill);
  plat::Point origin = plat::ClientToScreen(window_, {0, 0});
  // A windowed primary is addressed in screen coordinates, so the target starts at the client
  // origin. The presented frame counts from the client area's corner instead, and its last pixel
  // is row 479, column 639.
  plat::Rect onScreen{origin.x, origin.y, origin.x + 640, origin.y + 480};
  ASSERT_EQ(primary->Blt(&onScreen, back, nullptr, plat::DDBLT_WAIT, nullptr), plat::DD_OK);
  EXPECT_EQ(plat::fake::Presenter().frame[640 * 479 + 639], 0x123456u);
  EXPECT_FALSE(plat::fake::Presenter().fullscreen);
}

TEST_F(DirectDrawTest, LostSurfacesFailUntilRestoredAndLoseTheirPixels) {
  FullScreen(16);
  plat::DirectDrawSurface* primary = Primary(1);
  plat::DirectDrawSurface *video = nullptr, *system = nullptr;
  ASSERT_EQ(Offscreen(4, 4, false, &video), plat::DD_OK);
  ASSERT_EQ(Offscreen(4, 4, true, &system), plat::DD_OK);
  plat::DDBltFx fill{100, 0x1111};
  video->Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, &fill);
  system->Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, &fill);
  // Affects the surfaces in video memory; the one in system memory keeps working and keeps its
  // pixels, as the checks below show.
  dd_->LoseSurfaces();
  EXPECT_EQ(primary->IsLost(), plat::DDERR_SURFACELOST);
  EXPECT_EQ(video->IsLost(), plat::DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), plat::DD_OK);
  plat::DDSurfaceDesc d;
  EXPECT_EQ(video->Lock(nullptr, &d, 0), plat::DDERR_SURFACELOST);
  // A lost source makes the copy fail even though its target is intact.
  EXPECT_EQ(system->BltFast(0, 0, video, nullptr, 0), plat::DDERR_SURFACELOST);
  EXPECT_EQ(video->Restore(), plat::DD_OK);
  EXPECT_EQ(video->IsLost(), plat::DD_OK);
  // Restoring brings back the memory but not the picture, so a caller has to draw the surface
  // again.
  EXPECT_NE(video->PixelAt(0, 0), 0x1111u) << "a restored surface has lost its picture";
  EXPECT_EQ(system->PixelAt(0, 0), 0x1111u);
  primary->Restore();
  plat::DirectDrawSurface* back = nullptr;
  // The back buffer is never restored by itself; restoring the primary is enough for the whole
  // chain.
  primary->GetAttachedSurface(plat::DDSCAPS_BACKBUFFER, &back);
  owned_.push_back(back);
  EXPECT_EQ(back->IsLost(), plat::DD_OK) << "the chain comes back with its primary";
}

TEST_F(DirectDrawTest, TheDeviceCountsWhatIsStillAlive) {
  FullScreen(32);
  plat::DirectDrawSurface* s = nullptr;
  ASSERT_EQ(Offscreen(4, 4, true, &s), plat::DD_OK);
  // The test releases the surface itself at the end, so it must not stay in the list.
  owned_.clear();
  // Taking a reference and giving it back reads the current count without changing it. A result
  // above 1 means that someone besides dd_ holds the device.
  dd_->AddRef();
  EXPECT_GT(dd_->Release(), 1u) << "a surface keeps its device";
  s->Release();
}

TEST_F(DirectDrawTest, InjectedFailuresReachEveryCall) {
  plat::DisplayFaults& f = plat::GetDisplayFaults();
  // Each fault is a count of calls to fail. The one set here is used up by the next line, so the
  // creation in FullScreen then succeeds.
  f.failDirectDrawCreate = 1;
  EXPECT_NE(plat::DirectDrawCreateEx(&dd_), plat::DD_OK);
  EXPECT_EQ(dd_, nullptr);
  FullScreen(16);
  f.failPrimarySurface = 1;
  plat::DDSurfaceDesc d;
  d.flags = plat::DDSD_CAPS;
  d.caps = plat::DDSCAPS_PRIMARYSURFACE;
  plat::DirectDrawSurface* s = nullptr;
  EXPECT_NE(dd_->CreateSurface(&d, &s), plat::DD_OK);
  f.failCreatePalette = 1;
  plat::DirectDrawPalette* p = nullptr;
  EXPECT_NE(dd_->CreatePalette(plat::DDPCAPS_8BIT, nullptr, &p), plat::DD_OK);
  f.failCreateClipper = 1;
  plat::DirectDrawClipper* c = nullptr;
  EXPECT_NE(dd_->CreateClipper(0, &c), plat::DD_OK);
  f.failSurfaceLocks = 1;
  // Creating a surface does not use up the lock fault; the first Lock does, and the second works
  // and needs its Unlock.
  ASSERT_EQ(Offscreen(2, 2, true, &s), plat::DD_OK);
  EXPECT_NE(s->Lock(nullptr, &d, 0), plat::DD_OK);
  EXPECT_EQ(s->Lock(nullptr, &d, 0), plat::DD_OK);
  s->Unlock(nullptr);
}

}  // namespace
