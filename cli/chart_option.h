// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira-calc --chart=FILE.svg: the chart of a distribution, the asked area
// shaded, written as SVG to the file the user names.

#include <optional>
#include <string>
#include <string_view>

#include "chart/chart.h"
#include "questions/questions.h"

namespace kalmira {

// FILE of "--chart=FILE" (UTF-8, as given); nothing for any other argument.
// An empty FILE is returned as such, for the caller to refuse.
std::optional<std::string> ChartFileArgument(std::string_view argument);

// The chart in SVG, 640 x 400: `answer` (Windows-1252, may be empty) is the
// text shown for the shaded area.
std::string ChartSvgFor(const questions::Parameters& parameters, const Area& area, const std::string& answer);

// ChartSvgFor written to `file` through ReplaceFile; throws its EFileError
// (German, naming the file), which ends kalmira-calc with exit status 1 as
// any output that cannot be written does.
void WriteChartFile(const std::string& file, const questions::Parameters& parameters, const Area& area,
                    const std::string& answer);

}  // namespace kalmira
