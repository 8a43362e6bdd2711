// Writes the program folder: settings, and the empty user folders.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Windowed, 32 bits, the drawing-mode dialog shown at start.
const char kSystemIni[] =
    "Direct3D=2\r\n"
    "Window=1\r\n"
    "ColorBits=32\r\n"
    "VSync=2\r\n"
    "Reserved=0\r\n"
    "ShowFPS=1\r\n"
    "ActionDelay=0\r\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen PROGRAM_FOLDER\n");
    return 2;
  }
  fs::path root = argv[1];
  std::error_code ec;
  for (const char* dir : {"user_data", "user_data/stgk", "user_data/pltk", "user_data/rplk", "bmp",
                          "wave", "midi", "data"}) {
    fs::create_directories(root / dir, ec);
    if (ec) {
      std::fprintf(stderr, "assetgen: cannot make %s: %s\n", (root / dir).c_str(),
                   ec.message().c_str());
      return 1;
    }
  }
  if (!WriteText(root / "System.ini", kSystemIni)) {
    std::fprintf(stderr, "assetgen: cannot write System.ini\n");
    return 1;
  }
  return 0;
}
