/*
 * Translates between SDL scancodes and Windows virtual-key codes in both directions. Keys that run
 * in unbroken ranges, such as letters, are computed by RangedKey; the rest are looked up in
 * kNamedKeys. VirtualKeyOf consults the two directly, while ScancodesOfVirtualKey reads a reverse
 * table built from them on first use, so a key added to either source works in both directions.
 * The codes that tell left from right exist only in the reverse direction.
 */
#include <array>
#include <vector>

#include "platform/sdl/sdl_host.hpp"

namespace plat::sdl {
namespace {

// Keys by physical position, named as a Windows keyboard of the US layout
// names them, plus the extra keys of a Japanese keyboard. side is the code
// that tells the left key from the right one (0 when there is none).
struct KeyName {
  SDL_Scancode code;
  // Must lie in 1 to 255, since it indexes the reverse table and 0 means no key. Rows may share
  // it: Return and keypad Enter are both 0x0D.
  int vk;
  int side;
};

// No scancode has two rows here or falls in a range of RangedKey; either would hide one of its
// codes from VirtualKeyOf.
constexpr KeyName kNamedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08, 0},
    {SDL_SCANCODE_TAB, 0x09, 0},
    {SDL_SCANCODE_CLEAR, 0x0C, 0},
    {SDL_SCANCODE_RETURN, 0x0D, 0},
    {SDL_SCANCODE_KP_ENTER, 0x0D, 0},
    {SDL_SCANCODE_LSHIFT, 0x10, 0xA0},
    {SDL_SCANCODE_RSHIFT, 0x10, 0xA1},
    {SDL_SCANCODE_LCTRL, 0x11, 0xA2},
    {SDL_SCANCODE_RCTRL, 0x11, 0xA3},
    {SDL_SCANCODE_LALT, 0x12, 0xA4},
    {SDL_SCANCODE_RALT, 0x12, 0xA5},
    {SDL_SCANCODE_PAUSE, 0x13, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x14, 0},
    {SDL_SCANCODE_LANG1, 0x15, 0},
    {SDL_SCANCODE_LANG2, 0x19, 0},
    {SDL_SCANCODE_ESCAPE, 0x1B, 0},
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C, 0},  // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D, 0},  // muhenkan
    {SDL_SCANCODE_SPACE, 0x20, 0},
    {SDL_SCANCODE_PAGEUP, 0x21, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0},
    {SDL_SCANCODE_END, 0x23, 0},
    {SDL_SCANCODE_HOME, 0x24, 0},
    {SDL_SCANCODE_LEFT, 0x25, 0},
    {SDL_SCANCODE_UP, 0x26, 0},
    {SDL_SCANCODE_RIGHT, 0x27, 0},
    {SDL_SCANCODE_DOWN, 0x28, 0},
    {SDL_SCANCODE_SELECT, 0x29, 0},
    {SDL_SCANCODE_EXECUTE, 0x2B, 0},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0},
    {SDL_SCANCODE_INSERT, 0x2D, 0},
    {SDL_SCANCODE_DELETE, 0x2E, 0},
    {SDL_SCANCODE_HELP, 0x2F, 0},
    {SDL_SCANCODE_LGUI, 0x5B, 0},
    {SDL_SCANCODE_RGUI, 0x5C, 0},
    {SDL_SCANCODE_APPLICATION, 0x5D, 0},
    {SDL_SCANCODE_SLEEP, 0x5F, 0},
    {SDL_SCANCODE_KP_0, 0x60, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0},
    {SDL_SCANCODE_KP_COMMA, 0x6C, 0},
    {SDL_SCANCODE_KP_MINUS, 0x6D, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, 0},
    {SDL_SCANCODE_AC_BACK, 0xA6, 0},
    {SDL_SCANCODE_AC_FORWARD, 0xA7, 0},
    {SDL_SCANCODE_AC_REFRESH, 0xA8, 0},
    {SDL_SCANCODE_AC_STOP, 0xA9, 0},
    {SDL_SCANCODE_AC_SEARCH, 0xAA, 0},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xAB, 0},
    {SDL_SCANCODE_AC_HOME, 0xAC, 0},
    {SDL_SCANCODE_AUDIOMUTE, 0xAD, 0},
    {SDL_SCANCODE_MUTE, 0xAD, 0},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, 0},
    {SDL_SCANCODE_VOLUMEUP, 0xAF, 0},
    {SDL_SCANCODE_AUDIONEXT, 0xB0, 0},
    {SDL_SCANCODE_AUDIOPREV, 0xB1, 0},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2, 0},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3, 0},
    {SDL_SCANCODE_MAIL, 0xB4, 0},
    {SDL_SCANCODE_MEDIASELECT, 0xB5, 0},
    {SDL_SCANCODE_COMPUTER, 0xB6, 0},
    {SDL_SCANCODE_CALCULATOR, 0xB7, 0},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0},
    {SDL_SCANCODE_EQUALS, 0xBB, 0},
    {SDL_SCANCODE_COMMA, 0xBC, 0},
    {SDL_SCANCODE_MINUS, 0xBD, 0},
    {SDL_SCANCODE_PERIOD, 0xBE, 0},
    {SDL_SCANCODE_SLASH, 0xBF, 0},
    {SDL_SCANCODE_GRAVE, 0xC0, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0},
    {SDL_SCANCODE_NONUSHASH, 0xDC, 0},
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC, 0},  // yen
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0},
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2, 0},  // ro
    {SDL_SCANCODE_INTERNATIONAL2, 0xF2, 0},  // katakana / hiragana
};

// Works by offset, which needs SDL's scancodes to be consecutive within each range: SDL_SCANCODE_C
// is 2 past A, so it gives 'A' + 2 = 0x43. A result of 0 sends the caller on to kNamedKeys.
int RangedKey(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
  // SDL places 0 after 9, so it cannot join the range above. Keypad 0 likewise follows keypad 9
  // and has its own row in kNamedKeys.
  if (code == SDL_SCANCODE_0) return '0';
  // SDL leaves a gap between F12 and F13 although the virtual-key codes run on, hence two ranges.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return 0x70 + (code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) return 0x7C + (code - SDL_SCANCODE_F13);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return 0x61 + (code - SDL_SCANCODE_KP_1);
  return 0;
}

// Every scancode that holds down each virtual-key code.
const std::array<std::vector<SDL_Scancode>, 256>& ScancodesByKey() {
  static const auto table = [] {
    std::array<std::vector<SDL_Scancode>, 256> t;
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
      auto code = static_cast<SDL_Scancode>(i);
      int vk = RangedKey(code);
      if (vk != 0) t[static_cast<std::size_t>(vk)].push_back(code);
    }
    for (const KeyName& k : kNamedKeys) {
      t[static_cast<std::size_t>(k.vk)].push_back(k.code);
      // A sided key is filed twice: left Shift under 0x10 and 0xA0. A query for 0x10 thus finds
      // both Shift keys, one for 0xA1 just the right one.
      if (k.side != 0) t[static_cast<std::size_t>(k.side)].push_back(k.code);
    }
    return t;
  }();
  return table;
}

}  // namespace

// Gives the code without side, so right Shift yields 0x10 and not 0xA1.
int VirtualKeyOf(SDL_Scancode code) {
  int vk = RangedKey(code);
  if (vk != 0) return vk;
  for (const KeyName& k : kNamedKeys) {
    if (k.code == code) return k.vk;
  }
  return 0;
}

int ScancodesOfVirtualKey(int virtualKey, SDL_Scancode* out, int max) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const auto& codes = ScancodesByKey()[static_cast<std::size_t>(virtualKey)];
  int n = 0;
  for (SDL_Scancode c : codes) {
    // The list is cut at max without notice, and entries of out past the returned count stay as
    // they were.
    if (n >= max) break;
    out[n++] = c;
  }
  return n;
}

}  // namespace plat::sdl
