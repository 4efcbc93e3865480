// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/task_choice.h"

#include "encoding/cp1252_literal.h"
#include "tasks/confidence_interval.h"
#include "tasks/normal_approximation.h"
#include "tasks/sigma_ranges.h"
#include "tasks/significance_test.h"
#include "tasks/smallest_n.h"

namespace kalmira::tasks {

namespace {

// A text written with the comma, at another separator.
std::string At(std::string text, char separator)
{
    for (char& c : text)
        if (c == ',') c = separator;
    return text;
}

const char* const kSides[] = {"beidseitig", "links", "rechts"};
const char* const kConditions[] = {"P(X ≥ k) ≥ β", "P(X ≤ k) ≤ β"};

template <class Result>
TaskResult Of(Result&& r)
{
    return {std::move(r.lines), std::move(r.chart)};
}

}  // namespace

std::string TaskName(TaskKind kind)
{
    switch (kind) {
        case TaskKind::Test:
            return "Signifikanztest";
        case TaskKind::SmallestN:
            return "Mindestanzahl";
        case TaskKind::SigmaRange:
            return "σ-Umgebung";
        case TaskKind::Confidence:
            return "Konfidenzintervall";
        case TaskKind::Approximation:
            return "Näherung";
    }
    return "";
}

std::vector<TaskInput> TaskInputs(TaskKind kind, char separator)
{
    switch (kind) {
        case TaskKind::Test:
            return {{"Seite", kSides[0], {kSides[0], kSides[1], kSides[2]}, false},
                    {"α", At("0,05", separator), {}, true},
                    {"p0", At("0,5", separator), {}, true},
                    {"p1 (leer: ohne)", "", {}, true}};
        case TaskKind::SmallestN:
            return {{"Bedingung", kConditions[0], {kConditions[0], kConditions[1]}, false},
                    {"β", At("0,9", separator), {}, true}};
        case TaskKind::SigmaRange: {
            std::vector<std::string> factors;
            for (const char* c : kSigmaFactors) factors.push_back(At(c, separator));
            return {{"c", At("1,96", separator), factors, true}};
        }
        case TaskKind::Confidence:
            return {{"γ", At("0,95", separator), {}, true}, {"Treffer k (leer: das Feld k)", "", {}, true}};
        case TaskKind::Approximation:
            return {{"a", "40", {}, true}, {"b", "60", {}, true}};
    }
    return {};
}

TaskResult AnswerTask(TaskKind kind, const questions::Parameters& binomial,
                      const std::vector<std::string>& texts)
{
    const auto text = [&](std::size_t i) { return i < texts.size() ? texts[i] : std::string(); };
    const auto real = [&](std::size_t i) { return questions::ReadProbability(text(i)); };
    const auto integer = [&](std::size_t i) {
        return static_cast<std::int32_t>(questions::ReadPoint(FieldGroup::Binomial, text(i)));
    };
    questions::CheckParameters(binomial);
    switch (kind) {
        case TaskKind::Test: {
            SignificanceTest t;
            t.side = text(0) == kSides[1]   ? TestSide::Left
                     : text(0) == kSides[2] ? TestSide::Right
                                            : TestSide::TwoSided;
            t.n = binomial.n;
            t.alpha = real(1);
            t.p0 = real(2);
            if (!text(3).empty()) t.p1 = real(3);
            return Of(AnswerSignificanceTest(t));
        }
        case TaskKind::SmallestN: {
            SmallestNTask t;
            t.condition =
                text(0) == kConditions[1] ? SmallestNCondition::AtMostK : SmallestNCondition::AtLeastK;
            t.p = binomial.p;
            t.k = binomial.k;
            t.beta = real(1);
            return Of(AnswerSmallestN(t));
        }
        case TaskKind::SigmaRange:
            return Of(AnswerSigmaRange({binomial.n, binomial.p, real(0)}));
        case TaskKind::Confidence:
            return Of(AnswerConfidence({binomial.n, text(1).empty() ? binomial.k : integer(1), real(0)}));
        case TaskKind::Approximation:
            return Of(AnswerApproximation({binomial.n, binomial.p, integer(0), integer(1)}));
    }
    return {};
}

}  // namespace kalmira::tasks
