/*
 * Draws the same sprites and fills directly and through the sprite and fill batches, then compares
 * pixels, so a batch may change how quads reach the device but not what is seen. Between Begin and
 * Flush, DDBlt and DDFillRect under Direct3D only append commands to TheSpriteBatch and
 * TheFillBatch; the flush draws them, frees the buffers and closes the batch. Under DirectDraw a
 * batch never opens and drawing stays immediate. The remaining tests cover reopening an open batch
 * and failures during a flush.
 */
#include "gfx/sprite_batch.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "gfx/drawing_fixture.hpp"
#include "gfx/widgets.hpp"

namespace {

using kztest::BackEnd;

class SpriteBatchTest : public kztest::DrawingTest {
 protected:
  // Gives the background that later checks look for: a pixel still equal to U(200) has not been
  // drawn on.
  void FillBack() { DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<std::uint32_t>(U(200))); }
  // Punches a hole of colour 0 wherever x * 7 + y * 3 divides by 5, so keyed and opaque copies
  // differ all over the sheet. (0,0) and (1,1) are holes, while (1,0) gives 7 and is not.
  static int Holes(int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 0 : Ramp(x, y); }
};

TEST_F(SpriteBatchTest, BatchedDrawingIsPixelIdenticalToDrawingOneAtATime) {
  for (const BackEnd& b : {BackEnd{"Direct3D 32", 1, 32, 1}, BackEnd{"Direct3D 16", 1, 16, 0}}) {
    SCOPED_TRACE(b.name);
    StartBackEnd(b);
    SD* a = Sheet(64, 32, Holes);
    SD* c = Sheet(32, 32, [](int x, int y) { return U(100 + x + y); });
    SD* texture = Blank(64, 64, 1);
    // Sheets A, B, A; opaque and keyed; a change of vertex colour; clipped
    // quads; a keyed sheet copied opaque; a stretched and a mirrored quad.
    auto sprites = [&] {
      // The quads overlap on purpose, so a wrong order shows. The third covers part of the second
      // at x 50 to 61; grouping both A quads ahead of C would put C on top there.
      DDBlt(&BackBuffer, 10, 10, 32, 32, a, 0, 0, 1);
      DDBlt(&BackBuffer, 30, 20, 32, 32, c, 0, 0, 1);
      DDBlt(&BackBuffer, 50, 15, 32, 32, a, 32, 0, 1);
      DDBlt(&BackBuffer, 60, 30, 32, 32, a, 0, 0, 0);
      DDBlt(&BackBuffer, -12, 200, 32, 32, a, 0, 0, 1);
      // The colour is back to 0xFFFFFFFF before any flush, so each queued quad has to remember the
      // colour in force when it was queued.
      lpDTCon->vertexColor = 0x80FFFFFF;
      DDBlt(&BackBuffer, 70, 40, 32, 32, c, 0, 0, 1);
      lpDTCon->vertexColor = 0xFFFFFFFF;
      DDBltStretch(&BackBuffer, 100, 100, 64, 64, a, 0, 0, 32, 32, 1);
      // The negative width mirrors: starting at 32 and going back 32, it shows columns 0 to 31
      // from right to left.
      DDBltStretch(&BackBuffer, 200, 100, 32, 32, a, 32, 0, -32, 32, 1);
      // Switches the destination in mid-batch, so one flush has to draw to two render targets.
      DDBlt(texture, 0, 0, 64, 32, a, 0, 0, 0);
      DDBlt(texture, 16, 16, 32, 32, c, 0, 0, 1);
    };
    auto fills = [&] {
      DrawFrameRect(&BackBuffer, 300, 300, 50, 40, 3, static_cast<std::uint32_t>(U(5)));
      DDFillRect(&BackBuffer, 310, 310, 10, 10, static_cast<std::uint32_t>(U(6)));
      DDFillRect(texture, 40, 40, 10, 10, static_cast<std::uint32_t>(U(7)));
      // Lies inside the fill before it and must come out on top, which ties the fill batch to call
      // order.
      DDFillRect(texture, 44, 44, 4, 4, 0);
      DDFillRect(&BackBuffer, 315, 305, 20, 3, static_cast<std::uint32_t>(U(8)));
    };
    std::vector<std::vector<int>> pictures;
    // Pass 0 draws directly, pass 1 batches in call order and pass 2 asks for sorting. The sprite
    // batch is flushed before the fills start because the two overlap on the texture, at x and y
    // 40 to 47.
    for (int batched = 0; batched < 3; ++batched) {
      FillBack();
      DDFillSurface(texture, static_cast<std::uint32_t>(U(9)));
      if (batched) BeginSpriteBatch(batched == 2 ? 1 : 0);
      sprites();
      if (batched) FlushSpriteBatch();
      if (batched) BeginFillBatch();
      fills();
      if (batched) FlushFillBatch();
      std::vector<int> p = Picture(&BackBuffer, 400, 360);
      std::vector<int> t = Picture(texture, 64, 64);
      // The texture's pixels follow the back buffer's, so a mismatch at index 400 * 360 = 144000
      // or later is in the texture.
      p.insert(p.end(), t.begin(), t.end());
      pictures.push_back(p);
    }
    EXPECT_EQ(FirstDifference(pictures[0], pictures[1], 400), "");
    EXPECT_EQ(FirstDifference(pictures[0], pictures[2], 400), "") << "sorted";
    // This pixel is the sheet's (0,0), a hole. The keyed C quad queued earlier also covers it, so
    // the transmit colour is found only if the opaque copy came later and wrote its holes too.
    EXPECT_EQ(KeyAt(&BackBuffer, 60, 30), BackTransmitKey()) << "the opaque keyed copy";
  }
}

