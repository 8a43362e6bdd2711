#pragma once
// The blocks the start writes into Report.txt: the system, then the display.
#include <cstdio>

#include "core/system_info.hpp"
#include "gfx/display_report.hpp"

int WriteSystemReport();
int WriteDisplayReport(const DisplayReportInfo& display, int withFormatMatrix);
int WriteDirect3DReport(std::FILE* report, int withFormatMatrix);
