// Writes the program folder from code: settings, pictures, sounds, music and
// stages, and the empty user folders.
#include <cstdio>

#include "writers.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen PROGRAM_FOLDER\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  using Writer = bool (*)(const std::filesystem::path&);
  const Writer writers[] = {
      assetgen::WriteFolders,
      assetgen::WriteSettings,
      assetgen::WriteDefaultPaletteFile,
      assetgen::WriteSounds,
      assetgen::WriteMusic,
      assetgen::WritePalette,
      assetgen::WriteBitmapFonts,
      assetgen::WriteBlockSheet,
      assetgen::WriteCharacterSheets,
      assetgen::WriteItemSheet,
      assetgen::WriteShotSheet,
      assetgen::WriteAccessorySheet,
      assetgen::WriteScreenPictures,
      assetgen::WriteCourses,
  };
  for (Writer w : writers) {
    if (!w(root)) return 1;
  }
  return 0;
}
