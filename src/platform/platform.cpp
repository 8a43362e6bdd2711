/*
 * Starts the program on either the fakes or the real SDL and POSIX back ends. g_sdlUp is set only
 * once SDL video is up, so Shutdown does nothing after a fake start, a failed one or an earlier
 * Shutdown.
 */
#include "platform/platform.hpp"

#include "platform/backends.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/file_chooser.hpp"
#include "platform/process_end.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sound.hpp"

namespace plat {
namespace {
Host g_host = Host::Fake;
bool g_sdlUp = false;
}  // namespace

bool Startup(Host host) {
  // Set before anything can fail, so CurrentHost names the requested host even when Startup
  // returns false.
  g_host = host;
  if (host == Host::Fake) {
    fake::InstallFakes();
    return true;
  }
  WatchProcessEnd();
  if (!sdl::InitVideo()) return false;
  g_sdlUp = true;
  SetClockBackend(MakePosixClock());
  SetSystemBackend(MakePosixSystem());
  SetWindowBackend(MakeSdlWindow());
  SetPresenterBackend(MakeSdlPresenter());
  SetDialogBackend(MakeImGuiDialogs());
  SetFileChooserBackend(MakeImGuiFileChooser());
  SetInputBackend(MakeSdlInput());
  SetAudioOutputBackend(MakeSdlAudioOutput());
  SetMusicBackend(MakeFluidSynthMusic());
  return true;
}

void Shutdown() {
  if (!g_sdlUp) return;
  // Music and sound go before the audio output, and the window goes while SDL is still running.
  SetMusicBackend(nullptr);
  CloseSoundDevice();
  SetAudioOutputBackend(nullptr);
  SetFileChooserBackend(nullptr);
  SetDialogBackend(nullptr);
  SetPresenterBackend(nullptr);
  SetWindowBackend(nullptr);
  sdl::QuitVideo();
  g_sdlUp = false;
}

Host CurrentHost() { return g_host; }

}  // namespace plat
