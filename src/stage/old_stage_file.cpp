/*
 * Reads a stage or replay of the older format and turns it into a LoadedStage. Bytes pass in file
 * order through one OldReader into an OldStageData, where heads and pages stay as raw bytes;
 * ConvertOldStage then lays those bytes over current records already holding defaults, and
 * renumbers the values whose meaning changed. The first fault ends the read and its reason travels
 * up through OldReader. Each stage works on a local result and moves it to the caller's object at
 * the end, so a failed load leaves that object untouched.
 */
#include "stage/old_stage_file.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/bits.hpp"
#include "core/logs.hpp"
#include "platform/files.hpp"
#include "stage/byte_stream.hpp"
#include "stage/file_errors.hpp"
#include "stage/param_info.hpp"
#include "stage/record_codec.hpp"
#include "stage/stage_loading.hpp"
#include "stage/stage_ops.hpp"

namespace {

constexpr std::size_t kVersionBytes = 4;
constexpr std::size_t kNameTableBytes = kPaletteEntries * kPaletteNameBytes;
// Smallest size of one placed character: two 16-bit coordinates, the head and a page count with no
// pages, 4 + 21 + 4 = 29 bytes. ReadOldRecords uses it to reject a count the remaining bytes
// cannot hold.
constexpr std::uint64_t kMinCharacterRecord = 4 + kOldCharacterHeadBytes + 4;
// As above, with the text length as a further four bytes: 4 + 26 + 4 + 4 = 38.
constexpr std::uint64_t kMinItemRecord = 4 + kOldItemHeadBytes + 4 + 4;
constexpr std::size_t kPageRecordBytes = 4 + kOldPageBytes;
constexpr int kMaxOldWidth = 512;
constexpr int kMinStageWidth = 32;
constexpr int kCellPixels = 32;
constexpr int kViewColumns = 20;
// The old stages scroll only sideways: the camera row is fixed at 3 of 21.
constexpr int kOldCameraRow = 3;

// The stream together with the reason of the failure, shared by the nested readers below. They
// return false up the chain and leave the text here.
struct OldReader {
  ByteReader& in;
  std::string reason;
  // Keeps the reason given first and returns false, so a reader can report and leave in one
  // statement.
  bool Fail(const std::string& why) {
    if (reason.empty()) reason = why;
    return false;
  }
};

// Puts the value together from little-endian bytes, so neither the alignment of p nor the byte
// order of the machine matters.
std::int32_t GetI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                                   (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
}

// A text that fills its array in the file has no terminator; its last character is given up for
// one, so later string calls stop inside the array.
template <std::size_t N>
void Terminate(char (&text)[N]) {
  if (!std::memchr(text, 0, N)) text[N - 1] = '\0';
}

// Pages are stored sparsely, each as an index and 24 bytes. An index that is not listed leaves its
// page as the caller passed it, which is zeroed for both callers here.
bool ReadOldPages(OldReader& r, OldActionPage (&pages)[kPagesPerPart]) {
  std::int32_t count = 0;
  if (!r.in.I32(&count)) return r.Fail(kReasonTruncated);
  if (count < 0 || count > kPagesPerPart) return r.Fail(ReasonF("ページの数 %d が不正です", count));
  // Checked in 64 bits before the loop: three pages need 3 * 28 = 84 bytes.
  if (static_cast<std::uint64_t>(count) * kPageRecordBytes > r.in.Left()) return r.Fail(kReasonTruncated);
  bool read[kPagesPerPart] = {};
  for (std::int32_t k = 0; k < count; ++k) {
    std::uint32_t index = 0;
    OldActionPage page;
    if (!r.in.U32(&index) || !r.in.Bytes(page.Bytes, sizeof page.Bytes)) return r.Fail(kReasonTruncated);
    // The index is read unsigned, so a negative one in the file appears as a huge number and fails
    // the same test. A repeated index is refused rather than letting the later page win.
    if (index >= static_cast<std::uint32_t>(kPagesPerPart) || read[index]) {
      return r.Fail(ReasonF("ページ番号 %u が不正です", index));
    }
    pages[index] = page;
    read[index] = true;
  }
  return true;
}

// Fills a local part and copies it at the end, so a fault halfway through the pages leaves the
// caller's part as it was.
bool ReadOldCharacterData(OldReader& r, OldCharacterPart& part) {
  OldCharacterPart p;
  if (!r.in.Bytes(p.Head, sizeof p.Head)) return r.Fail(kReasonTruncated);
  if (!ReadOldPages(r, p.Pages)) return false;
  part = p;
  return true;
}

bool ReadOldItemData(OldReader& r, OldItemPart& part) {
  OldItemPart p;
  if (!r.in.Bytes(p.Head, sizeof p.Head)) return r.Fail(kReasonTruncated);
  std::uint32_t length = 0;
  if (!r.in.U32(&length)) return r.Fail(kReasonTruncated);
  // TextLength is a signed 32-bit field, so a longer text could not be represented in it.
  if (length > 0x7FFFFFFFu) return r.Fail(ReasonF("テキストの長さ %u が不正です", length));
  if (length > r.in.Left()) return r.Fail(kReasonTruncated);
  // The length comes from the field after the head; the copy of it inside the head is not
  // consulted.
  p.TextLength = static_cast<std::int32_t>(length);
  if (length > 0) {
    std::string text;
    if (!r.in.Append(&text, length)) return r.Fail(kReasonTruncated);
    p.Text.Assign(text.data(), length);
  }
  if (!ReadOldPages(r, p.Pages)) return false;
  part = std::move(p);
  return true;
}

bool ReadOldHeader(OldReader& r, OldStageHeader& h) {
  std::uint8_t raw[kOldHeaderBytes];
  if (!r.in.Bytes(raw, sizeof raw)) return r.Fail(kReasonTruncated);
  h.Background = GetI32(raw + 0);
  h.WidthPx = GetI32(raw + 4);
  h.Width = GetI32(raw + 8);
  h.WidthShift = GetI32(raw + 12);
  h.TimeLimit = GetI32(raw + 16);
  h.InitialSwitches = static_cast<std::uint32_t>(GetI32(raw + 20));
  h.AutoScrollX = GetI32(raw + 24);
  std::memcpy(h.BgmPath, raw + 28, sizeof h.BgmPath);
  Terminate(h.BgmPath);
  h.StageFrameRate = GetI32(raw + 288);
  std::memcpy(h.Unused292, raw + 292, sizeof h.Unused292);
  if (h.StageFrameRate == 0) h.StageFrameRate = 60;
  // Checked before the grid is allocated, which limits it to 512 * 21 = 10752 cells. A width that
  // is not a power of two passes here and is padded later by WidenToStageWidth.
  if (h.Width < 1 || h.Width > kMaxOldWidth) return r.Fail(ReasonF("ステージの幅 %d は使えません", h.Width));
  return true;
}

// Reads the placed characters or items, each preceded by its column and row. Cells without a
// record keep their zeroed part, and a second record for the same cell replaces the first.
bool ReadOldRecords(OldReader& r, int width, OldCellVector& grid, bool items) {
  std::uint32_t count = 0;
  if (!r.in.U32(&count)) return r.Fail(kReasonTruncated);
  const std::uint64_t least = items ? kMinItemRecord : kMinCharacterRecord;
  if (count > grid.size()) {
    return r.Fail(items ? ReasonF("アイテムの数 %u が不正です", count)
                        : ReasonF("キャラクターの数 %u が不正です", count));
  }
  // least is 64 bits wide, so the product cannot wrap for a 32-bit count.
  if (count * least > r.in.Left()) return r.Fail(kReasonTruncated);
  for (std::uint32_t k = 0; k < count; ++k) {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    if (!r.in.U16(&x) || !r.in.U16(&y)) return r.Fail(kReasonTruncated);
    if (x >= width || y >= kOldStageRows) {
      return r.Fail(ReasonF("位置 (%u, %u) がステージの外です", unsigned{x}, unsigned{y}));
    }
    // Cells lie row by row: in a stage 100 wide, column 5 of row 2 is cell 205.
    OldStageCell& cell = grid[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width];
    if (items ? !ReadOldItemData(r, cell.Item) : !ReadOldCharacterData(r, cell.Character)) return false;
  }
  return true;
}

// The order of the reads is the file layout: version, three name tables, palette, header, grid
// blocks, placed characters, placed items, then the input log. Nothing in the file marks these
// sections, so moving one read would misplace those after it.
bool ReadOldStage(OldReader& r, bool wantLog, OldStageData& out) {
  if (!r.in.Bytes(out.Version, kVersionBytes)) return r.Fail(kReasonTruncated);
  if (!r.in.Bytes(out.Names.BlockNames, kNameTableBytes) ||
      !r.in.Bytes(out.Names.CharacterNames, kNameTableBytes) ||
      !r.in.Bytes(out.Names.ItemNames, kNameTableBytes)) {
    return r.Fail(kReasonTruncated);
  }
  out.Palette.assign(kPaletteEntries, OldStageCell{});
  std::uint8_t raw[kBlockDataBytes];
  for (OldStageCell& cell : out.Palette) {
    if (!r.in.Bytes(raw, sizeof raw)) return r.Fail(kReasonTruncated);
    DecodeBlockData(raw, cell.Block);
  }
  // The palette is stored as three runs, blocks then characters then items, so it takes three
  // loops and not one loop over whole cells.
  for (OldStageCell& cell : out.Palette) {
    if (!ReadOldCharacterData(r, cell.Character)) return false;
  }
  for (OldStageCell& cell : out.Palette) {
    if (!ReadOldItemData(r, cell.Item)) return false;
  }
  if (!ReadOldHeader(r, out.Header)) return false;

  const int w = out.Header.Width;
  const std::size_t cells = static_cast<std::size_t>(w) * kOldStageRows;
  // The extra 8 bytes are the two record counts that follow the blocks even when nothing is
  // placed. Testing here avoids allocating a grid for a file that is too short.
  if (cells * kBlockDataBytes + 8 > r.in.Left()) return r.Fail(kReasonTruncated);
  out.Grid.assign(cells, OldStageCell{});
  for (OldStageCell& cell : out.Grid) {
    if (!r.in.Bytes(raw, sizeof raw)) return r.Fail(kReasonTruncated);
    DecodeBlockData(raw, cell.Block);
  }
  if (!ReadOldRecords(r, w, out.Grid, false) || !ReadOldRecords(r, w, out.Grid, true)) return false;
  out.HasLog = wantLog;
  if (wantLog) {
    std::uint32_t count = 0;
    if (!r.in.U32(&count)) return r.Fail(kReasonTruncated);
    if (static_cast<std::uint64_t>(count) * 4 > r.in.Left()) {
      return r.Fail(ReasonF("入力記録の数 %u が不正です", count));
    }
    out.Log.clear();
    // Room is reserved ahead only when the stream's size is known; otherwise the log grows as its
    // words really arrive, whatever count claims.
    if (r.in.SizeKnown()) out.Log.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      std::uint32_t word = 0;
      if (!r.in.U32(&word)) return r.Fail(kReasonTruncated);
      out.Log.push_back(word);
    }
  }
  return true;
}

