// The folders and the settings files of a new program folder.
#include <cstdio>
#include <fstream>

#include "writers.hpp"

namespace fs = std::filesystem;

namespace assetgen {

// Sets up a program folder: WriteFolders makes the directory tree, and WriteSettings puts a
// default System.ini at the root when none is there. WriteBytes, the shared writer, replaces an
// existing file but creates no directories, so the target's folder must exist first.
bool WriteBytes(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool WriteFolders(const fs::path& root) {
  for (const char* dir : {"user_data", "user_data/stgk", "user_data/pltk", "user_data/rplk", "bmp",
                          "wave", "midi", "data"}) {
    std::error_code ec;
    // A folder that already exists is no error here, so a second run passes.
    fs::create_directories(root / dir, ec);
    if (ec) {
      std::fprintf(stderr, "assetgen: cannot make %s: %s\n", (root / dir).c_str(),
                   ec.message().c_str());
      return false;
    }
  }
  return true;
}

bool IsMissing(const fs::path& path) {
  std::error_code ec;
  // An error while looking counts as not missing, so WriteSettings then leaves the path alone.
  return !fs::exists(path, ec) && !ec;
}

bool WriteSettings(const fs::path& root) {
  // Windowed, 32 bits, the drawing-mode dialog shown at start.
  static const char kSystemIni[] =
      "Direct3D=2\r\n"
      "Window=1\r\n"
      "ColorBits=32\r\n"
      "VSync=2\r\n"
      "Reserved=0\r\n"
      "ShowFPS=1\r\n"
      "ActionDelay=0\r\n";
  // The user's own settings survive a rebuild.
  const fs::path path = root / "System.ini";
  if (!IsMissing(path)) return true;
  // Minus one keeps the array's terminating NUL out of the file.
  return WriteBytes(path, kSystemIni, sizeof kSystemIni - 1);
}

}  // namespace assetgen
