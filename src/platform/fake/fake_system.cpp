/*
 * Answers system queries from fields that tests may change, starting from the machine the
 * constructor describes. Lock keeps taken names in a set shared with each live FakeLock, so a lock
 * can still give its name back after the FakeSystem is gone. Cpu reads a table of leaves that
 * SetProcessor encodes from plain strings.
 */
#include "platform/fake/fake_system.hpp"

#include <algorithm>
#include <cstring>

#include "platform/backends.hpp"

namespace plat::fake {
namespace {

class FakeLock : public InstanceLock {
 public:
  FakeLock(std::shared_ptr<std::set<std::string>> held, std::string name)
      : held_(std::move(held)), name_(std::move(name)) {
    held_->insert(name_);
  }
  // Lock hands out a FakeLock only for a free name, so this erases the lock's own entry and not
  // another holder's.
  ~FakeLock() override { held_->erase(name_); }

 private:
  std::shared_ptr<std::set<std::string>> held_;
  std::string name_;
};

// A lock that found the name taken holds nothing.
class EmptyLock : public InstanceLock {};

// The first character lands in the lowest byte, as CPUID registers hold text, and places past the
// end become zero: "KzFa" gives 0x61467A4B.
std::uint32_t Pack(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint8_t c = at + i < s.size() ? static_cast<std::uint8_t>(s[at + i]) : 0;
    v |= static_cast<std::uint32_t>(c) << (8 * i);
  }
  return v;
}

}  // namespace

FakeSystem::FakeSystem() : held_(std::make_shared<std::set<std::string>>()) {
  memory.length = sizeof(MemoryStatus);
  memory.memoryLoad = 50;
  memory.totalPhys = 8ull << 30;
  memory.availPhys = 4ull << 30;
  memory.totalPageFile = 10ull << 30;
  memory.availPageFile = 6ull << 30;
  memory.totalVirtual = 1ull << 47;
  memory.availVirtual = (1ull << 47) - (1ull << 30);
  os.platformId = 2;
  os.major = 10;
  os.minor = 0;
  os.build = 0;
  os.servicePack = "Linux 6.1.0-fake";
  SetProcessor("KzFakeVendor", "KZ Fake Processor 3.00GHz");
}

void FakeSystem::SetProcessor(const std::string& vendor, const std::string& brand) {
  cpuidLeaves.clear();
  // CPUID spreads the vendor over EBX, EDX, ECX in that order, so characters 8 to 11 go in the
  // third slot and 4 to 7 in the fourth.
  cpuidLeaves[0] = {1, Pack(vendor, 0), Pack(vendor, 8), Pack(vendor, 4)};
  cpuidLeaves[1] = {0, 0, 0, (1u << 23) | (1u << 25) | (1u << 26)};
  cpuidLeaves[0x80000000] = {0x80000004, 0, 0, 0};
  cpuidLeaves[0x80000001] = {0, 0, 0, 0};
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Each leaf takes 16 characters of the brand: 0 to 15, 16 to 31, then 32 to 47.
    std::size_t at = 16 * i;
    cpuidLeaves[0x80000002 + i] = {Pack(brand, at), Pack(brand, at + 4), Pack(brand, at + 8),
                                   Pack(brand, at + 12)};
  }
}

std::unique_ptr<InstanceLock> FakeSystem::Lock(const char* name, bool* alreadyExists) {
  ++lockCalls;
  *alreadyExists = false;
  if (failLock) return nullptr;
  std::string key = name ? name : "";
  if (heldElsewhere.count(key) || held_->count(key)) {
    *alreadyExists = true;
    // A taken name still yields an object; a null result is kept for failLock.
    return std::make_unique<EmptyLock>();
  }
  return std::make_unique<FakeLock>(held_, key);
}

bool FakeSystem::FreeDisk(const char* dir, std::uint64_t* bytes) {
  lastDiskDir = dir ? dir : "";
  if (!diskReadable) return false;
  *bytes = freeDiskBytes;
  return true;
}

bool FakeSystem::Cpu(std::uint32_t leaf, std::uint32_t regs[4]) {
  if (!hasCpuid) return false;
  auto it = cpuidLeaves.find(leaf);
  if (it == cpuidLeaves.end()) return false;
  std::copy(it->second.begin(), it->second.end(), regs);
  return true;
}

FakeSystem& System() { return dynamic_cast<FakeSystem&>(GetSystemBackend()); }

std::unique_ptr<SystemBackend> MakeSystem() { return std::make_unique<FakeSystem>(); }

}  // namespace plat::fake