TEST_F(SpriteBatchTest, QueuedQuadsAppearOnlyWhenFlushed) {
  ASSERT_TRUE(Start(1, 32, 1));
  SD* sheet = Sheet(32, 32, Ramp);
  FillBack();
  BeginSpriteBatch(0);
  FlushSpriteBatch();
  EXPECT_EQ(TheSpriteBatch.open, 0) << "an empty flush closes";
  BeginSpriteBatch(0);
  BeginFillBatch();
  DDBlt(&BackBuffer, 0, 0, 32, 32, sheet, 0, 0, 1);
  DDFillRect(&BackBuffer, 40, 0, 8, 8, static_cast<std::uint32_t>(U(3)));
  // Both batches are open at once and each takes its own kind of command, yet the background must
  // still be untouched.
  EXPECT_EQ(KeyAt(&BackBuffer, 5, 5), KeyOf(U(200)));
  EXPECT_EQ(KeyAt(&BackBuffer, 41, 1), KeyOf(U(200)));
  EXPECT_EQ(TheSpriteBatch.commands.size(), 1u);
  EXPECT_EQ(TheFillBatch.commands.size(), 1u);
  FlushSpriteBatch();
  FlushFillBatch();
  EXPECT_EQ(KeyAt(&BackBuffer, 5, 5), KeyOf(Ramp(5, 5)));
  EXPECT_EQ(KeyAt(&BackBuffer, 41, 1), KeyOf(U(3)));
  EXPECT_EQ(TheSpriteBatch.open, 0);
  EXPECT_EQ(TheFillBatch.open, 0);
  EXPECT_TRUE(TheSpriteBatch.commands.empty());
  EXPECT_EQ(TheSpriteBatch.buffers.vertexBuffer, nullptr) << "no buffers are kept between flushes";
  // The flush has to leave the back buffer as the render target for whatever draws next.
  EXPECT_EQ(lpDevice->RenderTarget(), BackBuffer.lpDT->lpSurface);
}