// The header a new stage starts with (the defaults of NewStage).
StageHeaderRec NewStageHeader() {
  StageHeaderRec h{};
  h.Background = 0;
  h.Width = 32;
  h.WidthPx = 32 * kCellPixels;
  h.WidthShift = 5;
  h.Height = 15;
  h.HeightPx = 15 * kCellPixels;
  h.TimeLimit = 601;
  h.ScrollMinX = h.ScrollMaxX = h.ScrollMinY = h.ScrollMaxY = -1;
  h.AutoScrollX = h.AutoScrollY = 0;
  h.StageFrameRate = 60;
  // Gravity, the hit check level and AutoScrollY are not set by ConvertOldHeader, so a converted
  // stage keeps the values given here.
  h.Gravity = 0.4;
  SetHitCheckLevel(h, 10);
  return h;
}

// The old widths are padded to the next width the stage model takes (at
// least 32), every row getting empty cells at its end.
void WidenToStageWidth(StageHeaderRec& h, CellVector& grid) {
  // Doubling from 32 gives a power of two: 20 becomes 32, 64 stays and 100 becomes 128. WidthShift
  // depends on this, since a shift can stand for the row length only then.
  int width = kMinStageWidth;
  while (width < h.Width) width *= 2;
  if (width != h.Width) {
    CellVector wide(static_cast<std::size_t>(width) * static_cast<std::size_t>(h.Height));
    for (int y = 0; y < h.Height; ++y) {
      for (int x = 0; x < h.Width; ++x) {
        // The row stride changes, so cells must be moved one by one: with 100 widened to 128, the
        // start of row 1 goes from index 100 to 128.
        wide[static_cast<std::size_t>(x + y * width)] = std::move(grid[static_cast<std::size_t>(x + y * h.Width)]);
      }
    }
    grid.swap(wide);
    h.Width = width;
  }
  // Recomputed even when no padding was needed, so the pixel width and shift taken from the file
  // never outlive this call.
  h.WidthPx = h.Width * kCellPixels;
  h.WidthShift = BitIndex(static_cast<std::uint32_t>(h.Width));
}

