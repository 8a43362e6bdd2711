#pragma once
// The debug log (KZ_Game.txt, switched off in this program) and the start-up
// report (Report.txt). Every formatted text is cut to 1023 bytes.
#include "platform/types.hpp"

#define KZ_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

int SetDebugLog(int enabled, const char* path);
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
