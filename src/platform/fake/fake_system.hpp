#pragma once
// System facts for tests: memory, disk, OS and processor answers are plain
// fields, and the instance lock is held in memory. A test marks a name as held
// by "another instance" through heldElsewhere.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/system.hpp"

namespace plat::fake {

class FakeSystem : public SystemBackend {
 public:
  FakeSystem();

  std::unique_ptr<InstanceLock> Lock(const char* name, bool* alreadyExists) override;
  MemoryStatus Memory() override { return memory; }
  bool FreeDisk(const char* dir, std::uint64_t* bytes) override;
  OsVersion Os() override { return os; }
  bool Cpu(std::uint32_t leaf, std::uint32_t regs[4]) override;

  // Names held by this process's live locks (shared with the locks, which may
  // outlive the fake).
  bool IsHeld(const std::string& name) const { return held_->count(name) != 0; }

  // Set by tests.
  MemoryStatus memory;
  bool diskReadable = true;
  std::uint64_t freeDiskBytes = 10ull << 30;
  OsVersion os;
  bool hasCpuid = true;
  std::map<std::uint32_t, std::array<std::uint32_t, 4>> cpuidLeaves;  // eax, ebx, ecx, edx
  std::set<std::string> heldElsewhere;
  bool failLock = false;

  // Observed.
  std::string lastDiskDir;  // "" for the current directory
  int lockCalls = 0;

  // Fills cpuidLeaves with a processor whose vendor is the 12-byte vendor and
  // whose brand is at most 48 bytes; leaf 1 reports MMX, SSE and SSE2.
  void SetProcessor(const std::string& vendor, const std::string& brand);

 private:
  std::shared_ptr<std::set<std::string>> held_;
};

// The installed fake (InstallFakes()).
FakeSystem& System();

}  // namespace plat::fake
