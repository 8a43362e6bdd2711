// Keyboard, joysticks and mouse on SDL.
#include <array>
#include <atomic>

#include "platform/backends.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace plat::sdl {
namespace {

struct JoySlot {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

struct InputHost {
  bool joysticksUp = false;
  // Set by the event watch on every plug or unplug; the slots are brought up
  // to date at the next read, so that a device event a modal dialog took is
  // not lost.
  std::atomic<bool> devicesChanged{true};
  std::array<JoySlot, kJoystickSlots> slots{};
  std::array<int, kMouseButtons> presses{};
};

InputHost& I() {
  static InputHost host;
  return host;
}

int WatchDevices(void*, SDL_Event* e) {
  if (e->type == SDL_JOYDEVICEADDED || e->type == SDL_JOYDEVICEREMOVED) {
    I().devicesChanged = true;
  }
  return 0;
}

bool SlotHolds(SDL_JoystickID id) {
  for (const JoySlot& s : I().slots) {
    if (s.joystick && s.id == id) return true;
  }
  return false;
}

// A joystick keeps its slot while it stays plugged in; a new one takes the
// lowest free slot, so pulling one out never renumbers the others.
void SyncSlots() {
  InputHost& h = I();
  if (!h.joysticksUp || !h.devicesChanged.exchange(false)) return;
  for (JoySlot& s : h.slots) {
    if (s.joystick && !SDL_JoystickGetAttached(s.joystick)) {
      SDL_JoystickClose(s.joystick);
      s = JoySlot{};
    }
  }
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id < 0 || SlotHolds(id)) continue;
    JoySlot* free = nullptr;
    for (JoySlot& s : h.slots) {
      if (!s.joystick) {
        free = &s;
        break;
      }
    }
    if (!free) return;
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j) continue;
    *free = JoySlot{j, SDL_JoystickInstanceID(j)};
  }
}

std::uint32_t AxisPosition(Sint16 v) { return static_cast<std::uint32_t>(v + 32768); }

int MouseMask(int virtualKey) {
  switch (virtualKey) {
    case VK_LBUTTON: return SDL_BUTTON_LMASK;
    case VK_RBUTTON: return SDL_BUTTON_RMASK;
    case VK_MBUTTON: return SDL_BUTTON_MMASK;
    case 0x05: return SDL_BUTTON_X1MASK;
    case 0x06: return SDL_BUTTON_X2MASK;
    default: return 0;
  }
}

class SdlInput : public InputBackend {
 public:
  bool KeyDown(int virtualKey) override {
    if (int mask = MouseMask(virtualKey)) {
      return (SDL_GetMouseState(nullptr, nullptr) & static_cast<Uint32>(mask)) != 0;
    }
    SDL_Scancode codes[8];
    int n = ScancodesOfVirtualKey(virtualKey, codes, 8);
    int length = 0;
    const Uint8* state = SDL_GetKeyboardState(&length);
    for (int i = 0; i < n; ++i) {
      if (codes[i] < length && state[codes[i]]) return true;
    }
    return false;
  }

  bool Joystick(int slot, JoyReading* out) override {
    SyncSlots();
    SDL_Joystick* j = I().slots[static_cast<std::size_t>(slot)].joystick;
    if (!j || !SDL_JoystickGetAttached(j)) return false;
    JoyReading r;
    int axes = SDL_JoystickNumAxes(j);
    if (axes >= 1) r.x = AxisPosition(SDL_JoystickGetAxis(j, 0));
    if (axes >= 2) r.y = AxisPosition(SDL_JoystickGetAxis(j, 1));
    // Pads whose cross is a hat steer with it while the stick rests.
    if (SDL_JoystickNumHats(j) > 0) {
      Uint8 hat = SDL_JoystickGetHat(j, 0);
      bool xRests = r.x > 10000 && r.x < 55535;
      bool yRests = r.y > 10000 && r.y < 55535;
      if (xRests && (hat & SDL_HAT_LEFT)) r.x = 0;
      if (xRests && (hat & SDL_HAT_RIGHT)) r.x = 65535;
      if (yRests && (hat & SDL_HAT_UP)) r.y = 0;
      if (yRests && (hat & SDL_HAT_DOWN)) r.y = 65535;
    }
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < 32; ++b) {
      if (SDL_JoystickGetButton(j, b)) r.buttons |= 1u << b;
    }
    *out = r;
    return true;
  }

  bool MousePosition(Point* client) override {
    SDL_Renderer* renderer = Renderer();
    if (!MainWindow() || !renderer) return false;
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    // The frame is drawn scaled; the program works in its 640 x 480 pixels.
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer, wx, wy, &lx, &ly);
    *client = Point{static_cast<int>(lx), static_cast<int>(ly)};
    return true;
  }

  bool MouseButtonDown(int button) override {
    static constexpr Uint32 kMasks[kMouseButtons] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK,
                                                     SDL_BUTTON_MMASK};
    return (SDL_GetMouseState(nullptr, nullptr) & kMasks[button]) != 0;
  }

  int TakeMousePresses(int button) override {
    int& n = I().presses[static_cast<std::size_t>(button)];
    int taken = n;
    n = 0;
    return taken;
  }

  void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
};

}  // namespace

void InitInput() {
  InputHost& h = I();
  if (h.joysticksUp) return;
  // Joysticks are read whichever window has the focus, as the host's joystick
  // functions are.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    SDL_Log("SDL joystick: %s", SDL_GetError());
    return;
  }
  SDL_AddEventWatch(WatchDevices, nullptr);
  h.devicesChanged = true;
  h.joysticksUp = true;
}

void QuitInput() {
  InputHost& h = I();
  h.presses = {};
  if (!h.joysticksUp) return;
  SDL_DelEventWatch(WatchDevices, nullptr);
  for (JoySlot& s : h.slots) {
    if (s.joystick) SDL_JoystickClose(s.joystick);
    s = JoySlot{};
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  h.joysticksUp = false;
}

void NoteInputEvent(const SDL_Event& e) {
  if (e.type != SDL_MOUSEBUTTONDOWN) return;
  int button = -1;
  switch (e.button.button) {
    case SDL_BUTTON_LEFT: button = kMouseLeft; break;
    case SDL_BUTTON_RIGHT: button = kMouseRight; break;
    case SDL_BUTTON_MIDDLE: button = kMouseMiddle; break;
    default: return;
  }
  ++I().presses[static_cast<std::size_t>(button)];
}

}  // namespace plat::sdl

namespace plat {
std::unique_ptr<InputBackend> MakeSdlInput() { return std::make_unique<sdl::SdlInput>(); }
}  // namespace plat
