#pragma once
// What runs while the display is up: the Direct3D present, dialog mode for
// windows shown over a full-screen display, and bringing lost surfaces and a
// lost device back.
#include "gfx/display_context.hpp"
#include "platform/window.hpp"

// The private message that asks the window procedure to restore the display.
constexpr std::uint32_t WM_DDRESTORE = plat::WM_USER + 100;

// Shows the finished back buffer by back end: the Direct3D present (a lost
// device is answered through WM_DDRESTORE to the main window), the DirectDraw
// window blit, or the full-screen flip or copy.
void PresentFrame();

// 0 when the device is lost, else 1.
int DDFlip(int fps, int a, int b);
int DDSetDialogMode(int on);
// The box's result, or 0 when it could not be shown.
int DDMesBox(const char* text, const char* caption, unsigned type);
int DDRestoreSurface();
bool DDRestore();
// Attaches the DirectDraw palette to the primary surface again (the window
// procedure does when the palette may have changed hands).
void AttachDisplayPalette();
