#pragma once
// The program without a screen, for the replay tool, the end-to-end tests
// and the benchmarks: on the installed platform fakes, with the current
// folder as its program folder, it is brought up as the start brings it up
// (windowed, 32-bit DirectDraw) by the start's own steps, but reads no
// System.ini or Boot.dat and writes no report. Frames run as the loop runs
// them, without pacing or presenting: the frame's keys are held on the fake
// keyboard and read by the loop's own poll, the scene is switched and
// updated, and the play scene is handed the frame rate it is paced at.
#include <cstdint>
#include <string>

class PlayScene;

// False with the reason when the program cannot start in this folder.
bool HeadlessStart(std::string* error);
// The program's end: ShutdownApplication and the window.
void HeadlessStop();

// As the title's replay entry: the file into the stage model and
// CurrentReplay, PlayMode 3, the play scene next. False with the reader's
// message when it cannot be read.
bool HeadlessLoadReplay(const char* path, std::string* error);
// As the course select: stage s of world n (PlayMode 0; the select scene
// starts at stage 1, a clear goes on to the next) or hell stage n (PlayMode
// 1), by LoadNewestStageFile. False when no version of the stage loads.
bool HeadlessLoadCourse(int playMode, int number, std::string* error, int stage = 1);
// As the course select's user stage (PlayMode 2): a stage file.
bool HeadlessLoadUserStage(const char* path, std::string* error);

// One frame with these directions (bits 1 left, 2 right, 4 up, 8 down) and
// buttons (bit 0 decide Z, 1 cancel X, 2 C, 3 V) held on the keyboard.
// Other keys (F1, F2, Space) stay as the caller pressed them.
void HeadlessFrame(std::uint16_t directions, std::uint16_t buttons);
// Messages the frame posted are dispatched as the message loop does; true
// once the program has been asked to end (its window is gone).
bool HeadlessClosed();

// The live play scene, or null.
PlayScene* HeadlessPlayScene();
