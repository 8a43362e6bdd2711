// The DirectDraw-like device's row loops for fills and blits against its
// pixel-by-pixel way: every depth, keyed and opaque, same size and scaled,
// colour keys of one value and of a range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ddraw_device.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"

namespace {

// Answers every message with 0; registering the window class needs a procedure, and the tests here
// ask nothing more of the window.
plat::LResult Proc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

// One step of a linear congruential generator; the unsigned multiply wraps at 32 bits. Dropping
// the low eight bits removes the ones that repeat soonest and leaves a value of at most 24 bits.
std::uint32_t Next(std::uint32_t& s) {
  s = s * 1103515245u + 12345u;
  return s >> 8;
}

class DirectDrawBlitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", Proc));
    window_ = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 526);
    ASSERT_EQ(plat::DirectDrawCreateEx(&dd_), plat::DD_OK);
  }
  void TearDown() override {
    // Surfaces go before the device, because the next check wants the device's last reference to
    // be the fixture's own.
    for (plat::RefCounted* o : owned_) o->Release();
    if (dd_) {
      EXPECT_EQ(dd_->Release(), 0u);
    }
  }

  // Creates a system memory surface filled with test pixels and hands it to owned_, so callers
  // must not release it. The random state carries on from call to call, which gives a source and
  // its target different pictures.
  plat::DirectDrawSurface* Make(int w, int h, int bits) {
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
    d.width = static_cast<std::uint32_t>(w);
    d.height = static_cast<std::uint32_t>(h);
    d.caps = plat::DDSCAPS_OFFSCREENPLAIN | plat::DDSCAPS_SYSTEMMEMORY;
    // For 24 bits the 32-bit format is asked for and its bit count then overwritten, so the colour
    // masks are the 32-bit ones while a pixel takes three bytes.
    d.pixelFormat = plat::DisplayPixelFormat(bits == 24 ? 32 : bits);
    d.pixelFormat.bitCount = static_cast<std::uint32_t>(bits);
    plat::DirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s), plat::DD_OK);
    owned_.push_back(s);
    // Noise, with runs of a few values that the keys below pick out.
    plat::DDSurfaceDesc lock;
    EXPECT_EQ(s->Lock(nullptr, &lock, plat::DDLOCK_WAIT), plat::DD_OK);
    const int bytes = bits / 8;
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<std::uint8_t*>(lock.surface) + y * lock.pitch;
      for (int x = 0; x < w; ++x) {
        std::uint32_t v = Next(seed_);
        // The second pattern wins where both apply. Row 0 starts with 7, 5, then noise from x = 2,
        // and has 5 again at x = 7 and 8 and 7 at x = 11. Next runs for every pixel, so the
        // patterns don't shift the noise.
        if ((x + 2 * y) % 7 < 2) v = 5;
        if ((x * 3 + y) % 11 == 0) v = 7;
        // Writes the low byte first and cuts the value to the depth; at 8 bits only its lowest
        // byte stays.
        for (int i = 0; i < bytes; ++i) row[x * bytes + i] = static_cast<std::uint8_t>(v >> (8 * i));
      }
    }
    s->Unlock(nullptr);
    return s;
  }
  // Copies the visible bytes of each row and skips the padding up to the pitch, so padding never
  // counts as a difference.
  static std::vector<std::uint8_t> Snapshot(plat::DirectDrawSurface* s) {
    plat::DDSurfaceDesc lock;
    EXPECT_EQ(s->Lock(nullptr, &lock, plat::DDLOCK_WAIT), plat::DD_OK);
    std::vector<std::uint8_t> out;
    const auto bytes = static_cast<std::size_t>(lock.pixelFormat.bitCount / 8 * lock.width);
    for (std::uint32_t y = 0; y < lock.height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(lock.surface) + y * lock.pitch;
      out.insert(out.end(), row, row + bytes);
    }
    s->Unlock(nullptr);
    return out;
  }
  // The reverse of Snapshot. The picture must come from a surface of the same size and depth,
  // since its length is not checked.
  static void Load(plat::DirectDrawSurface* s, const std::vector<std::uint8_t>& picture) {
    plat::DDSurfaceDesc lock;
    ASSERT_EQ(s->Lock(nullptr, &lock, plat::DDLOCK_WAIT), plat::DD_OK);
    const auto bytes = static_cast<std::size_t>(lock.pixelFormat.bitCount / 8 * lock.width);
    for (std::uint32_t y = 0; y < lock.height; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(lock.surface) + y * lock.pitch, picture.data() + y * bytes, bytes);
    }
    s->Unlock(nullptr);
  }

  // The target after the operation, the fast way and the general way.
  void ExpectSame(plat::DirectDrawSurface* dst, const std::function<plat::DDResult()>& op,
                  const std::string& what) {
    // Both ways must start from this picture: pixels that a key skips keep their old value, so a
    // different start would look like a difference in the copy.
    const std::vector<std::uint8_t> before = Snapshot(dst);
    std::vector<std::uint8_t> out[2];
    plat::DDResult result[2];
    // Index 0 is the row loops, index 1 the pixel-by-pixel way.
    for (int general = 0; general < 2; ++general) {
      Load(dst, before);
      dd_->ForceGeneralBlits(general != 0);
      result[general] = op();
      out[general] = Snapshot(dst);
    }
    dd_->ForceGeneralBlits(false);
    EXPECT_EQ(result[0], result[1]) << what;
    // Two equal error codes would pass the comparison above, so success is asked for as well.
    EXPECT_EQ(result[0], plat::DD_OK) << what;
    std::size_t diff = 0;
    while (diff < out[0].size() && out[0][diff] == out[1][diff]) ++diff;
    EXPECT_EQ(diff, out[0].size()) << what << ": first differing byte at " << diff;
    // Guards against an operation that leaves the target alone in both ways, which would make the
    // comparison pass without testing anything.
    EXPECT_NE(out[1], before) << what << " draws something";
    Load(dst, before);
  }

  plat::Handle window_ = 0;
  plat::DirectDraw* dd_ = nullptr;
  std::vector<plat::RefCounted*> owned_;
  std::uint32_t seed_ = 31337;
};

