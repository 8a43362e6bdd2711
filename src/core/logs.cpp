/*
 * Writes lines of text to two files, a debug log that can be switched off and a report, and can
 * also show a report line in an error box. Each write opens its file, adds one line and closes it
 * again, so earlier lines are already on disk if the program dies. The paths live in one shared
 * state: SetDebugLog and CreateReport have to run before the writers have anywhere to write. The
 * printf-style functions format into a local buffer first and then pass plain text on.
 */
#include "core/logs.hpp"

#include <cstring>

#include "core/message_box.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace {

struct LogState {
  int debugEnabled = 0;
  char debugPath[260] = {};
  bool debugFirstWriteDone = false;
  char reportPath[260] = {};
};

LogState g_log;

// A path that does not fit is not stored at all: a cut path could name
// another file.
void StorePath(char (&dst)[260], const char* path) {
  // An empty string stands for "no path", which the open functions test. At most 259 bytes fit
  // beside the terminator.
  dst[0] = '\0';
  if (path && std::strlen(path) < sizeof dst) std::strcpy(dst, path);
}

std::FILE* OpenForAppend(const char* path) {
  if (!path[0]) return nullptr;
  // In stdio terms this mode needs an existing file, so the report has to be created before lines
  // can be appended.
  std::FILE* f = plat::OpenFile(path, "rt+");
  if (f && std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// The first write of a run starts the debug log afresh.
std::FILE* OpenDebugLog() {
  // The flag is set before the open, so even a failed first open counts and later writes append.
  if (!g_log.debugFirstWriteDone) {
    g_log.debugFirstWriteDone = true;
    return g_log.debugPath[0] ? plat::OpenFile(g_log.debugPath, "wt") : nullptr;
  }
  return OpenForAppend(g_log.debugPath);
}

// 1 written, 0 the write failed, -1 the report cannot be opened.
int AppendToReport(const char* text) {
  std::FILE* f = OpenReportForAppend();
  if (!f) return -1;
  bool ok = WriteLogLine(f, text);
  // Buffered text may reach the disk only at the close, so its result counts too. fclose stands
  // first so that it runs even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

}  // namespace

void FormatLogText(char* out, const char* format, std::va_list args) {
  int n = std::vsnprintf(out, kLogTextSize, format ? format : "", args);
  if (n < 0) {
    out[0] = '\0';
    return;
  }
  if (n < kLogTextSize) return;
  // Cut: drop a lead byte whose second byte fell off the end.
  std::size_t keep = 0;
  // The scan starts at the front because a byte alone does not tell whether it begins a character
  // or ends one. With 1022 single bytes and then a lead byte, keep stops at 1022, since 1022 + 2
  // exceeds 1023, and the terminator replaces the lead byte.
  const std::size_t room = kLogTextSize - 1;
  while (keep < room) {
    std::size_t len = plat::IsLeadByte(static_cast<unsigned char>(out[keep])) ? 2 : 1;
    if (keep + len > room) break;
    keep += len;
  }
  out[keep] = '\0';
}

bool WriteLogLine(std::FILE* file, const char* text) {
  return std::fputs(text, file) >= 0 && std::fputc('\n', file) != EOF;
}

std::FILE* OpenReportForAppend() { return OpenForAppend(g_log.reportPath); }

// ---- debug log

int SetDebugLog(int enabled, const char* path) {
  // The first-write flag is left alone, so a path changed after the first write is appended to.
  g_log.debugEnabled = enabled;
  StorePath(g_log.debugPath, path);
  return 1;
}

bool IsDebugLogEnabled() { return g_log.debugEnabled != 0; }

int DebugLog(const char* text) {
  if (!g_log.debugEnabled) return 0;
  std::FILE* f = OpenDebugLog();
  if (!f) return 0;
  bool ok = WriteLogLine(f, text ? text : "");
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

int DebugLogF(const char* format, ...) {
  if (!g_log.debugEnabled) return 0;
  char text[kLogTextSize];
  std::va_list args;
  va_start(args, format);
  FormatLogText(text, format, args);
  va_end(args);
  return DebugLog(text);
}

int FatalLogF(plat::Handle window, const char* format, ...) {
  int result = 0;
  if (g_log.debugEnabled) {
    char text[kLogTextSize];
    std::va_list args;
    va_start(args, format);
    FormatLogText(text, format, args);
    va_end(args);
    result = DebugLog(text);
  }
  // Posting only queues the message, so this function returns and the caller goes on running for
  // now.
  plat::PostMessage(window, plat::WM_CLOSE, 0, 0);
  return result;
}

// ---- report

int CreateReport(const char* path) {
  // The path stays stored even when creating the file fails; one that does not fit clears the
  // previous path.
  StorePath(g_log.reportPath, path);
  if (!g_log.reportPath[0]) return 0;
  std::FILE* f = plat::OpenFile(g_log.reportPath, "wt");
  if (!f) return 0;
  return std::fclose(f) == 0 ? 1 : 0;
}

int ReportF(const char* format, ...) {
  char text[kLogTextSize];
  std::va_list args;
  va_start(args, format);
  FormatLogText(text, format, args);
  va_end(args);
  return AppendToReport(text) == 1 ? 1 : 0;
}

int ReportAndDebugF(const char* format, ...) {
  char text[kLogTextSize];
  std::va_list args;
  va_start(args, format);
  FormatLogText(text, format, args);
  va_end(args);
  int written = AppendToReport(text);
  // Only a report that cannot be opened skips the debug log; a failed write still passes the text
  // on.
  if (written < 0) return 0;
  DebugLog(text);
  return written;
}

int ReportErrorF(const char* format, ...) {
  char text[kLogTextSize];
  std::va_list args;
  va_start(args, format);
  FormatLogText(text, format, args);
  va_end(args);
  int written = AppendToReport(text);
  if (written < 0) return 0;
  DebugLog(text);
  ShowError(text);
  return written;
}

void ResetLogState() { g_log = LogState{}; }
