#include "stage/stage_file.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/bits.hpp"
#include "core/logs.hpp"
#include "platform/files.hpp"
#include "stage/byte_stream.hpp"
#include "stage/field_maps.hpp"
#include "stage/file_errors.hpp"
#include "stage/old_stage_file.hpp"
#include "stage/param_info.hpp"
#include "stage/record_codec.hpp"
#include "stage/stage_loading.hpp"
#include "stage/stage_ops.hpp"
#include "stage/version.hpp"

namespace {

constexpr std::size_t kVersionBytes = 4;
constexpr std::size_t kCharacterHeadBytes = 33;
constexpr std::size_t kItemHeadBytes = 34;
constexpr std::size_t kPageRecordBytes = 4 + kActionPageBytes;
constexpr std::size_t kNameTableBytes = kPaletteEntries * kPaletteNameBytes;
// The smallest character and item records: position, head, no text, no pages.
constexpr std::uint64_t kMinCharacterRecord = 4 + kCharacterHeadBytes + 4;
constexpr std::uint64_t kMinItemRecord = 4 + kItemHeadBytes + 4 + 4;
constexpr int kCellPixels = 32;
constexpr int kMinHeight = 15;
constexpr int kMaxHeight = 512;
// Files of this version and below numbered the character groups differently.
constexpr int kLastOldGroupVersion = 95;

bool IsStageWidth(int w) { return w == 32 || w == 64 || w == 128 || w == 256 || w == 512; }

// A name without its NUL inside its bytes is cut at the last byte.
template <std::size_t N>
void Terminate(char (&text)[N]) {
  if (!std::memchr(text, 0, N)) text[N - 1] = '\0';
}

void TerminateNames(PaletteNameTables& names) {
  for (int i = 0; i < kPaletteEntries; ++i) {
    Terminate(names.BlockNames[i]);
    Terminate(names.CharacterNames[i]);
    Terminate(names.ItemNames[i]);
  }
}

// 1 -> 3, 2..32 -> v + 4, 33..63 -> v + 33, 0 stays, everything else 126.
std::int8_t RemapOldGroup(std::int8_t v) {
  if (v == 0) return 0;
  if (v == 1) return 3;
  if (v >= 2 && v <= 32) return static_cast<std::int8_t>(v + 4);
  if (v >= 33 && v <= 63) return static_cast<std::int8_t>(v + 33);
  return 126;
}

// The page a file leaves out, as the parameter defaults rebuild it: the same
// for every part of one column, so it is worked out once per column.
ActionPage BuildLeftOutPage(int kind, const CharacterData* character, const ItemData* item) {
  ActionPage page{};
  for (int n = 0; n <= 24; ++n) {
    ParamInfo info;
    GetParamInfo(&info, n, 1, kind, nullptr, character, item, &page);
    void* field = nullptr;
    const int code = ActionPageParamField(&field, page, n);
    if (field) StoreParamValue(field, info.Default, code);
  }
  return page;
}

const ActionPage& LeftOutPage(const CharacterData& owner) {
  static const ActionPage player = [] {
    CharacterData c{};
    c.Kind = CharacterPlayer;
    return BuildLeftOutPage(ParamPartCharacter, &c, nullptr);
  }();
  static const ActionPage other = [] {
    CharacterData c{};
    c.Kind = CharacterOther;
    return BuildLeftOutPage(ParamPartCharacter, &c, nullptr);
  }();
  // A part of no character (palette entry 0) has no column; its pages stay
  // empty, as the built-in palette holds them.
  static const ActionPage none{};
  if (owner.Kind == CharacterNone) return none;
  return owner.Kind == CharacterPlayer ? player : other;
}

const ActionPage& LeftOutItemPage() {
  static const ActionPage page = [] {
    ItemData item{};
    return BuildLeftOutPage(ParamPartItem, nullptr, &item);
  }();
  return page;
}

// Np page records into pages; every page not in the file is left as given.
// The record layout puts each page's 30 bytes after its index.
bool ReadPages(StageFileReader& r, ActionPage (&pages)[kPagesPerPart], bool (&read)[kPagesPerPart]) {
  std::int32_t count = 0;
  if (!r.in.I32(&count)) return r.Fail(kReasonTruncated);
  if (count < 0 || count > kPagesPerPart) return r.Fail(ReasonF("ページの数 %d が不正です", count));
  if (static_cast<std::uint64_t>(count) * kPageRecordBytes > r.in.Left()) return r.Fail(kReasonTruncated);
  for (std::int32_t k = 0; k < count; ++k) {
    std::uint32_t index = 0;
    std::uint8_t raw[kActionPageBytes];
    if (!r.in.U32(&index) || !r.in.Bytes(raw, sizeof raw)) return r.Fail(kReasonTruncated);
    if (index >= static_cast<std::uint32_t>(kPagesPerPart) || read[index]) {
      return r.Fail(ReasonF("ページ番号 %u が不正です", index));
    }
    DecodeActionPage(raw, pages[index]);
    read[index] = true;
  }
  return true;
}

void WritePages(ByteWriter& w, const ActionPage (&pages)[kPagesPerPart]) {
  std::uint32_t count = 0;
  for (const ActionPage& p : pages) count += IsPageStored(p) ? 1 : 0;
  w.U32(count);
  std::uint8_t raw[kActionPageBytes];
  for (int i = 0; i < kPagesPerPart; ++i) {
    if (!IsPageStored(pages[i])) continue;
    w.U32(static_cast<std::uint32_t>(i));
    EncodeActionPage(pages[i], raw);
    w.Bytes(raw, sizeof raw);
  }
}

// Sizes, shift and the physics values follow from Width, Height and
// HitCheckLevel; a file's own copies of them are not trusted.
bool CheckHeader(StageFileReader& r, StageHeaderRec& h) {
  if (!IsStageWidth(h.Width)) return r.Fail(ReasonF("ステージの幅 %d は使えません", h.Width));
  if (h.Height < kMinHeight || h.Height > kMaxHeight) {
    return r.Fail(ReasonF("ステージの高さ %d は使えません", h.Height));
  }
  h.WidthPx = h.Width * kCellPixels;
  h.WidthShift = BitIndex(static_cast<std::uint32_t>(h.Width));
  h.HeightPx = h.Height * kCellPixels;
  // Repaired here rather than by SetHitCheckLevel, which would log from the
  // loading thread.
  if (h.HitCheckLevel < 1 || h.HitCheckLevel > 19) h.HitCheckLevel = 10;
  if (!std::isfinite(h.Gravity)) h.Gravity = 0.4;
  SetHitCheckLevel(h, h.HitCheckLevel);
  Terminate(h.BgmPath);
  return true;
}

bool ReadCellRecords(StageFileReader& r, const StageHeaderRec& h, CellVector& grid, bool items) {
  std::uint32_t count = 0;
  if (!r.in.U32(&count)) return r.Fail(kReasonTruncated);
  const std::uint64_t cells = static_cast<std::uint64_t>(h.Width) * static_cast<std::uint64_t>(h.Height);
  const std::uint64_t least = items ? kMinItemRecord : kMinCharacterRecord;
  if (count > cells) {
    return r.Fail(items ? ReasonF("アイテムの数 %u が不正です", count) : ReasonF("キャラクターの数 %u が不正です", count));
  }
  if (count * least > r.in.Left()) return r.Fail(kReasonTruncated);
  for (std::uint32_t k = 0; k < count; ++k) {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    if (!r.in.U16(&x) || !r.in.U16(&y)) return r.Fail(kReasonTruncated);
    if (x >= h.Width || y >= h.Height) return r.Fail(ReasonF("位置 (%u, %u) がステージの外です", unsigned{x}, unsigned{y}));
    StageCell& cell = grid[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * h.Width];
    if (items ? !ReadItemData(r, cell.Item) : !ReadCharacterData(r, cell.Character)) return false;
  }
  return true;
}

bool ReadLog(StageFileReader& r, InputLog& log) {
  std::uint32_t count = 0;
  if (!r.in.U32(&count)) return r.Fail(kReasonTruncated);
  if (static_cast<std::uint64_t>(count) * 4 > r.in.Left()) {
    return r.Fail(ReasonF("入力記録の数 %u が不正です", count));
  }
  log.clear();
  // A stream of unknown size grows the log as the words arrive.
  if (r.in.SizeKnown()) log.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    std::uint32_t word = 0;
    if (!r.in.U32(&word)) return r.Fail(kReasonTruncated);
    log.push_back(word);
  }
  return true;
}

