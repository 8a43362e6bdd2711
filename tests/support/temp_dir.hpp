/*
 * Gives a test its own working directory and moves whole files to and from disk as raw bytes. The
 * constructor switches the process to the new folder, so relative paths land there, and the
 * destructor switches back. The current directory belongs to the whole process, so objects alive
 * together must end in reverse order.
 */
#pragma once
// A fresh folder for one test, made the current directory while it lives.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kztest {

class TempDir {
 public:
  TempDir() {
    namespace fs = std::filesystem;
    const char* base = std::getenv("KZ_TEST_TMP");
#ifdef KZ_TEST_TMP_DEFAULT
    if (!base) base = KZ_TEST_TMP_DEFAULT;
#endif
    fs::path root = base ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(root);
    static std::atomic<int> counter{0};
    // The process number keeps parallel test programs apart, and the counter keeps folders within
    // one program apart.
    path_ = root / ("t" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~TempDir() {
    // The error-code overloads do not throw on a failed call, as a destructor must not.
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // A bare name such as System.ini has an empty parent path, so "." takes its place.
  std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kztest
