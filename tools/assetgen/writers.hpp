#pragma once
// Each topic of the program folder has its own writer; main runs them in order.
#include <filesystem>

namespace assetgen {

// Each returns false after printing why to stderr.
bool WriteFolders(const std::filesystem::path& root);
// System.ini, when the folder has none.
bool WriteSettings(const std::filesystem::path& root);
bool WriteSounds(const std::filesystem::path& root);
bool WriteMusic(const std::filesystem::path& root);
bool WritePalette(const std::filesystem::path& root);
// The bitmap-font and frame-rate sheets from IPA Gothic, over the first versions.
bool WriteBitmapFonts(const std::filesystem::path& root);
bool WriteBlockSheet(const std::filesystem::path& root);
bool WriteCharacterSheets(const std::filesystem::path& root);
bool WriteItemSheet(const std::filesystem::path& root);
bool WriteShotSheet(const std::filesystem::path& root);
bool WriteAccessorySheet(const std::filesystem::path& root);
bool WriteScreenPictures(const std::filesystem::path& root);
// user_data\pltk\default.pltkx, by the program's palette writer, when missing.
bool WriteDefaultPaletteFile(const std::filesystem::path& root);

class Canvas;
// The editor's switch strip (528 x 48) and its two markers to its right.
void DrawSwitchStrip(Canvas& sheet, int x, int y);

// Shared helpers.
bool WriteBytes(const std::filesystem::path& path, const void* data, std::size_t size);
// Files a user edits or the program writes are made only when missing; the
// generated pictures, sounds, music and stages are written every time.
bool IsMissing(const std::filesystem::path& path);

}  // namespace assetgen
