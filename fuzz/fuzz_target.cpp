// libFuzzer entry of one target (KZ_FUZZ_TARGET names it): every input goes
// through the target's reader, which may refuse it, never crash on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  kzfuzz::RunInput(kzfuzz::Target::KZ_FUZZ_TARGET, data, size, &reason);
  return 0;
}