TEST_F(SpriteBatchTest, OpeningAnOpenBatchDrawsWhatItHolds) {
  ASSERT_TRUE(Start(1, 32, 1));
  SD* sheet = Sheet(32, 32, Ramp);
  FillBack();
  BeginSpriteBatch(0);
  DDBlt(&BackBuffer, 0, 0, 32, 32, sheet, 0, 0, 1);
  // A second Begin must not discard the queue. The pixels are read only after the last flush, so
  // this shows that nothing is lost, not when it was drawn.
  BeginSpriteBatch(0);
  DDBlt(&BackBuffer, 100, 0, 32, 32, sheet, 0, 0, 1);
  FlushSpriteBatch();
  BeginFillBatch();
  DDFillRect(&BackBuffer, 200, 0, 8, 8, static_cast<std::uint32_t>(U(3)));
  BeginFillBatch();
  DDFillRect(&BackBuffer, 300, 0, 8, 8, static_cast<std::uint32_t>(U(4)));
  FlushFillBatch();
  EXPECT_EQ(KeyAt(&BackBuffer, 5, 5), KeyOf(Ramp(5, 5))) << "queued before the second opening";
  EXPECT_EQ(KeyAt(&BackBuffer, 105, 5), KeyOf(Ramp(5, 5)));
  EXPECT_EQ(KeyAt(&BackBuffer, 201, 1), KeyOf(U(3)));
  EXPECT_EQ(KeyAt(&BackBuffer, 301, 1), KeyOf(U(4)));
}

TEST_F(SpriteBatchTest, AVertexBufferThatCannotBeMadeCostsOneQuad) {
  ASSERT_TRUE(Start(1, 32, 1));
  SD* sheet = Sheet(32, 32, Ramp);
  FillBack();
  BeginSpriteBatch(0);
  for (int i = 0; i < 3; ++i) DDBlt(&BackBuffer, 40 * i, 0, 32, 32, sheet, 0, 0, 1);
  // Makes one creation fail. The three quads share a sheet and a mode, so they form a single run;
  // after the failure the flush drops its first quad and tries again with the other two.
  plat::GetDisplayFaults().failVertexBuffers = 1;
  FlushSpriteBatch();
  EXPECT_TRUE(Has(Report(), "CreateVertexBuffer Err\n"));
  EXPECT_EQ(KeyAt(&BackBuffer, 5, 5), KeyOf(U(200))) << "the first quad is given up";
  EXPECT_EQ(KeyAt(&BackBuffer, 45, 5), KeyOf(Ramp(5, 5))) << "the rest are drawn as a new run";
  EXPECT_EQ(KeyAt(&BackBuffer, 85, 5), KeyOf(Ramp(5, 5)));
  // A scene that cannot begin draws nothing, and the batch ends closed.
  BeginFillBatch();
  DDFillRect(&BackBuffer, 200, 0, 8, 8, static_cast<std::uint32_t>(U(3)));
  // Ends the scene left open by earlier drawing, so that the flush has to begin a new one and
  // meets the failure.
  EndSceneIfBegun();
  plat::GetDisplayFaults().failBeginScene = plat::kAlways;
  FlushFillBatch();
  plat::GetDisplayFaults().failBeginScene = 0;
  EXPECT_EQ(KeyAt(&BackBuffer, 201, 1), KeyOf(U(200)));
  EXPECT_EQ(TheFillBatch.open, 0);
}

TEST_F(SpriteBatchTest, UnderDirectDrawBatchesStayClosed) {
  ASSERT_TRUE(Start(0, 32, 1));
  SD* sheet = Sheet(32, 32, Ramp);
  FillBack();
  BeginSpriteBatch(1);
  BeginFillBatch();
  EXPECT_EQ(TheSpriteBatch.open, 0);
  EXPECT_EQ(TheFillBatch.open, 0);
  DDBlt(&BackBuffer, 0, 0, 32, 32, sheet, 0, 0, 1);
  DDFillRect(&BackBuffer, 40, 0, 8, 8, static_cast<std::uint32_t>(U(3)));
  EXPECT_EQ(KeyAt(&BackBuffer, 5, 5), KeyOf(Ramp(5, 5))) << "drawn at once";
  EXPECT_EQ(KeyAt(&BackBuffer, 41, 1), KeyOf(U(3)));
  std::vector<int> before = Picture(&BackBuffer, 64, 32);
  // Flushing a batch that never opened must leave the picture alone.
  FlushSpriteBatch();
  FlushFillBatch();
  EXPECT_EQ(FirstDifference(before, Picture(&BackBuffer, 64, 32), 64), "");
}

}  // namespace
