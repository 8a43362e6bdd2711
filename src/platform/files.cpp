/*
 * Opens, tests, reads and replaces files whose names come in CP932 with backslashes, converting
 * each name to the host's UTF-8 form before a system call. AtomicFile writes to a temporary file
 * beside the target and renames it into place: Open, then writes to Stream, then Commit. Without a
 * Commit the destructor removes the temporary and the target keeps its old content. Tests can
 * inject failures through GetFileFaults.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/text.hpp"

namespace plat {
namespace {

bool IsWriteMode(const char* mode) {
  return std::strpbrk(mode, "wa+") != nullptr;
}

// Consumes one injected write failure, if any is pending.
bool TakeWriteFault() {
  // OpenFile and AtomicFile::Open draw on the same count: with failWriteOpens at 2, the next two
  // write opens fail and the third goes ahead.
  FileFaults& f = GetFileFaults();
  if (f.failWriteOpens <= 0) return false;
  --f.failWriteOpens;
  return true;
}

std::string HostFolderOf(const std::string& hostPath) {
  // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
  std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// Makes the rename itself durable; a failure here does not undo the save.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string ToHostPath(const char* path) {
  if (!path) return {};
  std::string sjis;
  for (const char* p = path; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (IsLeadByte(c) && p[1] != '\0') {
      // The second byte may be 0x5C, which is not a separator here.
      sjis += *p;
      sjis += *++p;
    } else {
      sjis += (c == '\\') ? '/' : *p;
    }
  }
  // Conversion comes last because the loop tells separators from second bytes by looking at CP932
  // text.
  return Cp932ToUtf8(sjis);
}

std::string FromHostPath(const std::string& hostPath) {
  // Here the conversion comes first, so the loop can step over two-byte characters while it turns
  // slashes round.
  std::string sjis = Utf8ToCp932(hostPath);
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size()) {
      ++i;
    } else if (sjis[i] == '/') {
      sjis[i] = '\\';
    }
  }
  return sjis;
}

std::FILE* OpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // The mode is tested first, so opening a file for reading does not use up an injected failure.
  if (IsWriteMode(mode) && TakeWriteFault()) {
    errno = EIO;
    return nullptr;
  }
  std::string hostMode;
  for (const char* m = mode; *m; ++m) {
    // The text flag "t" is no standard fopen mode letter, so it is left out.
    if (*m != 't') hostMode += *m;
  }
  return std::fopen(ToHostPath(path).c_str(), hostMode.c_str());
}

bool FileExists(const char* path) {
  struct stat st {};
  return path && ::stat(ToHostPath(path).c_str(), &st) == 0;
}

bool IsDirectory(const char* path) {
  struct stat st {};
  return path && ::stat(ToHostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const char* path) {
  if (!path) return false;
  ::mkdir(ToHostPath(path).c_str(), 0777);
  // The result of mkdir is not looked at: a folder that already exists counts as success. Missing
  // parents are not created.
  return IsDirectory(path);
}

bool RemoveFile(const char* path) {
  return path && ::unlink(ToHostPath(path).c_str()) == 0;
}

bool GetCurrentDirectory(std::string* out) {
  if (!out) return false;
  std::string buffer(4096, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) return false;
  buffer.resize(std::strlen(buffer.c_str()));
  *out = FromHostPath(buffer);
  return true;
}

// ---- AtomicFile

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const char* path) {
  // An earlier file that was not committed is dropped first, even when the new open then fails.
  Discard();
  if (!path || !*path) return false;
  if (TakeWriteFault()) return false;
  std::string target = ToHostPath(path);
  // The temporary name is unique per process and call; O_EXCL guards the rest.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The temporary lies in the target's own folder, as rename cannot move a file between file
    // systems.
    std::string temp = target + ".tmp" + std::to_string(::getpid()) + "_" +
                       std::to_string(serial.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a name already in use is worth another try, with the next serial number; other errors
      // end the call.
      if (errno == EEXIST) continue;
      return false;
    }
    // The file that replaces the target keeps the target's permissions.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    stream_ = stream;
    target_ = std::move(target);
    temp_ = std::move(temp);
    return true;
  }
  return false;
}

bool AtomicFile::Commit() {
  if (!stream_) return false;
  if (GetFileFaults().failCommits) {
    Discard();
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && ::fsync(::fileno(stream_)) == 0;
  // fclose stands on the left so that the stream is closed even when an earlier step failed.
  ok = (std::fclose(stream_) == 0) && ok;
  stream_ = nullptr;
  if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    ::unlink(temp_.c_str());
  } else {
    SyncFolder(HostFolderOf(target_));
  }
  temp_.clear();
  target_.clear();
  return ok;
}

void AtomicFile::Discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  // After Commit both the stream and temp_ are empty, so the destructor's call has nothing to
  // remove.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  target_.clear();
}

// ---- whole files

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* out) {
  if (!out) return false;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  // The caller's vector is replaced only after a complete read; on an error it keeps its old
  // content.
  if (ok) *out = std::move(data);
  return ok;
}

bool WriteFileAtomically(const char* path, const void* data, std::size_t size) {
  AtomicFile file;
  if (!file.Open(path)) return false;
  // A short write returns without Commit, and the destructor of file then removes the temporary.
  // With size 0, data is not touched and an empty file is committed.
  if (size > 0 && std::fwrite(data, 1, size, file.Stream()) != size) return false;
  return file.Commit();
}

FileFaults& GetFileFaults() {
  static FileFaults faults;
  return faults;
}

}  // namespace plat
