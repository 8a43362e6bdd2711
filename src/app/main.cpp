#include "app/entry_point.hpp"
#include "platform/platform.hpp"
#include "platform/system.hpp"

int main(int argc, char** argv) {
  // Before anything is opened: the program runs in its own folder wherever
  // it was started from.
  plat::EnterProgramFolder();
  if (!plat::Startup(plat::Host::Real)) return 1;
  int code = WinMain(1, 0, argc > 1 ? argv[1] : "", plat::SW_SHOWNORMAL);
  plat::Shutdown();
  return code;
}
