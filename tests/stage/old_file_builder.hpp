/*
 * Builds a complete older-format stage file in memory from a few settable members. A test changes
 * the members and calls Build, which appends version, names, palette, header, grid, characters,
 * items and the optional log in that order; the output holds no offsets, so a reader finds a part
 * only by walking through those before it. Values are not checked, which lets the same builder
 * make damaged files, such as one with width 0 or page index 12.
 */
#pragma once
// Older-format stage files built byte by byte, for the tests of their reader
// and of the editor that loads them.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "stage_file_support.hpp"

namespace kztest {

// Builds older-format files byte by byte, as that format lays them out.
class OldFileBuilder {
 public:
  // The index is written as 32 bits in front of the 24-byte page record and is not limited to the
  // 12 pages a character has.
  struct Page {
    int index;
    std::int8_t type;
    std::int8_t impact;  // old byte 10 (current byte 13)
  };
  struct Character {
    int x, y;
    std::int8_t graphic;
    std::int8_t group;
    std::vector<Page> pages;
  };
  struct Item {
    int x, y;
    std::int8_t graphic;
    std::string text;  // empty: no text
    std::int8_t pause;
    std::int8_t sound;
  };

  int width = 16;
  std::int32_t frameRate = 0;
  std::int32_t timeLimit = 300;
  std::int32_t background = 4;
  std::vector<Character> characters;
  std::vector<Item> items;
  // With width 16, index 16 * 5 + 3 is column 3 of row 5. Cells not listed get the value 1.
  std::vector<std::pair<int, std::int8_t>> exemptBlocks;  // cell index, exempt value
  std::vector<std::uint32_t> log;
  bool withLog = false;
  std::int8_t paletteCharacterGraphic5 = 1;  // palette entry 5's old character graphic

  Bytes Build() const {
    Bytes b;
    Put(b, "050", 4);
    // Three tables of 65 names with 32 bytes each, 65 * 32 = 2080. Only entry 2 of the first table
    // has a name, which would show up if a reader kept the file's names.
    std::string names(3 * 2080, '\0');
    std::memcpy(names.data() + 2 * 32, "OLDNAME", 7);
    Put(b, names.data(), names.size());
    for (int i = 0; i < 65; ++i) Block(b, static_cast<std::int8_t>(i), 0);
    for (int i = 0; i < 65; ++i) {
      CharacterHead(b, i == 5 ? paletteCharacterGraphic5 : static_cast<std::int8_t>(i == 0 ? 0 : 2), 0);
      // A page count of zero: palette characters are written without pages.
      U32(b, 0);
    }
    for (int i = 0; i < 65; ++i) ItemForm(b, Item{0, 0, static_cast<std::int8_t>(i), "", 0, 0});
    // header
    Bytes h(304, 0);
    Set32(h, 0, background);
    Set32(h, 4, width * 32);
    Set32(h, 8, width);
    Set32(h, 12, 4);
    Set32(h, 16, timeLimit);
    Set32(h, 20, 0x00F0u);
    Set32(h, 24, 5);
    std::memcpy(h.data() + 28, "midi\\old.mid", 12);
    Set32(h, 288, static_cast<std::uint32_t>(frameRate));
    b.insert(b.end(), h.begin(), h.end());
    // The grid always has 21 rows. With width 0 the loop does not run, so the modulo below never
    // divides by zero.
    for (int i = 0; i < width * 21; ++i) {
      std::int8_t exempt = 1;
      // There is no early exit, so the last of several pairs for one cell wins.
      for (auto& e : exemptBlocks) {
        if (e.first == i) exempt = e.second;
      }
      // Column 0 gets graphic 1 and the other columns stay empty, which makes a shifted or wrongly
      // padded row visible.
      Block(b, i % width == 0 ? 1 : 0, exempt);
    }
    U32(b, static_cast<std::uint32_t>(characters.size()));
    for (const Character& c : characters) {
      U16(b, c.x);
      U16(b, c.y);
      CharacterHead(b, c.graphic, c.group);
      U32(b, static_cast<std::uint32_t>(c.pages.size()));
      for (const Page& p : c.pages) {
        U32(b, static_cast<std::uint32_t>(p.index));
        Bytes page(24, 0);
        page[0] = static_cast<std::uint8_t>(p.type);
        page[1] = 0xFF;
        page[3] = 12;                                  // timing, bytes 0..6 stay
        page[10] = static_cast<std::uint8_t>(p.impact);  // old 10 is the current 13
        page[9] = 7;                                   // old 9 is damage, current 12
        b.insert(b.end(), page.begin(), page.end());
      }
    }
    U32(b, static_cast<std::uint32_t>(items.size()));
    for (const Item& it : items) {
      U16(b, it.x);
      U16(b, it.y);
      ItemForm(b, it);
    }
    // Without the flag not even a count is written, and the file ends after the items.
    if (withLog) {
      U32(b, static_cast<std::uint32_t>(log.size()));
      for (std::uint32_t w : log) U32(b, w);
    }
    return b;
  }

 private:
  static void Put(Bytes& b, const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  static void U32(Bytes& b, std::uint32_t v) {
    // Lowest byte first: 0x00020001 becomes 01 00 02 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  static void U16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  // Overwrites four bytes in place, so at + 4 must not exceed the size of b.
  static void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  static void Block(Bytes& b, std::int8_t graphic, std::int8_t exempt) {
    Bytes block(16, 0);
    block[0] = static_cast<std::uint8_t>(graphic);
    block[2] = graphic ? 2 : 0;
    block[3] = static_cast<std::uint8_t>(exempt);
    block[12] = 0x99;  // unused in both formats; not carried over
    b.insert(b.end(), block.begin(), block.end());
  }
  static void CharacterHead(Bytes& b, std::int8_t graphic, std::int8_t group) {
    Bytes head(21, 0);
    head[1] = static_cast<std::uint8_t>(graphic);
    head[4] = static_cast<std::uint8_t>(group);
    head[9] = 20;  // hit points
    b.insert(b.end(), head.begin(), head.end());
  }
  static void ItemForm(Bytes& b, const Item& it) {
    Bytes head(26, 0);
    head[0] = static_cast<std::uint8_t>(it.graphic);
    head[5] = 3;  // score
    head[24] = static_cast<std::uint8_t>(it.pause);
    head[25] = static_cast<std::uint8_t>(it.sound);
    // The length counts the terminating zero: "text" gives 5, while an empty text gives 0 and no
    // text bytes.
    const std::uint32_t length = it.text.empty() ? 0 : static_cast<std::uint32_t>(it.text.size() + 1);
    Set32(head, 16, 999);  // replaced by the length that follows
    b.insert(b.end(), head.begin(), head.end());
    U32(b, length);
    if (length) Put(b, it.text.c_str(), length);
    // The item's page count, always zero here.
    U32(b, 0);
  }
};

}  // namespace kztest
