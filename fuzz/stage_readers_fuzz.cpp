// libFuzzer entry: every input goes through one of the stage and palette
// readers. A reader may refuse an input, never crash on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  kzfuzz::ReadInput(data, size, &reason);
  return 0;
}