// Must run before ApplyDefaultParams, which picks the player's or the other characters' defaults
// by Kind.
void SetKindByGraphic(CharacterData& c) {
  c.Kind = c.Graphic == 0 ? CharacterNone : c.Graphic == 1 ? CharacterPlayer : CharacterOther;
}

}  // namespace

bool ReadOldStageData(std::FILE* stream, long long size, bool wantLog, OldStageData* out,
                      std::string* reason) {
  ByteReader in(stream, size);
  OldReader r{in, {}};
  OldStageData data;
  bool ok = false;
  try {
    ok = ReadOldStage(r, wantLog, data);
  } catch (const std::bad_alloc&) {
    r.reason = kReasonOutOfMemory;
  }
  if (!ok) {
    // A failure that left no reason is reported as a truncated file, so the caller does not get an
    // empty text.
    if (reason) *reason = r.reason.empty() ? std::string(kReasonTruncated) : r.reason;
    return false;
  }
  *out = std::move(data);
  return true;
}

void ConvertOldHeader(StageHeaderRec& header, const OldStageHeader& old) {
  header.Background = old.Background;
  header.WidthPx = old.WidthPx;
  header.Width = old.Width;
  header.WidthShift = old.WidthShift;
  header.TimeLimit = old.TimeLimit;
  header.InitialSwitches = old.InitialSwitches;
  header.AutoScrollX = old.AutoScrollX;
  std::memcpy(header.BgmPath, old.BgmPath, sizeof header.BgmPath);
  header.StageFrameRate = old.StageFrameRate;
}

