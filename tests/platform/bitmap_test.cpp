/*
 * Encodes bitmaps in memory, decodes them again and compares pixels, palettes and row order at six
 * depths. Damaged copies of a good file check that decoding refuses them and leaves the output as
 * it was. Other tests load a saved file by a backslash path and copy an indexed picture onto 16-,
 * 32- and 8-bit targets through a device context. The fixture installs the platform fakes before
 * each test and keeps a temporary directory for the length of it.
 */
#include "platform/bitmap.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/fake/fakes.hpp"
#include "support/bitmap_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using kztest::IndexedBitmap;
using kztest::SaveBitmap;
using kztest::TrueColorBitmap;

class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    dir_ = std::make_unique<kztest::TempDir>();
  }
  std::unique_ptr<kztest::TempDir> dir_;
};

std::vector<std::uint8_t> Encode(const plat::Bitmap& b) { return plat::EncodeBitmap(b); }

// Writes the low byte first, as bitmap headers store their numbers: 257 becomes 01 01 00 00. The
// four bytes from `at` must already exist, since the vector does not grow.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

TEST_F(BitmapTest, EveryDepthReadsBackWithItsColoursAndRowsInFileOrder) {
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    int top = (1 << bits) - 1;
    // A width of 13 ends inside a byte at 1 and 4 bits and needs row padding at each of the three
    // depths. The modulus keeps each index within the depth's palette.
    plat::Bitmap b = IndexedBitmap(13, 5, [top](int x, int y) { return (x + 3 * y) % (top + 1); });
    b.colors.resize(std::size_t{1} << bits);
    // Repack the 8-bit rows into the depth under test.
    plat::Bitmap packed = plat::Bitmap::Make(13, 5, bits);
    packed.colors = b.colors;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) {
        int v = b.IndexAt(x, y);
        // Stored rows run from the bottom up, so picture row y of five is stored row 4 - y.
        std::uint8_t* row = packed.DibRow(4 - y);
        // The leftmost pixel takes the highest bits: at 1 bit x = 9 is bit 6 of byte 1, and at 4
        // bits an even x is the upper half. Combining with OR relies on the rows starting as
        // zeros.
        if (bits == 1) row[x >> 3] |= static_cast<std::uint8_t>(v << (7 - (x & 7)));
        if (bits == 4) row[x >> 1] |= static_cast<std::uint8_t>(v << ((x & 1) ? 0 : 4));
        if (bits == 8) row[x] = static_cast<std::uint8_t>(v);
      }
    }
    std::vector<std::uint8_t> file = Encode(packed);
    plat::Bitmap read;
    ASSERT_TRUE(plat::DecodeBitmap(file.data(), file.size(), &read));
    EXPECT_EQ(read.bitsPerPixel, bits);
    EXPECT_EQ(read.width, 13);
    EXPECT_EQ(read.height, 5);
    EXPECT_EQ(read.colors.size(), std::size_t{1} << bits);
    EXPECT_EQ(read.bits, packed.bits);
    EXPECT_EQ(read.IndexAt(4, 1), (4 + 3) % (top + 1));
  }
  for (int bits : {16, 24, 32}) {
    SCOPED_TRACE(bits);
    plat::Bitmap b = plat::Bitmap::Make(7, 3, bits);
    if (bits == 16) {
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
          // Five bits per channel: x in red, y in green and full blue.
          std::uint16_t v = static_cast<std::uint16_t>((x << 10) | (y << 5) | 31);
          std::memcpy(b.DibRow(2 - y) + 2 * x, &v, 2);
        }
      }
    } else {
      b = TrueColorBitmap(7, 3, [](int x, int y) { return 0x102030u * static_cast<std::uint32_t>(x + 1) + y; }, bits);
    }
    std::vector<std::uint8_t> file = Encode(b);
    plat::Bitmap read;
    ASSERT_TRUE(plat::DecodeBitmap(file.data(), file.size(), &read));
    EXPECT_EQ(read.bitsPerPixel, bits);
    if (bits == 16) {
      EXPECT_EQ(read.bits, b.bits);
      // Five bits widen to eight by repeating the top bits below: 3 becomes 0x18 and 31 becomes
      // 0xFF, not 0xF8.
      EXPECT_EQ(read.ColorAt(3, 0), (0x18u << 16) | (0x00u << 8) | 0xFF);
    } else {
      EXPECT_EQ(read.ColorAt(2, 1), 0x102030u * 3 + 1);
      // Compares addresses: the top picture row is the last of the three stored rows.
      EXPECT_EQ(read.PictureRow(0), read.DibRow(2));
    }
  }
}

