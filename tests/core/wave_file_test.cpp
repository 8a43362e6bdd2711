/*
 * Feeds the wave loader RIFF files assembled in memory and checks the format, size and bytes it
 * returns, or that it refuses them. Load writes the bytes to disk and reads them back into the
 * fixture's wave_, which the expectations then inspect. The accepted files hold data with format
 * tag 1 at 8 or 16 bits; the refused ones vary the format chunk, the presence, order and size of
 * chunks, and the RIFF header.
 */
#include "core/wave_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/core_fixture.hpp"
#include "support/sound_files.hpp"

namespace {

using kztest::Chunk;
using kztest::FormatBody;
using kztest::PutLe;
using kztest::Riff;
using kztest::WriteFile;

class WaveFileTest : public kztest::CoreTest {
 protected:
  // The file is written under a host path with a forward slash and loaded by a program-form path
  // with a backslash; both must name the same file.
  bool Load(const std::string& bytes) {
    WriteFile("wave/test.wav", bytes);
    return LoadWaveFile("wave\\test.wav", &wave_);
  }
  WaveData wave_;
};

TEST_F(WaveFileTest, ReadsEightAndSixteenBitPcmPastAListChunk) {
  std::string list = Chunk("LIST", "INFOISFT\x05\0\0\0abcd\0");  // odd inner size, padded
  ASSERT_TRUE(Load(Riff(Chunk("fmt ", FormatBody(1, 1, 11025, 8)) + list +
                        Chunk("data", std::string("\x80\xFF\x00", 3)))));
  EXPECT_EQ(wave_.Format.formatTag, 1);
  EXPECT_EQ(wave_.Format.channels, 1);
  EXPECT_EQ(wave_.Format.samplesPerSec, 11025u);
  EXPECT_EQ(wave_.Format.bitsPerSample, 8);
  EXPECT_EQ(wave_.Size, 3u);
  EXPECT_EQ(wave_.Data, (std::vector<std::uint8_t>{0x80, 0xFF, 0x00}));

  // A 16-byte format chunk (no extra-size field) and stereo 16-bit data.
  ASSERT_TRUE(Load(Riff(Chunk("fmt ", FormatBody(1, 2, 44100, 16, false)) +
                        Chunk("data", std::string(8, '\x01')))));
  EXPECT_EQ(wave_.Format.channels, 2);
  // Two channels of two bytes each make a block of 4.
  EXPECT_EQ(wave_.Format.blockAlign, 4);
  EXPECT_EQ(wave_.Format.bitsPerSample, 16);
  EXPECT_EQ(wave_.Format.extraSize, 0);
  EXPECT_EQ(wave_.Size, 8u);
}

TEST_F(WaveFileTest, ARiffSizePastTheFileIsBoundedByTheFile) {
  std::string body = "WAVE" + Chunk("fmt ", FormatBody(1, 1, 22050, 8)) + Chunk("data", "abcd");
  std::string file = "RIFF";
  PutLe(&file, 0x7FFFFFF0u, 4);
  ASSERT_TRUE(Load(file + body));
  EXPECT_EQ(wave_.Size, 4u);
}

TEST_F(WaveFileTest, RefusesWhatTheLoaderRefuses) {
  std::string fmt = Chunk("fmt ", FormatBody(1, 1, 22050, 8));
  std::string data = Chunk("data", "abcd");
  // Chunk takes no size, so this header is built by hand: it claims 5000 bytes and only 4 follow.
  // A RIFF size past the file is tolerated, a data size past it is not.
  std::string longData = "data";
  PutLe(&longData, 5000, 4);
  longData += "abcd";
  // A RIFF header in the file's last bytes: its form type would lie past the end.
  std::string riffAtTheEnd = Chunk("JUNK", "") + "RIFF";
  PutLe(&riffAtTheEnd, 4, 4);
  struct Case {
    const char* name;
    std::string file;
  };
  // FormatBody gives 18 bytes by default and 16 without the extra-size field, and both load. The
  // first two cases lie on either side, at 18 + 2 = 20 and at 14.
  const Case cases[] = {
      {"format chunk of 20 bytes", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 8) + "xx") + data)},
      {"format chunk of 14 bytes", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 8).substr(0, 14)) + data)},
      {"format tag 3", Riff(Chunk("fmt ", FormatBody(3, 1, 22050, 32)) + data)},
      {"format tag 2", Riff(Chunk("fmt ", FormatBody(2, 1, 22050, 4)) + data)},
      {"data longer than the file", Riff(fmt + longData)},
      {"no data chunk", Riff(fmt + Chunk("LIST", "INFO"))},
      {"data before the format", Riff(data + fmt)},
      {"no format chunk", Riff(data)},
      {"a RIFF of another form", Chunk("RIFF", "AVI " + fmt + data)},
      {"not RIFF at all", "RIFX" + fmt + data},
      {"a RIFF header that ends the file", riffAtTheEnd},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.file)) << c.name;
    EXPECT_TRUE(wave_.Data.empty()) << c.name;
    EXPECT_EQ(wave_.Size, 0u) << c.name;
  }
  EXPECT_FALSE(LoadWaveFile("wave\\missing.wav", &wave_));
}

}  // namespace