// The page is encoded first and the old bytes are laid over it, so bytes 7..9 and those after 22
// keep what the page already held. Old bytes 20..23 are dropped.
void ConvertOldPage(ActionPage& page, const OldActionPage& old) {
  std::uint8_t raw[kActionPageBytes];
  EncodeActionPage(page, raw);
  std::memcpy(raw + 0, old.Bytes + 0, 7);
  std::memcpy(raw + 10, old.Bytes + 7, 13);
  DecodeActionPage(raw, page);
}

// Uses the same overlay for block, character and item: what the old format lacks keeps the cell's
// present value. That lets ConvertOldStage call it again after the defaults have been written.
void ConvertOldCell(StageCell& cell, const OldStageCell& old) {
  std::uint8_t block[kBlockDataBytes];
  std::uint8_t oldBlock[kBlockDataBytes];
  EncodeBlockData(cell.Block, block);
  EncodeBlockData(old.Block, oldBlock);
  std::memcpy(block, oldBlock, 12);  // bytes 0..7 and the switch mask
  DecodeBlockData(block, cell.Block);

  std::uint8_t character[kCharacterDataBytes];
  EncodeCharacterData(cell.Character, character);
  std::memcpy(character, old.Character.Head, kOldCharacterHeadBytes);
  DecodeCharacterData(character, cell.Character);
  for (int i = 0; i < kPagesPerPart; ++i) ConvertOldPage(cell.Character.Pages[i], old.Character.Pages[i]);

  std::uint8_t item[kItemDataBytes];
  EncodeItemData(cell.Item, item);
  // Just the first 16 bytes share their positions with the current item. Old bytes 16..23 hold the
  // text length and ignored data, so they must not be copied across.
  std::memcpy(item, old.Item.Head, 16);
  item[24] = old.Item.Head[24];  // pause
  item[25] = old.Item.Head[25];  // sound
  DecodeItemData(item, cell.Item);  // releases the cell's previous text
  // Length and text are set after the decode, which would otherwise release the text just
  // assigned.
  cell.Item.TextLength = old.Item.TextLength;
  if (old.Item.Text) cell.Item.Text = old.Item.Text;
  for (int i = 0; i < kPagesPerPart; ++i) ConvertOldPage(cell.Item.Pages[i], old.Item.Pages[i]);
}

