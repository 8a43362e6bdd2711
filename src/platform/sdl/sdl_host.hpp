#pragma once
// The SDL objects behind the real window, presenter and dialogs. Only the
// platform layer includes this.
#include <SDL.h>

#include <functional>

namespace plat::sdl {

bool InitVideo();
void QuitVideo();

SDL_Window* MainWindow();
SDL_Renderer* Renderer();
// Draws the last presented frame into the renderer without showing it, so a
// dialog can be drawn over it before SDL_RenderPresent.
void DrawLastFrame();

// A modal loop takes the host events while it runs: the hook sees each event
// first and returns true when it consumed it. Null restores normal handling.
void SetEventHook(std::function<bool(const SDL_Event&)> hook);
// Runs one round of host events through the hook and into the message queue.
void PumpEvents();

// Windows virtual-key code of an SDL scancode, 0 when it has none.
int VirtualKeyOf(SDL_Scancode code);
// The scancodes that hold a virtual-key code down (at most max); 0 when none.
int ScancodesOfVirtualKey(int virtualKey, SDL_Scancode* out, int max);

// Joysticks and audio, started with the video (sdl_input.cpp, sdl_audio.cpp).
// Audio falls back to SDL's silent driver when the system has no output.
void InitInput();
void QuitInput();
// Mouse presses as the program's window sees them (not those a dialog took).
void NoteInputEvent(const SDL_Event& e);
void InitAudio();
void QuitAudio();

}  // namespace plat::sdl
