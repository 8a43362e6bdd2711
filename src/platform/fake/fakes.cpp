#include "platform/fake/fakes.hpp"

#include "platform/backends.hpp"
#include "platform/display_common.hpp"
#include "platform/file_chooser.hpp"
#include "platform/files.hpp"
#include "platform/sound.hpp"
#include "platform/system.hpp"

namespace plat::fake {

void InstallFakes() {
  SetClockBackend(MakeClock());
  SetSystemBackend(MakeSystem());
  SetWindowBackend(MakeWindow());
  SetPresenterBackend(MakePresenter());
  SetDialogBackend(MakeDialogs());
  SetFileChooserBackend(nullptr);  // the fake dialogs choose files too
  GetFileFaults() = FileFaults{};
  GetThreadFaults() = ThreadFaults{};
  GetDisplayFaults() = DisplayFaults{};
  SetInputBackend(MakeInput());
  // Music and sound let go of the audio output before it is replaced.
  SetMusicBackend(MakeMusic());
  ResetSoundDevice();
  SetAudioOutputBackend(MakeAudioOutput());
}

}  // namespace plat::fake