// Must run once per cell, after the last ConvertOldCell. A second run would translate translated
// values: an exempt faction of 2 becomes 0, and would then become -1.
void UpgradeOldCellValues(StageCell& cell) {
  std::int8_t& exempt = cell.Block.ExemptFaction;
  if (exempt == 0) {
    exempt = -1;
  } else if (exempt == 2) {
    exempt = 0;
  }

  CharacterData& c = cell.Character;
  SetKindByGraphic(c);
  c.Faction = c.Graphic == 0 || c.Graphic == 1 ? 0 : 1;

  // Old group g becomes the current "g-XｶﾞﾒﾝﾅｲA".
  std::int8_t& g = c.Group;
  // Groups 1..20 map to 3g + 4, so 1 gives 7 and 20 gives 64. 0 and values above 20 become 1,
  // except 32, which becomes 126.
  if (g == 0 || g > 20) {
    g = g == 32 ? 126 : 1;
  } else {
    g = static_cast<std::int8_t>(static_cast<std::uint8_t>(3 * g + 4));
  }

  // The old action numbering lacks the item summon (4) and the accelerating
  // move (7).
  auto upgradePage = [](ActionPage& p) {
    // Types up to 3 stay; 4 and 5 become 5 and 6, while 6 steps over both gaps and becomes 8. The
    // second test looks at the value already raised by the first.
    int t = p.Type;
    if (t >= 4) {
      ++t;
      if (t >= 7) ++t;
    }
    p.Type = static_cast<std::int8_t>(t);
    // Type is the new number here. For type 5 the Impact byte holds a movement amount that may
    // reach 20, so the limit of 10 must not cut it.
    if (p.Type != 5 && p.Impact > 10) p.Impact = 10;
    p.Faction = -1;
  };
  for (ActionPage& p : c.Pages) upgradePage(p);
  for (ActionPage& p : cell.Item.Pages) upgradePage(p);
}

