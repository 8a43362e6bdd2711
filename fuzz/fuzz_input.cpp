/*
 * Hands one fuzz input to the reader its target names and aborts when a successful read breaks a
 * promise; a refused input just returns false. RunInput picks the reader. Stage, wave, MIDI and
 * bitmap inputs are parsed from memory, while the settings inputs are first written as files,
 * because their readers open fixed relative paths. Those paths lead into the scratch folder, whose
 * path ScratchFolder holds for the whole process. AnchorArguments has to run before
 * EnterScratchFolder, since it resolves relative paths against the folder the process was started
 * in.
 */
#include "fuzz_input.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/system_ini.hpp"
#include "core/wave_file.hpp"
#include "platform/bitmap.hpp"
#include "platform/midi_file.hpp"
#include "stage/old_stage_file.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_file.hpp"

namespace kzfuzz {
namespace {

namespace fs = std::filesystem;

// A promise of a successful read that does not hold is a crash to the fuzzer.
void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "kzfuzz: a read succeeded but %s\n", what);
  std::abort();
}

// The first byte picks both the reader and the kind of stream: 7 gives selector 7, so reader 7 % 5
// = 2, the palette, on a stream of unknown size because 7 >= 5.
bool ReadStage(const std::uint8_t* data, std::size_t size, std::string* reason) {
  // One byte for the selector and at least one for the stream, as fmemopen may refuse a length of
  // zero.
  if (size < 2) return false;
  const std::uint8_t selector = data[0] % (2 * kReaders);
  const Reader reader = static_cast<Reader>(selector % kReaders);
  // fmemopen reads the bytes where they are. Told the size, the readers see
  // a stream of known size as a regular file gives them; told nothing, they
  // cannot find it out (the stream has no file behind it), as with a pipe.
  std::FILE* f = ::fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
  if (!f) return false;
  const long long bytes = selector >= kUnknownSize ? -1 : static_cast<long long>(size - 1);
  bool ok = false;
  if (reader == kPalette) {
    LoadedPalette palette;
    ok = ParsePaletteStream(f, bytes, &palette, reason);
    if (ok) Check(palette.Palette.size() == kPaletteEntries, "the palette is not 65 entries");
  } else {
    LoadedStage stage;
    const bool log = reader == kReplay || reader == kOldReplay;
    if (reader == kOldStage || reader == kOldReplay) {
      ok = ParseOldStageStream(f, bytes, log, &stage, reason);
    } else {
      ok = ParseStageStream(f, bytes, log, &stage, reason);
    }
    if (ok) {
      const StageHeaderRec& h = stage.Header;
      // The lower bounds come first, so the casts to size_t see positive numbers only, and the
      // product is taken in size_t rather than int.
      Check(h.Width >= 32 && h.Height >= 15 &&
                stage.Grid.size() == static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Height),
            "the grid is not width x height");
      Check(stage.Palette.size() == kPaletteEntries, "the palette is not 65 entries");
      Check(h.Substeps >= 1, "the stage has no substep");
    }
  }
  std::fclose(f);
  return ok;
}

bool ReadWave(const std::uint8_t* data, std::size_t size) {
  WaveData wave;
  if (!ParseWave(std::vector<std::uint8_t>(data, data + size), &wave)) return false;
  Check(wave.Data.size() == wave.Size && wave.Size <= size, "the samples are not the data chunk");
  Check(wave.Format.formatTag == 1, "the format is not PCM");
  return true;
}

bool ReadMidi(const std::uint8_t* data, std::size_t size, std::string* reason) {
  plat::MidiSong song;
  if (!plat::ParseMidiFile(data, size, &song, reason)) return false;
  // Equal times are allowed: events at 0, 500, 500 pass, while 500 followed by 400 aborts.
  std::uint64_t last = 0;
  for (const plat::MidiEvent& e : song.events) {
    Check(e.micros >= last && e.micros <= song.lengthMicros, "the events are out of time order");
    // Status bytes 0x80 to 0xEF are the MIDI channel messages; 0xF0 and up are system messages.
    // Data bytes have seven bits.
    Check(e.status >= 0x80 && e.status <= 0xEF && e.data1 < 0x80 && e.data2 < 0x80,
          "an event is no channel message");
    last = e.micros;
  }
  return true;
}

bool ReadBitmap(const std::uint8_t* data, std::size_t size) {
  plat::Bitmap b;
  if (!plat::DecodeBitmap(data, size, &b)) return false;
  Check(b.width > 0 && b.height > 0 && b.stride % 4 == 0 &&
            b.bits.size() == static_cast<std::size_t>(b.stride) * static_cast<std::size_t>(b.height),
        "the pixels do not fill the rows");
  // With a full table, 16 colours at 4 bits or 256 at 8, every index a pixel can hold has an
  // entry.
  Check(b.bitsPerPixel > 8 || b.colors.size() == (std::size_t{1} << b.bitsPerPixel),
        "the colour table does not fit the depth");
  // Samples at most four rows and four columns, so a huge picture costs no more than 16 reads:
  // height 100 steps by 26 and visits rows 0, 26, 52 and 78.
  for (int y = 0; y < b.height; y += 1 + b.height / 4) {
    for (int x = 0; x < b.width; x += 1 + b.width / 4) b.ColorAt(x, y);
  }
  return true;
}

// The input as the file at the program's path, then the reader on it.
bool WriteScratch(const char* hostPath, const std::uint8_t* data, std::size_t size) {
  // Has to come before the open, since hostPath is relative and would otherwise land in the folder
  // the process was started in.
  EnterScratchFolder();
  // Runs reuse the same path; truncating keeps the tail of a longer earlier input out of this one.
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// An input of the selector byte alone is valid and gives the reader an empty file.
bool ReadStartFile(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return false;
  switch (static_cast<StartFile>(data[0] % kStartFiles)) {
    case kSystemIni: {
      if (!WriteScratch("System.ini", data + 1, size - 1)) return false;
      SystemSettingsRec settings;
      // The reader reports success as 1; any other result counts as a refusal.
      return ReadSystemIni(kSystemIniPath, &settings) == 1;
    }
    default: {
      if (!WriteScratch("user_data/Boot.dat", data + 1, size - 1)) return false;
      BootSettingsRec settings;
      return ReadBootFile(&settings) == 1;
    }
  }
}

bool ReadSettingsFile(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return false;
  switch (static_cast<SettingsFile>(data[0] % kSettingsFiles)) {
    case kConstruction: {
      if (!WriteScratch("user_data/Construction.cnstkx", data + 1, size - 1)) return false;
      ConstructionRec r;
      if (ReadConstruction(kConstructionPath, &r) != 1) return false;
      Check(r.ConstructionFrameRate >= 1 && r.ConstructionFrameRate <= 1000, "the frame rate is unusable");
      Check(r.WorldCount >= 1 && r.WorldCount <= kCourseTableSize && r.HellStageCount >= 1 &&
                r.HellStageCount <= kCourseTableSize,
            "a course count indexes past the record");
      return true;
    }
    case kEditConfig: {
      if (!WriteScratch("user_data/EditConfig.edtkx", data + 1, size - 1)) return false;
      EditConfigRec r;
      if (!ParseEditConfigFile(kEditConfigPath, &r, nullptr)) return false;
      // The path is later used as a C string, so a zero must lie inside the array itself.
      Check(std::memchr(r.DefaultPalettePath, 0, sizeof r.DefaultPalettePath) != nullptr,
            "the palette path has no end");
      return true;
    }
    case kPlayRecord: {
      if (!WriteScratch("user_data/Record.rec", data + 1, size - 1)) return false;
      PlayRecordRec r;
      if (ReadPlayRecord(&r) != 1) return false;
      Check(r.WorldsOpen >= 1 && r.WorldsOpen <= kCourseTableSize && r.HellOpen >= 1 &&
                r.HellOpen <= kCourseTableSize,
            "an open count indexes past the record");
      return true;
    }
    default: {
      if (!WriteScratch("user_data/stgk/s.erc", data + 1, size - 1)) return false;
      CurrentStageFilesRec files;
      // The record carries the path in the program's form, with backslashes and without the
      // letters "erc"; it stands for the file written just above.
      std::snprintf(files.ScorePath, sizeof files.ScorePath, "%s", "user_data\\stgk\\s.");
      return ReadStageScore(&files) == 1;
    }
  }
}

// An empty path means that no scratch folder has been made yet.
fs::path& ScratchFolder() {
  static fs::path folder;
  return folder;
}

void RemoveScratchFolder() {
  // The error code keeps remove_all from throwing while the process is exiting.
  std::error_code ec;
  if (!ScratchFolder().empty()) fs::remove_all(ScratchFolder(), ec);
}

}  // namespace

const char* TargetName(Target target) {
  switch (target) {
    case Target::kStageReaders: return "stage_readers";
    case Target::kWaveFile: return "wave_file";
    case Target::kMidiFile: return "midi_file";
    case Target::kBitmap: return "bitmap";
    case Target::kStartSettings: return "start_settings";
    case Target::kSettingsFiles: return "settings_files";
  }
  return "";
}

// Only the stage and MIDI readers get reason; for the other targets it stays as the caller passed
// it.
bool RunInput(Target target, const std::uint8_t* data, std::size_t size, std::string* reason) {
  switch (target) {
    case Target::kStageReaders: return ReadStage(data, size, reason);
    case Target::kWaveFile: return ReadWave(data, size);
    case Target::kMidiFile: return ReadMidi(data, size, reason);
    case Target::kBitmap: return ReadBitmap(data, size);
    case Target::kStartSettings: return ReadStartFile(data, size);
    case Target::kSettingsFiles: return ReadSettingsFile(data, size);
  }
  return false;
}

// Has to name every target whose reader goes through WriteScratch, because the fuzzer's start-up
// anchors its arguments only for these.
bool ReadsFiles(Target target) {
  return target == Target::kStartSettings || target == Target::kSettingsFiles;
}

void AnchorArguments(int* argc, char*** argv) {
  // Static because argv points into these strings after the return. Call this once: a second call
  // would append to the same lists.
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  const char* pathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="};
  bool prefixGiven = false;
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    // Arguments without a dash are corpus folders or input files; the program's own name at index
    // 0 is left alone.
    if (i > 0 && !a.empty() && a[0] != '-') {
      a = fs::absolute(a).string();
    } else {
      for (const char* flag : pathFlags) {
        const std::size_t n = std::strlen(flag);
        // A flag without a value is kept as it is. Started in /work, "-dict=a.dict" becomes
        // "-dict=/work/a.dict".
        if (a.compare(0, n, flag) != 0 || a.size() == n) continue;
        // libFuzzer glues the file name straight onto the artifact prefix, so a prefix that names
        // a folder must still end in a slash.
        const bool folder = a.back() == '/';
        a = flag + fs::absolute(a.substr(n)).string() + (folder ? "/" : "");
        prefixGiven = prefixGiven || std::strcmp(flag, "-artifact_prefix=") == 0;
      }
    }
    args.push_back(a);
  }
  if (!prefixGiven) args.push_back("-artifact_prefix=" + fs::current_path().string() + "/");
  // Pointers are taken only once args is complete, since a growing vector moves its strings and
  // would leave earlier pointers dangling.
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

void EnterScratchFolder() {
  if (!ScratchFolder().empty()) return;
  // In memory where the system offers it: a file a run is twenty times faster there.
  std::error_code ec;
  // A TMPDIR set by the user wins over /dev/shm.
  const fs::path base = !std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                                  : fs::temp_directory_path();
  // mkdtemp replaces the X's in place, so it needs a writable string; the unique name keeps
  // parallel fuzzing processes apart.
  std::string pattern = (base / "kzfuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("kzfuzz: no scratch folder");
    std::abort();
  }
  ScratchFolder() = pattern;
  // Registered after the static path was constructed, so the handler runs before that path is
  // destroyed.
  std::atexit(RemoveScratchFolder);
  // WriteScratch opens files but makes no folders, so all the folders it uses are made here.
  fs::create_directories(ScratchFolder() / "user_data" / "stgk");
  fs::current_path(ScratchFolder());
}

}  // namespace kzfuzz
