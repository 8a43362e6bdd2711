#pragma once
// A loaded stage, replay or palette as JSON. Texts are converted from CP932
// to UTF-8; record parts are the hex bytes of their file layout.
#include <cstdio>

#include "stage/stage_file.hpp"

namespace stagedump {

void PrintStage(std::FILE* out, const LoadedStage& stage, bool replay);
void PrintPalette(std::FILE* out, const LoadedPalette& palette);

}  // namespace stagedump
