#pragma once
// Plays a loaded replay headless until something ends the attempt, and
// reports where it ended: the tool's "play" command, the end-to-end tests
// and the benchmarks share it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ReplayRunResult {
  // "cleared" (the clear tally has run), "died", "time_up", "log_end", or
  // "playing" when the frame limit came first; "closed" when the program
  // was asked to end or the play left for another scene (a fatal error or
  // a stage that cannot be played: the box's message is in closedReason).
  std::string outcome;
  int frames = 0;     // play frames: calls of the playing state
  int words = 0;      // the replay's cursor
  int logWords = 0;   // words in the replay
  int points = 0;
  int stagePercent = 0;
  int total = 0;
  int lives = 0;
  double playerX = 0.0;
  double playerY = 0.0;
  std::vector<std::pair<int, std::uint64_t>> hashes;  // {play frame, PlayStateHash}
  std::string closedReason;
};

constexpr int kDefaultReplayFrames = 36000;

// Runs frames of the program (HeadlessFrame) from the replay that
// HeadlessLoadReplay loaded, tapping decide while a message waits, until the
// clear (after its tally), a death, the time running out, the log's end, or
// maxFrames play frames. With hashEvery > 0 the state hash is taken after
// every hashEvery-th play frame.
ReplayRunResult RunLoadedReplay(int maxFrames, int hashEvery);

// The result as one JSON object on one line, hashes as 16 hex digits.
std::string ReplayRunJson(const ReplayRunResult& result, bool withHashes);
