/*
 * Writes a loaded stage or palette to a C stream as JSON, piece by piece, without building a
 * document in memory. PrintStage and PrintPalette open the outer object and call the section
 * printers in order; those turn values into JSON tokens through Text, Hex and Number. Nothing
 * tracks commas centrally: the version, names and header sections end with their own comma, while
 * the palette section leaves it to the caller. Moving a section therefore means checking the
 * separators on both sides of it.
 */
#include "stage_json.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/text.hpp"
#include "stage/record_codec.hpp"

namespace stagedump {
namespace {

// A JSON string of CP932 text (at most `size` bytes, up to its NUL).
std::string Text(const char* cp932, std::size_t size) {
  // The length is capped because a text that fills its whole field has no NUL to stop at.
  const std::string utf8 = plat::Cp932ToUtf8(std::string_view(cp932, strnlen(cp932, size)));
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and fall into the
  // control-character branch below; they pass through unescaped.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The high nibble comes first and bytes keep their memory order, so {0x3f, 0x01} gives "3f01",
// quotes included.
std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out + "\"";
}

// Seventeen significant digits let a double be read back exactly, at the price of output such as
// 0.10000000000000001 for 0.1.
std::string Number(double v) {
  char s[40];
  std::snprintf(s, sizeof s, "%.17g", v);
  return s;
}

// Writes no comma or newline after the array; the caller adds them.
void PrintNames(std::FILE* out, const char* key, const char (&names)[kPaletteEntries][kPaletteNameBytes]) {
  std::fprintf(out, "  \"%s\": [", key);
  for (int i = 0; i < kPaletteEntries; ++i) {
    std::fprintf(out, "%s%s", i ? ", " : "", Text(names[i], kPaletteNameBytes).c_str());
  }
  std::fprintf(out, "]");
}

// One cell: its parts as the file lays them out, and the item's text.
void PrintCell(std::FILE* out, const StageCell& cell) {
  // The parts go through the record encoders instead of being dumped from the structs, so padding
  // and pointers in memory never reach the output.
  std::uint8_t block[kBlockDataBytes];
  std::uint8_t character[kCharacterDataBytes];
  std::uint8_t item[kItemDataBytes];
  EncodeBlockData(cell.Block, block);
  EncodeCharacterData(cell.Character, character);
  EncodeItemData(cell.Item, item);
  // Members without braces, so that callers can put "entry" or "x" and "y" first in the same
  // object. A missing item text becomes a bare null, distinct from the empty string "".
  std::fprintf(out, "\"block\": %s, \"character\": %s, \"item\": %s, \"text\": %s",
               Hex(block, sizeof block).c_str(), Hex(character, sizeof character).c_str(),
               Hex(item, sizeof item).c_str(),
               cell.Item.Text ? Text(cell.Item.Text.Get(), cell.Item.Text.Size()).c_str() : "null");
}

void PrintPaletteCells(std::FILE* out, const CellVector& palette) {
  std::fprintf(out, "  \"palette\": [\n");
  for (std::size_t i = 0; i < palette.size(); ++i) {
    std::fprintf(out, "    {\"entry\": %zu, ", i);
    PrintCell(out, palette[i]);
    std::fprintf(out, "}%s\n", i + 1 < palette.size() ? "," : "");
  }
  std::fprintf(out, "  ]");
}

void PrintVersionAndNames(std::FILE* out, const char (&version)[4], const PaletteNameTables& names) {
  std::fprintf(out, "  \"version\": %s,\n", Text(version, sizeof version).c_str());
  PrintNames(out, "BlockNames", names.BlockNames);
  std::fprintf(out, ",\n");
  PrintNames(out, "CharacterNames", names.CharacterNames);
  std::fprintf(out, ",\n");
  PrintNames(out, "ItemNames", names.ItemNames);
  std::fprintf(out, ",\n");
}

void PrintHeader(std::FILE* out, const StageHeaderRec& h) {
  std::fprintf(out, "  \"header\": {\n");
  // Widened to long long so that one format serves every integer field, whatever its own type.
  const std::pair<const char*, long long> ints[] = {
      {"Background", h.Background},       {"WidthPx", h.WidthPx},
      {"Width", h.Width},                 {"WidthShift", h.WidthShift},
      {"HeightPx", h.HeightPx},           {"Height", h.Height},
      {"TimeLimit", h.TimeLimit},         {"InitialSwitches", h.InitialSwitches},
      {"AutoScrollX", h.AutoScrollX},     {"AutoScrollY", h.AutoScrollY},
      {"StageFrameRate", h.StageFrameRate}, {"HitCheckLevel", h.HitCheckLevel},
      {"Substeps", h.Substeps},           {"FallCounterLimit", h.FallCounterLimit},
      {"ContactCooldown", h.ContactCooldown}, {"ScrollMinX", h.ScrollMinX},
      {"ScrollMaxX", h.ScrollMaxX},       {"ScrollMinY", h.ScrollMinY},
      {"ScrollMaxY", h.ScrollMaxY},
  };
  // The comma is unconditional here and for the doubles, because BgmPath and the Unused fields
  // follow.
  for (const auto& [name, value] : ints) std::fprintf(out, "    \"%s\": %lld,\n", name, value);
  const std::pair<const char*, double> doubles[] = {
      {"Gravity", h.Gravity},         {"SubstepsF", h.SubstepsF},
      {"SubstepsSquared", h.SubstepsSquared}, {"SpeedLimit", h.SpeedLimit},
      {"GravityPerSubstep", h.GravityPerSubstep}, {"SpeedLimitPerSubstep", h.SpeedLimitPerSubstep},
  };
  for (const auto& [name, value] : doubles) std::fprintf(out, "    \"%s\": %s,\n", name, Number(value).c_str());
  std::fprintf(out, "    \"BgmPath\": %s,\n", Text(h.BgmPath, sizeof h.BgmPath).c_str());
  std::fprintf(out, "    \"Unused300\": %s, \"Unused324\": %s, \"Unused392\": %s\n",
               Hex(h.Unused300, sizeof h.Unused300).c_str(), Hex(h.Unused324, sizeof h.Unused324).c_str(),
               Hex(h.Unused392, sizeof h.Unused392).c_str());
  std::fprintf(out, "  },\n");
}

}  // namespace

void PrintStage(std::FILE* out, const LoadedStage& stage, bool replay) {
  std::fprintf(out, "{\n");
  PrintVersionAndNames(out, stage.Version, stage.Names);
  PrintHeader(out, stage.Header);
  PrintPaletteCells(out, stage.Palette);
  std::fprintf(out, ",\n  \"cells\": [\n");
  // Cells equal to a default-constructed one are left out, so a reader must take absent
  // coordinates as empty.
  const StageCell empty{};
  const int width = stage.Header.Width;
  // The index can't decide the comma, since leading cells may be skipped.
  bool first = true;
  for (std::size_t i = 0; i < stage.Grid.size(); ++i) {
    if (stage.Grid[i] == empty) continue;
    // The grid is stored row by row: with a width of 100, index 205 is x 5, y 2.
    std::fprintf(out, "%s    {\"x\": %zu, \"y\": %zu, ", first ? "" : ",\n", i % static_cast<std::size_t>(width),
                 i / static_cast<std::size_t>(width));
    PrintCell(out, stage.Grid[i]);
    std::fprintf(out, "}");
    first = false;
  }
  std::fprintf(out, "%s  ]", first ? "" : "\n");
  // Without the flag the key is absent, not an empty array.
  if (replay) {
    std::fprintf(out, ",\n  \"inputWords\": [");
    for (std::size_t i = 0; i < stage.Log.size(); ++i) std::fprintf(out, "%s%u", i ? ", " : "", stage.Log[i]);
    std::fprintf(out, "]");
  }
  std::fprintf(out, "\n}\n");
}

void PrintPalette(std::FILE* out, const LoadedPalette& palette) {
  std::fprintf(out, "{\n");
  PrintVersionAndNames(out, palette.Version, palette.Names);
  PrintPaletteCells(out, palette.Palette);
  std::fprintf(out, "\n}\n");
}

}  // namespace stagedump
