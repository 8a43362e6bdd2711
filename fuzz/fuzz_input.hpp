#pragma once
// What each fuzz target feeds its readers. An input is the file's bytes; the
// targets that cover several readers take a first byte naming the reader.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kzfuzz {

enum class Target { kStageReaders, kWaveFile, kMidiFile, kBitmap, kStartSettings, kSettingsFiles };

// The stage target's first byte, modulo 10: the reader, and from 5 on the
// same readers on a stream that cannot tell its size (as a pipe).
enum Reader : std::uint8_t { kStage = 0, kReplay = 1, kPalette = 2, kOldStage = 3, kOldReplay = 4, kReaders = 5 };
constexpr std::uint8_t kUnknownSize = kReaders;
// The start-settings target's first byte, modulo 2.
enum StartFile : std::uint8_t { kSystemIni = 0, kBootFile = 1, kStartFiles = 2 };
// The settings-files target's first byte, modulo 4.
enum SettingsFile : std::uint8_t { kConstruction = 0, kEditConfig = 1, kPlayRecord = 2, kStageScore = 3, kSettingsFiles = 4 };

// The target's name: its executable is NAME_fuzz, its seeds are in seeds/NAME.
const char* TargetName(Target target);

// Runs the input through the target's reader; true when it was read. Checks
// what a successful read promises and aborts when it does not hold.
bool RunInput(Target target, const std::uint8_t* data, std::size_t size, std::string* reason);

// The readers that take a path read from a scratch folder of this process's
// own, made the current folder on the first call and removed at exit.
void EnterScratchFolder();
bool ReadsFiles(Target target);

// libFuzzer's arguments made independent of the current folder, before the
// scratch folder becomes it: paths made absolute, and crash inputs written
// to the folder the target was started in unless told otherwise.
void AnchorArguments(int* argc, char*** argv);

}  // namespace kzfuzz
