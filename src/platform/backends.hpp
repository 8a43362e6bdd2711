#pragma once
// Makers of each area's back ends, used by Startup. Real back ends live in
// sdl/ and posix/, fakes in fake/.
#include <memory>

#include "platform/audio.hpp"
#include "platform/clock.hpp"
#include "platform/dialogs.hpp"
#include "platform/input.hpp"
#include "platform/music.hpp"
#include "platform/presenter.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"

namespace plat {

std::unique_ptr<ClockBackend> MakePosixClock();
std::unique_ptr<SystemBackend> MakePosixSystem();
std::unique_ptr<WindowBackend> MakeSdlWindow();
std::unique_ptr<PresenterBackend> MakeSdlPresenter();
std::unique_ptr<DialogBackend> MakeImGuiDialogs();
std::unique_ptr<InputBackend> MakeSdlInput();
std::unique_ptr<AudioOutputBackend> MakeSdlAudioOutput();
std::unique_ptr<MusicBackend> MakeFluidSynthMusic();

namespace fake {
std::unique_ptr<ClockBackend> MakeClock();
std::unique_ptr<SystemBackend> MakeSystem();
std::unique_ptr<WindowBackend> MakeWindow();
std::unique_ptr<PresenterBackend> MakePresenter();
std::unique_ptr<DialogBackend> MakeDialogs();
std::unique_ptr<InputBackend> MakeInput();
std::unique_ptr<AudioOutputBackend> MakeAudioOutput();
std::unique_ptr<MusicBackend> MakeMusic();
}  // namespace fake

}  // namespace plat
