// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/question_options.h"

#include <array>

#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "questions/questions.h"

namespace kalmira {

namespace {

struct DistributionName {
    std::string_view name;
    FieldGroup group;
};
constexpr std::array<DistributionName, 6> kDistributions = {{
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

// The parameter fields holding their initial texts, then the given ones.
class GivenFields : public FieldTexts {
public:
    explicit GivenFields(const std::vector<std::pair<Field, std::string>>& given)
    {
        for (const auto& field : kParameterFields)
            texts[static_cast<std::size_t>(field.field)] = std::string(field.initialText);
        for (const auto& [field, text] : given) texts[static_cast<std::size_t>(field)] = text;
    }
    std::string Text(Field field) const override { return texts[static_cast<std::size_t>(field)]; }
    void SetText(Field, const std::string&) override {}

private:
    std::array<std::string, kFieldCount> texts;
};

// A point's text as the labels show it: the integer, or the real with 12
// digits as a result's.
std::string PointText(bool discrete, extended value)
{
    return Utf8FromCp1252(discrete ? GanzAlsText(static_cast<std::int32_t>(value))
                                   : ReellAlsText(value, 12, 11));
}

}  // namespace

bool ParseQuestionOption(std::string_view argument, QuestionOptions& options, std::string& usageError)
{
    using Kind = QuestionOptions::Kind;
    if (argument.starts_with("--dist=")) {
        const std::string_view name = argument.substr(7);
        for (const DistributionName& d : kDistributions) {
            if (d.name == name) {
                options.distribution = d.group;
                return true;
            }
        }
        usageError = "unknown distribution '" + std::string(name) +
                     "' (binomial, hypergeometric, poisson, geometric, normal or exponential)";
        return true;
    }
    if (argument == "--upper") {
        options.questions.push_back({Kind::Upper, {}});
        return true;
    }
    if (argument.starts_with("--interval=")) {
        std::vector<std::string> parts = Parts(argument.substr(11));
        if (parts.size() != 2) usageError = "--interval expects A:B, got '" + std::string(argument) + "'";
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
            usageError = "--table expects FROM:TO or FROM:TO:STEP, got '" + std::string(argument) + "'";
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
    if (check) return "--check cannot be combined with --dist and its questions";
    if (!options.distribution) return "--interval, --upper, --quantile and --table need --dist=NAME";
    if (options.questions.empty())
        return "--dist needs a question: --interval=A:B, --upper, --quantile=Q or --table=FROM:TO[:STEP]";
    return std::nullopt;
}

std::vector<QuestionLine> AnswerQuestions(const QuestionOptions& options,
                                          const std::vector<std::pair<Field, std::string>>& fields,
                                          char separator)
{
    using Kind = QuestionOptions::Kind;
    using namespace questions;
    const FieldGroup group = *options.distribution;
    const bool discrete = IsDiscrete(group);
    // The parameters and the questions' texts are read, and the answers
    // written, with the separator of the texts.
    const RunSeparator texts(separator);
    const Parameters parameters = ReadParameters(GivenFields(fields), group);
    std::vector<QuestionLine> lines;
    for (const QuestionOptions::Question& question : options.questions) {
        switch (question.kind) {
            case Kind::Interval: {
                const extended a = ReadPoint(group, question.texts[0]);
                const extended b = ReadPoint(group, question.texts[1]);
                const Probability p = Interval(parameters, a, b);
                lines.push_back(
                    {"P(" + PointText(discrete, a) + " ≤ X ≤ " + PointText(discrete, b) + ")=", p.text});
                break;
            }
            case Kind::Upper: {
                const Probability p = Upper(parameters);
                const std::string label = discrete ? "P(X ≥ " + PointText(true, parameters.k) + ")="
                                                   : "P(X > " + PointText(false, parameters.x) + ")=";
                lines.push_back({label, p.text});
                break;
            }
            case Kind::Quantile: {
                const extended q = ReadProbability(question.texts[0]);
                const Quantile answer = QuantileOf(parameters, q);
                lines.push_back({"Quantil(" + PointText(false, q) + ")=", answer.text});
                break;
            }
            case Kind::Table: {
                const extended from = ReadPoint(group, question.texts[0]);
                const extended to = ReadPoint(group, question.texts[1]);
                const extended step = question.texts.size() > 2 ? ReadPoint(group, question.texts[2]) : 1.0L;
                const std::vector<TableRow> rows = Table(parameters, from, to, step);
                const std::string column = separator == ',' ? ";" : ",";
                lines.push_back({discrete
                                     ? "k" + column + "P(X = k)" + column + "P(X ≤ k)" + column + "P(X ≥ k)"
                                     : "x" + column + "f(x)" + column + "P(X ≤ x)" + column + "P(X > x)",
                                 ""});
                for (const TableRow& row : rows)
                    lines.push_back({"", row.atText + column + row.point.text + column + row.lower.text +
                                             column + row.upper.text});
                break;
            }
        }
    }
    return lines;
}

}  // namespace kalmira
