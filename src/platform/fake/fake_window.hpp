#pragma once
// Window back end for tests: no host window; the desktop is whatever the test
// says, and host events are whatever the test queues.
#include <deque>
#include <functional>
#include <string>

#include "platform/window.hpp"

namespace plat::fake {

class FakeWindow : public WindowBackend {
 public:
  bool Create(const char* caption, Rect outer) override;
  void Destroy() override;
  void Show(int showCommand) override;
  Rect WindowRect() override { return outer; }
  Rect ClientRect() override;
  void Move(Rect r) override { outer = r; }
  Rect DesktopRect() override { return desktop; }
  int DesktopBitsPerPixel() override { return desktopBits; }
  int FrameWidth() override { return frameWidth; }
  int FrameHeight() override { return frameHeight; }
  int Caption() override { return captionHeight; }
  void PumpEvents() override;
  void WaitEvents(int timeoutMs) override;
  void Wake() override {}

  // Set by tests.
  Rect desktop{0, 0, 1920, 1080};
  int desktopBits = 32;
  int frameWidth = 3;
  int frameHeight = 3;
  int captionHeight = 20;
  bool failCreate = false;
  // Messages that "arrive from the host" at the next pump, in order.
  std::deque<Message> hostEvents;
  // Called by WaitEvents when nothing is queued, so a test can end a wait.
  std::function<void()> onIdleWait;
  // Called at every pump with the number of pumps so far, so a test can let a
  // message arrive after a number of loop turns.
  std::function<void(int)> onPump;

  // Observed.
  bool created = false;
  bool destroyed = false;
  std::string caption;
  Rect outer{};
  std::deque<int> showCommands;
  int waits = 0;
  int pumps = 0;
};

// The installed fake (Startup(Host::Fake) or InstallFakes()).
FakeWindow& Window();

}  // namespace plat::fake
