// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chart_option.h"

#include "chart/file_output.h"
#include "chart/question_sources.h"
#include "chart/svg_writer.h"
#include "numbertext/codepage.h"

namespace kalmira {

std::optional<std::string> ChartFileArgument(std::string_view argument)
{
    constexpr std::string_view kOption = "--chart=";
    if (argument.substr(0, kOption.size()) != kOption)
        return std::nullopt;
    return std::string(argument.substr(kOption.size()));
}

std::string ChartSvgFor(const questions::Parameters& parameters, const Area& area, const std::string& answer)
{
    ChartRequest request;
    request.width = 640;
    request.height = 400;
    request.title = ChartTitle(parameters);
    request.areaText = Utf8FromCp1252(answer);
    request.area = area;
    return ChartSvg(QuestionChart(parameters, request));
}

void WriteChartFile(const std::string& file, const questions::Parameters& parameters, const Area& area,
                    const std::string& answer)
{
    ReplaceFile(file, ChartSvgFor(parameters, area, answer));
}

}  // namespace kalmira