// The grid and what follows it in one pass over the cells, when the file is
// a regular one and its records come in cell order (as every writer writes
// them): each cell is made whole, block, character and item, while it is in
// the cache, instead of the grid being made and then gone over again by the
// records. Readers of the file's three sections by position keep the parse
// sequential in each. False when the file is not of that kind or anything
// in it is amiss: then nothing was read by the caller's reader, and the
// reading the usual way finds and reports what is amiss.
bool ParseCellsInOnePass(StageFileReader& r, const StageHeaderRec& h, bool wantLog, LoadedStage& out) {
  if (!r.in.CanFork()) return false;
  const std::uint64_t cells = static_cast<std::uint64_t>(h.Width) * static_cast<std::uint64_t>(h.Height);
  const std::uint64_t blocksAt = r.in.Offset(), charactersAt = blocksAt + cells * kBlockDataBytes;
  // Where the items begin: past the character records, which must run in cell order.
  ByteReader scan = r.in.Fork(charactersAt);
  std::uint32_t characters = 0;
  if (!scan.U32(&characters) || characters > cells) return false;
  long long last = -1;
  for (std::uint32_t k = 0; k < characters; ++k) {
    std::uint16_t x = 0, y = 0;
    std::int32_t pages = 0;
    if (!scan.U16(&x) || !scan.U16(&y) || !scan.Skip(kCharacterHeadBytes) || !scan.I32(&pages)) return false;
    const long long at = static_cast<long long>(x) + static_cast<long long>(y) * h.Width;
    if (x >= h.Width || y >= h.Height || at <= last || pages < 0 || pages > kPagesPerPart ||
        !scan.Skip(static_cast<std::size_t>(pages) * kPageRecordBytes)) {
      return false;
    }
    last = at;
  }
  ByteReader blockIn = r.in.Fork(blocksAt);
  ByteReader characterIn = r.in.Fork(charactersAt + 4);
  ByteReader itemIn = r.in.Fork(charactersAt + scan.Offset());
  StageFileReader rc{characterIn, r.versionNumber, {}};
  StageFileReader ri{itemIn, r.versionNumber, {}};
  std::uint32_t items = 0;
  if (!itemIn.U32(&items) || items > cells) return false;
  // The cell of the next record of each kind; cells once none is left.
  auto next = [&](ByteReader& in, std::uint32_t& left, long long after, long long* at) {
    if (left == 0) {
      *at = static_cast<long long>(cells);
      return true;
    }
    --left;
    std::uint16_t x = 0, y = 0;
    if (!in.U16(&x) || !in.U16(&y) || x >= h.Width || y >= h.Height) return false;
    *at = static_cast<long long>(x) + static_cast<long long>(y) * h.Width;
    return *at > after;
  };
  long long nextCharacter = 0, nextItem = 0;
  if (!next(characterIn, characters, -1, &nextCharacter) || !next(itemIn, items, -1, &nextItem)) return false;
  CellVector& grid = out.Grid;
  grid.clear();
  grid.reserve(static_cast<std::size_t>(cells));
  std::uint8_t raw[kBlockDataBytes];
  for (long long i = 0; i < static_cast<long long>(cells); ++i) {
    StageCell& cell = grid.emplace_back();
    if (!blockIn.Bytes(raw, sizeof raw)) return false;
    DecodeBlockData(raw, cell.Block);
    if (i == nextCharacter &&
        (!ReadCharacterData(rc, cell.Character) || !next(characterIn, characters, i, &nextCharacter))) {
      return false;
    }
    if (i == nextItem && (!ReadItemData(ri, cell.Item) || !next(itemIn, items, i, &nextItem))) return false;
  }
  if (nextCharacter != static_cast<long long>(cells) || nextItem != static_cast<long long>(cells)) return false;
  out.HasLog = wantLog;
  return !wantLog || ReadLog(ri, out.Log);
}

