// The buffered reader under the data files.
#include "stage/byte_stream.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

class ByteStreamTest : public kztest::StageTest {
 protected:
  // A file of n bytes 0, 1, 2, ... opened for reading.
  static std::FILE* FileOf(const char* name, std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i);
    kztest::WriteFile(name, bytes);
    return std::fopen(name, "rb");
  }
};

TEST_F(ByteStreamTest, TheBufferIsSizedToTheFile) {
  struct Case {
    const char* name;
    std::size_t fileBytes;
    std::size_t bufferBytes;
  };
  const Case cases[] = {
      {"a score file", 4, 4},
      {"an empty file", 0, 1},
      {"a stage", 20604, 20604},
      {"a large stage", 1 << 20, 256 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* f = FileOf("f.bin", c.fileBytes);
    ASSERT_NE(f, nullptr);
    ByteReader in(f);
    EXPECT_EQ(in.BufferBytes(), c.bufferBytes);
    // Every byte comes through, across the refills, and not one more.
    std::uint8_t b = 0;
    std::size_t read = 0;
    bool inOrder = true;
    while (in.Bytes(&b, 1)) inOrder = inOrder && b == static_cast<std::uint8_t>(read++);
    EXPECT_EQ(read, c.fileBytes);
    EXPECT_TRUE(inOrder);
    std::fclose(f);
  }
  // A stream that tells its size is sized to what is left of it.
  std::FILE* f = FileOf("g.bin", 1000);
  ASSERT_NE(f, nullptr);
  ByteReader given(f, 10);
  EXPECT_EQ(given.BufferBytes(), 10u);
  std::fclose(f);
}

}  // namespace
