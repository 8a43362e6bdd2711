#pragma once
// Where the editor finds each picture of a part: the sheet (a SurfaceSlots
// index) and the rectangle on it. Graphic g sits at column g / 13, row g % 13
// of its sheet's region.
#include "stage/stage_model.hpp"

struct SD;

// The sheets the editor draws from.
inline constexpr int kWindowSheet = 27;
inline constexpr int kFont16Sheet = 3;
inline constexpr int kFont10Sheet = 4;
inline constexpr int kBlockSheet = 5;
inline constexpr int kCharacterSheet = 6;  // sheet q at 6 + 2q, its mirror at the next slot
inline constexpr int kShotSheet = 14;
inline constexpr int kItemSheet = 24;
inline constexpr int kAccessorySheet = 26;
inline constexpr int kSpecialSheet = 29;  // FontSP.bmp
inline constexpr int kBackgroundSlot = 30;

struct PictureSource {
  int sheet = -1;  // -1: nothing to draw
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Blocks: the editor's picture (palette, block page), the play field's
// (pen preview) and the view's at half size.
PictureSource BlockEditorPicture(const BlockData& block);
PictureSource BlockFieldPicture(const BlockData& block);
PictureSource BlockViewPicture(const BlockData& block);
// Characters: full size (mirrored only where the caller asks), and the view's
// and the previews' at half size, mirrored by the part's facing. The four
// sheets hold graphics 0..51; any other graphic has no picture.
PictureSource CharacterFullPicture(const CharacterData& character, bool mirrored);
PictureSource CharacterViewPicture(const CharacterData& character);
// Items: full size (the view draws it shrunk to 8 x 8) and half size.
PictureSource ItemFullPicture(const ItemData& item);
PictureSource ItemHalfPicture(const ItemData& item);
// The shot of a page's graphic value.
PictureSource ShotPicture(int graphic);

// The picture at (x, y) at its own size, or stretched to w x h; transparent.
void DrawPicture(SD* target, int x, int y, const PictureSource& p);
void DrawPicture(SD* target, int x, int y, int w, int h, const PictureSource& p);
