#pragma once
// The boxes the data files show when they cannot be read or written. Texts
// are CP932; the path is shown as the program names it.
#include <string>

// "ファイル「path」を保存できませんでした！" in an error box.
void ShowWriteError(const char* path);
// "ファイル「path」を読み込めませんでした！" and the reason on a second line.
void ShowReadError(const char* path, const std::string& reason);
std::string ReadErrorText(const char* path, const std::string& reason);

// Reasons a load gives.
extern const char kReasonCannotOpen[];
extern const char kReasonOutOfMemory[];
extern const char kReasonTruncated[];
// A reason with numbers in it (printf format).
std::string ReasonF(const char* format, ...) __attribute__((format(printf, 1, 2)));
