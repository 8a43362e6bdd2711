#pragma once
// Error boxes. Texts and captions are CP932.
#include "core/logs.hpp"

int ShowMessageBox(const char* text, const char* caption, unsigned type);
int ShowError(const char* text);
int ShowErrorF(const char* format, ...) KZ_PRINTF(1, 2);
int DebugErrorF(const char* format, ...) KZ_PRINTF(1, 2);
void FatalOutOfMemory();
