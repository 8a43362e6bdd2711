/*
 * Forwards system queries to the one installed SystemBackend and settles what callers find in
 * their outputs when a query fails; SetSystemBackend must run before the queries.
 */
#include "platform/system.hpp"

#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

std::unique_ptr<SystemBackend>& Slot() {
  static std::unique_ptr<SystemBackend> backend;
  return backend;
}

}  // namespace

void SetSystemBackend(std::unique_ptr<SystemBackend> backend) { Slot() = std::move(backend); }

// Ends the process when nothing is installed, so callers need no null test.
SystemBackend& GetSystemBackend() {
  if (!Slot()) {
    std::fprintf(stderr, "platform: no system back end installed\n");
    std::abort();
  }
  return *Slot();
}

std::unique_ptr<InstanceLock> AcquireInstanceLock(const char* name, bool* alreadyExists) {
  bool exists = false;
  std::unique_ptr<InstanceLock> lock = GetSystemBackend().Lock(name ? name : "", &exists);
  if (alreadyExists) *alreadyExists = exists;
  return lock;
}

MemoryStatus QueryMemoryStatus() { return GetSystemBackend().Memory(); }

bool QueryFreeDiskBytes(const char* dir, std::uint64_t* bytes) {
  std::uint64_t value = 0;
  bool ok = GetSystemBackend().FreeDisk(dir, &value);
  // A failed query reports 0 bytes, whatever the back end wrote.
  if (bytes) *bytes = ok ? value : 0;
  return ok;
}

OsVersion QueryOsVersion() { return GetSystemBackend().Os(); }

bool Cpuid(std::uint32_t leaf, std::uint32_t regs[4]) {
  // Cleared first, so a back end that fails without writing leaves zeros.
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  return GetSystemBackend().Cpu(leaf, regs);
}

}  // namespace plat
