#pragma once
// Small RIFF/WAVE files for tests, and the 31 files of the wave table so that
// a start finds its sound effects.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sound.hpp"
#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace kztest {

inline void PutLe(std::string* out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id;
  PutLe(&c, static_cast<std::uint32_t>(body.size()), 4);
  c += body;
  if (body.size() & 1) c.push_back('\0');
  return c;
}

// A "fmt " body: 16 bytes, or 18 with the extra-size field.
inline std::string FormatBody(int tag, int channels, int rate, int bits, bool withExtra = true) {
  std::string f;
  int align = channels * (bits / 8);
  PutLe(&f, static_cast<std::uint32_t>(tag), 2);
  PutLe(&f, static_cast<std::uint32_t>(channels), 2);
  PutLe(&f, static_cast<std::uint32_t>(rate), 4);
  PutLe(&f, static_cast<std::uint32_t>(rate * align), 4);
  PutLe(&f, static_cast<std::uint32_t>(align), 2);
  PutLe(&f, static_cast<std::uint32_t>(bits), 2);
  if (withExtra) PutLe(&f, 0, 2);
  return f;
}

inline std::string Riff(const std::string& chunks) { return Chunk("RIFF", "WAVE" + chunks); }

// A mono 8-bit wave of `samples` bytes all at `level` (128 is silence).
inline std::string FlatWave8(int samples, std::uint8_t level, int rate = 22050) {
  return Riff(Chunk("fmt ", FormatBody(1, 1, rate, 8)) +
              Chunk("data", std::string(static_cast<std::size_t>(samples), static_cast<char>(level))));
}

// Every wave of the table (short, of distinct lengths) in the current folder.
inline void WriteTestWaves() {
  for (int i = 0; i < kSoundCount; ++i) {
    WriteFile(plat::ToHostPath(WaveTable[i].Path), FlatWave8(400 + 10 * i, 200));
  }
}

}  // namespace kztest
