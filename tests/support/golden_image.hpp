#pragma once
// Screens compared with golden PNGs that someone has looked at: the back
// buffer of a DirectDraw display at 32 bits, as RGB. A missing golden file
// is written and the test fails, so that the new picture gets looked at; a
// differing one fails and leaves this run's picture beside the test binaries.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/display_context.hpp"
#include "gfx/surface.hpp"

namespace kztest {

inline constexpr int kGoldenWidth = 640;
inline constexpr int kGoldenHeight = 480;

inline std::vector<std::uint8_t> BackBufferRgb() {
  std::vector<std::uint8_t> rgb(kGoldenWidth * kGoldenHeight * 3);
  SurfaceLock lock;
  EXPECT_TRUE(lock.Lock(&BackBuffer));
  if (!lock.pixels) return rgb;
  for (int y = 0; y < kGoldenHeight; ++y) {
    const std::uint8_t* p = lock.Row(y);
    for (int x = 0; x < kGoldenWidth; ++x) {
      std::uint8_t* o = &rgb[(static_cast<std::size_t>(y) * kGoldenWidth + x) * 3];
      o[0] = p[x * 4 + 2];
      o[1] = p[x * 4 + 1];
      o[2] = p[x * 4 + 0];
    }
  }
  return rgb;
}

inline bool WriteRgbPng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb) {
  return stbi_write_png(path.string().c_str(), kGoldenWidth, kGoldenHeight, 3, rgb.data(),
                        kGoldenWidth * 3) != 0;
}

// goldenFolder holds name.png; a differing run's picture goes to actualFolder.
inline void ExpectGoldenIn(const std::filesystem::path& goldenFolder,
                           const std::filesystem::path& actualFolder, const std::string& name) {
  namespace fs = std::filesystem;
  const std::vector<std::uint8_t> rgb = BackBufferRgb();
  const fs::path golden = goldenFolder / (name + ".png");
  if (!fs::exists(golden)) {
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(WriteRgbPng(golden, rgb));
    FAIL() << "no golden picture yet: wrote " << golden << "; look at it, then run again";
  }
  int w = 0, h = 0, comp = 0;
  stbi_uc* want = stbi_load(golden.string().c_str(), &w, &h, &comp, 3);
  ASSERT_NE(want, nullptr) << golden;
  int differing = 0;
  std::string first;
  if (w == kGoldenWidth && h == kGoldenHeight) {
    for (int i = 0; i < kGoldenWidth * kGoldenHeight; ++i) {
      if (std::equal(want + i * 3, want + i * 3 + 3, rgb.begin() + i * 3)) continue;
      if (differing++ == 0) {
        first = std::to_string(i % kGoldenWidth) + "," + std::to_string(i / kGoldenWidth);
      }
    }
  }
  stbi_image_free(want);
  ASSERT_EQ(w, kGoldenWidth);
  ASSERT_EQ(h, kGoldenHeight);
  if (differing != 0) {
    const fs::path actual = actualFolder / (name + ".actual.png");
    WriteRgbPng(actual, rgb);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden
                  << ", the first at " << first << "; this run's picture is " << actual;
  }
}

}  // namespace kztest
