// Worker threads on std::thread, with a handle that can be polled and waited
// on with a time-out.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/system.hpp"

namespace plat {
namespace {

// Shared by the handle and the thread, so either may go first.
struct ThreadState {
  std::mutex lock;
  // Notified once, after done is set, so a waiter that wakes finds done already true.
  std::condition_variable ended;
  bool done = false;
  std::uint32_t exitCode = 0;
};

// Ids start at 1 and are not given back when a creation fails, so they may have gaps.
std::atomic<std::uint32_t> g_nextId{1};

// Uses up one planned failure. A count of 2 makes two calls return true; the third finds 0 and
// returns false.
bool TakeFault(int& count) {
  if (count <= 0) return false;
  --count;
  return true;
}

class StdThread : public Thread {
 public:
  StdThread(std::thread thread, std::shared_ptr<ThreadState> state, std::uint32_t id)
      : thread_(std::move(thread)), state_(std::move(state)), id_(id) {}

  // Destroying a joinable std::thread terminates the process. With done set, the join has only the
  // thread's last steps to wait for; otherwise it is detached, and its own reference keeps the
  // state alive.
  ~StdThread() override {
    if (!thread_.joinable()) return;
    bool done = false;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      done = state_->done;
    }
    if (done) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  std::uint32_t Id() const override { return id_; }

  // The thread already runs when CreateThread returns, so there is nothing to start here.
  bool Resume() override { return !TakeFault(GetThreadFaults().failResumes); }

  bool Wait(std::uint32_t timeoutMs) override {
    std::unique_lock<std::mutex> guard(state_->lock);
    if (!state_->done && timeoutMs > 0) {
      // The predicate ignores spurious wake-ups. A time-out of 0 skips the wait and just polls.
      state_->ended.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return state_->done; });
    }
    return state_->done;
  }

  std::uint32_t ExitCode() const override {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->exitCode;
  }

 private:
  std::thread thread_;
  std::shared_ptr<ThreadState> state_;
  std::uint32_t id_;
};

}  // namespace

std::unique_ptr<Thread> CreateThread(ThreadProc proc) {
  if (!proc || TakeFault(GetThreadFaults().failCreates)) return nullptr;
  auto state = std::make_shared<ThreadState>();
  const std::uint32_t id = g_nextId.fetch_add(1);
  std::thread thread;
  try {
    thread = std::thread([state, proc = std::move(proc)] {
      // Runs without the lock, so Wait and ExitCode stay usable meanwhile.
      const std::uint32_t code = proc();
      std::lock_guard<std::mutex> guard(state->lock);
      state->exitCode = code;
      state->done = true;
      state->ended.notify_all();
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return std::make_unique<StdThread>(std::move(thread), std::move(state), id);
}

ThreadFaults& GetThreadFaults() {
  static ThreadFaults faults;
  return faults;
}

}  // namespace plat
