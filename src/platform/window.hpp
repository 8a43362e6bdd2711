#pragma once
// The main window and its message queue. Messages carry the values the
// program's window procedure expects; the queue is ours, so the program runs
// the same on SDL and on the fake used by tests.
#include <memory>

#include "platform/types.hpp"

namespace plat {

constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_INITDIALOG = 0x0110;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr std::uint32_t WM_PALETTECHANGED = 0x0311;
constexpr std::uint32_t MM_MCINOTIFY = 0x03B9;
constexpr std::uint32_t WM_USER = 0x0400;

constexpr WParam MCI_NOTIFY_SUCCESSFUL = 1;
constexpr WParam VK_ESCAPE = 27;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

struct Message {
  Handle window = 0;
  std::uint32_t message = WM_NULL;
  WParam wParam = 0;
  LParam lParam = 0;
};

using WindowProc = LResult (*)(Handle, std::uint32_t, WParam, LParam);

// Window class and window. There is one top-level window; its handle is never 0.
bool RegisterWindowClass(const char* className, WindowProc proc);
Handle CreateMainWindow(const char* className, const char* caption, int x, int y, int width,
                        int height);
bool DestroyWindow(Handle window);
bool IsWindow(Handle window);
bool ShowWindow(Handle window, int showCommand);
bool GetWindowRect(Handle window, Rect* outer);
bool GetClientRect(Handle window, Rect* client);
bool MoveWindow(Handle window, int x, int y, int width, int height);
Point ClientToScreen(Handle window, Point p);
Rect GetDesktopRect();
// Bits per pixel of the desktop; a 24-bit true-colour desktop counts as 32.
int GetDesktopBitsPerPixel();
// Window frame sizes, as the system metrics of a dialog-frame window.
int DialogFrameWidth();
int DialogFrameHeight();
int CaptionHeight();

// Messages.
bool PeekMessage(Message* out);  // removes the first waiting message
void WaitMessage();              // blocks until a message is waiting
bool PostMessage(Handle window, std::uint32_t message, WParam wParam, LParam lParam);
LResult SendMessage(Handle window, std::uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
LResult DispatchMessage(const Message& message);
LResult DefWindowProc(Handle window, std::uint32_t message, WParam wParam, LParam lParam);
// Moves host events (keys, focus, close requests) into the queue.
void PumpHostEvents();

// What a window back end provides; the queue and dispatch above are shared.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual bool Create(const char* caption, Rect outer) = 0;
  virtual void Destroy() = 0;
  virtual void Show(int showCommand) = 0;
  virtual Rect WindowRect() = 0;
  virtual Rect ClientRect() = 0;  // in screen coordinates
  virtual void Move(Rect outer) = 0;
  virtual Rect DesktopRect() = 0;
  virtual int DesktopBitsPerPixel() = 0;
  virtual int FrameWidth() = 0;
  virtual int FrameHeight() = 0;
  virtual int Caption() = 0;
  virtual void PumpEvents() = 0;
  // Waits at most timeoutMs for a host event; PostMessage from another thread
  // also wakes it.
  virtual void WaitEvents(int timeoutMs) = 0;
  virtual void Wake() = 0;
};

void SetWindowBackend(std::unique_ptr<WindowBackend> backend);
WindowBackend& GetWindowBackend();
// Forgets the window class, the window and every queued message.
void ResetWindowState();

}  // namespace plat
