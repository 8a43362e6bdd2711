/*
 * Words the Japanese messages for failed file reads and writes and shows them as errors. A read
 * error joins path and reason in ReadErrorText, which can also be used without showing anything.
 */
#include "stage/file_errors.hpp"

#include <cstdarg>
#include <cstdio>

#include "core/message_box.hpp"

const char kReasonCannotOpen[] = "ファイルを開けません";
const char kReasonOutOfMemory[] = "メモリ不足により、ファイルの読み込みに失敗しました！";
const char kReasonTruncated[] = "ファイルが途中で終わっています";

std::string ReasonF(const char* format, ...) {
  char text[256];
  std::va_list args;
  va_start(args, format);
  // Cuts the reason at 255 bytes plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void ShowWriteError(const char* path) {
  ShowErrorF("ファイル「%s」を保存できませんでした！", path ? path : "");
}

std::string ReadErrorText(const char* path, const std::string& reason) {
  std::string text = "ファイル「";
  // A null path leaves the quotes empty.
  text += path ? path : "";
  text += "」を読み込めませんでした！\n";
  text += reason;
  return text;
}

void ShowReadError(const char* path, const std::string& reason) {
  ShowError(ReadErrorText(path, reason).c_str());
}
