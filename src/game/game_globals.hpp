#pragma once
// The game runtime's process-wide state, kept together so tests can reset it.
#include "game/objects/character.hpp"
#include "game/objects/item.hpp"
#include "game/objects/player.hpp"
#include "game/play/play_field.hpp"
#include "game/replay_log.hpp"
#include "stage/stage_model.hpp"

// PlayMode values, as the title menu sets them.
enum PlayModeId {
  kPlayWorldCourse = 0,
  kPlayHellStages = 1,
  kPlayUserStage = 2,
  kPlayReplay = 3,
  kPlayQuit = 4,
};

// PlayStatusRec::Course besides world numbers 1, 2, ...
constexpr int kCourseHell = -1;
constexpr int kCourseUser = -2;

struct PlayStatusRec {
  int Course = 0;        // world n, or kCourseHell, kCourseUser
  int Stage = 0;         // 1-based
  int InitialLives = 0;  // the lives a new game starts with
  int Lives = 0;
  int StagePercent = 0;  // points of the stage cleared, in percent
  int TotalScore = 0;
  int SavedLives = 0;    // lives and total at the stage's start, for a retry
  int SavedTotal = 0;
};

// The course-select scene's cursor, kept while the scene is away; the title's
// decide puts it back to 0.
struct SelectMenuMemoryRec {
  int UserMenuRow = 0;
  int CourseRow = 0;
  int CourseScroll = 0;
};

extern int PlayMode;
extern int TestPlayFlag;
extern PlayStatusRec PlayStatus;
extern char PlayStagePath[kPathBytes];
extern ReplayLog CurrentReplay;
extern ReplayLog PreviousReplay;
extern SelectMenuMemoryRec SelectMenuMemory;

// What a stage is played on, rebuilt by every stage set-up.
extern Player ThePlayer;
extern FieldGrid PlayField;
extern CharacterListRec CharacterList;
extern ItemListRec ItemList;

// The play display's counters, kept from stage to stage and scene to scene.
struct PlayDisplayCountersRec {
  int MarkerBlink = 0;    // 0..95, two calls a frame
  int PaletteFrames = 0;  // 0..5, frames to the next palette cycle step
  int PaletteStep = 0;    // 0..7, the rotation of the cycle's last step
};
extern PlayDisplayCountersRec PlayDisplayCounters;

// The play objects and the grid with their storage, in the order the program
// frees them at its end: items, grid, player, characters.
void FreePlayObjects();

// Everything above back to program start.
void ResetGameGlobals();
