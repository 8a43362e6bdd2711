// libFuzzer entry of one target (KZ_FUZZ_TARGET names it): every input goes
// through the target's reader, which may refuse it, never crash on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"

// The targets that read files by the program's paths do so in a scratch
// folder, made the current folder before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (kzfuzz::ReadsFiles(kzfuzz::Target::KZ_FUZZ_TARGET)) {
    kzfuzz::AnchorArguments(argc, argv);
    kzfuzz::EnterScratchFolder();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  kzfuzz::RunInput(kzfuzz::Target::KZ_FUZZ_TARGET, data, size, &reason);
  return 0;
}
