// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chart_option.h"

#include "chart/file_output.h"
#include "chart/question_sources.h"
#include "chart/svg_writer.h"
#include "cli/given_fields.h"
#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"

namespace kalmira {

namespace {

std::string Shown(extended value)
{
    return Utf8FromCp1252(ReellAlsText(value, 15, 0));
}

// The ending of the file's name after its last ".", in small letters; none
// for a name without one, or whose only "." starts it (".chart").
std::string NameEnding(const std::string& file)
{
    const std::size_t name = file.find_last_of("/\\");
    const std::size_t start = name == std::string::npos ? 0 : name + 1;
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot <= start) return {};
    std::string ending = file.substr(dot + 1);
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ending;
}

struct AskedArea {
    Area area;
    std::string answer;  // UTF-8
};

// The last question that names an area, answered as its line says it.
AskedArea LastArea(const QuestionOptions& options, const questions::Parameters& parameters)
{
    using Kind = QuestionOptions::Kind;
    const FieldGroup group = parameters.group;
    const bool discrete = questions::IsDiscrete(group);
    for (auto it = options.questions.rbegin(); it != options.questions.rend(); ++it) {
        AskedArea asked;
        switch (it->kind) {
            case Kind::Interval: {
                asked.area.kind = AreaKind::Interval;
                asked.area.a = questions::ReadPoint(group, it->texts[0]);
                asked.area.b = questions::ReadPoint(group, it->texts[1]);
                const questions::Probability p = questions::Interval(parameters, asked.area.a, asked.area.b);
                asked.answer = "P(" + Shown(asked.area.a) + " ≤ X ≤ " + Shown(asked.area.b) +
                               ") = " + Utf8FromCp1252(p.text);
                return asked;
            }
            case Kind::Upper: {
                asked.area.kind = AreaKind::Upper;
                asked.area.a = discrete ? static_cast<extended>(parameters.k) : parameters.x;
                const questions::Probability p = questions::Upper(parameters);
                asked.answer = std::string(discrete ? "P(X ≥ " : "P(X > ") + Shown(asked.area.a) +
                               ") = " + Utf8FromCp1252(p.text);
                return asked;
            }
            case Kind::Quantile: {
                asked.area.kind = AreaKind::Quantile;
                asked.area.q = questions::ReadProbability(it->texts[0]);
                const questions::Quantile found = questions::QuantileOf(parameters, asked.area.q);
                asked.answer = "Quantil(" + Shown(asked.area.q) + ") = " + Utf8FromCp1252(found.text);
                return asked;
            }
            case Kind::Table:
                break;
        }
    }
    return {};
}

}  // namespace

std::optional<std::string> ChartFileArgument(std::string_view argument)
{
    constexpr std::string_view kOption = "--chart=";
    if (argument.substr(0, kOption.size()) != kOption) return std::nullopt;
    return std::string(argument.substr(kOption.size()));
}

std::optional<std::string> ChartUsageError(const std::string& file, const QuestionOptions& options,
                                           bool check)
{
    if (file.empty()) return "--chart erwartet einen Dateinamen, --chart=FILE.svg";
    if (!options.distribution) return "--chart braucht --dist";
    if (check) return "--chart geht nicht zusammen mit --check";
    // The file is always SVG: a name promising another format (x.png) would
    // hold a file no image viewer opens as what its name says.
    if (const std::string ending = NameEnding(file); !ending.empty() && ending != "svg")
        return "--chart schreibt nur SVG, keine ." + ending + "-Datei: --chart=FILE.svg oder --chart=-";
    if (file == kChartToStandardOutput)
        for (const QuestionOptions::Question& question : options.questions)
            if (question.kind == QuestionOptions::Kind::Table)
                return "--chart=- schreibt das SVG allein auf die Standardausgabe und geht nicht zusammen "
                       "mit "
                       "--table";
    return std::nullopt;
}

std::string ChartSvgFor(const questions::Parameters& parameters, const Area& area, const std::string& answer)
{
    ChartRequest request;
    request.width = 640;
    request.height = 400;
    request.title = ChartTitle(parameters);
    request.areaText = answer;
    request.area = area;
    return ChartSvg(QuestionChart(parameters, request));
}

std::string ChartSvgOf(const QuestionOptions& options, const GivenTexts& fields, char separator)
{
    // The texts are read, and tick labels and the title written, with the
    // separator of the texts.
    const RunSeparator texts(separator);
    const questions::Parameters parameters = ReadGivenParameters(fields, *options.distribution, separator);
    const AskedArea asked = LastArea(options, parameters);
    return ChartSvgFor(parameters, asked.area, asked.answer);
}

void WriteChartFile(const std::string& file, const QuestionOptions& options, const GivenTexts& fields,
                    char separator)
{
    ReplaceFile(file, ChartSvgOf(options, fields, separator));
}

}  // namespace kalmira
