#pragma once
// Process-level services: the single-instance lock, memory, disk, processor
// and operating-system facts for the start-up report.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

// Holds a named lock for the life of the process (in place of a named mutex).
// Acquire returns null on a system error; *alreadyExists tells whether another
// process holds the name. When it does, the result is a lock that holds
// nothing, as a named mutex that already existed would be. Names are CP932 text.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;  // releases the lock
};
std::unique_ptr<InstanceLock> AcquireInstanceLock(const char* name, bool* alreadyExists);

struct MemoryStatus {
  std::uint32_t length = 0;
  std::uint32_t memoryLoad = 0;  // percent in use
  std::uint64_t totalPhys = 0;
  std::uint64_t availPhys = 0;
  std::uint64_t totalPageFile = 0;
  std::uint64_t availPageFile = 0;
  std::uint64_t totalVirtual = 0;
  std::uint64_t availVirtual = 0;
};
MemoryStatus QueryMemoryStatus();

// Bytes available to the caller on the file system holding dir (CP932 path,
// null for the current directory); false when it cannot be read.
bool QueryFreeDiskBytes(const char* dir, std::uint64_t* bytes);

// The host system described the way the report expects a version record.
struct OsVersion {
  std::uint32_t platformId = 2;  // 0 Win32s, 1 the 95 family, 2 the NT family
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::string servicePack;  // CP932 text
};
OsVersion QueryOsVersion();

// Processor identification; false when the instruction is missing.
bool Cpuid(std::uint32_t leaf, std::uint32_t regs[4]);  // eax, ebx, ecx, edx

// Makes the folder that holds the running executable the current directory,
// since every path the program opens is relative to its own folder. False,
// with the directory unchanged, when that folder cannot be found or entered.
bool EnterProgramFolder();

class SystemBackend {
 public:
  virtual ~SystemBackend() = default;
  virtual std::unique_ptr<InstanceLock> Lock(const char* name, bool* alreadyExists) = 0;
  virtual MemoryStatus Memory() = 0;
  virtual bool FreeDisk(const char* dir, std::uint64_t* bytes) = 0;
  virtual OsVersion Os() = 0;
  virtual bool Cpu(std::uint32_t leaf, std::uint32_t regs[4]) = 0;
};

void SetSystemBackend(std::unique_ptr<SystemBackend> backend);
SystemBackend& GetSystemBackend();

// A worker thread that runs one procedure and ends, held through its handle.
// It starts running at once. Destroying the object closes the handle: a
// thread that has ended is joined, one still running goes on by itself.
class Thread {
 public:
  virtual ~Thread() = default;
  virtual std::uint32_t Id() const = 0;
  // Threads here never start suspended; false only through ThreadFaults.
  virtual bool Resume() = 0;
  // Waits at most timeoutMs (0 polls) for the procedure to return; true once
  // it has. Everything the thread wrote before it returned is visible to the
  // caller after a true result.
  virtual bool Wait(std::uint32_t timeoutMs) = 0;
  virtual std::uint32_t ExitCode() const = 0;
};
using ThreadProc = std::function<std::uint32_t()>;
// Null when the thread cannot be made.
std::unique_ptr<Thread> CreateThread(ThreadProc proc);

// Fault injection for tests: the next `failCreates` CreateThread calls and
// the next `failResumes` Resume calls fail.
struct ThreadFaults {
  int failCreates = 0;
  int failResumes = 0;
};
ThreadFaults& GetThreadFaults();

}  // namespace plat
