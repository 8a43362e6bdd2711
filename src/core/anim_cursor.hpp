#pragma once
// The step sequencer behind every animated sprite of the play objects.
#include <cstdint>

// value >= 0: a frame number shown for duration frames. Negative values end a
// sequence: -1 holds the last frame, -2 loops to the first step, -3 switches
// to the sequence whose number is the step's duration.
struct AnimStep {
  std::int32_t value;
  std::int32_t duration;
};

// A table is an array of sequences, each an array of steps.
using AnimTable = const AnimStep* const*;

struct AnimCursor {
  int step = 0;             // index in the current sequence
  int tick = 0;             // frames spent on the step
  AnimTable table = nullptr;  // not owned; set by the owner
  int sequence = 0;

  // Restarts at step 0 of the given sequence; the table stays.
  void Start(int sequenceNumber);
  int CurrentSequence() const;
  // One frame of animation; returns the value now shown.
  int Advance();
  // The value the next Advance would reach within this sequence, before any
  // control code is applied (so it may be a control code).
  int PeekNext() const;
  int CurrentValue() const;
};
