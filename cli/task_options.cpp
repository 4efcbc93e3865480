// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/task_options.h"

#include "chart/question_sources.h"
#include "chart/svg_writer.h"
#include "cli/chart_option.h"
#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "questions/questions.h"
#include "tasks/confidence_interval.h"
#include "tasks/normal_approximation.h"
#include "tasks/sigma_ranges.h"
#include "tasks/significance_test.h"
#include "tasks/smallest_n.h"

namespace kalmira {

namespace {

using Kind = TaskOptions::Kind;

struct Named {
    std::string_view prefix;
    Kind kind;
};
constexpr Named kTasks[] = {
    {"--test=", Kind::Test},   {"--min-n=", Kind::SmallestN},       {"--min-n-lower=", Kind::SmallestNLower},
    {"--sigma=", Kind::Sigma}, {"--confidence=", Kind::Confidence}, {"--approx=", Kind::Approximation},
};

std::string_view OptionName(Kind kind)
{
    for (const Named& t : kTasks)
        if (t.kind == kind) return t.prefix.substr(0, t.prefix.size() - 1);
    return "";
}

// A real read from an option's text; a text that does not scan names the
// option.
extended RealOf(const std::string& text, std::string_view option)
{
    try {
        return questions::ReadProbability(text);
    } catch (const EConvertError& error) {
        throw ConvertErrorIn(error, OptionPlace(option));
    }
}

std::int32_t IntegerOf(const std::string& text, std::string_view option)
{
    try {
        return static_cast<std::int32_t>(questions::ReadPoint(FieldGroup::Binomial, text));
    } catch (const EConvertError& error) {
        throw ConvertErrorIn(error, OptionPlace(option));
    }
}

tasks::TestSide SideOf(const std::string& text)
{
    if (text == "links") return tasks::TestSide::Left;
    if (text == "rechts") return tasks::TestSide::Right;
    return tasks::TestSide::TwoSided;
}

// One task answered: its lines and its chart.
struct Answered {
    std::vector<tasks::TaskLine> lines;
    tasks::TaskChart chart;
};

Answered Answer(const TaskOptions& options, const TaskOptions::Task& task, const questions::Parameters& b)
{
    const std::string_view option = OptionName(task.kind);
    switch (task.kind) {
        case Kind::Test: {
            tasks::SignificanceTest t;
            t.side = SideOf(task.texts[0]);
            t.n = b.n;
            t.alpha = RealOf(*options.alpha, "--alpha");
            t.p0 = RealOf(*options.p0, "--p0");
            if (options.p1) t.p1 = RealOf(*options.p1, "--p1");
            auto a = tasks::AnswerSignificanceTest(t);
            return {std::move(a.lines), std::move(a.chart)};
        }
        case Kind::SmallestN:
        case Kind::SmallestNLower: {
            tasks::SmallestNTask t;
            t.condition = task.kind == Kind::SmallestN ? tasks::SmallestNCondition::AtLeastK
                                                       : tasks::SmallestNCondition::AtMostK;
            t.p = b.p;
            t.k = b.k;
            t.beta = RealOf(task.texts[0], option);
            auto a = tasks::AnswerSmallestN(t);
            return {std::move(a.lines), std::move(a.chart)};
        }
        case Kind::Sigma: {
            tasks::SigmaRange t;
            t.n = b.n;
            t.p = b.p;
            t.c = RealOf(task.texts[0], option);
            auto a = tasks::AnswerSigmaRange(t);
            return {std::move(a.lines), std::move(a.chart)};
        }
        case Kind::Confidence: {
            tasks::ConfidenceTask t;
            t.n = b.n;
            t.k = options.successes ? IntegerOf(*options.successes, "--successes") : b.k;
            t.gamma = RealOf(task.texts[0], option);
            auto a = tasks::AnswerConfidence(t);
            return {std::move(a.lines), std::move(a.chart)};
        }
        case Kind::Approximation: {
            tasks::ApproximationTask t;
            t.n = b.n;
            t.p = b.p;
            t.a = IntegerOf(task.texts[0], option);
            t.b = IntegerOf(task.texts[1], option);
            auto a = tasks::AnswerApproximation(t);
            return {std::move(a.lines), std::move(a.chart)};
        }
    }
    return {};
}

// The texts between the ":" of a value (UTF-8 in, Windows-1252 out).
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

}  // namespace

bool ParseTaskOption(std::string_view argument, TaskOptions& options, std::string& usageError)
{
    const auto setting = [&](std::string_view prefix, std::optional<std::string>& into) {
        if (!argument.starts_with(prefix)) return false;
        into = Cp1252FromUtf8(argument.substr(prefix.size()));
        return true;
    };
    if (setting("--alpha=", options.alpha) || setting("--p0=", options.p0) || setting("--p1=", options.p1) ||
        setting("--successes=", options.successes))
        return true;
    for (const Named& t : kTasks) {
        if (!argument.starts_with(t.prefix)) continue;
        const std::string_view value = argument.substr(t.prefix.size());
        std::vector<std::string> texts = Parts(value);
        if (t.kind == Kind::Test && value != "links" && value != "rechts" && value != "beidseitig")
            usageError = "--test erwartet links, rechts oder beidseitig, nicht '" + std::string(value) + "'";
        else if (t.kind == Kind::Approximation && texts.size() != 2)
            usageError = "--approx erwartet A:B, nicht '" + std::string(argument) + "'";
        else if (t.kind != Kind::Approximation && texts.size() != 1)
            usageError = std::string(t.prefix) + "erwartet eine Zahl, nicht '" + std::string(value) + "'";
        options.tasks.push_back({t.kind, std::move(texts)});
        return true;
    }
    return false;
}

bool AsksTasks(const TaskOptions& options)
{
    return !options.tasks.empty() || options.alpha || options.p0 || options.p1 || options.successes;
}

std::optional<std::string> TaskUsageError(const TaskOptions& options, const QuestionOptions& questions,
                                          bool check)
{
    if (check) return "--check geht nicht zusammen mit den Aufgaben (--test, --min-n, --sigma, ...)";
    if (questions.distribution && *questions.distribution != FieldGroup::Binomial)
        return "die Aufgaben (--test, --min-n, --sigma, ...) gibt es nur für --dist=binomial";
    if (questions.distribution && questions.questions.empty() && options.tasks.empty())
        return "--dist braucht eine Frage oder eine Aufgabe";
    bool test = false, confidence = false;
    for (const TaskOptions::Task& t : options.tasks) {
        test = test || t.kind == Kind::Test;
        confidence = confidence || t.kind == Kind::Confidence;
    }
    if (test && (!options.alpha || !options.p0)) return "--test braucht --alpha=A und --p0=P";
    if (!test && (options.alpha || options.p0 || options.p1))
        return "--alpha, --p0 und --p1 gehören zu --test";
    if (!confidence && options.successes) return "--successes gehört zu --confidence";
    if (options.tasks.empty())
        return "keine Aufgabe: --test, --min-n, --min-n-lower, --sigma, --confidence oder --approx";
    return std::nullopt;
}

tasks::TaskChart AnswerTasks(const TaskOptions& options, const GivenTexts& fields, char separator,
                             const std::function<void(const tasks::TaskLine&)>& give)
{
    const RunSeparator texts(separator);
    const questions::Parameters binomial = ReadGivenParameters(fields, FieldGroup::Binomial, separator);
    tasks::TaskChart last;
    for (const TaskOptions::Task& task : options.tasks) {
        Answered answered = Answer(options, task, binomial);
        if (give)
            for (const tasks::TaskLine& line : answered.lines) give(line);
        last = std::move(answered.chart);
    }
    return last;
}

std::string TaskChartSvg(const tasks::TaskChart& chart, char separator)
{
    const RunSeparator texts(separator);
    Area area;
    area.a = static_cast<extended>(chart.a);
    area.b = static_cast<extended>(chart.b);
    if (chart.shade == tasks::TaskChart::Shade::Interval) area.kind = AreaKind::Interval;
    if (chart.shade == tasks::TaskChart::Shade::Tails) area.kind = AreaKind::Tails;
    return ChartSvgFor(chart.distribution, area, chart.caption);
}

}  // namespace kalmira
