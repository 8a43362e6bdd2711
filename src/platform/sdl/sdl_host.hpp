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

}  // namespace plat::sdl
