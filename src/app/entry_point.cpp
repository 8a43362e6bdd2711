#include "app/entry_point.hpp"

int WinMain(plat::Handle, plat::Handle, const char*, int) { return 0; }
