// The built-in courses: the stages of the three worlds and the hell stages,
// and the construction settings that say how many of each there are.
#include <cstdio>
#include <cstring>

#include "course_map.hpp"
#include "platform/fake/fakes.hpp"
#include "stage/version.hpp"
#include "writers.hpp"

namespace assetgen {
namespace {

constexpr int kWorlds = 3;
constexpr int kHellStages = 4;

// "443", NUL, then the 100-byte record: 14 int32 fields and 44 unused bytes.
bool WriteConstruction(const std::filesystem::path& root) {
  const std::filesystem::path path = root / "user_data" / "Construction.cnstkx";
  // A game maker's own settings survive a rebuild.
  if (!IsMissing(path)) return true;
  const std::int32_t fields[14] = {
      1,            // music on
      1, 1, 1,      // the title offers the worlds, the hell stages and user stages
      kWorlds,      // worlds
      kHellStages,  // hell stages
      3, 3, 3,      // lives: worlds, hell stages, user stages
      0,            // the field stays behind the pause menu
      0, 0,         // worlds and hell stages open one by one
      0, 60,        // each stage's own frame rate
  };
  unsigned char bytes[4 + 100] = {};
  std::memcpy(bytes, AppVersion, 4);
  for (int i = 0; i < 14; ++i) {
    const auto v = static_cast<std::uint32_t>(fields[i]);
    for (int b = 0; b < 4; ++b) bytes[4 + 4 * i + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  return WriteBytes(path, bytes, sizeof bytes);
}

}  // namespace

bool WriteCourses(const std::filesystem::path& root) {
  // The stage writer reports failures in boxes; here they are only recorded.
  plat::fake::InstallFakes();
  for (auto maps : {WorldOneMaps, WorldTwoMaps, WorldThreeMaps, HellMaps}) {
    for (const StageMap& map : maps()) {
      if (!WriteStageMap(root, map)) return false;
    }
  }
  return WriteConstruction(root);
}

}  // namespace assetgen
