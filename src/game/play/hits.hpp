#pragma once
// What the hit and item rules share besides the scene: the sounds they play
// go through one place, so that tests can see them in order.
#include "core/sound.hpp"

// Plays the sound group of id and tells the observer, when one is set.
void PlayRuleSound(SoundId id);

// Set by tests; null in the program.
extern void (*RuleSoundObserver)(SoundId id);
