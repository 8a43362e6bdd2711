#pragma once
// Each topic of the program folder has its own writer; main runs them in order.
#include <filesystem>

namespace assetgen {

// Each returns false after printing why to stderr.
bool WriteFolders(const std::filesystem::path& root);
bool WriteSettings(const std::filesystem::path& root);
bool WriteSounds(const std::filesystem::path& root);
bool WriteMusic(const std::filesystem::path& root);

// Shared helpers.
bool WriteBytes(const std::filesystem::path& path, const void* data, std::size_t size);

}  // namespace assetgen
