#include "platform/fake/fakes.hpp"

#include "platform/backends.hpp"
#include "platform/files.hpp"

namespace plat::fake {

void InstallFakes() {
  SetClockBackend(MakeClock());
  SetSystemBackend(MakeSystem());
  SetWindowBackend(MakeWindow());
  SetPresenterBackend(MakePresenter());
  SetDialogBackend(MakeDialogs());
  GetFileFaults() = FileFaults{};
}

}  // namespace plat::fake
