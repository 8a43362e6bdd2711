#pragma once
// What the start-up report says about the display that was set up.
#include "app/system_report.hpp"

DisplayReportInfo DescribeDisplay();
