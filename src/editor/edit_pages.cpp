// The parameter pages of panel modes 1 and 2: a block's, a character's and
// an item's base page and the action pages, each row's name and value, and
// the previews of what an action page shoots or summons.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "editor/edit_drawing.hpp"
#include "editor/edit_pictures.hpp"
#include "editor/edit_scene.hpp"
#include "gfx/bitmap_list.hpp"
#include "gfx/bitmap_text.hpp"
#include "gfx/blit.hpp"
#include "gfx/font.hpp"
#include "gfx/widgets.hpp"
#include "platform/text.hpp"
#include "stage/field_maps.hpp"
#include "stage/stage_globals.hpp"
#include "stage/value_names.hpp"

namespace {

// Draws the parameter panel for one block, character or item. Each page method paints the frame,
// gathers the part and page number in a PageRowParts and passes it to DrawRows, which asks
// PageRowInfo for a row's name and PageRowValue for its value. PageRowValue finds the field
// through FieldOf and turns it into a value name, a number, dashes or message text. Page 0 is the
// part's base page with a heading; higher pages show one ActionPage, picked by PageIndex, and end
// with DrawActionPreviews.
constexpr int kPanelFill = 114;
constexpr int kFrameColour = 31;
constexpr int kPageLeft = 384;
constexpr int kPageTop = 58;
constexpr int kPageWidth = 256;
constexpr int kPageHeight = 420;
constexpr int kNameX = 384;
constexpr int kValueX = 524;
constexpr int kBaseRows = 23;
constexpr int kPageRows = 25;
constexpr int kBlockRows = 8;
constexpr int kMessageRowBytes = 16;
constexpr int kPreviewX = 584;
constexpr int kPreviewY = 205;          // beside row 6, the page's graphic
constexpr int kAcquiredPreviewY = 269;  // beside row 10, the acquired item

// Page types with previews.
constexpr int kShotType = 1;
constexpr int kSummonCharacterType = 3;
constexpr int kSummonItemType = 4;
constexpr int kSwordType = 11;

SD* Sheet(int slot) { return &SurfaceSlots[slot]; }

void Text10(SD* target, int x, int y, const char* text) {
  DrawBitmapText(target, x, y, 10, 10, Sheet(kFont10Sheet), text);
}

// The row's y: rows 0..22 down the page, the action type and use key above them.
int RowY(int row) {
  // Row 0 is at 112 and row 22 at 112 + 16 * 22 = 464. Base pages stop at row 22, because their
  // heading fills the space that rows 23 and 24 use on an action page.
  if (row == 23) return 80;
  if (row == 24) return 96;
  return 112 + 16 * row;
}

// Page 0 looks in the part itself and higher pages in the action page. If the kind is unknown or
// its pointer is missing, the field stays null and the type 0, which PageRowValue turns into an
// empty value.
void* FieldOf(const PageRowParts& p, int row, int* type) {
  void* field = nullptr;
  int t = 0;
  switch (p.kind) {
    case ParamPartBlock:
      if (p.block) t = BlockParamField(&field, *p.block, row);
      break;
    case ParamPartCharacter:
      if (p.page == 0 && p.character) t = CharacterParamField(&field, *p.character, row);
      if (p.page > 0 && p.actionPage) t = ActionPageParamField(&field, *p.actionPage, row);
      break;
    case ParamPartItem:
      if (p.page == 0 && p.item) t = ItemParamField(&field, *p.item, row);
      if (p.page > 0 && p.actionPage) t = ActionPageParamField(&field, *p.actionPage, row);
      break;
    default:
      break;
  }
  *type = t;
  return field;
}

// The first name of the row's list for the value, or null.
const char* ValueNameOf(const PageRowParts& p, int row, int value) {
  if (row < 0) return nullptr;
  const auto r = static_cast<std::size_t>(row);
  // Tested before the kind, as characters and items share one name table for their action pages.
  if (p.page > 0)
    return r < PageValueNames.size() ? FindValueName(PageValueNames[r], value) : nullptr;
  switch (p.kind) {
    case ParamPartBlock:
      return r < BlockValueNames.size() ? FindValueName(BlockValueNames[r], value) : nullptr;
    case ParamPartCharacter:
      return r < CharacterValueNames.size() ? FindValueName(CharacterValueNames[r], value)
                                            : nullptr;
    case ParamPartItem:
      return r < ItemValueNames.size() ? FindValueName(ItemValueNames[r], value) : nullptr;
    default:
      return nullptr;
  }
}

template <typename T>
T Read(const void* field) {
  // The field's type is known only at run time, so the bytes are copied rather than read through a
  // cast pointer. T must not be larger than the field.
  T v;
  std::memcpy(&v, field, sizeof v);
  return v;
}

const StageCell* PaletteCell(int entry) {
  // The number comes from an action page's data and may name no entry. Callers then get null and
  // draw no preview.
  if (entry < 0 || entry >= kPaletteEntries) return nullptr;
  if (static_cast<std::size_t>(entry) >= PaletteCells.size()) return nullptr;
  return &PaletteCells[static_cast<std::size_t>(entry)];
}

}  // namespace

