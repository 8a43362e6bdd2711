/*
 * Turns the graphic number of a block, character, item or shot into a sheet index and a source
 * rectangle, and blits the result. The picture functions only compute. Both DrawPicture overloads
 * skip a negative sheet, so a caller can draw a character that has no picture without checking
 * first.
 */
#include "editor/edit_pictures.hpp"

#include "gfx/bitmap_list.hpp"
#include "gfx/blit.hpp"

namespace {

constexpr int kPerColumn = 13;
constexpr int kCharacterGraphics = 4 * kPerColumn;
constexpr int kInvincibleHitPoints = 255;

struct Cell {
  int q;
  int m;
};
// Graphic 15 gives q = 1, m = 2, so BlockEditorPicture reads at x 128 + 32 = 160, y 64.
Cell CellOf(int graphic) { return {graphic / kPerColumn, graphic % kPerColumn}; }

PictureSource At(int sheet, int x, int y, int size) { return {sheet, x, y, size, size}; }

// Past 51 the sheet formula would leave the character sheets: graphic 52 has q = 4, and 6 + 2 * 4
// is 14, the shot sheet.
bool HasCharacterSheet(const CharacterData& c) {
  return c.Graphic >= 0 && c.Graphic < kCharacterGraphics;
}

}  // namespace

PictureSource BlockEditorPicture(const BlockData& block) {
  const Cell c = CellOf(block.Graphic);
  return At(kBlockSheet, 128 + 32 * c.q, 32 * c.m, 32);
}

PictureSource BlockFieldPicture(const BlockData& block) {
  const Cell c = CellOf(block.Graphic);
  return At(kBlockSheet, 32 * c.q, 32 * c.m, 32);
}

PictureSource BlockViewPicture(const BlockData& block) {
  // The view reads the graphic unsigned.
  const Cell c = CellOf(static_cast<std::uint8_t>(block.Graphic));
  return At(kBlockSheet, 256 + 16 * c.q, 16 * c.m, 16);
}

PictureSource CharacterFullPicture(const CharacterData& character, bool mirrored) {
  if (!HasCharacterSheet(character)) return {};
  const Cell c = CellOf(character.Graphic);
  // BlockLike moves the source by whole 256-pixel regions; the invincible picture lies 128 pixels
  // further right within its region.
  const int x = 256 * character.BlockLike + (character.HitPoints == kInvincibleHitPoints ? 128 : 0);
  return At(kCharacterSheet + 2 * c.q + (mirrored ? 1 : 0), x, 32 * c.m, 32);
}

PictureSource CharacterViewPicture(const CharacterData& character) {
  if (!HasCharacterSheet(character)) return {};
  const Cell c = CellOf(character.Graphic);
  // Only bit 0 says which way it faces: the next slot is the mirror, no other sheet.
  const int facing = character.Facing & 1;
  // The mirror turns each 32-pixel cell, so the plain and the invincible
  // picture swap places there.
  const int column = character.HitPoints == kInvincibleHitPoints ? 33 - facing : 32 + facing;
  // Graphic 15 with Facing 1, BlockLike 0 and ordinary hit points: sheet 6 + 2 + 1 = 9, column 33,
  // so x 528, y 64.
  return At(kCharacterSheet + 2 * c.q + facing, 16 * column, 16 * (2 * c.m + character.BlockLike),
            16);
}

PictureSource ItemFullPicture(const ItemData& item) {
  const Cell c = CellOf(item.Graphic);
  return At(kItemSheet, 64 * c.q, 32 * c.m, 32);
}

PictureSource ItemHalfPicture(const ItemData& item) {
  const Cell c = CellOf(item.Graphic);
  return At(kItemSheet, 256 + 32 * c.q, 16 * c.m, 16);
}

// The offset of 3 lets graphics start at -3, which reads y 0.
PictureSource ShotPicture(int graphic) { return At(kShotSheet, 0, 16 * (graphic + 3), 16); }

void DrawPicture(SD* target, int x, int y, const PictureSource& p) {
  if (p.sheet < 0) return;
  DDBlt(target, x, y, p.w, p.h, &SurfaceSlots[p.sheet], p.x, p.y, 1);
}

void DrawPicture(SD* target, int x, int y, int w, int h, const PictureSource& p) {
  if (p.sheet < 0) return;
  DDBltStretch(target, x, y, w, h, &SurfaceSlots[p.sheet], p.x, p.y, p.w, p.h, 1);
}
