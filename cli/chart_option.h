// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira-calc --chart=FILE.svg: the chart of the --dist distribution, the
// area of its last --interval, --upper or --quantile shaded with that
// answer above it, written as SVG to the file the user names.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart.h"
#include "cli/given_fields.h"
#include "cli/question_options.h"
#include "questions/questions.h"

namespace kalmira {

// FILE of "--chart=FILE" (UTF-8, as given); nothing for any other argument.
std::optional<std::string> ChartFileArgument(std::string_view argument);

// The FILE that stands for standard output, which then carries the SVG
// alone: no line of the questions, and so no --table.
inline constexpr std::string_view kChartToStandardOutput = "-";

// Why --chart cannot be served (an empty FILE, no --dist, --check, a FILE
// whose name ends in another format's ending such as ".png", --table with
// the SVG on standard output), or nothing.
std::optional<std::string> ChartUsageError(const std::string& file, const QuestionOptions& options,
                                           bool check);

// The chart in SVG, 640 x 400: `answer` (UTF-8, may be empty) is the text
// shown for the shaded area.
std::string ChartSvgFor(const questions::Parameters& parameters, const Area& area, const std::string& answer);

// Reads the parameters (the fields given, the rest with their initial
// texts) and the last area question at `separator`: the chart in SVG.
// Throws the questions' errors as AnswerQuestions does.
std::string ChartSvgOf(const QuestionOptions& options, const GivenTexts& fields, char separator);

// ChartSvgOf written to `file` through ReplaceFile. Throws as ChartSvgOf,
// and EFileError (German, naming the file) when the file cannot be written.
void WriteChartFile(const std::string& file, const QuestionOptions& options, const GivenTexts& fields,
                    char separator);

}  // namespace kalmira