bool ParseStage(StageFileReader& r, bool wantLog, LoadedStage& out) {
  if (!r.in.Bytes(out.Version, kVersionBytes)) return r.Fail(kReasonTruncated);
  r.versionNumber = VersionNumber(out.Version);
  if (!ReadPaletteSection(r, out.Palette, out.Names)) return false;

  std::uint8_t rawHeader[kStageHeaderBytes];
  if (!r.in.Bytes(rawHeader, sizeof rawHeader)) return r.Fail(kReasonTruncated);
  DecodeStageHeader(rawHeader, out.Header);
  if (!CheckHeader(r, out.Header)) return false;
  const StageHeaderRec& h = out.Header;

  const std::size_t cells = static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Height);
  // The block parts and both counts must be there before the grid is made.
  // From a stream of unknown size the grid grows a row at a time as its
  // block parts arrive.
  if (cells * kBlockDataBytes + 8 > r.in.Left()) return r.Fail(kReasonTruncated);
  if (ParseCellsInOnePass(r, h, wantLog, out)) return true;
  out.Log.clear();
  if (r.in.SizeKnown()) {
    out.Grid.assign(cells, StageCell{});
  } else {
    out.Grid.clear();
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(h.Width) * kBlockDataBytes);
  for (int y = 0; y < h.Height; ++y) {
    if (!r.in.Bytes(row.data(), row.size())) return r.Fail(kReasonTruncated);
    if (!r.in.SizeKnown()) out.Grid.resize(static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(h.Width));
    for (int x = 0; x < h.Width; ++x) {
      DecodeBlockData(row.data() + x * kBlockDataBytes,
                      out.Grid[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * h.Width].Block);
    }
  }
  if (!ReadCellRecords(r, h, out.Grid, false) || !ReadCellRecords(r, h, out.Grid, true)) return false;
  out.HasLog = wantLog;
  if (wantLog && !ReadLog(r, out.Log)) return false;
  return true;
}

