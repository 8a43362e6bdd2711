#pragma once
// RIFF/WAVE files read as the program's sound loader reads them: the "fmt "
// chunk (18 bytes at most, PCM only) and the "data" chunk after it.
#include <cstdint>
#include <vector>

#include "platform/sound.hpp"

struct WaveData {
  plat::WaveFormat Format;
  std::vector<std::uint8_t> Data;
  std::uint32_t Size = 0;
};

// False for a file that cannot be opened, is no RIFF WAVE, has a format chunk
// longer than 18 or shorter than 16 bytes or not PCM, or whose data chunk is
// missing or longer than the file; *wave is then left empty.
bool LoadWaveFile(const char* path, WaveData* wave);
// The same checks on a whole file in memory; *wave is filled only on success.
bool ParseWave(const std::vector<std::uint8_t>& file, WaveData* wave);
void FreeWaveData(WaveData* wave);
