// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/table_file.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "chart/question_sources.h"
#include "encoding/codepage.h"
#include "numbertext/number_texts.h"

namespace kalmira {

namespace {

// As the chart's title writes them: UTF-8, a number text Windows-1252.
std::string Number(extended value)
{
    return Utf8FromCp1252(ReellAlsText(value, 15, 0));
}
std::string Whole(std::int32_t value)
{
    return GanzAlsText(value);
}

struct Named {
    std::string name;  // as the heading writes it (UTF-8)
    std::string file;  // in a file name: ASCII letters
    std::string value;
};

// The parameters in the order the chart's title names them.
std::vector<Named> ParametersOf(const questions::Parameters& p)
{
    switch (p.group) {
        case FieldGroup::Binomial:
            return {{"n", "n", Whole(p.n)}, {"p", "p", Number(p.p)}};
        case FieldGroup::Hypergeometric:
            return {{"N", "N", Whole(p.NGr)}, {"M", "M", Whole(p.M)}, {"n", "n", Whole(p.n)}};
        case FieldGroup::Poisson:
            return {{"λ", "lambda", Number(p.mu)}};
        case FieldGroup::Geometric:
            return {{"p", "p", Number(p.p)}};
        case FieldGroup::Normal:
            return {{"μ", "mu", Number(p.mu)}, {"σ", "sigma", Number(p.sigma)}};
        case FieldGroup::Exponential:
            break;
    }
    return {{"λ", "lambda", Number(p.lambda)}};
}

// The distribution in a file name, as the German name begins.
std::string FileStem(FieldGroup group)
{
    switch (group) {
        case FieldGroup::Binomial:
            return "binomial";
        case FieldGroup::Hypergeometric:
            return "hypergeometrisch";
        case FieldGroup::Poisson:
            return "poisson";
        case FieldGroup::Geometric:
            return "geometrisch";
        case FieldGroup::Normal:
            return "normal";
        case FieldGroup::Exponential:
            break;
    }
    return "exponential";
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::string TableHeading(const questions::Parameters& parameters)
{
    std::string heading(DistributionName(parameters.group));
    for (const Named& named : ParametersOf(parameters)) heading += "; " + named.name + " = " + named.value;
    return heading;
}

std::string SuggestedFileName(const questions::Parameters& parameters, std::string_view extension)
{
    std::string name = FileStem(parameters.group);
    for (const Named& named : ParametersOf(parameters)) name += "-" + named.file + named.value;
    return name + "." + std::string(extension);
}

std::string WithExtension(const std::string& path, std::string_view extension)
{
    const std::string ending = "." + std::string(extension);
    bool ends = path.size() > ending.size();
    for (std::size_t i = 0; ends && i < ending.size(); ++i)
        ends = Lower(path[path.size() - ending.size() + i]) == Lower(ending[i]);
    // A name that is the ending alone (".csv") is a hidden file's name, not an
    // ending: it gets one too.
    if (ends &&
        (path[path.size() - ending.size() - 1] == '/' || path[path.size() - ending.size() - 1] == '\\'))
        ends = false;
    return ends ? path : path + ending;
}

}  // namespace kalmira
