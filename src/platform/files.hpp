#pragma once
// Files by the program's own paths: Windows style (backslashes, CP932,
// relative to the program folder). Paths are mapped when a file is opened.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// "wave\\ソード.wav" -> "wave/ソード.wav" in UTF-8; the backslash test skips
// the second byte of a two-byte character.
std::string ToHostPath(const char* path);
// The reverse, for names the host gives us (file choosers, the current folder).
std::string FromHostPath(const std::string& hostPath);

// fopen on the mapped path. Modes as the C runtime takes them ("rb", "wt",
// "rt+"); the text flag is dropped. Writes through this open directly; use
// AtomicFile for anything that must not be lost half-written.
std::FILE* OpenFile(const char* path, const char* mode);
bool FileExists(const char* path);
bool IsDirectory(const char* path);
bool MakeDirectory(const char* path);  // true when it exists afterwards
bool RemoveFile(const char* path);
// The current directory in the program's path form; false when it cannot be read.
bool GetCurrentDirectory(std::string* out);

// Writes to a temporary file beside the target; Commit checks, flushes and
// renames it over the target. Destruction without Commit leaves the old file.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open(const char* path);
  std::FILE* Stream() const { return stream_; }
  bool Commit();
  void Discard();

 private:
  std::FILE* stream_ = nullptr;
  std::string target_;
  std::string temp_;
};

// Whole-file helpers on top of the above.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* out);
bool WriteFileAtomically(const char* path, const void* data, std::size_t size);

// Fault injection for tests: the next `count` opens for writing (OpenFile with
// a write, append or update mode such as "rt+", AtomicFile::Open) fail, and
// AtomicFile::Commit fails while failCommits is set.
struct FileFaults {
  int failWriteOpens = 0;
  bool failCommits = false;
};
FileFaults& GetFileFaults();

}  // namespace plat
