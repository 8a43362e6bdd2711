#pragma once
// The debug log (KZ_Game.txt, switched off in this program) and the start-up
// report (Report.txt). Every formatted text is cut to 1023 bytes.
#include <cstdarg>
#include <cstdio>

#include "platform/types.hpp"

#define KZ_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

int SetDebugLog(int enabled, const char* path);
bool IsDebugLogEnabled();
int DebugLog(const char* text);
int DebugLogF(const char* format, ...) KZ_PRINTF(1, 2);
// Logs, then posts WM_CLOSE to the window whether or not the log is on.
int FatalLogF(plat::Handle window, const char* format, ...) KZ_PRINTF(2, 3);

int CreateReport(const char* path);
int ReportF(const char* format, ...) KZ_PRINTF(1, 2);
int ReportAndDebugF(const char* format, ...) KZ_PRINTF(1, 2);
int ReportErrorF(const char* format, ...) KZ_PRINTF(1, 2);

// The debug-log and report state back to program start, for tests.
void ResetLogState();

// Shared by the report writers and the boxes.
constexpr int kLogTextSize = 1024;
// vsnprintf into out (kLogTextSize bytes); a longer text is cut, and never in
// the middle of a two-byte character.
void FormatLogText(char* out, const char* format, std::va_list args);
// The report opened at its end for appending, or null when it cannot be opened.
std::FILE* OpenReportForAppend();
// Writes the text unchanged and a line feed; false when the write fails.
bool WriteLogLine(std::FILE* file, const char* text);
