#pragma once
// Tests of the graphics layer start from program start as the services' do,
// with no display set up, and leave no display behind.
#include "gfx/display_context.hpp"
#include "gfx/sprite_batch.hpp"
#include "support/core_fixture.hpp"

namespace kztest {

// Every global of the graphics layer and the services as at program start.
inline void ResetGfxState() {
  ResetDisplayState();
  ResetBatches();
  ResetCoreState();
}

class GfxTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ResetDisplayState();
    ResetBatches();
  }
  void TearDown() override {
    ResetBatches();
    ResetDisplayState();
    CoreTest::TearDown();
  }
};

}  // namespace kztest
