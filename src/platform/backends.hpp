#pragma once
// Makers of each area's back ends, used by Startup. Real back ends live in
// sdl/ and posix/, fakes in fake/.
#include <memory>

#include "platform/clock.hpp"
#include "platform/dialogs.hpp"
#include "platform/presenter.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"

namespace plat {

std::unique_ptr<ClockBackend> MakePosixClock();
std::unique_ptr<SystemBackend> MakePosixSystem();
std::unique_ptr<WindowBackend> MakeSdlWindow();
std::unique_ptr<PresenterBackend> MakeSdlPresenter();
std::unique_ptr<DialogBackend> MakeImGuiDialogs();

namespace fake {
std::unique_ptr<ClockBackend> MakeClock();
std::unique_ptr<SystemBackend> MakeSystem();
std::unique_ptr<WindowBackend> MakeWindow();
std::unique_ptr<PresenterBackend> MakePresenter();
std::unique_ptr<DialogBackend> MakeDialogs();
}  // namespace fake

}  // namespace plat
