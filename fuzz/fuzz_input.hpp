#pragma once
// The fuzz input: a first byte naming the reader, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kzfuzz {

enum Reader : std::uint8_t { kStage = 0, kReplay = 1, kPalette = 2, kOldStage = 3, kOldReplay = 4, kReaders = 5 };

// Runs the reader on the bytes; true when they were read.
bool ReadInput(const std::uint8_t* data, std::size_t size, std::string* reason);

}  // namespace kzfuzz
