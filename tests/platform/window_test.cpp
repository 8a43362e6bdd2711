/*
 * Checks the window layer over the fake: class registration, a single main window, the message
 * queue and the coordinate functions. The fixture registers a procedure that records message
 * numbers, then creates the window the tests use. Posted messages wait in a queue until
 * PeekMessage takes them, and DispatchMessage passes them on. SendMessage and DestroyWindow call
 * the procedure directly.
 */
#include "platform/window.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/fake/fakes.hpp"

namespace {

// Global because the window procedure is a plain function without state of its own. SetUp clears
// it between tests.
std::vector<std::uint32_t> g_seen;

plat::LResult RecordingProc(plat::Handle, std::uint32_t message, plat::WParam, plat::LParam) {
  g_seen.push_back(message);
  // A distinctive result that DispatchMessage and SendMessage have to hand back unchanged.
  return 42;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fake::InstallFakes();
    g_seen.clear();
    ASSERT_TRUE(plat::RegisterWindowClass("Morvala", RecordingProc));
    window_ = plat::CreateMainWindow("Morvala", "Game", 100, 100, 646, 506);
    ASSERT_NE(window_, 0u);
  }
  plat::Handle window_ = 0;
};

TEST_F(WindowTest, CreationNeedsTheRegisteredClassAndIsSingle) {
  // Refused because the fixture's window already exists.
  EXPECT_EQ(plat::CreateMainWindow("Morvala", "Game", 0, 0, 10, 10), 0u);
  plat::fake::InstallFakes();
  // New fakes have neither window nor class, so this time the missing registration is the cause.
  EXPECT_EQ(plat::CreateMainWindow("Morvala", "Game", 0, 0, 10, 10), 0u);
  ASSERT_TRUE(plat::RegisterWindowClass("Morvala", RecordingProc));
  // One class is the limit, even under another name.
  EXPECT_FALSE(plat::RegisterWindowClass("Other", RecordingProc));
  plat::fake::Window().failCreate = true;
  EXPECT_EQ(plat::CreateMainWindow("Morvala", "Game", 0, 0, 10, 10), 0u);
}

TEST_F(WindowTest, MessagesComeInOrderAndQuitComesLast) {
  // Posted first on purpose: the quit message must still come out after the others.
  plat::PostQuitMessage(3);
  plat::PostMessage(window_, plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
  // Events from the host are delivered after messages that were already posted.
  plat::fake::Window().hostEvents.push_back({window_, plat::WM_ACTIVATEAPP, 1, 0});
  std::vector<std::uint32_t> order;
  plat::Message msg;
  // PeekMessage also returns true for the quit message, so the loop runs until the queue is empty.
  // The exit code 3 travels in wParam.
  while (plat::PeekMessage(&msg)) {
    order.push_back(msg.message);
    if (msg.message == plat::WM_QUIT) {
      EXPECT_EQ(msg.wParam, 3u);
    }
  }
  EXPECT_EQ(order, (std::vector<std::uint32_t>{plat::WM_KEYDOWN, plat::WM_ACTIVATEAPP,
                                                plat::WM_QUIT}));
}

TEST_F(WindowTest, DispatchAndSendReachTheProcedure) {
  plat::PostMessage(window_, plat::WM_PAINT, 0, 0);
  plat::Message msg;
  ASSERT_TRUE(plat::PeekMessage(&msg));
  EXPECT_EQ(plat::DispatchMessage(msg), 42);
  EXPECT_EQ(plat::SendMessage(window_, plat::WM_USER + 100, 0, 0), 42);
  // Exactly two entries: taking a message from the queue does not call the procedure by itself.
  EXPECT_EQ(g_seen, (std::vector<std::uint32_t>{plat::WM_PAINT, plat::WM_USER + 100}));
}

TEST_F(WindowTest, DestroyTellsTheProcedureAndRefusesLaterPosts) {
  EXPECT_TRUE(plat::DestroyWindow(window_));
  // Seen without reading the queue, so the procedure was called before DestroyWindow returned.
  EXPECT_EQ(g_seen, (std::vector<std::uint32_t>{plat::WM_DESTROY}));
  EXPECT_FALSE(plat::IsWindow(window_));
  EXPECT_FALSE(plat::PostMessage(window_, plat::WM_CLOSE, 0, 0));
  EXPECT_FALSE(plat::DestroyWindow(window_));
}

TEST_F(WindowTest, WaitReturnsWhenAnotherThreadPosts) {
  // Either order has to work. If the post comes first, WaitMessage must return at once because the
  // queue is not empty. It also leaves the message there for PeekMessage.
  std::thread poster([this] { plat::PostMessage(window_, plat::MM_MCINOTIFY, 1, 0); });
  plat::WaitMessage();
  poster.join();
  plat::Message msg;
  ASSERT_TRUE(plat::PeekMessage(&msg));
  EXPECT_EQ(msg.message, plat::MM_MCINOTIFY);
}

TEST_F(WindowTest, ShownWindowWithoutFocusReportsActive) {
  plat::ShowWindow(window_, plat::SW_SHOWNORMAL);
  plat::Message msg;
  // The test pushes no host event, so the activation comes from ShowWindow.
  ASSERT_TRUE(plat::PeekMessage(&msg));
  EXPECT_EQ(msg.message, plat::WM_ACTIVATEAPP);
  EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(WindowTest, TrueColourDesktopCountsAsThirtyTwoBits) {
  // Pairs of desktop depth and reported depth. Just 24 changes.
  const int cases[][2] = {{24, 32}, {32, 32}, {16, 16}, {8, 8}};
  for (const auto& c : cases) {
    plat::fake::Window().desktopBits = c[0];
    EXPECT_EQ(plat::GetDesktopBitsPerPixel(), c[1]) << c[0];
  }
}

TEST_F(WindowTest, ClientRectangleInScreenCoordinates) {
  // The window is 646 by 506 at (100, 100). The client area starts at x = 100 + 3 and y = 100 + 3
  // + 20. Its size is 646 - 2 * 3 = 640 by 506 - 2 * 3 - 20 = 480.
  plat::fake::Window().frameWidth = 3;
  plat::fake::Window().frameHeight = 3;
  plat::fake::Window().captionHeight = 20;
  plat::Point p = plat::ClientToScreen(window_, {0, 0});
  EXPECT_EQ(p.x, 103);
  EXPECT_EQ(p.y, 123);
  plat::Rect client{};
  ASSERT_TRUE(plat::GetClientRect(window_, &client));
  EXPECT_EQ(client.Width(), 640);
  EXPECT_EQ(client.Height(), 480);
}

}  // namespace