TEST_F(DirectDrawBlitsTest, RowLoopsMatchThePixelByPixelWay) {
  struct Key {
    const char* name;
    std::uint32_t low, high;
  };
  // In the last key no value is both at least 7 and at most 5. The test asks only that both ways
  // treat such a key alike.
  const Key keys[] = {{"one value", 5, 5}, {"a range", 5, 7}, {"an empty range", 7, 5}};
  // The keyed copies in their wide copy (on a processor with AVX2) and their plain one.
  for (bool wide : {true, false}) {
    dd_->UseWideRows(wide);
    for (int bits : {8, 16, 24, 32}) {
      // The odd width of 97, like the 37 of the copies below, leaves pixels over at the end of a
      // row for a loop that takes an even number at a time.
      plat::DirectDrawSurface* dst = Make(97, 61, bits);
      plat::DirectDrawSurface* src = Make(50, 40, bits);
      for (const Key& k : keys) {
        plat::DDColorKey key{k.low, k.high};
        ASSERT_EQ(src->SetColorKey(plat::DDCKEY_SRCBLT, &key), plat::DD_OK);
        const std::string at = std::string(wide ? "wide, " : "plain, ") + std::to_string(bits) + " bits, " + k.name + ", ";
        // Same size, keyed and opaque, through both calls.
        for (int x : {0, 3, 47}) {
          for (int y : {0, 5, 21}) {
            // The source corner moves with the target, so the two start at different columns: x =
            // 47 reads from column 2. The largest offsets still fit, as 47 + 37 = 84 is within 97
            // and 21 + 29 = 50 within 61.
            const plat::Rect part{x % 9, y % 7, x % 9 + 37, y % 7 + 29};
            ExpectSame(dst, [&] { return dst->BltFast(x, y, src, &part, plat::DDBLTFAST_SRCCOLORKEY); },
                       at + "keyed BltFast at " + std::to_string(x) + "," + std::to_string(y));
            ExpectSame(dst, [&] { return dst->BltFast(x, y, src, &part, 0); }, at + "opaque BltFast");
            const plat::Rect to{x, y, x + 37, y + 29};
            ExpectSame(dst, [&] { return dst->Blt(&to, src, &part, plat::DDBLT_KEYSRC, nullptr); },
                       at + "keyed Blt");
          }
        }
        // Scaled up, down and both, keyed and opaque.
        const plat::Rect whole{0, 0, 50, 40};
        // From 50x40 to 95x58, to 23x17, and to 13x58, which shrinks across while it grows down.
        for (const plat::Rect& to : {plat::Rect{1, 2, 96, 60}, plat::Rect{10, 10, 33, 27}, plat::Rect{0, 0, 13, 58}}) {
          ExpectSame(dst, [&] { return dst->Blt(&to, src, &whole, plat::DDBLT_KEYSRC, nullptr); },
                     at + "keyed stretch");
          ExpectSame(dst, [&] { return dst->Blt(&to, src, &whole, 0, nullptr); }, at + "opaque stretch");
        }
      }
      // Fills: a dot, short runs, whole rows, cut to the surface.
      for (const plat::Rect& r : {plat::Rect{5, 5, 6, 6}, plat::Rect{0, 3, 4, 9}, plat::Rect{2, 0, 97, 61},
                                  plat::Rect{90, 50, 97, 61}}) {
        // The four bytes of the colour differ, so a fill that mixes up their order or number shows
        // at the depths of more than one byte.
        plat::DDBltFx fx{100, 0x12345678};
        ExpectSame(dst, [&] { return dst->Blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL, &fx); },
                   std::to_string(bits) + " bits, fill " + std::to_string(r.left) + "," + std::to_string(r.top));
      }
      // A block of one surface moved onto itself, down and up.
      const plat::Rect block{10, 10, 40, 30};
      // Source rows 10 to 29 and target rows 14 to 33 overlap, so a copy running from the top
      // would read rows it had already overwritten. The move up needs the opposite order.
      ExpectSame(dst, [&] { return dst->BltFast(15, 14, dst, &block, 0); }, std::to_string(bits) + " bits, moved down");
      ExpectSame(dst, [&] { return dst->BltFast(5, 3, dst, &block, 0); }, std::to_string(bits) + " bits, moved up");
    }
  }
  dd_->UseWideRows(true);
}

}  // namespace