bool ConvertOldStage(OldStageData& old, LoadedStage* out, std::string* reason) {
  LoadedStage s;
  try {
    std::memcpy(s.Version, old.Version, sizeof s.Version);
    // The editor's reset: its default palette and names, a new header.
    PrepareEditorReset(s.Palette, s.Names, &s.Reset);
    s.Header = NewStageHeader();
    ConvertOldHeader(s.Header, old.Header);
    s.Header.Height = kOldStageRows;
    s.Header.HeightPx = kOldStageRows * kCellPixels;

    const std::size_t cells = old.Grid.size();
    s.Grid.assign(cells, StageCell{});
    // The first pass supplies what ApplyDefaultParams reads: Graphic, which tells it whether a
    // character or item is present, and from which Kind is derived next.
    for (std::size_t i = 0; i < cells; ++i) ConvertOldCell(s.Grid[i], old.Grid[i]);
    for (StageCell& cell : s.Grid) SetKindByGraphic(cell.Character);
    // The defaults fill what the old format lacks; the old values then
    // replace the defaults of what it has.
    ApplyDefaultParams(s.Grid, 1);
    ApplyDefaultParams(s.Palette, 1);
    for (std::size_t i = 0; i < cells; ++i) ConvertOldCell(s.Grid[i], old.Grid[i]);
    // The two palettes come from different sources, the editor's reset and the file, so the loop
    // stops at the shorter one.
    for (std::size_t i = 0; i < s.Palette.size() && i < old.Palette.size(); ++i) {
      ConvertOldCell(s.Palette[i], old.Palette[i]);
    }
    // Upgrading comes before the widening, so the padding cells stay as newly constructed and are
    // not renumbered.
    for (StageCell& cell : s.Grid) UpgradeOldCellValues(cell);
    for (StageCell& cell : s.Palette) UpgradeOldCellValues(cell);

    // The camera stops at the old stage's last column, never over the
    // padding; a stage narrower than the smallest width scrolls over it.
    const int scrollWidth = std::max(s.Header.Width, kMinStageWidth);
    WidenToStageWidth(s.Header, s.Grid);
    s.Header.ScrollMinX = 0;
    // An old width of 100 is padded to 128 but gives 100 - 20 = 80; a width of 20 counts as 32 and
    // gives 12.
    s.Header.ScrollMaxX = scrollWidth - kViewColumns;
    s.Header.ScrollMinY = kOldCameraRow;
    s.Header.ScrollMaxY = kOldCameraRow;
    s.Log = std::move(old.Log);
    s.HasLog = old.HasLog;
  } catch (const std::bad_alloc&) {
    if (reason) *reason = kReasonOutOfMemory;
    return false;
  }
  *out = std::move(s);
  return true;
}

// The stream stays open on success and on failure; closing it is left to the caller.
bool ParseOldStageStream(std::FILE* stream, long long size, bool wantLog, LoadedStage* out,
                         std::string* reason) {
  OldStageData old;
  if (!ReadOldStageData(stream, size, wantLog, &old, reason)) return false;
  return ConvertOldStage(old, out, reason);
}

bool ParseOldStageFile(const char* path, bool wantLog, LoadedStage* out, std::string* reason) {
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) {
    if (reason) *reason = kReasonCannotOpen;
    return false;
  }
  // The size is passed as -1 in place of a byte count. The file is closed whatever the result,
  // after the parse has finished with it.
  const bool ok = ParseOldStageStream(f, -1, wantLog, out, reason);
  std::fclose(f);
  return ok;
}

// Converts nothing itself: the arguments go unchanged to ReadStageFile, whose result is returned.
int ReadOldStageFile(StageHeaderRec& header, CellVector& grid, CellVector& palette,
                     PaletteNameTable& blockNames, PaletteNameTable& characterNames,
                     PaletteNameTable& itemNames, InputLog* log, const char* path,
                     CellVector& undoGrid, int flag) {
  return ReadStageFile(header, grid, palette, blockNames, characterNames, itemNames, log, path,
                       undoGrid, flag);
}
