#pragma once
// Tests of the graphics layer start from program start as the services' do,
// with no display set up.
#include "gfx/display_context.hpp"
#include "support/core_fixture.hpp"

namespace kztest {

class GfxTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ResetDisplayState();
  }
};

}  // namespace kztest
