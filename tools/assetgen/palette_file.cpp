// The editor's default palette file, written by the program's own palette
// writer: the built-in palette with its entries named after what they show.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fake/fakes.hpp"
#include "platform/files.hpp"
#include "stage/default_palette.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_file.hpp"
#include "writers.hpp"

namespace assetgen {

bool WriteDefaultPaletteFile(const std::filesystem::path& root) {
  const std::filesystem::path file = std::filesystem::absolute(root) / "user_data" / "pltk" / "default.pltkx";
  // The editor saves over it; a rebuild keeps the user's version.
  if (!IsMissing(file)) return true;
  // The writer reports failures in boxes; here they are only recorded.
  plat::fake::InstallFakes();
  CellVector palette;
  PaletteNameTables names;
  MakeDefaultPalette(palette, names.BlockNames, names.CharacterNames, names.ItemNames);
  std::strcpy(names.CharacterNames[1], "ﾌﾟﾚｲﾔｰ");
  for (int i = 1; i < kPaletteEntries; ++i) {
    std::snprintf(names.BlockNames[i], kPaletteNameBytes, "ﾌﾞﾛｯｸ%d", i);
    std::snprintf(names.ItemNames[i], kPaletteNameBytes, "ｱｲﾃﾑ%d", i);
    if (i >= 2) std::snprintf(names.CharacterNames[i], kPaletteNameBytes, "ｷｬﾗ%d", i);
  }
  const std::string path = plat::FromHostPath(file.string());
  if (!WritePaletteFile(palette, names.BlockNames, names.CharacterNames, names.ItemNames, path.c_str())) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen
