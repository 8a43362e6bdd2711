/*
 * Loads and saves the small settings files and the stage scores, and checks paths that come from
 * data files. Readers fetch the raw bytes into local storage and change the caller's record only
 * once the read has succeeded; writers build the whole file in memory and pass it to one atomic
 * write. MakeScorePath has to run before the score functions, because both derive their file name
 * from the base it leaves in ScorePath.
 */
#include "stage/settings_files.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "stage/byte_stream.hpp"
#include "stage/file_errors.hpp"
#include "stage/version.hpp"

// Of the functions here only the reset names these; the readers and writers work on the record
// they are passed.
ConstructionRec ConstructionRecord;
EditConfigRec EditConfig;
PlayRecordRec PlayRecord;

void ResetSettingsGlobals() {
  ConstructionRecord = ConstructionRec{};
  EditConfig = EditConfigRec{};
  PlayRecord = PlayRecordRec{};
}

namespace {

constexpr std::size_t kVersionBytes = 4;
constexpr int kDefaultFrameRate = 60;
constexpr int kMaxFrameRate = 1000;

using Bytes = std::vector<std::uint8_t>;

// Shifts the unsigned form, lowest byte first: 300 gives 2C 01 00 00, and -1 gives four FF bytes.
void PutI32(Bytes& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::int32_t GetI32(const std::uint8_t* in) {
  return static_cast<std::int32_t>(std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) |
                                   (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[3]} << 24));
}

void PutBytes(Bytes& out, const void* data, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size);
  // An empty block may come with a null pointer, which memcpy must not be given even for size 0.
  if (size > 0) std::memcpy(out.data() + at, data, size);
}

// The whole of a small file: the version text, then exactly `size` bytes of
// record. Shorter files are refused; bytes after the record are ignored.
bool ReadVersionedRecord(const char* path, char version[kVersionBytes], std::uint8_t* record,
                         std::size_t size) {
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) return false;
  ByteReader in(f);
  // When the record falls short, version has already been filled, so callers pass scratch buffers
  // and copy out only on success.
  const bool ok = in.Bytes(version, kVersionBytes) && in.Bytes(record, size);
  std::fclose(f);
  return ok;
}

bool WriteWhole(const char* path, const Bytes& bytes) {
  if (plat::WriteFileAtomically(path, bytes.data(), bytes.size())) return true;
  ShowWriteError(path);
  return false;
}

Bytes VersionedStart() {
  Bytes out;
  // Stamps AppVersion, not the FileVersion a reader may have stored. Exactly four bytes go out,
  // with no terminator.
  PutBytes(out, AppVersion, kVersionBytes);
  return out;
}

// 0 or a negative count becomes 1 and 250 becomes 100, so at least one entry stays open and table
// indices stay in range.
std::int32_t ClampCount(std::int32_t v) { return std::clamp(v, 1, kCourseTableSize); }

void TerminatePath(char (&path)[kPathBytes]) {
  // A path that fills the whole buffer loses its last byte to the terminator.
  if (!std::memchr(path, 0, sizeof path)) path[kPathBytes - 1] = '\0';
}

// Offsets of the separators and the start of the file name, stepping over
// two-byte characters (whose second byte may be a backslash).
std::size_t FileNameStart(std::string_view s) {
  // The last separator wins: "x\abc.e" gives 2, a name without separators gives 0, and a trailing
  // separator gives s.size().
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (plat::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == '\\' || s[i] == '/') start = i + 1;
  }
  return start;
}

}  // namespace

// ---- construction settings

int ReadConstruction(const char* path, ConstructionRec* record) {
  char version[kVersionBytes];
  std::uint8_t raw[kConstructionBytes];
  if (!record || !ReadVersionedRecord(path, version, raw, sizeof raw)) return 0;
  ConstructionRec r;
  // The order is the file's: entry n sits at byte 4 * n. The 14 entries end at byte 56, where the
  // unused 44 bytes begin, for 100 in all.
  std::int32_t* fields[] = {&r.MusicOn,         &r.TitleWorldCourse,      &r.TitleHellStages,
                            &r.TitleUserStage,  &r.WorldCount,            &r.HellStageCount,
                            &r.LivesWorld,      &r.LivesHell,             &r.LivesUser,
                            &r.HideFieldWhilePaused, &r.OpenAllWorlds,   &r.OpenAllHellStages,
                            &r.FrameRateOverride, &r.ConstructionFrameRate};
  std::size_t at = 0;
  for (std::int32_t* field : fields) {
    *field = GetI32(raw + at);
    at += 4;
  }
  std::memcpy(r.Unused56, raw + at, sizeof r.Unused56);
  // 0 means the default rate; any other rate the loop cannot run at too.
  if (r.ConstructionFrameRate <= 0 || r.ConstructionFrameRate > kMaxFrameRate) {
    // Out-of-range rates fall back to 60 instead of the nearest limit: 1000 is kept, 1001 becomes
    // 60.
    r.ConstructionFrameRate = kDefaultFrameRate;
  }
  r.WorldCount = ClampCount(r.WorldCount);
  r.HellStageCount = ClampCount(r.HellStageCount);
  *record = r;
  return 1;
}

int ConstructionFrameRateFor(const ConstructionRec& record) {
  // Uses the rate as it stands, relying on ReadConstruction to have bounded it.
  return record.FrameRateOverride != 0 ? record.ConstructionFrameRate : kDefaultFrameRate;
}

// ---- editor configuration

bool ParseEditConfigFile(const char* path, EditConfigRec* record, char* version) {
  char v[kVersionBytes];
  std::uint8_t raw[kEditConfigBytes];
  if (!record || !ReadVersionedRecord(path, v, raw, sizeof raw)) return false;
  std::memcpy(record->DefaultPalettePath, raw, kPathBytes);
  std::memcpy(record->Unused, raw + kPathBytes, sizeof record->Unused);
  TerminatePath(record->DefaultPalettePath);
  if (version) std::memcpy(version, v, kVersionBytes);
  return true;
}

int ReadEditConfig(EditConfigRec* record, const char* path) {
  char version[kVersionBytes];
  if (!ParseEditConfigFile(path, record, version)) return 0;
  // Reached only after a successful parse, so a failed read keeps the old FileVersion. FileVersion
  // must not be longer than kVersionBytes, the size of the source buffer.
  std::memcpy(FileVersion, version, sizeof FileVersion);
  return 1;
}

bool WriteEditConfig(const EditConfigRec& record, const char* path) {
  Bytes out = VersionedStart();
  PutBytes(out, record.DefaultPalettePath, kPathBytes);
  PutBytes(out, record.Unused, sizeof record.Unused);
  return WriteWhole(path, out);
}

// ---- play record

namespace {

// Gives reader and writer one field order, which is the file's order: 402 values of 4 bytes make
// kPlayRecordBytes, 1608.
template <class Visit>
void VisitPlayRecord(PlayRecordRec& r, Visit visit) {
  for (std::int32_t& v : r.BestWorld) visit(v);
  for (std::int32_t& v : r.BestHell) visit(v);
  visit(r.WorldsOpen);
  visit(r.HellOpen);
  for (std::int32_t& v : r.WorldCleared) visit(v);
  for (std::int32_t& v : r.HellCleared) visit(v);
}

}  // namespace

int ReadPlayRecord(PlayRecordRec* record) {
  char version[kVersionBytes];
  std::vector<std::uint8_t> raw(kPlayRecordBytes);
  if (!record || !ReadVersionedRecord(kPlayRecordPath, version, raw.data(), raw.size())) return 0;
  std::memcpy(FileVersion, version, sizeof FileVersion);
  PlayRecordRec r;
  std::size_t at = 0;
  VisitPlayRecord(r, [&](std::int32_t& v) {
    v = GetI32(raw.data() + at);
    at += 4;
  });
  r.WorldsOpen = ClampCount(r.WorldsOpen);
  r.HellOpen = ClampCount(r.HellOpen);
  *record = r;
  return 1;
}

bool WritePlayRecord(const PlayRecordRec& record) {
  Bytes out = VersionedStart();
  // The visitor needs mutable references, so the const record is copied first.
  PlayRecordRec copy = record;
  VisitPlayRecord(copy, [&](std::int32_t& v) { PutI32(out, v); });
  return WriteWhole(kPlayRecordPath, out);
}

void ApplyConstructionOverrides(const ConstructionRec& construction, PlayRecordRec* record) {
  // Replaces the stored count, even a larger one: 6 open worlds become 4 when WorldCount is 4. A
  // later ReadPlayRecord into the same record would undo this.
  if (construction.OpenAllWorlds != 0) record->WorldsOpen = ClampCount(construction.WorldCount);
  if (construction.OpenAllHellStages != 0) record->HellOpen = ClampCount(construction.HellStageCount);
}

// ---- stage scores

void MakeScorePath(CurrentStageFilesRec* files) {
  char* path = files->ScorePath;
  // Run this once per chosen path. A second run on "x\abc." leaves the path alone but finds no
  // mark and so clears the flag.
  files->UserStageSeriesFlag = 0;
  const std::string_view s(path, strnlen(path, kPathBytes - 1));
  const std::size_t name = FileNameStart(s);
  // The series mark: the last "-1" in the file name (never in a folder name).
  std::size_t cut = std::string_view::npos;
  // Searches backwards down to and including name; testing before the decrement keeps the unsigned
  // index from wrapping. In "x\abc-1.stgkx443" the cut is 5, and "x\abc" plus a dot remains.
  for (std::size_t i = s.size(); i-- > name;) {
    if (i + 1 < s.size() && s[i] == '-' && s[i + 1] == '1') {
      cut = i;
      break;
    }
  }
  std::string base;
  if (cut != std::string_view::npos) {
    files->UserStageSeriesFlag = 1;
    base.assign(s.substr(0, cut));
    base += '.';
  } else {
    const std::size_t dot = s.find_last_of('.');
    // A dot before the file name belongs to a folder: in "a.b\abc" the dot is at 1 and the name at
    // 4, so the base stays empty.
    if (dot != std::string_view::npos && dot >= name) base.assign(s.substr(0, dot + 1));
  }
  // s is a view of this same buffer, so base had to be copied out before the clearing. The zeroed
  // tail also terminates the new path.
  std::memset(path, 0, kPathBytes);
  std::memcpy(path, base.data(), std::min<std::size_t>(base.size(), kPathBytes - 1));
}

namespace {

bool ScoreFileName(const CurrentStageFilesRec& files, char (&out)[kPathBytes]) {
  // An empty base means there is no score file: reading returns 0 and writing returns false
  // without an error box.
  if (files.ScorePath[0] == '\0') return false;
  return ReplaceExtension(out, files.ScorePath, "erc");
}

}  // namespace

int ReadStageScore(CurrentStageFilesRec* files) {
  char name[kPathBytes] = {};
  if (!ScoreFileName(*files, name)) return 0;
  std::FILE* f = plat::OpenFile(name, "rb");
  if (!f) return 0;
  ByteReader in(f);
  std::int32_t score = 0;
  const bool ok = in.I32(&score);
  std::fclose(f);
  if (!ok) return 0;
  // Set only after all four bytes were read, so a missing or short file keeps the current best
  // score.
  files->UserStageBestScore = score;
  return 1;
}

bool WriteStageScore(const CurrentStageFilesRec& files) {
  char name[kPathBytes] = {};
  if (!ScoreFileName(files, name)) return false;
  Bytes out;
  PutI32(out, files.UserStageBestScore);
  return WriteWhole(name, out);
}

// ---- paths from files

bool IsProgramFolderPath(const char* path) {
  if (!path) return false;
  const std::string_view s(path, strnlen(path, kPathBytes));
  // A length of kPathBytes means no terminator was found within the buffer, so such a path is
  // refused.
  if (s.empty() || s.size() >= kPathBytes) return false;
  if (s[0] == '\\' || s[0] == '/') return false;  // absolute, or a network path
  if (s.size() >= 2 && s[1] == ':') return false;  // a drive
  // Folder depth below the program folder, judged from the text alone. It is tested after each
  // part, so "a\..\..\b" goes 1, 0, -1 and is refused there, although a later part would climb
  // back.
  int depth = 0;
  std::string part;
  auto endPart = [&]() {
    if (part == "..") {
      // Empty parts from doubled separators, and ".", leave the depth unchanged.
      --depth;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    part.clear();
    return depth >= 0;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Takes both bytes of a two-byte character together, since the second may look like a
    // backslash and would split the part.
    if (plat::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      part += s[i];
      part += s[++i];
      continue;
    }
    if (s[i] == ':') return false;  // no drive or stream anywhere
    if (s[i] == '\\' || s[i] == '/') {
      if (!endPart()) return false;
    } else {
      part += s[i];
    }
  }
  // The last part has no separator after it and is counted here: "a\.." ends at 0 and passes,
  // while ".." alone gives -1 and fails.
  return endPart();
}
