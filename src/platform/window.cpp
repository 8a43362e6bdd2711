/*
 * Keeps one main window, its procedure and a message queue in a single shared state, and leaves
 * the real window and host events to the installed back end. PostMessage queues a message,
 * PeekMessage takes it out and DispatchMessage hands it to the procedure, while SendMessage calls
 * the procedure directly. Setup runs in a fixed order: back end, class, window, because
 * SetWindowBackend forgets the class and CreateMainWindow needs one.
 */
#include "platform/window.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

namespace plat {
namespace {

// Must differ from 0, which CreateMainWindow returns on failure.
constexpr Handle kMainWindow = 1;

struct WindowState {
  std::unique_ptr<WindowBackend> backend;
  std::string className;
  WindowProc proc = nullptr;
  bool exists = false;
  std::mutex lock;
  std::deque<Message> queue;
  // Held apart from the queue, so messages posted after PostQuitMessage still come out before
  // WM_QUIT.
  bool quitPosted = false;
  int quitCode = 0;
};

// Never destroyed: other threads post to the queue (the audio thread posts
// the end of a piece) until the process is gone.
WindowState& State() {
  static WindowState& state = *new WindowState;
  return state;
}

// A pending quit counts as waiting, because PeekMessage can deliver it; otherwise WaitMessage
// would keep blocking after PostQuitMessage.
bool QueueEmpty() {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.queue.empty() && !s.quitPosted;
}

}  // namespace

void SetWindowBackend(std::unique_ptr<WindowBackend> backend) {
  ResetWindowState();
  // Destroys the previous back end, so references got earlier from GetWindowBackend end here.
  State().backend = std::move(backend);
}

WindowBackend& GetWindowBackend() {
  WindowState& s = State();
  if (!s.backend) {
    std::fprintf(stderr, "platform: no window back end installed\n");
    std::abort();
  }
  return *s.backend;
}

void ResetWindowState() {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.className.clear();
  s.proc = nullptr;
  s.exists = false;
  s.queue.clear();
  s.quitPosted = false;
  s.quitCode = 0;
}

bool RegisterWindowClass(const char* className, WindowProc proc) {
  WindowState& s = State();
  // A registered name blocks a second registration until ResetWindowState clears it.
  if (!className || !proc || !s.className.empty()) return false;
  s.className = className;
  s.proc = proc;
  return true;
}

Handle CreateMainWindow(const char* className, const char* caption, int x, int y, int width,
                        int height) {
  WindowState& s = State();
  if (s.exists || s.className.empty() || !className || s.className != className) return 0;
  if (!GetWindowBackend().Create(caption ? caption : "", Rect{x, y, x + width, y + height})) {
    return 0;
  }
  // Set only after the back end succeeds, so a failed creation can be tried again. Until then
  // PostMessage refuses messages for the main window.
  s.exists = true;
  return kMainWindow;
}

bool IsWindow(Handle window) { return window == kMainWindow && State().exists; }

bool DestroyWindow(Handle window) {
  if (!IsWindow(window)) return false;
  WindowState& s = State();
  // The procedure sees WM_DESTROY while the window still exists, as it expects.
  if (s.proc) s.proc(window, WM_DESTROY, 0, 0);
  GetWindowBackend().Destroy();
  s.exists = false;
  return true;
}

bool ShowWindow(Handle window, int showCommand) {
  if (!IsWindow(window)) return false;
  GetWindowBackend().Show(showCommand);
  return true;
}

bool GetWindowRect(Handle window, Rect* outer) {
  if (!IsWindow(window) || !outer) return false;
  *outer = GetWindowBackend().WindowRect();
  return true;
}

bool GetClientRect(Handle window, Rect* client) {
  if (!IsWindow(window) || !client) return false;
  // The back end answers in screen coordinates; only the size is kept. Left 100 and right 740
  // become 0 and 640.
  Rect r = GetWindowBackend().ClientRect();
  *client = Rect{0, 0, r.Width(), r.Height()};
  return true;
}

bool MoveWindow(Handle window, int x, int y, int width, int height) {
  if (!IsWindow(window)) return false;
  GetWindowBackend().Move(Rect{x, y, x + width, y + height});
  return true;
}

Point ClientToScreen(Handle window, Point p) {
  if (!IsWindow(window)) return p;
  Rect r = GetWindowBackend().ClientRect();
  return Point{p.x + r.left, p.y + r.top};
}

Rect GetDesktopRect() { return GetWindowBackend().DesktopRect(); }

int GetDesktopBitsPerPixel() {
  int bits = GetWindowBackend().DesktopBitsPerPixel();
  return bits == 24 ? 32 : bits;
}

int DialogFrameWidth() { return GetWindowBackend().FrameWidth(); }
int DialogFrameHeight() { return GetWindowBackend().FrameHeight(); }
int CaptionHeight() { return GetWindowBackend().Caption(); }

// Looks at the queue first and pumps the host only when it is empty, then looks once more for what
// the pump brought in.
bool PeekMessage(Message* out) {
  WindowState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.queue.empty()) {
      *out = s.queue.front();
      s.queue.pop_front();
      return true;
    }
  }
  // Called with the lock released: a back end that posts from here takes the same std::mutex,
  // which one thread can't lock twice.
  if (s.backend) s.backend->PumpEvents();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.queue.empty()) {
    *out = s.queue.front();
    s.queue.pop_front();
    return true;
  }
  // WM_QUIT comes only when nothing else is waiting, as on the host.
  if (s.quitPosted) {
    *out = Message{0, WM_QUIT, static_cast<WParam>(s.quitCode), 0};
    // Cleared on delivery, so one PostQuitMessage yields one WM_QUIT.
    s.quitPosted = false;
    return true;
  }
  return false;
}

void WaitMessage() {
  WindowBackend& backend = GetWindowBackend();
  for (;;) {
    if (!QueueEmpty()) return;
    backend.PumpEvents();
    if (!QueueEmpty()) return;
    // The wait is bounded, so the queue is checked again after at most about 50 ms even when no
    // wake-up arrives.
    backend.WaitEvents(50);
  }
}

bool PostMessage(Handle window, std::uint32_t message, WParam wParam, LParam lParam) {
  WindowState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Window 0 is accepted and queued, but DispatchMessage returns 0 for such a message without
    // calling the procedure.
    if (window != 0 && !(window == kMainWindow && s.exists)) return false;
    s.queue.push_back(Message{window, message, wParam, lParam});
  }
  // Done after the lock is released, so the woken thread can take the queue lock at once.
  if (s.backend) s.backend->Wake();
  return true;
}

// Runs the procedure on the caller's thread before returning, ahead of anything queued.
LResult SendMessage(Handle window, std::uint32_t message, WParam wParam, LParam lParam) {
  WindowState& s = State();
  if (!IsWindow(window) || !s.proc) return 0;
  return s.proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // WM_QUIT is delivered after every other waiting message, as on the host.
  s.quitPosted = true;
  s.quitCode = exitCode;
}

LResult DispatchMessage(const Message& message) {
  WindowState& s = State();
  // Messages still queued when their window was destroyed are dropped here.
  if (!IsWindow(message.window) || !s.proc) return 0;
  return s.proc(message.window, message.message, message.wParam, message.lParam);
}

LResult DefWindowProc(Handle window, std::uint32_t message, WParam wParam, LParam lParam) {
  // The host's default for closing a window is to destroy it.
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

void PumpHostEvents() {
  if (State().backend) State().backend->PumpEvents();
}

}  // namespace plat
