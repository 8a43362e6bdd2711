// How the program ends while its audio thread runs. A child process (this
// test binary again, running one of the DISABLED_ cases below) starts the
// real host on SDL's dummy drivers, whose audio thread pulls the mix, plays
// sounds and a piece, and then ends as the program can end; the parent
// watches it from outside.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/dialogs.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/music.hpp"
#include "platform/platform.hpp"
#include "platform/process_end.hpp"
#include "platform/sound.hpp"
#include "support/midi_files.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace {

constexpr char kReadyFdVariable[] = "KZ_PROCESS_END_READY_FD";
constexpr int kExitCodeGiven = 7;
constexpr int kExitAfterBox = 5;
constexpr int kLimitMs = 2000;

// ---- the child's side

// The child says it is playing by closing its end of a pipe.
void SayReady() {
  const char* fd = std::getenv(kReadyFdVariable);
  if (fd) ::close(std::atoi(fd));
}

// The real host with sounds looping and, where a soundfont is installed, a
// piece playing, mixed on SDL's audio thread. The child runs in the parent's
// scratch folder.
void StartPlaying() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!plat::Startup(plat::Host::Real)) std::_Exit(90);
  if (!plat::OpenSoundDevice()) std::_Exit(91);
  plat::WaveFormat format{plat::WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  std::vector<std::uint8_t> wave(22050);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<std::uint8_t>(128 + (i % 50 < 25 ? 40 : -40));
  for (int i = 0; i < 8; ++i) {
    plat::SoundBuffer b = plat::CreateSoundBuffer(format, wave.data(), wave.size());
    if (b == 0 || !plat::PlaySoundBuffer(b, true)) std::_Exit(92);
  }
  kztest::WriteFile("piece.mid", kztest::PianoPhrase(40));
  plat::MidiDevice piece = plat::OpenMidiSequencer("piece.mid");
  if (piece != 0) plat::PlayMidi(piece, 0, true, 0);  // no soundfont: sounds only
  // Long enough for the audio thread to mix everything many times over.
  plat::SleepMs(300);
}

// Registered first, so it runs last at exit, after every static destructor:
// an audio thread still running then has time to touch what they freed,
// which AddressSanitizer reports with an exit code of its own.
void LingerAtExit() { ::usleep(150 * 1000); }

TEST(ProcessEndChild, DISABLED_ExitWhilePlaying) {
  std::atexit(LingerAtExit);
  StartPlaying();
  SayReady();
  std::exit(kExitCodeGiven);
}

TEST(ProcessEndChild, DISABLED_SignalWhileABoxIsUp) {
  StartPlaying();
  auto dialogs = std::make_unique<plat::fake::FakeDialogs>();
  dialogs->boxesWaitForEnd = true;
  plat::SetDialogBackend(std::move(dialogs));
  SayReady();
  const int answer = plat::MessageBox(0, "既に起動しています", "二重起動", plat::MB_OK);
  if (answer != plat::IDOK || !plat::EndRequested()) std::_Exit(93);
  plat::Shutdown();
  std::exit(kExitAfterBox);
}

// ---- the parent's side

struct Child {
  pid_t pid = -1;
  bool ready = false;
};

// Starts this binary on one child case and waits until the child plays.
Child StartChild(const char* name) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
  // Only the write end reaches the child.
  const int childEnd = ::fcntl(pipe[1], F_DUPFD, 10);
  ::close(pipe[1]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kReadyFdVariable) + "=" + std::to_string(childEnd));
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string filter = std::string("--gtest_filter=ProcessEndChild.") + name;
  std::string self = "/proc/self/exe";
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::string noShuffle = "--gtest_shuffle=0";
  char* argv[] = {self.data(), filter.data(), disabled.data(), noShuffle.data(), nullptr};
  // The child's own test report would only repeat this one; its errors still show.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Child c;
  if (::posix_spawn(&c.pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(childEnd);
  if (c.pid > 0) {
    char byte;
    // End of file: the child closed its end, or ended.
    while (::read(pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    int status = 0;
    c.ready = ::waitpid(c.pid, &status, WNOHANG) == 0 || (WIFEXITED(status) && WEXITSTATUS(status) < 90);
  }
  ::close(pipe[0]);
  return c;
}

struct End {
  bool ended = false;  // within the limit
  int status = 0;
};

// Waits at most limitMs for the child; one that is still there is killed.
End AwaitChild(pid_t pid, int limitMs) {
  End e;
  for (int waited = 0; waited <= limitMs; waited += 10) {
    pid_t r = ::waitpid(pid, &e.status, WNOHANG);
    if (r == pid) {
      e.ended = true;
      return e;
    }
    ::usleep(10 * 1000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &e.status, 0);
  return e;
}

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

TEST(ProcessEndTest, ExitWhileSoundAndMusicPlayEndsWithItsCode) {
  kztest::TempDir dir;
  Child c = StartChild("DISABLED_ExitWhilePlaying");
  ASSERT_GT(c.pid, 0);
  ASSERT_TRUE(c.ready) << "the child could not start playing";
  End e = AwaitChild(c.pid, kLimitMs);
  EXPECT_TRUE(e.ended) << "still running " << kLimitMs << " ms after std::exit";
  EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == kExitCodeGiven) << Describe(e.status);
}

TEST(ProcessEndTest, SigtermClosesABoxThatIsUpAndTheProgramEnds) {
  kztest::TempDir dir;
  Child c = StartChild("DISABLED_SignalWhileABoxIsUp");
  ASSERT_GT(c.pid, 0);
  ASSERT_TRUE(c.ready) << "the child could not start playing";
  ::usleep(100 * 1000);  // the box is up by now
  ASSERT_EQ(::kill(c.pid, SIGTERM), 0);
  End e = AwaitChild(c.pid, kLimitMs);
  EXPECT_TRUE(e.ended) << "still running " << kLimitMs << " ms after SIGTERM";
  EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == kExitAfterBox) << Describe(e.status);
}

}  // namespace
