#pragma once
// Every fake back end, and one call that installs them all afresh.
#include "platform/fake/fake_audio.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_input.hpp"
#include "platform/fake/fake_music.hpp"
#include "platform/fake/fake_presenter.hpp"
#include "platform/fake/fake_system.hpp"
#include "platform/fake/fake_window.hpp"

namespace plat::fake {

// Installs new fakes for every area and forgets all platform state; tests call
// it in SetUp so no state leaks between them.
void InstallFakes();

}  // namespace plat::fake