// Runs a parse, turning a failed allocation into the reader's memory reason.
template <class Parse>
bool Guarded(StageFileReader& r, std::string* reason, Parse parse) {
  bool ok = false;
  try {
    ok = parse();
  } catch (const std::bad_alloc&) {
    r.reason = kReasonOutOfMemory;
    ok = false;
  } catch (const std::length_error&) {
    r.reason = kReasonOutOfMemory;
    ok = false;
  }
  if (!ok && reason) *reason = r.reason.empty() ? std::string(kReasonTruncated) : r.reason;
  return ok;
}

void CopyNames(PaletteNameTable& to, const PaletteNameTable& from) { std::memcpy(to, from, sizeof to); }

}  // namespace

bool StageFileReader::Fail(const std::string& why) {
  if (reason.empty()) reason = why;
  return false;
}

bool IsPageStored(const ActionPage& page) {
  // A use key of 255 is the "none" of other characters' pages.
  return page.Type != 0 || (page.UseKey != 0 && page.UseKey != -1);
}

int VersionNumber(const char version[4]) {
  int n = 0;
  for (int i = 0; i < 4 && version[i] >= '0' && version[i] <= '9'; ++i) n = n * 10 + (version[i] - '0');
  return n;
}

bool IsOldFormatPath(const char* path) {
  if (!path) return false;
  const char* dot = std::strrchr(path, '.');
  if (!dot) return false;
  return std::strncmp(dot + 1, "stgk_", 5) == 0 || std::strncmp(dot + 1, "rplk_", 5) == 0;
}

// ---- the part forms

// Both read straight into the part: a stage of 512 x 512 cells holds a
// quarter of a million of each, so no part is built aside and copied in.
bool ReadCharacterData(StageFileReader& r, CharacterData& character) {
  std::uint8_t raw[kCharacterHeadBytes];
  if (!r.in.Bytes(raw, sizeof raw)) return r.Fail(kReasonTruncated);
  DecodeCharacterHead(raw, character);
  if (r.versionNumber <= kLastOldGroupVersion) character.Group = RemapOldGroup(character.Group);
  bool read[kPagesPerPart] = {};
  if (!ReadPages(r, character.Pages, read)) return false;
  const ActionPage& leftOut = LeftOutPage(character);
  for (int i = 0; i < kPagesPerPart; ++i) {
    if (!read[i]) character.Pages[i] = leftOut;
  }
  return true;
}

