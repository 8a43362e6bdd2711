#pragma once
// A fingerprint of the play state after a frame, so that a replay can be
// checked frame by frame against the attempt it recorded.
#include <cstdint>

class PlayScene;

// FNV-1a 64 over the scene's state, time left, switch bits, points, the
// camera positions, the replay cursor, then the player and every character
// in list order (identity, x, y, vx, vy, hit points, dead flag), the items
// and both shot lists (identity, x, y). Doubles count by their bits.
std::uint64_t PlayStateHash(const PlayScene& scene);
