/*
 * Runs the program's one window on SDL: it turns host events into window messages and puts
 * finished frames on the screen. The window class, the presenter and the free functions share a
 * single Host record. InitVideo comes first, then Create makes the window, renderer and texture.
 * An event goes to the hook, if one is set, and reaches Translate only when the hook does not
 * consume it. Frames are copied into lastFrame, from which the picture can be redrawn at any time,
 * as after an expose or beneath a modal UI.
 */
#include "platform/sdl/sdl_host.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backends.hpp"
#include "platform/process_end.hpp"
#include "platform/text.hpp"

namespace plat::sdl {
namespace {

struct Host {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frame = nullptr;
  // Copy of the last presented picture in main memory, one 32-bit value per pixel, rows without
  // padding. It is empty until Create has succeeded, and Present and DrawLastFrame do nothing
  // until then.
  std::vector<std::uint32_t> lastFrame;
  std::function<bool(const SDL_Event&)> hook;
  // Number of the event type that Wake pushes; 0 means none could be registered.
  Uint32 wakeEvent = 0;
  bool videoUp = false;
  bool quitSent = false;  // the end request, handed on once
};

Host& H() {
  static Host host;
  return host;
}

// Drivers that never report keyboard focus: a shown window is active at once.
bool DriverHasNoFocus() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Posts the message that matches an event nobody consumed. Event types without a case are dropped.
void Translate(const SDL_Event& e) {
  constexpr Handle kMain = 1;
  switch (e.type) {
    case SDL_QUIT:
      PostMessage(kMain, WM_CLOSE, 0, 0);
      break;
    case SDL_KEYDOWN: {
      // 0 means the key has no virtual key code; no message is posted for it.
      int vk = VirtualKeyOf(e.key.keysym.scancode);
      if (vk != 0) PostMessage(kMain, WM_KEYDOWN, static_cast<WParam>(vk), 0);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      NoteInputEvent(e);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessage(kMain, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PostMessage(kMain, WM_ACTIVATEAPP, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: PostMessage(kMain, WM_ACTIVATEAPP, 0, 0); break;
        case SDL_WINDOWEVENT_MOVED: PostMessage(kMain, WM_MOVE, 0, 0); break;
        case SDL_WINDOWEVENT_EXPOSED:
          // The picture is restored at once from lastFrame, without waiting for the program to
          // answer WM_PAINT.
          RepresentLastFrame();
          PostMessage(kMain, WM_PAINT, 0, 0);
          break;
        default: break;
      }
      break;
    default: break;
  }
}

class SdlWindow : public WindowBackend {
 public:
  bool Create(const char* caption, Rect outer) override {
    Host& h = H();
    if (h.window) return false;
    std::string title = Cp932ToUtf8(caption);
    Rect client = ClientOf(outer);
    // Created hidden; Show makes it visible later.
    h.window = SDL_CreateWindow(title.c_str(), client.left, client.top, client.Width(),
                                client.Height(), SDL_WINDOW_HIDDEN);
    if (!h.window) {
      SDL_Log("SDL_CreateWindow: %s", SDL_GetError());
      return false;
    }
    h.renderer = SDL_CreateRenderer(h.window, -1, 0);
    // Without a renderer of SDL's own choice, the software one is tried before giving up.
    if (!h.renderer) h.renderer = SDL_CreateRenderer(h.window, -1, SDL_RENDERER_SOFTWARE);
    if (!h.renderer) {
      SDL_Log("SDL_CreateRenderer: %s", SDL_GetError());
      // Destroy copes with a half-built host, so a failure at any step leaves nothing behind and
      // Create can be called again.
      Destroy();
      return false;
    }
    // From here drawing is in frame pixels; SDL scales it to the window and centres it with bars
    // where the shape differs.
    SDL_RenderSetLogicalSize(h.renderer, kFrameWidth, kFrameHeight);
    // RGB888 takes 32 bits per pixel in SDL, which matches the values in lastFrame, so rows can be
    // uploaded without conversion.
    h.frame = SDL_CreateTexture(h.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                kFrameWidth, kFrameHeight);
    if (!h.frame) {
      SDL_Log("SDL_CreateTexture: %s", SDL_GetError());
      Destroy();
      return false;
    }
    // Starts as a black picture, so showing the window before the first Present has something to
    // draw.
    h.lastFrame.assign(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0);
    SDL_StopTextInput();
    return true;
  }

  void Destroy() override {
    Host& h = H();
    // The order matters: the texture belongs to the renderer and the renderer to the window.
    // Clearing the pointers makes a second call do nothing.
    if (h.frame) SDL_DestroyTexture(h.frame);
    if (h.renderer) SDL_DestroyRenderer(h.renderer);
    if (h.window) SDL_DestroyWindow(h.window);
    h.frame = nullptr;
    h.renderer = nullptr;
    h.window = nullptr;
  }

  void Show(int showCommand) override {
    Host& h = H();
    if (!h.window) return;
    if (showCommand == SW_HIDE) {
      SDL_HideWindow(h.window);
      return;
    }
    if (showCommand == SW_MINIMIZE) {
      SDL_MinimizeWindow(h.window);
      return;
    }
    SDL_ShowWindow(h.window);
    SDL_RaiseWindow(h.window);
    RepresentLastFrame();
    // These drivers send no focus event, so the activation message is posted here instead.
    if (DriverHasNoFocus()) PostMessage(1, WM_ACTIVATEAPP, 1, 0);
  }

  Rect WindowRect() override { return ClientRect(); }

  Rect ClientRect() override {
    Host& h = H();
    if (!h.window) return Rect{};
    int x = 0, y = 0, w = 0, hh = 0;
    SDL_GetWindowPosition(h.window, &x, &y);
    SDL_GetWindowSize(h.window, &w, &hh);
    // Right and bottom are exclusive: at x = 100 and 640 wide, the right edge is 740.
    return Rect{x, y, x + w, y + hh};
  }

  void Move(Rect outer) override {
    Host& h = H();
    if (!h.window) return;
    Rect client = ClientOf(outer);
    SDL_SetWindowPosition(h.window, client.left, client.top);
  }

  Rect DesktopRect() override {
    // These values remain if SDL cannot report the display's bounds.
    SDL_Rect r{0, 0, 640, 480};
    SDL_GetDisplayBounds(0, &r);
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
  }

  int DesktopBitsPerPixel() override {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  }

  // The window manager draws the frame outside our client area.
  int FrameWidth() override { return 0; }
  int FrameHeight() override { return 0; }
  int Caption() override { return 0; }

  void PumpEvents() override { sdl::PumpEvents(); }

  void WaitEvents(int timeoutMs) override {
    SDL_Event e;
    // Handles at most one event, under the same rules as PumpEvents; others stay queued for the
    // next pump. A wake event has done its work by ending the wait and is dropped.
    if (SDL_WaitEventTimeout(&e, timeoutMs)) {
      if (e.type != H().wakeEvent && !(H().hook && H().hook(e))) Translate(e);
    }
  }

  void Wake() override {
    if (H().wakeEvent == 0) return;
    // SDL allows pushing events from any thread, so this can end a wait in progress on another
    // one.
    SDL_Event e{};
    e.type = H().wakeEvent;
    SDL_PushEvent(&e);
  }

 private:
  // Takes only the top left corner of the given rectangle: the client area always has the size of
  // the frame.
  static Rect ClientOf(Rect outer) {
    return Rect{outer.left, outer.top, outer.left + kFrameWidth, outer.top + kFrameHeight};
  }
};

class SdlPresenter : public PresenterBackend {
 public:
  void Present(const std::uint32_t* pixels, int pitchBytes) override {
    Host& h = H();
    if (!pixels || h.lastFrame.empty()) return;
    for (int y = 0; y < kFrameHeight; ++y) {
      // Rows are found by the pitch in bytes, which may exceed the 640 x 4 = 2560 bytes that are
      // copied from each.
      const auto* row = reinterpret_cast<const std::uint8_t*>(pixels) +
                        static_cast<std::ptrdiff_t>(y) * pitchBytes;
      std::memcpy(&h.lastFrame[static_cast<std::size_t>(y) * kFrameWidth], row,
                  kFrameWidth * sizeof(std::uint32_t));
    }
    Represent();
  }

  void Represent() override {
    if (!H().renderer) return;
    DrawLastFrame();
    SDL_RenderPresent(H().renderer);
  }

  void SetFullscreen(bool fullscreen) override {
    if (H().window) {
      SDL_SetWindowFullscreen(H().window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
  }
};

// Xlib ends the process from inside whatever call found the display gone,
// with static destructors running while the audio thread still plays; the
// program ends its own way instead.
int OnDisplayLost(void*) {
  static const char kLine[] = "Game: the connection to the display was lost\n";
  // Writes straight to standard error, without buffering; the - 1 leaves out the closing zero of
  // the string.
  [[maybe_unused]] ssize_t written = ::write(2, kLine, sizeof kLine - 1);
  EndOnLostDisplay(1);
}

void WatchDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // SDL has loaded Xlib; this finds that same copy.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing: it gives null when the library is not already in the process.
  if (!xlib) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set) set(OnDisplayLost);
}

}  // namespace

bool InitVideo() {
  Host& h = H();
  if (h.videoUp) return true;
  // Our own handlers take the end signals (process_end.hpp); PumpEvents turns
  // the request into SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return false;
  }
  // Has to follow SDL_Init, which settles the driver and loads its library.
  WatchDisplay();
  InitInput();
  InitAudio();
  h.wakeEvent = SDL_RegisterEvents(1);
  // SDL_RegisterEvents reports failure as the largest Uint32. Stored as 0, it turns Wake into a
  // call that does nothing.
  if (h.wakeEvent == static_cast<Uint32>(-1)) h.wakeEvent = 0;
  h.videoUp = true;
  return true;
}

void QuitVideo() {
  Host& h = H();
  if (!h.videoUp) return;
  // The window and what hangs on it must go before SDL_Quit, which ends the video system they
  // need.
  if (h.window) SdlWindow().Destroy();
  h.hook = nullptr;
  QuitInput();
  QuitAudio();
  SDL_Quit();
  h.videoUp = false;
}

SDL_Window* MainWindow() { return H().window; }
SDL_Renderer* Renderer() { return H().renderer; }

// Uploads the copy and draws it, but does not present it, so a modal UI can draw on top before the
// result is shown.
void DrawLastFrame() {
  Host& h = H();
  if (!h.renderer || !h.frame || h.lastFrame.empty()) return;
  SDL_UpdateTexture(h.frame, nullptr, h.lastFrame.data(), kFrameWidth * sizeof(std::uint32_t));
  SDL_SetRenderDrawColor(h.renderer, 0, 0, 0, 255);
  // Clearing covers the whole target, so the bars around a scaled picture turn black too.
  SDL_RenderClear(h.renderer);
  SDL_RenderCopy(h.renderer, h.frame, nullptr, nullptr);
}

void SetEventHook(std::function<bool(const SDL_Event&)> hook) { H().hook = std::move(hook); }

void PumpEvents() {
  // The end request goes into SDL's own queue, so it takes the same way as a user's quit: an open
  // modal loop sees it first through its hook. The flag keeps later calls from pushing it again.
  if (EndRequested() && !H().quitSent) {
    H().quitSent = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == H().wakeEvent) continue;
    if (H().hook && H().hook(e)) continue;
    Translate(e);
  }
}

}  // namespace plat::sdl

namespace plat {
std::unique_ptr<WindowBackend> MakeSdlWindow() { return std::make_unique<sdl::SdlWindow>(); }
std::unique_ptr<PresenterBackend> MakeSdlPresenter() {
  return std::make_unique<sdl::SdlPresenter>();
}
}  // namespace plat