bool ReadItemData(StageFileReader& r, ItemData& item) {
  std::uint8_t raw[kItemHeadBytes];
  if (!r.in.Bytes(raw, sizeof raw)) return r.Fail(kReasonTruncated);
  DecodeItemHead(raw, item);
  std::uint32_t length = 0;
  if (!r.in.U32(&length)) return r.Fail(kReasonTruncated);
  if (length > 0x7FFFFFFFu) return r.Fail(ReasonF("テキストの長さ %u が不正です", length));
  if (length > r.in.Left()) return r.Fail(kReasonTruncated);
  item.TextLength = static_cast<std::int32_t>(length);
  if (length > 0 && r.in.SizeKnown()) {
    // The file holds the bytes: the text is read into its own block.
    char* text = item.Text.Allocate(length);
    if (!r.in.Bytes(text, length)) return r.Fail(kReasonTruncated);
    text[length - 1] = '\0';
  } else if (length > 0) {
    std::string text;
    if (!r.in.Append(&text, length)) return r.Fail(kReasonTruncated);
    item.Text.Assign(text.data(), length);  // the last byte becomes the NUL
  } else {
    item.Text.Reset();
  }
  bool read[kPagesPerPart] = {};
  if (!ReadPages(r, item.Pages, read)) return false;
  const ActionPage& leftOut = LeftOutItemPage();
  for (int i = 0; i < kPagesPerPart; ++i) {
    if (!read[i]) item.Pages[i] = leftOut;
  }
  return true;
}

void WriteCharacterData(ByteWriter& w, const CharacterData& character) {
  std::uint8_t raw[kCharacterDataBytes];
  EncodeCharacterData(character, raw);
  w.Bytes(raw, kCharacterHeadBytes);
  WritePages(w, character.Pages);
}

void WriteItemData(ByteWriter& w, const ItemData& item) {
  // The length written is that of the text the part holds, in the head too,
  // so the file never promises bytes it does not carry.
  std::uint8_t raw[kItemDataBytes];
  EncodeItemData(item, raw);
  const std::uint32_t length = item.Text ? static_cast<std::uint32_t>(item.Text.Size()) : 0;
  for (int i = 0; i < 4; ++i) raw[16 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  w.Bytes(raw, kItemHeadBytes);
  w.U32(length);
  if (length > 0) w.Bytes(item.Text.Get(), length);
  WritePages(w, item.Pages);
}

// ---- the palette section

bool ReadPaletteSection(StageFileReader& r, CellVector& palette, PaletteNameTables& names) {
  if (!r.in.Bytes(names.BlockNames, kNameTableBytes) || !r.in.Bytes(names.CharacterNames, kNameTableBytes) ||
      !r.in.Bytes(names.ItemNames, kNameTableBytes)) {
    return r.Fail(kReasonTruncated);
  }
  TerminateNames(names);
  CellVector cells(kPaletteEntries);
  std::uint8_t raw[kBlockDataBytes];
  for (StageCell& cell : cells) {
    if (!r.in.Bytes(raw, sizeof raw)) return r.Fail(kReasonTruncated);
    DecodeBlockData(raw, cell.Block);
  }
  for (StageCell& cell : cells) {
    if (!ReadCharacterData(r, cell.Character)) return false;
  }
  for (StageCell& cell : cells) {
    if (!ReadItemData(r, cell.Item)) return false;
  }
  palette.swap(cells);
  return true;
}

void WritePaletteSection(ByteWriter& w, const CellVector& palette, const PaletteNameTable& blockNames,
                         const PaletteNameTable& characterNames, const PaletteNameTable& itemNames) {
  w.Bytes(blockNames, kNameTableBytes);
  w.Bytes(characterNames, kNameTableBytes);
  w.Bytes(itemNames, kNameTableBytes);
  // Every entry is written; a palette short of 65 (never made so) gets empty ones.
  const StageCell empty{};
  auto entry = [&](int i) -> const StageCell& {
    return static_cast<std::size_t>(i) < palette.size() ? palette[static_cast<std::size_t>(i)] : empty;
  };
  std::uint8_t raw[kBlockDataBytes];
  for (int i = 0; i < kPaletteEntries; ++i) {
    EncodeBlockData(entry(i).Block, raw);
    w.Bytes(raw, sizeof raw);
  }
  for (int i = 0; i < kPaletteEntries; ++i) WriteCharacterData(w, entry(i).Character);
  for (int i = 0; i < kPaletteEntries; ++i) WriteItemData(w, entry(i).Item);
}

// ---- stage files

bool ParseStageStream(std::FILE* stream, long long size, bool wantLog, LoadedStage* out,
                      std::string* reason) {
  ByteReader in(stream, size);
  StageFileReader r{in, 0, {}};
  LoadedStage loaded;
  if (!Guarded(r, reason, [&] { return ParseStage(r, wantLog, loaded); })) return false;
  *out = std::move(loaded);
  return true;
}

bool ParseStageFile(const char* path, bool wantLog, LoadedStage* out, std::string* reason) {
  if (IsOldFormatPath(path)) return ParseOldStageFile(path, wantLog, out, reason);
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) {
    if (reason) *reason = kReasonCannotOpen;
    return false;
  }
  const bool ok = ParseStageStream(f, -1, wantLog, out, reason);
  std::fclose(f);
  return ok;
}

