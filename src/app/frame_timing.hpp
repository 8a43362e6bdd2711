#pragma once
// Frame pacing and counting on the millisecond clock.

bool FrameGate(int fps);
// The two trailing parameters select a debug overlay that is never asked for.
bool PacedFrameGate(int fps, int overlay = 0, int overlayArg = 0);
int FpsCounter(int countFlag);
int FrameCounter(int mode, int n);

// Forgets every function's remembered state, as at program start.
void ResetFrameTiming();