TEST_F(BitmapTest, FilesThatDisagreeWithTheirHeaderAreRefused) {
  plat::Bitmap b = IndexedBitmap(16, 16, [](int x, int y) { return x ^ y; });
  const std::vector<std::uint8_t> good = Encode(b);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  // Each case damages a fresh copy of the good file at one header field or its length. The offsets
  // are those of the standard header: 10 pixel start, 18 width, 22 height, 28 depth, 30
  // compression, 46 colours used. The huge height times 16 bytes a row no longer fits 32 bits, so
  // a size computed in that width would wrap.
  const Case cases[] = {
      {"short pixel data", [](auto& v) { v.resize(v.size() - 1); }},
      {"not a bitmap", [](auto& v) { v[0] = 'X'; }},
      {"huge width", [](auto& v) { Put32(v, 18, 100000); }},
      {"huge height", [](auto& v) { Put32(v, 22, 0x7FFFFFFF); }},
      {"zero width", [](auto& v) { Put32(v, 18, 0); }},
      {"more colours than the depth holds", [](auto& v) { Put32(v, 46, 257); }},
      {"run-length compressed", [](auto& v) { Put32(v, 30, 1); }},
      {"pixels beyond the end", [](auto& v) { Put32(v, 10, static_cast<std::uint32_t>(v.size())); }},
      {"odd depth", [](auto& v) { v[28] = 7; }},
      {"header only", [](auto& v) { v.resize(20); }},
  };
  plat::Bitmap out;
  // The unspoilt file must decode first, otherwise the refusals below would prove nothing.
  ASSERT_TRUE(plat::DecodeBitmap(good.data(), good.size(), &out));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    plat::Bitmap untouched;
    // A marker value: a refused file must not have written even the width.
    untouched.width = 99;
    EXPECT_FALSE(plat::DecodeBitmap(bad.data(), bad.size(), &untouched));
    EXPECT_EQ(untouched.width, 99);
  }
}

TEST_F(BitmapTest, LoadsByTheProgramsPath) {
  SaveBitmap("bmp/Sheet.bmp", IndexedBitmap(4, 2, [](int x, int) { return x; }));
  plat::Bitmap b;
  ASSERT_TRUE(plat::LoadBitmapFile("bmp\\Sheet.bmp", &b));
  EXPECT_EQ(b.width, 4);
  EXPECT_EQ(b.IndexAt(3, 1), 3);
  EXPECT_FALSE(plat::LoadBitmapFile("bmp\\Missing.bmp", &b));
  EXPECT_FALSE(plat::LoadBitmapFile("", &b));
}

TEST_F(BitmapTest, DeviceContextsConvertAndMirror) {
  plat::Bitmap src = IndexedBitmap(4, 2, [](int x, int y) { return 1 + x + 4 * y; });
  // A 565 target with padded rows.
  std::vector<std::uint8_t> mem(2 * 40, 0xEE);
  // Four 16-bit pixels use 8 of the 40 bytes in a row, so byte 8 is the first of the padding,
  // still holding the 0xEE fill.
  plat::PixelTarget t{mem.data(), 40, 4, 2, 16, 0xF800, 0x07E0, 0x001F, nullptr};
  plat::DeviceContext dc(t);
  ASSERT_TRUE(dc.BitBlt(0, 0, 4, 2, src, 0, 0));
  plat::RgbQuad c = src.colors[6];
  // Channels are cut to 5, 6 and 5 bits by dropping low bits, without rounding.
  std::uint16_t want = static_cast<std::uint16_t>((c.rgbRed >> 3) << 11 | (c.rgbGreen >> 2) << 5 | c.rgbBlue >> 3);
  std::uint16_t got;
  std::memcpy(&got, mem.data() + 40 + 2, 2);  // pixel (1, 1) holds index 6
  EXPECT_EQ(got, want);
  EXPECT_EQ(mem[8], 0xEE) << "the padding is left alone";

  // Mirrored: the destination runs left from x.
  std::vector<std::uint8_t> mem32(4 * 4 * 2, 0);
  plat::PixelTarget t32{mem32.data(), 16, 4, 2, 32, 0xFF0000, 0xFF00, 0xFF, nullptr};
  plat::DeviceContext dc32(t32);
  // A width of -4 from x = 4 covers columns 3 down to 0, so source column 0 lands in column 3 and
  // source column 3 in column 0.
  dc32.StretchBlt(4, 0, -4, 2, src, 0, 0, 4, 2);
  EXPECT_EQ(dc32.GetPixel(3, 0), src.ColorAt(0, 0));
  EXPECT_EQ(dc32.GetPixel(0, 1), src.ColorAt(3, 1));

  // Indexed onto indexed keeps the palette numbers.
  std::vector<std::uint8_t> mem8(8, 0);
  plat::PixelTarget t8{mem8.data(), 4, 4, 2, 8, 0, 0, 0, nullptr};
  plat::DeviceContext dc8(t8);
  dc8.BitBlt(0, 0, 4, 2, src, 0, 0);
  // Byte 5 is pixel (1, 1) at a pitch of 4, and its source index is 1 + 1 + 4 = 6.
  EXPECT_EQ(mem8[5], 6);
}

}  // namespace