// Gives the first line of the item's message, cut to what fits in 16 CP932 bytes, which is eight
// double-byte characters. The length is bounded by the buffer, so the text needs no closing zero.
// With no line end the whole text counts as the line, and a text that starts with one gives an
// empty string.
std::string MessageRowText(const ItemData& item) {
  const char* text = item.Text.Get();
  if (!text) return {};
  std::string_view all(text, strnlen(text, item.Text.Size()));
  // Lines end in CR LF; a lone LF ends one too.
  const std::size_t end = all.find_first_of("\r\n");
  const std::string_view line = all.substr(0, end);
  return std::string(line.substr(0, plat::Cp932FitBytes(line, kMessageRowBytes)));
}

ParamInfo PageRowInfo(const PageRowParts& p, int row) {
  ParamInfo info;
  GetParamInfo(&info, row, p.page, p.kind, p.block, p.character, p.item, p.actionPage);
  return info;
}

// The order of the tests matters. A range of 0..0 gives dashes whatever the field holds; the text
// tests come next, so that message bytes are not read as a number; then a value name wins over the
// plain number. An empty result means there is no value to draw, and userText tells DrawRows to
// use the other font.
std::string PageRowValue(const PageRowParts& p, int row, bool* userText) {
  *userText = false;
  int type = 0;
  void* field = FieldOf(p, row, &type);
  if (!field) return {};
  const ParamInfo info = PageRowInfo(p, row);
  if (info.Min == 0 && info.Max == 0) return "----";
  const bool itemBase = p.kind == ParamPartItem && p.page == 0;
  if (itemBase && (info.Min == kParamTextMark || info.Max == kParamTextMark)) {
    *userText = true;
    return p.item ? MessageRowText(*p.item) : std::string();
  }
  if (type == ParamText) return {};
  const auto byte = Read<std::int8_t>(field);
  if (const char* name = ValueNameOf(p, row, byte)) return name;
  char text[16] = {};
  // A block's values are printed as signed bytes whatever type FieldOf reports. The 16-bit forms
  // apply to an item's base page only, and a type with no branch leaves the text empty.
  if (p.kind == ParamPartBlock) {
    std::snprintf(text, sizeof text, "%2d", byte);
  } else if (type == ParamS8) {
    std::snprintf(text, sizeof text, "%2d", byte);
  } else if (type == ParamU8) {
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(Read<std::uint8_t>(field)));
  } else if (itemBase && type == ParamS16) {
    std::snprintf(text, sizeof text, "%2d", Read<std::int16_t>(field));
  } else if (itemBase && type == ParamU16) {
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(Read<std::uint16_t>(field)));
  }
  return text;
}

// ---- the pages

void EditScene::DrawPageFrame(SD* target) {
  // The fill covers the whole panel, so this has to run before anything else on the page.
  DDFillRect(target, kPageLeft, kPageTop, kPageWidth, kPageHeight, kPanelFill);
  DrawFrameRect(target, kPageLeft, kPageTop, kPageWidth, kPageHeight, 1, kFrameColour);
}

namespace {

void DrawRows(SD* target, const PageRowParts& parts, int rows) {
  for (int row = 0; row < rows; ++row) {
    const int y = RowY(row);
    const ParamInfo info = PageRowInfo(parts, row);
    Text10(target, kNameX, y, info.Name);
    bool userText = false;
    const std::string value = PageRowValue(parts, row, &userText);
    // The row's name is already drawn and stays, even without a value.
    if (value.empty()) continue;
    if (userText) {
      MainFont.DrawText(target, kValueX, y - 3, value.c_str(), 1);
    } else {
      Text10(target, kValueX, y, value.c_str());
    }
  }
}

}  // namespace

// The base page's top: the entry's number (palette entries only), the
// picture and the palette name of its graphic.
void EditScene::DrawBaseHeading(SD* target, const PictureSource& picture, int graphic,
                                const char (*names)[kPaletteNameBytes]) {
  if (Panel == PanelMode::PaletteEntry) {
    DrawBitmapTextF(target, 550, 77, 10, 10, Sheet(kFont10Sheet), "No.%d", PaletteEntry);
  }
  DrawPicture(target, 388, 76, picture);
  // The name tables hold graphics 0..64 only.
  if (graphic >= 0 && graphic < kPaletteEntries) {
    char name[kPaletteNameBytes + 1] = {};
    // A table name may fill all its bytes without a closing zero; the extra zeroed byte in the
    // buffer ends it.
    std::memcpy(name, names[graphic], kPaletteNameBytes);
    MainFont.DrawText(target, 424, 92, name, 1);
  }
}

