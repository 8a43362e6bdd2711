#include "gfx/bitmap_text.hpp"

#include <gtest/gtest.h>


#include "app/entry_point.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"
#include "gfx/palette.hpp"
#include "support/app_fixture.hpp"
#include "support/app_start.hpp"

namespace {

// The frame's rate line, drawn by the frame on top of the scene.
class FrameRateTextTest : public kztest::AppTest {};

TEST_F(FrameRateTextTest, DrawnAt584And460OnlyWhenShowFpsIsOne) {
  ASSERT_TRUE(kztest::StartApplication());
  for (int show : {1, 2, 0}) {
    SCOPED_TRACE(show);
    SystemSettings.ShowFPS = show;
    DDFillRect(&BackBuffer, 560, 440, 80, 40, 9);
    SceneManager::RunFrame();
    // "P", the second cell, is drawn from a cell of palette number 200 of the test sheet.
    const PaletteEntry& e = BasePalette[200];
    std::uint32_t want = static_cast<std::uint32_t>(e.peRed) << 16 | e.peGreen << 8 | e.peBlue;
    std::uint32_t got = BackBuffer.lpDDS->surface->PixelAt(592 + 1, 460 + 1) & 0xFFFFFF;
    EXPECT_EQ(got == want, show == 1);
  }
  ShutdownApplication(MainWindow);
}

}  // namespace
