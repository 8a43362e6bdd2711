#pragma once
// Installs the back end of every platform area: SDL and POSIX for the real
// program, the fakes for tests.

namespace plat {

enum class Host { Real, Fake };

// Real: initialises SDL (video; the dummy drivers work too). Returns false
// when the host cannot be set up.
bool Startup(Host host);
void Shutdown();
Host CurrentHost();

}  // namespace plat
