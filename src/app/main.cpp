#include "app/entry_point.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
  if (!plat::Startup(plat::Host::Real)) return 1;
  int code = WinMain(1, 0, argc > 1 ? argv[1] : "", plat::SW_SHOWNORMAL);
  plat::Shutdown();
  return code;
}
