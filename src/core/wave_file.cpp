#include "core/wave_file.hpp"

#include <cstring>

#include "platform/files.hpp"

namespace {

constexpr std::uint32_t kMaxFormatChunk = 18;
constexpr std::uint32_t kMinFormatChunk = 16;  // a PCM format needs its bit depth

struct Chunk {
  std::size_t body = 0;  // offset of the chunk's data
  std::uint32_t size = 0;
};

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Looks for a chunk with the id among the chunks from `from` to `end`, as a
// descent into a chunk does; sizes are padded to an even length. A chunk's
// size is not trusted: the caller checks its data against the file.
bool FindChunk(const std::vector<std::uint8_t>& file, std::size_t from, std::size_t end,
               const char* id, Chunk* out, std::size_t* after) {
  std::size_t at = from;
  while (at + 8 <= end) {
    std::uint32_t size = Le32(&file[at + 4]);
    if (std::memcmp(&file[at], id, 4) == 0) {
      *out = Chunk{at + 8, size};
      *after = at + 8 + size + (size & 1);
      return true;
    }
    std::size_t next = at + 8 + static_cast<std::size_t>(size) + (size & 1);
    if (next <= at) return false;
    at = next;
  }
  return false;
}

}  // namespace

bool ParseWave(const std::vector<std::uint8_t>& file, WaveData* wave) {
  const std::size_t end = file.size();
  // The RIFF chunk of form type WAVE, among the file's top-level chunks.
  std::size_t at = 0;
  Chunk riff;
  bool found = false;
  while (at + 12 <= end) {
    std::size_t after = 0;
    if (!FindChunk(file, at, end, "RIFF", &riff, &after)) return false;
    // The form type must lie inside the file, whatever the size claims.
    if (riff.size >= 4 && riff.body + 4 <= end && std::memcmp(&file[riff.body], "WAVE", 4) == 0) {
      found = true;
      break;
    }
    if (after <= at) return false;
    at = after;
  }
  if (!found) return false;
  // A RIFF size past the end of the file is bounded by the file.
  std::size_t riffEnd = riff.body + riff.size;
  if (riffEnd > end || riffEnd < riff.body) riffEnd = end;

  Chunk fmt;
  std::size_t afterFmt = 0;
  if (!FindChunk(file, riff.body + 4, riffEnd, "fmt ", &fmt, &afterFmt)) return false;
  if (fmt.size > kMaxFormatChunk || fmt.size < kMinFormatChunk) return false;
  if (fmt.body + fmt.size > end) return false;
  std::uint8_t raw[kMaxFormatChunk] = {};
  std::memcpy(raw, &file[fmt.body], fmt.size);
  plat::WaveFormat f;
  f.formatTag = Le16(raw);
  f.channels = Le16(raw + 2);
  f.samplesPerSec = Le32(raw + 4);
  f.avgBytesPerSec = Le32(raw + 8);
  f.blockAlign = Le16(raw + 12);
  f.bitsPerSample = Le16(raw + 14);
  f.extraSize = Le16(raw + 16);
  if (f.formatTag != plat::WAVE_FORMAT_PCM) return false;

  // The data chunk is looked for after the format chunk; a LIST chunk or any
  // other chunk between them is stepped over.
  Chunk data;
  std::size_t afterData = 0;
  if (!FindChunk(file, afterFmt, riffEnd, "data", &data, &afterData)) return false;
  if (data.body > end || data.size > end - data.body) return false;

  wave->Format = f;
  wave->Data.assign(file.begin() + static_cast<std::ptrdiff_t>(data.body),
                    file.begin() + static_cast<std::ptrdiff_t>(data.body + data.size));
  wave->Size = data.size;
  return true;
}

bool LoadWaveFile(const char* path, WaveData* wave) {
  FreeWaveData(wave);
  std::vector<std::uint8_t> file;
  if (!plat::ReadWholeFile(path, &file)) return false;
  if (!ParseWave(file, wave)) {
    FreeWaveData(wave);
    return false;
  }
  return true;
}

void FreeWaveData(WaveData* wave) {
  wave->Format = plat::WaveFormat{};
  wave->Data.clear();
  wave->Data.shrink_to_fit();
  wave->Size = 0;
}