bool CommitLoadedStage(LoadedStage& loaded, StageHeaderRec& header, CellVector& grid,
                       CellVector& palette, PaletteNameTable& blockNames,
                       PaletteNameTable& characterNames, PaletteNameTable& itemNames,
                       InputLog* log, CellVector& undoGrid, int flag) {
  CellVector undo;
  try {
    if (flag) undo.assign(loaded.Grid.size(), StageCell{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The editor reset an older file starts from comes first, as it did when
  // the file was read: it may show a box and write the configuration.
  if (loaded.Reset.Requested) ApplyEditorResetEffects(loaded.Reset);
  header = loaded.Header;
  grid.swap(loaded.Grid);
  palette.swap(loaded.Palette);
  CopyNames(blockNames, loaded.Names.BlockNames);
  CopyNames(characterNames, loaded.Names.CharacterNames);
  CopyNames(itemNames, loaded.Names.ItemNames);
  undoGrid.swap(undo);
  if (log) log->swap(loaded.Log);
  std::memcpy(FileVersion, loaded.Version, sizeof FileVersion);
  // The old contents go now, off the model.
  loaded.Grid.clear();
  loaded.Palette.clear();
  if (loaded.Reset.Requested) FinishEditorResetEffects(header);
  return true;
}

int ReadStageFile(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                  PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                  PaletteNameTable& itemNames, InputLog* log, const char* path,
                  CellVector& undoGrid, int flag) {
  LoadedStage loaded;
  std::string reason;
  if (!ParseStageFile(path, log != nullptr, &loaded, &reason)) {
    DebugLogF("ReadStageFile: %s: %s", path ? path : "", reason.c_str());
    ShowReadError(path, reason);
    return 0;
  }
  if (!CommitLoadedStage(loaded, header, grid, palette, blockNames, characterNames, itemNames, log,
                         undoGrid, flag)) {
    ShowReadError(path, kReasonOutOfMemory);
    return 0;
  }
  return 1;
}

bool WriteStageFile(const StageHeaderRec& header, const CellVector& grid, const CellVector& palette,
                    const PaletteNameTable& blockNames, const PaletteNameTable& characterNames,
                    const PaletteNameTable& itemNames, const InputLog* log, const char* path) {
  const std::size_t cells = header.Width > 0 && header.Height > 0
                                ? static_cast<std::size_t>(header.Width) * static_cast<std::size_t>(header.Height)
                                : 0;
  if (cells == 0 || grid.size() != cells || header.Width > 0xFFFF || header.Height > 0xFFFF) {
    // The model is out of shape; writing it would make a file no reader takes.
    DebugLogF("WriteStageFile: the grid holds %zu cells for %d x %d", grid.size(), header.Width,
              header.Height);
    ShowWriteError(path);
    return false;
  }
  plat::AtomicFile file;
  if (!file.Open(path)) {
    ShowWriteError(path);
    return false;
  }
  bool ok = false;
  {
    ByteWriter w(file.Stream());
    w.Bytes(AppVersion, kVersionBytes);
    WritePaletteSection(w, palette, blockNames, characterNames, itemNames);
    std::uint8_t raw[kStageHeaderBytes];
    EncodeStageHeader(header, raw);
    w.Bytes(raw, sizeof raw);
    std::uint8_t block[kBlockDataBytes];
    for (const StageCell& cell : grid) {
      EncodeBlockData(cell.Block, block);
      w.Bytes(block, sizeof block);
    }
    auto records = [&](bool items) {
      std::uint32_t count = 0;
      for (const StageCell& cell : grid) count += (items ? cell.Item.Graphic : cell.Character.Graphic) != 0;
      w.U32(count);
      for (std::size_t i = 0; i < cells; ++i) {
        const StageCell& cell = grid[i];
        if ((items ? cell.Item.Graphic : cell.Character.Graphic) == 0) continue;
        w.U16(static_cast<std::uint16_t>(i % static_cast<std::size_t>(header.Width)));
        w.U16(static_cast<std::uint16_t>(i / static_cast<std::size_t>(header.Width)));
        if (items) {
          WriteItemData(w, cell.Item);
        } else {
          WriteCharacterData(w, cell.Character);
        }
      }
    };
    records(false);
    records(true);
    if (log) {
      w.U32(static_cast<std::uint32_t>(log->size()));
      for (std::uint32_t word : *log) w.U32(word);
    }
    ok = w.Flush();
  }
  if (!ok || !file.Commit()) {
    file.Discard();
    ShowWriteError(path);
    return false;
  }
  return true;
}

// ---- palette files

bool ParsePaletteStream(std::FILE* stream, long long size, LoadedPalette* out, std::string* reason) {
  ByteReader in(stream, size);
  StageFileReader r{in, 0, {}};
  LoadedPalette loaded;
  const bool ok = Guarded(r, reason, [&] {
    if (!r.in.Bytes(loaded.Version, kVersionBytes)) return r.Fail(kReasonTruncated);
    r.versionNumber = VersionNumber(loaded.Version);
    return ReadPaletteSection(r, loaded.Palette, loaded.Names);
  });
  if (!ok) return false;
  *out = std::move(loaded);
  return true;
}

bool ParsePaletteFile(const char* path, LoadedPalette* out, std::string* reason) {
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) {
    if (reason) *reason = kReasonCannotOpen;
    return false;
  }
  const bool ok = ParsePaletteStream(f, -1, out, reason);
  std::fclose(f);
  return ok;
}

void CommitLoadedPalette(LoadedPalette& loaded, CellVector& palette, PaletteNameTable& blockNames,
                         PaletteNameTable& characterNames, PaletteNameTable& itemNames) {
  palette.swap(loaded.Palette);
  loaded.Palette.clear();
  CopyNames(blockNames, loaded.Names.BlockNames);
  CopyNames(characterNames, loaded.Names.CharacterNames);
  CopyNames(itemNames, loaded.Names.ItemNames);
  std::memcpy(FileVersion, loaded.Version, sizeof FileVersion);
}

int ReadPaletteFile(CellVector& palette, PaletteNameTable& blockNames,
                    PaletteNameTable& characterNames, PaletteNameTable& itemNames, const char* path) {
  LoadedPalette loaded;
  std::string reason;
  if (!ParsePaletteFile(path, &loaded, &reason)) {
    DebugLogF("ReadPaletteFile: %s: %s", path ? path : "", reason.c_str());
    // A missing file is the caller's to report (the editor falls back on the
    // built-in palette); a damaged one is reported here.
    if (reason != kReasonCannotOpen) ShowReadError(path, reason);
    return 0;
  }
  CommitLoadedPalette(loaded, palette, blockNames, characterNames, itemNames);
  return 1;
}

bool WritePaletteFile(const CellVector& palette, const PaletteNameTable& blockNames,
                      const PaletteNameTable& characterNames, const PaletteNameTable& itemNames,
                      const char* path) {
  plat::AtomicFile file;
  if (!file.Open(path)) {
    ShowWriteError(path);
    return false;
  }
  bool ok = false;
  {
    ByteWriter w(file.Stream());
    w.Bytes(AppVersion, kVersionBytes);
    WritePaletteSection(w, palette, blockNames, characterNames, itemNames);
    ok = w.Flush();
  }
  if (!ok || !file.Commit()) {
    file.Discard();
    ShowWriteError(path);
    return false;
  }
  return true;
}
