#pragma once
// The records' byte layouts as stage, palette and replay files hold them:
// little-endian, every unused byte kept. Each encoder writes exactly the
// record's size; each decoder reads exactly that many bytes.
#include <cstdint>

#include "stage/stage_model.hpp"

void EncodeStageHeader(const StageHeaderRec& header, std::uint8_t* out);  // kStageHeaderBytes
void DecodeStageHeader(const std::uint8_t* in, StageHeaderRec& header);

void EncodeBlockData(const BlockData& block, std::uint8_t* out);  // kBlockDataBytes
void DecodeBlockData(const std::uint8_t* in, BlockData& block);

void EncodeCharacterData(const CharacterData& character, std::uint8_t* out);  // kCharacterDataBytes
void DecodeCharacterData(const std::uint8_t* in, CharacterData& character);

// The text reference's four bytes are written as 0 and ignored when read: the
// decoded part has no text until the reader gives it one (TextLength is read
// as stored).
void EncodeItemData(const ItemData& item, std::uint8_t* out);  // kItemDataBytes
void DecodeItemData(const std::uint8_t* in, ItemData& item);

// The heads of the file forms: the bytes before the pages (33 of a
// character, 34 of an item). The pages, and an item's text, are left as they
// are; an item's two bytes after its pages, which no file form holds, become 0.
void DecodeCharacterHead(const std::uint8_t* in, CharacterData& character);
void DecodeItemHead(const std::uint8_t* in, ItemData& item);

void EncodeActionPage(const ActionPage& page, std::uint8_t* out);  // kActionPageBytes
void DecodeActionPage(const std::uint8_t* in, ActionPage& page);
