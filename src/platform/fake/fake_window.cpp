/*
 * Stands in for a host window with plain fields and a queue of messages. Show and the tests fill
 * hostEvents, and PumpEvents passes them on in order through PostMessage. The client area is
 * worked out from the outer rectangle and the border sizes.
 */
#include "platform/fake/fake_window.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/backends.hpp"

namespace plat::fake {

bool FakeWindow::Create(const char* text, Rect r) {
  if (failCreate) return false;
  created = true;
  caption = text;
  outer = r;
  return true;
}

void FakeWindow::Destroy() { destroyed = true; }

void FakeWindow::Show(int showCommand) {
  showCommands.push_back(showCommand);
  // With no focus to report, a shown window counts as active at once.
  if (showCommand != SW_HIDE && showCommand != SW_MINIMIZE) {
    hostEvents.push_back(Message{1, WM_ACTIVATEAPP, 1, 0});
  }
}

Rect FakeWindow::ClientRect() {
  // With borders of 3 and a caption of 20, an outer rectangle of 0, 0, 646, 506 gives 3, 23, 643,
  // 503, which is 640 x 480.
  int left = outer.left + frameWidth;
  int top = outer.top + frameHeight + captionHeight;
  return Rect{left, top, outer.right - frameWidth, outer.bottom - frameHeight};
}

void FakeWindow::PumpEvents() {
  ++pumps;
  // The hook runs before the queue is emptied, so a message it adds goes out in this same pump.
  if (onPump) onPump(pumps);
  while (!hostEvents.empty()) {
    Message m = hostEvents.front();
    hostEvents.pop_front();
    PostMessage(m.window, m.message, m.wParam, m.lParam);
  }
}

void FakeWindow::WaitEvents(int) {
  ++waits;
  if (onIdleWait) onIdleWait();
  // The count runs across separate waits; the limit turns an endless wait into an abort with a
  // message.
  if (waits > 100000) {
    std::fprintf(stderr, "fake window: waited for a message that never comes\n");
    std::abort();
  }
}

FakeWindow& Window() { return dynamic_cast<FakeWindow&>(GetWindowBackend()); }

std::unique_ptr<WindowBackend> MakeWindow() { return std::make_unique<FakeWindow>(); }

}  // namespace plat::fake
