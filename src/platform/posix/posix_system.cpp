/*
 * Answers the program's questions about its machine from Linux sources: the instance lock, memory,
 * disk space, system version and processor. PosixSystem forwards to the free functions before it,
 * except for the disk query, which it makes itself. Memory figures come from /proc first, with
 * sysinfo filling in what is missing. EnterProgramFolder stands apart from the back end and
 * changes the current folder of the whole process.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/backends.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plat {
namespace {

// ---- the instance lock: an flock()ed file, released by the kernel when the
// process ends however it ends, so a crash never leaves a stale lock.

class FileLock : public InstanceLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock() override {
    // Closing the descriptor releases the flock; -1 marks a handle that holds nothing.
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // The variable counts only when it names an existing directory; otherwise the lock goes to /tmp.
  if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  return "/tmp";
}

std::string LockPath(const char* name) {
  std::string file = Cp932ToUtf8(name);
  for (char& c : file) {
    // A slash would turn the name into a path through other folders. With /tmp and user id 1000,
    // "a/b" becomes /tmp/a_b.1000.lock.
    if (c == '/') c = '_';
  }
  if (file.empty()) file.push_back('_');
  std::string path = LockFolder();
  path.append("/").append(file).append(".").append(std::to_string(::getuid())).append(".lock");
  return path;
}

// Three outcomes: a handle that owns the lock, an empty handle with *alreadyExists set when
// another holder has it, or null when the file cannot be opened or locked for another reason.
std::unique_ptr<InstanceLock> AcquireFileLock(const char* name, bool* alreadyExists) {
  *alreadyExists = false;
  std::string path = LockPath(name);
  // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep the
  // lock held after this process ends.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<FileLock>(fd);
  // Saved first, because close may overwrite errno.
  int error = errno;
  ::close(fd);
  if (error != EWOULDBLOCK) return nullptr;
  // Like a named mutex that already exists: a handle that holds nothing.
  *alreadyExists = true;
  return std::make_unique<FileLock>(-1);
}

// ---- memory

// Values of /proc/meminfo in bytes; 0 when the line is missing.
struct MemInfo {
  std::uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
  bool haveAvailable = false;
};

MemInfo ReadMemInfo() {
  MemInfo info;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return info;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char key[64];
    unsigned long long kb = 0;
    // The width 63 leaves room for the terminator in key; lines without a name, a colon and a
    // number are passed over.
    if (std::sscanf(line, "%63[^:]: %llu", key, &kb) != 2) continue;
    std::uint64_t bytes = static_cast<std::uint64_t>(kb) * 1024;
    if (!std::strcmp(key, "MemTotal")) info.total = bytes;
    else if (!std::strcmp(key, "MemAvailable")) info.available = bytes, info.haveAvailable = true;
    else if (!std::strcmp(key, "SwapTotal")) info.swapTotal = bytes;
    else if (!std::strcmp(key, "SwapFree")) info.swapFree = bytes;
  }
  std::fclose(f);
  return info;
}

std::uint64_t ProcessVirtualSize() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmSize: %llu", &kb) == 1) break;
  }
  std::fclose(f);
  return static_cast<std::uint64_t>(kb) * 1024;
}

std::uint64_t AddressSpaceSize() {
  // Starts at 128 TiB for 8-byte pointers and 3 GiB otherwise, then drops to the process's own
  // address-space limit if that is lower.
  std::uint64_t size = sizeof(void*) == 8 ? (1ull << 47) : (3ull << 30);
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < size) {
    size = limit.rlim_cur;
  }
  return size;
}

MemoryStatus ReadMemoryStatus() {
  MemoryStatus m;
  m.length = sizeof(MemoryStatus);
  MemInfo info = ReadMemInfo();
  struct sysinfo si {};
  if (info.total == 0 && ::sysinfo(&si) == 0) {
    info.total = static_cast<std::uint64_t>(si.totalram) * si.mem_unit;
    info.swapTotal = static_cast<std::uint64_t>(si.totalswap) * si.mem_unit;
    info.swapFree = static_cast<std::uint64_t>(si.freeswap) * si.mem_unit;
  }
  // The flag tells a missing MemAvailable line from a real value of 0. Free plus buffer memory
  // then serves as the estimate.
  if (!info.haveAvailable && ::sysinfo(&si) == 0) {
    info.available = static_cast<std::uint64_t>(si.freeram + si.bufferram) * si.mem_unit;
  }
  // Keeps the unsigned subtraction in the load figure below from wrapping.
  if (info.available > info.total) info.available = info.total;
  m.totalPhys = info.total;
  m.availPhys = info.available;
  m.totalPageFile = info.total + info.swapTotal;
  m.availPageFile = info.available + info.swapFree;
  if (m.totalPhys > 0) {
    // The percentage in use, rounded down: 8 GiB in total with 2 GiB available gives 75.
    m.memoryLoad = static_cast<std::uint32_t>((m.totalPhys - m.availPhys) * 100 / m.totalPhys);
  }
  m.totalVirtual = AddressSpaceSize();
  std::uint64_t used = ProcessVirtualSize();
  // Gives 0 instead of wrapping when more is mapped than the assumed total.
  m.availVirtual = used < m.totalVirtual ? m.totalVirtual - used : 0;
  return m;
}

// ---- the rest

OsVersion ReadOsVersion() {
  OsVersion v;
  v.platformId = 2;
  v.major = 10;
  v.minor = 0;
  v.build = 0;
  utsname u{};
  v.servicePack = "Linux";
  // The version numbers above are fixed, so the real host shows only in this text: a kernel
  // release of "6.1" gives "Linux 6.1".
  if (::uname(&u) == 0) v.servicePack += std::string(" ") + u.release;
  v.servicePack = Utf8ToCp932(v.servicePack);
  return v;
}

bool ReadCpuid(std::uint32_t leaf, std::uint32_t regs[4]) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  // __get_cpuid returns 0 for a leaf beyond what the processor supports, and regs is then left
  // untouched.
  if (!__get_cpuid(leaf, &a, &b, &c, &d)) return false;
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
  return true;
#else
  return false;
#endif
}

class PosixSystem : public SystemBackend {
 public:
  std::unique_ptr<InstanceLock> Lock(const char* name, bool* alreadyExists) override {
    return AcquireFileLock(name, alreadyExists);
  }
  MemoryStatus Memory() override { return ReadMemoryStatus(); }
  bool FreeDisk(const char* dir, std::uint64_t* bytes) override {
    const std::string host = dir ? ToHostPath(dir) : std::string();
    // A null or empty folder means the current one.
    const char* path = host.empty() ? "." : host.c_str();
    struct statvfs vfs {};
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize, so space reserved
    // for root is left out.
    if (::statvfs(path, &vfs) != 0) return false;
    *bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
  }
  OsVersion Os() override { return ReadOsVersion(); }
  bool Cpu(std::uint32_t leaf, std::uint32_t regs[4]) override { return ReadCpuid(leaf, regs); }
};

}  // namespace

bool EnterProgramFolder() {
  std::error_code ec;
  // The link leads to the running executable, so the result does not depend on where the program
  // was started. The error_code forms report failure through ec instead of throwing.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return false;
  std::filesystem::current_path(exe.parent_path(), ec);
  return !ec;
}

std::unique_ptr<SystemBackend> MakePosixSystem() { return std::make_unique<PosixSystem>(); }

}  // namespace plat