// Graphic is read by type: for a shot it picks the shot's picture, for a summon it is a palette
// entry whose character or item is shown. A shot can have two previews, its own and the acquired
// item's, while a sword has only the latter.
void EditScene::DrawActionPreviews(SD* target, const ActionPage& page) {
  if (page.Type == kShotType) DrawPicture(target, kPreviewX, kPreviewY, ShotPicture(page.Graphic));
  if (page.Type == kSummonCharacterType) {
    if (const StageCell* cell = PaletteCell(page.Graphic)) {
      DrawPicture(target, kPreviewX, kPreviewY, CharacterViewPicture(cell->Character));
    }
  }
  if (page.Type == kSummonItemType) {
    if (const StageCell* cell = PaletteCell(page.Graphic)) {
      DrawPicture(target, kPreviewX, kPreviewY, ItemHalfPicture(cell->Item));
    }
  }
  if (page.Type == kShotType || page.Type == kSwordType) {
    if (const StageCell* cell = PaletteCell(page.AcquiredItem)) {
      DrawPicture(target, kPreviewX, kAcquiredPreviewY, ItemHalfPicture(cell->Item));
    }
  }
}

void EditScene::DrawBlockPage(SD* target, BlockData* part) {
  if (!part) return;
  BlockData& block = *part;
  DrawPageFrame(target);
  DrawBitmapText(target, kPageLeft, kPageTop, 16, 16, Sheet(kFont16Sheet), "^ﾌﾞﾛｯｸﾍﾟｰｼﾞ@");
  DrawBaseHeading(target, BlockEditorPicture(block), block.Graphic, PaletteNames.BlockNames);
  PageRowParts parts;
  parts.kind = ParamPartBlock;
  parts.block = &block;
  // A block has a single page of rows 0..7, so there is no page number to set and no switch label.
  DrawRows(target, parts, kBlockRows);
}

void EditScene::DrawCharacterPage(SD* target, CharacterData* part) {
  if (!part) return;
  CharacterData& character = *part;
  DrawPageFrame(target);
  Text10(target, 510, 61, "^ﾍﾟｰｼﾞ@ｷﾘｶｴ");
  PageRowParts parts;
  parts.kind = ParamPartCharacter;
  parts.character = &character;
  if (Page == 0) {
    Text10(target, kPageLeft, 61, "^ｷｬﾗﾍﾟｰｼﾞ@");
    DrawBaseHeading(target, CharacterFullPicture(character, (character.Facing & 1) != 0),
                    character.Graphic, PaletteNames.CharacterNames);
    DrawRows(target, parts, kBaseRows);
    return;
  }
  // Page is the number shown and PageIndex the place in Pages, so the index is checked before it
  // is used. When it is out of range, only the frame and the switch label are drawn.
  if (PageIndex < 0 || PageIndex >= kPagesPerPart) return;
  DrawBitmapTextF(target, kPageLeft, 61, 10, 10, Sheet(kFont10Sheet), "^ｱｸｼｮﾝﾍﾟｰｼﾞ%d@", Page);
  // Has to be above 0, or FieldOf would not look at actionPage.
  parts.page = Page;
  parts.actionPage = &character.Pages[PageIndex];
  DrawRows(target, parts, kPageRows);
  DrawActionPreviews(target, *parts.actionPage);
}

void EditScene::DrawItemPage(SD* target, ItemData* part) {
  if (!part) return;
  ItemData& item = *part;
  DrawPageFrame(target);
  Text10(target, 510, 61, "^ﾍﾟｰｼﾞ@ｷﾘｶｴ");
  PageRowParts parts;
  parts.kind = ParamPartItem;
  parts.item = &item;
  // Follows the character page step by step; only the heading, the part pointer and the tables
  // behind the rows differ.
  if (Page == 0) {
    Text10(target, kPageLeft, 61, "^ｱｲﾃﾑﾍﾟｰｼﾞ@");
    DrawBaseHeading(target, ItemFullPicture(item), item.Graphic, PaletteNames.ItemNames);
    DrawRows(target, parts, kBaseRows);
    return;
  }
  if (PageIndex < 0 || PageIndex >= kPagesPerPart) return;
  DrawBitmapTextF(target, kPageLeft, 61, 10, 10, Sheet(kFont10Sheet), "^ｱｸｼｮﾝﾍﾟｰｼﾞ@%d", Page);
  parts.page = Page;
  parts.actionPage = &item.Pages[PageIndex];
  DrawRows(target, parts, kPageRows);
  DrawActionPreviews(target, *parts.actionPage);
}
