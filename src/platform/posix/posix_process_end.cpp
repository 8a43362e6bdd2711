#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/audio.hpp"
#include "platform/process_end.hpp"

namespace plat {
namespace {

std::atomic<bool> g_endRequested{false};
std::atomic<long> g_boxThread{0};

// ---- async-signal-safe helpers: no allocation, no stdio

char* PutNumber(char* out, long v) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* PutText(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

// Ends the processes the box's thread started (the box's helper); how many,
// or 0 when the kernel cannot list them.
int EndBoxHelpers(long thread) {
  char path[64];
  char* p = PutText(path, "/proc/self/task/");
  p = PutNumber(p, thread);
  p = PutText(p, "/children");
  *p = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char list[512];
  const ssize_t got = ::read(fd, list, sizeof list - 1);
  ::close(fd);
  if (got < 0) return 0;
  int ended = 0;
  long pid = 0;
  for (ssize_t i = 0; i <= got; ++i) {
    const char c = i < got ? list[i] : ' ';
    if (c >= '0' && c <= '9') {
      pid = pid * 10 + (c - '0');
    } else if (pid > 0) {
      // The helper shares our signal handling; only SIGKILL is sure.
      if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++ended;
      pid = 0;
    }
  }
  return ended;
}

void OnEndSignal(int signal) {
  const int savedErrno = errno;
  // A second request, or one the first could not carry out: at once. Files
  // are written beside their targets and renamed, so none is left half.
  if (g_endRequested.exchange(true)) ::_exit(128 + signal);
  // A box whose helper cannot be ended (or is not there yet) would wait on.
  const long box = g_boxThread.load();
  if (box != 0 && EndBoxHelpers(box) == 0) ::_exit(128 + signal);
  errno = savedErrno;
}

void StopAudioAtExit() { ShutDownAudioOutput(); }

}  // namespace

void WatchProcessEnd() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // At exit this runs before the destructors of the statics made so far;
  // those the audio thread reads are never destroyed at all.
  std::atexit(StopAudioAtExit);
}

bool EndRequested() { return g_endRequested.load(); }

HostBoxScope::HostBoxScope() { g_boxThread.store(static_cast<long>(::syscall(SYS_gettid))); }
HostBoxScope::~HostBoxScope() { g_boxThread.store(0); }

void EndOnLostDisplay(int exitCode) {
  ShutDownAudioOutput();
  ::_exit(exitCode);
}

}  // namespace plat
