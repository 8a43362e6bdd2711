// placeholder
#include "platform/backends.hpp"
namespace plat {
namespace {
class Lock : public InstanceLock {};
class PosixSystem : public SystemBackend {
 public:
  std::unique_ptr<InstanceLock> Lock(const char*, bool* e) override { *e = false; return std::make_unique<class Lock>(); }
  MemoryStatus Memory() override { return {}; }
  bool FreeDisk(const char*, std::uint64_t* b) override { *b = 0; return true; }
  OsVersion Os() override { return {}; }
  bool Cpu(std::uint32_t, std::uint32_t r[4]) override { r[0]=r[1]=r[2]=r[3]=0; return false; }
};
std::unique_ptr<SystemBackend> g;
}
std::unique_ptr<SystemBackend> MakePosixSystem() { return std::make_unique<PosixSystem>(); }
namespace fake { std::unique_ptr<SystemBackend> MakeSystem() { return std::make_unique<PosixSystem>(); } }
void SetSystemBackend(std::unique_ptr<SystemBackend> b) { g = std::move(b); }
SystemBackend& GetSystemBackend() { return *g; }
}
