/*
 * Turns a map of letters into a stage and writes it to disk. BuildStage sizes the grid, fills the
 * header and walks the rows from the top, left to right. PlaceShared gets the first try at each
 * letter, and what it refuses is looked up among the map's own figures. A running sign index is
 * shared by that walk, so sign texts are used up in reading order. WriteStageMap builds first and
 * opens no stage file unless the build succeeded, then adds the course palette and its names.
 */
#include "course_map.hpp"

#include <algorithm>
#include <cstdio>

#include "course_parts.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_ops.hpp"

namespace assetgen {
namespace {

constexpr int kMinWidth = 32;
constexpr int kMaxWidth = 512;
constexpr int kMinHeight = 15;
constexpr int kMaxHeight = 512;

// Block graphics of the block sheet.
constexpr int kBrick = 1;
constexpr int kStone = 4;
constexpr int kGrass = 7;
constexpr int kEarth = 10;
constexpr int kWood = 13;
constexpr int kMetal = 16;
constexpr int kCloud = 28;
constexpr int kSpikes = 31;
constexpr int kLava = 34;
constexpr int kSpringGraphic = 37;
constexpr int kPipe = 40;
constexpr int kCrystal = 43;
constexpr int kConveyorRight = 46;
constexpr int kConveyorLeft = 47;
constexpr int kBush = 49;
constexpr int kLeaves = 50;
constexpr int kSwitchBrick = 2;

// Item graphics of the item sheet.
constexpr int kCoin = 1;
constexpr int kGem = 4;
constexpr int kKeyOn = 16;
constexpr int kKeyOff = 17;
constexpr int kScroll = 34;
constexpr int kCrown = 43;

constexpr int kSpringPower = 12;
constexpr int kConveyorSpeed = 2;

// Doubles from 32 until the longest row fits: 33 letters give 64, 100 give 128, and a map without
// rows keeps 32. BuildStage relies on the result being a power of two.
int WidthFor(const StageMap& map) {
  std::size_t longest = 0;
  for (const std::string& row : map.rows) longest = std::max(longest, row.size());
  int width = kMinWidth;
  while (width < kMaxWidth && static_cast<std::size_t>(width) < longest) width *= 2;
  return width;
}

// The shared letters; false for a letter that is not one of them.
bool PlaceShared(char letter, StageCell& cell, const StageMap& map, std::size_t& sign) {
  switch (letter) {
    // The grid starts out filled with default cells, so there is nothing to store. Returning true
    // keeps the letter from being looked up among the figures.
    case '.': return true;
    case '#': cell.Block = SolidBlock(kGrass); return true;
    case 'd': cell.Block = SolidBlock(kEarth); return true;
    case '=': cell.Block = SolidBlock(kBrick); return true;
    case 'H': cell.Block = SolidBlock(kStone); return true;
    case 'w': cell.Block = SolidBlock(kWood); return true;
    case 'M': cell.Block = SolidBlock(kMetal); return true;
    case '|': cell.Block = SolidBlock(kPipe); return true;
    case 'c': cell.Block = SolidBlock(kCloud); return true;
    case '^': cell.Block = DeadlyBlock(kSpikes); return true;
    case '~': cell.Block = DeadlyBlock(kLava); return true;
    case 'S': cell.Block = SpringBlock(kSpringGraphic, kSpringPower); return true;
    case '>': cell.Block = ConveyorBlock(kConveyorRight, true, kConveyorSpeed); return true;
    case '<': cell.Block = ConveyorBlock(kConveyorLeft, false, kConveyorSpeed); return true;
    case ',': cell.Block = PassBlock(kBush, 0); return true;
    case ':': cell.Block = PassBlock(kLeaves, 1); return true;
    case 'b': cell.Block = SwitchedBlock(kSwitchBrick, 1); return true;
    case 'x': cell.Block = SwitchedBlock(kCrystal, 2); return true;
    case 'o': cell.Item = ScoreItem(kCoin, 1); return true;
    case 'g': cell.Item = ScoreItem(kGem, 5); return true;
    case '*': cell.Item = ClearItem(kCrown); return true;
    case 'k': cell.Item = SwitchItem(kKeyOn, 1, 1); return true;
    case 'K': cell.Item = SwitchItem(kKeyOff, 2, 0); return true;
    case 'i':
      // With the texts used up the letter is refused, so BuildStage looks for a figure 'i' and
      // otherwise fails with the unknown-letter message.
      if (sign >= map.signs.size()) return false;
      cell.Item = SignItem(kScroll, map.signs[sign++]);
      return true;
    case 'P':
      cell.Character = PlayerTemplate();
      // Has to follow the template, which overwrites the whole character. The field is 8 bits
      // wide, so the light cannot exceed 127.
      cell.Character.Territory = static_cast<std::int8_t>(map.playerLight);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool BuildStage(const StageMap& map, StageHeaderRec& header, CellVector& grid, std::string* why) {
  const int width = WidthFor(map);
  const int height = static_cast<int>(map.rows.size());
  // Checked before any output is touched; the later failures leave header and grid partly filled.
  // Every failure writes through why, so it must not be null.
  if (height < kMinHeight || height > kMaxHeight) {
    *why = "the map's height is outside 15..512";
    return false;
  }
  header = StageHeaderRec{};
  header.Background = map.background;
  header.Width = width;
  header.WidthPx = width * 32;
  // The base-2 logarithm of the width, exact because the width is a power of two: 32 gives 5, 512
  // gives 9.
  int shift = 0;
  while ((1 << shift) < width) ++shift;
  header.WidthShift = shift;
  header.Height = height;
  header.HeightPx = height * 32;
  header.TimeLimit = map.timeLimit;
  header.InitialSwitches = map.initialSwitches;
  header.AutoScrollX = map.autoScrollX;
  std::snprintf(header.BgmPath, sizeof header.BgmPath, "%s", "midi\\Stage01.mid");
  header.Gravity = 0.4;
  header.StageFrameRate = 60;
  header.ScrollMinX = header.ScrollMaxX = header.ScrollMinY = header.ScrollMaxY = -1;
  SetHitCheckLevel(header, 10);

  // Cells lie row by row, so column c of row r is at c + r * width.
  grid.assign(static_cast<std::size_t>(width) * height, StageCell{});
  std::size_t sign = 0;
  int players = 0;
  for (int r = 0; r < height; ++r) {
    const std::string& row = map.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < width; ++c) {
      const char letter = c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : '.';
      StageCell& cell = grid[static_cast<std::size_t>(c + r * width)];
      // Counted here because PlaceShared accepts any number of players and the loop then moves on.
      if (letter == 'P') ++players;
      if (PlaceShared(letter, cell, map, sign)) continue;
      bool found = false;
      // Shared letters have already been taken, so a figure using one of them is never reached.
      // Among figures with the same letter the first one wins.
      for (const MapFigure& f : map.figures) {
        if (f.letter != letter) continue;
        cell.Character = f.character;
        cell.Item = f.drop;
        found = true;
        break;
      }
      if (!found) {
        char text[80];
        std::snprintf(text, sizeof text, "unknown letter '%c' at column %d, row %d", letter, c, r);
        *why = text;
        return false;
      }
    }
  }
  if (players != 1) {
    *why = "the map needs exactly one player";
    return false;
  }
  // The index cannot have passed the end, so a difference means that some texts were never placed.
  if (sign != map.signs.size()) {
    *why = "the map has more sign texts than signs";
    return false;
  }
  return true;
}

bool WriteStageMap(const std::filesystem::path& root, const StageMap& map) {
  StageHeaderRec header;
  CellVector grid;
  std::string why;
  if (!BuildStage(map, header, grid, &why)) {
    std::fprintf(stderr, "assetgen: %s: %s\n", plat::Cp932ToUtf8(map.file).c_str(), why.c_str());
    return false;
  }
  // Takes nothing from the map, so all stages written here carry the same palette.
  CellVector palette;
  PaletteNameTables names;
  MakeCoursePalette(palette, names);
  const std::string path = plat::FromHostPath(std::filesystem::absolute(root).string()) + "\\" + map.file;
  if (!WriteStageFile(header, grid, palette, names.BlockNames, names.CharacterNames, names.ItemNames,
                      nullptr, path.c_str())) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", plat::Cp932ToUtf8(map.file).c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen
