#pragma once
// Frame pacing and counting on the millisecond clock.

// The frames per second the loop aims at: 60 unless the construction settings
// or, during play, the stage say otherwise.
extern int FrameRate;
// 1 when the DirectDraw full-screen present copies on the timer's pace
// instead of flipping on the vertical blank.
extern int UseTimerPacing;

bool FrameGate(int fps);
// The two trailing parameters select a debug overlay that is never asked for.
bool PacedFrameGate(int fps, int overlay = 0, int overlayArg = 0);
int FpsCounter(int countFlag);
int FrameCounter(int mode, int n);

// Forgets every function's remembered state, as at program start.
void ResetFrameTiming();
