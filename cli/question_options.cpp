// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/question_options.h"

#include <array>

#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "questions/questions.h"

namespace kalmira {

namespace {

struct DistributionOption {
    std::string_view name;
    FieldGroup group;
};
constexpr std::array<DistributionOption, 6> kDistributions = {{
    {"binomial", FieldGroup::Binomial},
    {"hypergeometric", FieldGroup::Hypergeometric},
    {"poisson", FieldGroup::Poisson},
    {"geometric", FieldGroup::Geometric},
    {"normal", FieldGroup::Normal},
    {"exponential", FieldGroup::Exponential},
}};

// The texts between the ":" of an option's value (UTF-8 in, Windows-1252
// out, as the field texts are).
std::vector<std::string> Parts(std::string_view value)
{
    std::vector<std::string> parts;
    for (;;) {
        const auto colon = value.find(':');
        parts.push_back(Cp1252FromUtf8(value.substr(0, colon)));
        if (colon == std::string_view::npos) return parts;
        value.remove_prefix(colon + 1);
    }
}

// A point's text as the labels show it: the integer, or the real with 12
// digits as a result's.
std::string PointText(bool discrete, extended value)
{
    return Utf8FromCp1252(discrete ? GanzAlsText(static_cast<std::int32_t>(value))
                                   : ReellAlsText(value, 12, 11));
}

// The option a question was asked with, for naming it in an error.
std::string_view OptionName(QuestionOptions::Kind kind)
{
    switch (kind) {
        case QuestionOptions::Kind::Interval:
            return "--interval";
        case QuestionOptions::Kind::Upper:
            return "--upper";
        case QuestionOptions::Kind::Quantile:
            return "--quantile";
        case QuestionOptions::Kind::Table:
            return "--table";
    }
    return "";
}

// The question's `index`-th text read as a point, or its q; a text that does
// not scan names the option.
extended ReadOptionPoint(FieldGroup group, const QuestionOptions::Question& question, std::size_t index)
{
    try {
        return questions::ReadPoint(group, question.texts[index]);
    } catch (const EConvertError& error) {
        throw ConvertErrorIn(error, OptionPlace(OptionName(question.kind)));
    }
}

extended ReadOptionProbability(const QuestionOptions::Question& question)
{
    try {
        return questions::ReadProbability(question.texts[0]);
    } catch (const EConvertError& error) {
        throw ConvertErrorIn(error, OptionPlace(OptionName(question.kind)));
    }
}

}  // namespace

bool ParseQuestionOption(std::string_view argument, QuestionOptions& options, std::string& usageError)
{
    using Kind = QuestionOptions::Kind;
    if (argument.starts_with("--dist=")) {
        const std::string_view name = argument.substr(7);
        for (const DistributionOption& d : kDistributions) {
            if (d.name == name) {
                options.distribution = d.group;
                return true;
            }
        }
        usageError = "unbekannte Verteilung '" + std::string(name) +
                     "' (binomial, hypergeometric, poisson, geometric, normal oder exponential)";
        return true;
    }
    if (argument == "--upper") {
        options.questions.push_back({Kind::Upper, {}});
        return true;
    }
    if (argument.starts_with("--interval=")) {
        std::vector<std::string> parts = Parts(argument.substr(11));
        if (parts.size() != 2) usageError = "--interval erwartet A:B, nicht '" + std::string(argument) + "'";
        options.questions.push_back({Kind::Interval, std::move(parts)});
        return true;
    }
    if (argument.starts_with("--quantile=")) {
        options.questions.push_back({Kind::Quantile, {Cp1252FromUtf8(argument.substr(11))}});
        return true;
    }
    if (argument.starts_with("--table=")) {
        std::vector<std::string> parts = Parts(argument.substr(8));
        if (parts.size() != 2 && parts.size() != 3)
            usageError = "--table erwartet FROM:TO oder FROM:TO:STEP, nicht '" + std::string(argument) + "'";
        options.questions.push_back({Kind::Table, std::move(parts)});
        return true;
    }
    return false;
}

bool AsksQuestions(const QuestionOptions& options)
{
    return options.distribution.has_value() || !options.questions.empty();
}

std::optional<std::string> QuestionUsageError(const QuestionOptions& options, bool check)
{
    if (check) return "--check geht nicht zusammen mit --dist und seinen Fragen";
    if (!options.distribution) return "--interval, --upper, --quantile und --table brauchen --dist=NAME";
    if (options.questions.empty())
        return "--dist braucht eine Frage: --interval=A:B, --upper, --quantile=Q oder --table=FROM:TO[:STEP]";
    return std::nullopt;
}

void AnswerQuestions(const QuestionOptions& options, const GivenTexts& fields, char separator,
                     const std::function<void(const QuestionLine&)>& give)
{
    using Kind = QuestionOptions::Kind;
    using namespace questions;
    const FieldGroup group = *options.distribution;
    const bool discrete = IsDiscrete(group);
    // The parameters and the questions' texts are read, and the answers
    // written, with the separator of the texts.
    const RunSeparator texts(separator);
    const Parameters parameters = ReadGivenParameters(fields, group, separator);
    for (const QuestionOptions::Question& question : options.questions) {
        switch (question.kind) {
            case Kind::Interval: {
                const extended a = ReadOptionPoint(group, question, 0);
                const extended b = ReadOptionPoint(group, question, 1);
                const Probability p = Interval(parameters, a, b);
                give({"P(" + PointText(discrete, a) + " ≤ X ≤ " + PointText(discrete, b) + ")=", p.text});
                break;
            }
            case Kind::Upper: {
                const Probability p = Upper(parameters);
                const std::string label = discrete ? "P(X ≥ " + PointText(true, parameters.k) + ")="
                                                   : "P(X > " + PointText(false, parameters.x) + ")=";
                give({label, p.text});
                break;
            }
            case Kind::Quantile: {
                const extended q = ReadOptionProbability(question);
                const Quantile answer = QuantileOf(parameters, q);
                give({"Quantil(" + PointText(false, q) + ")=", answer.text});
                break;
            }
            case Kind::Table: {
                const extended from = ReadOptionPoint(group, question, 0);
                const extended to = ReadOptionPoint(group, question, 1);
                const extended step = question.texts.size() > 2 ? ReadOptionPoint(group, question, 2) : 1.0L;
                const std::string column = separator == ',' ? ";" : ",";
                // The header comes with the first row, so that a table
                // refused before its first row prints no header either.
                bool first = true;
                ForEachTableRow(parameters, from, to, step, [&](const TableRow& row) {
                    if (first) {
                        give({discrete ? "k" + column + "P(X = k)" + column + "P(X ≤ k)" + column + "P(X ≥ k)"
                                       : "x" + column + "f(x)" + column + "P(X ≤ x)" + column + "P(X > x)",
                              ""});
                        first = false;
                    }
                    give({"", row.atText + column + row.point.text + column + row.lower.text + column +
                                  row.upper.text});
                });
                break;
            }
        }
    }
}

}  // namespace kalmira
