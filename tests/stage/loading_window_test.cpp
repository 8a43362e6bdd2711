// The loading window of editor loads, drawn on a real (software) display.
#include <gtest/gtest.h>

#include "gfx/bitmap_list.hpp"
#include "gfx/drawing_fixture.hpp"
#include "gfx/surface.hpp"
#include "stage/stage_loading.hpp"
#include "stage_file_support.hpp"
#include "stage_fixture.hpp"

namespace {

class LoadingWindowTest : public kztest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    kztest::ResetStageLayerState();
  }
  // A failed ASSERT leaves the test body before its own releases, so both surfaces are released
  // here too, while the drawing set up by the base class still exists.
  void TearDown() override {
    DDReleaseSurface(&SurfaceSlots[27]);
    DDReleaseSurface(&SurfaceSlots[2]);
    kztest::ResetStageLayerState();
    DrawingTest::TearDown();
  }

  // Loads the saved file into the stage globals. A flag of 1 makes it an editor load and 0 a play
  // load; the null argument means that no input log is asked for.
  static bool Run(int flag) {
    return TheLoadRequest.Run(StageHeader, StageGrid, PaletteCells, PaletteNames.BlockNames,
                              PaletteNames.CharacterNames, PaletteNames.ItemNames, nullptr, "s.stgkx443",
                              UndoGrid, flag);
  }
};

TEST_F(LoadingWindowTest, AnEditorLoadShowsTheLoadingWindowAndAPlayLoadLeavesTheScreen) {
  for (const kztest::BackEnd& b : {kztest::BackEnd{"Direct3D 32", 1, 32, 1}, kztest::BackEnd{"DirectDraw 32", 0, 32, 1}}) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    ASSERT_TRUE(DDCreateSurface(&SurfaceSlots[27], 256, 64, 0, 0, 0, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&SurfaceSlots[2], 512, 512, 1, 0, 0, 0, 0));
    kztest::MakeFreshStage();
    ASSERT_TRUE(kztest::SaveGlobals("s.stgkx443"));

    // This known colour tells the two loads apart: the play load must leave it at (5, 5), while
    // the editor load must paint over it as far as the last pixel, (639, 479).
    DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<std::uint32_t>(U(200)));
    ASSERT_TRUE(Run(0));
    EXPECT_EQ(KeyAt(&BackBuffer, 5, 5), KeyOf(U(200)));

    ASSERT_TRUE(Run(1));
    EXPECT_EQ(KeyAt(&BackBuffer, 5, 5), KeyOf(16));
    EXPECT_EQ(KeyAt(&BackBuffer, 639, 479), KeyOf(16));
    EXPECT_EQ(KeyAt(&BackBuffer, 207, 240), KeyOf(31));  // the window's frame
    EXPECT_NE(KeyAt(&BackBuffer, 300, 240), KeyOf(16));  // the window itself
    // The next pass creates the same two slots again on another back end.
    DDReleaseSurface(&SurfaceSlots[27]);
    DDReleaseSurface(&SurfaceSlots[2]);
  }
}

}  // namespace
