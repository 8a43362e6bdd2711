#pragma once
// How the process ends while other threads run. The audio output's thread
// reads the mixer's sources and the music synthesiser, so every way out stops
// it before anything it reads goes away: the normal shutdown, std::exit (an
// at-exit step), a lost display, a second end signal.
//
// SIGTERM and SIGINT ask for an orderly end: the main window gets its close
// request, and a message box or dialog that is up closes with the answer of
// a box closed without a button. A second one ends the process at once.

namespace plat {

// The real host: the end signals are caught, SIGPIPE is ignored (a write to
// a lost display connection then fails instead of killing the process), and
// the audio output stops at exit.
void WatchProcessEnd();
// True once SIGTERM or SIGINT has arrived.
bool EndRequested();

// While this thread shows a box drawn by a helper process of its own (the
// host's box before the main window exists), an end signal ends that helper,
// so that the box returns.
class HostBoxScope {
 public:
  HostBoxScope();
  ~HostBoxScope();
  HostBoxScope(const HostBoxScope&) = delete;
  HostBoxScope& operator=(const HostBoxScope&) = delete;
};

// The display is gone: nothing more can be drawn or asked. The audio output
// stops, then the process ends with exitCode; nothing else runs, since any
// of it may reach for the display again.
[[noreturn]] void EndOnLostDisplay(int exitCode);

}  // namespace plat
