#pragma once
// The texts the editor's screens show, apart from where they are drawn, and
// the one counter its drawing keeps.
#include <string>

#include "stage/param_info.hpp"
#include "stage/stage_model.hpp"

// Frames of the mouse hint's blink; it runs on from one editor visit to the next.
extern int MouseHintCounter;
void ResetEditDrawing();

// The line at the top of the top menu: size, time and, without a current
// stage file, the file mark. The file's own name is not shown: the bitmap
// font has no glyphs for most of what a name holds.
std::string StatusLineText(const StageHeaderRec& header, const char* currentStagePath);

// What the item page's message row shows: the text's first line, at most 16
// bytes, cut before a two-byte character that would not fit whole.
std::string MessageRowText(const ItemData& item);

// The part a parameter page shows: kind 2, 3 or 4 (ParamPartKind) with its
// part, the page (0 the base page) and, on an action page, that page.
struct PageRowParts {
  int kind = 0;
  int page = 0;
  BlockData* block = nullptr;
  CharacterData* character = nullptr;
  ItemData* item = nullptr;
  ActionPage* actionPage = nullptr;
};

ParamInfo PageRowInfo(const PageRowParts& parts, int row);
// The value of a row as the page prints it: empty when the row has no field;
// "----" when the row has no use; a value name; or the number. userText is
// set for the item's message, which is drawn with the program's font.
std::string PageRowValue(const PageRowParts& parts, int row, bool* userText);
