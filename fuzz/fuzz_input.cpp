#include "fuzz_input.hpp"

#include <cstdio>

#include "stage/old_stage_file.hpp"
#include "stage/stage_file.hpp"

namespace kzfuzz {

bool ReadInput(const std::uint8_t* data, std::size_t size, std::string* reason) {
  if (size < 2) return false;
  const Reader reader = static_cast<Reader>(data[0] % kReaders);
  // fmemopen reads the bytes where they are; the readers see a stream of
  // known size, as a regular file gives them.
  std::FILE* f = ::fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
  if (!f) return false;
  const auto bytes = static_cast<long long>(size - 1);
  bool ok = false;
  if (reader == kPalette) {
    LoadedPalette palette;
    ok = ParsePaletteStream(f, bytes, &palette, reason);
  } else {
    LoadedStage stage;
    const bool log = reader == kReplay || reader == kOldReplay;
    if (reader == kOldStage || reader == kOldReplay) {
      ok = ParseOldStageStream(f, bytes, log, &stage, reason);
    } else {
      ok = ParseStageStream(f, bytes, log, &stage, reason);
    }
  }
  std::fclose(f);
  return ok;
}

}  // namespace kzfuzz
