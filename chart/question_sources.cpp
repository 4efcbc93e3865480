// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/question_sources.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/axis_ticks.h"
#include "encoding/codepage.h"
#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "questions/continuous_ranges.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// Poisson and geometric k have no upper end; a field holds no larger k.
constexpr std::int64_t kLargestFieldK = std::numeric_limits<std::int32_t>::max();

// The title is UTF-8; a number text Windows-1252.
std::string Number(extended value)
{
    return Utf8FromCp1252(ReellAlsText(value, 15, 0));
}
std::string Whole(std::int32_t value)
{
    return GanzAlsText(value);
}

}  // namespace

QuestionDiscreteSource::QuestionDiscreteSource(const questions::Parameters& parameters)
    : parameters(parameters)
{
}

std::int64_t QuestionDiscreteSource::Lowest() const
{
    switch (parameters.group) {
        case FieldGroup::Hypergeometric:
            // As many marked as must be drawn when all unmarked ones are.
            return std::max<std::int64_t>(0, std::int64_t{parameters.n} - (parameters.NGr - parameters.M));
        case FieldGroup::Geometric:
            return 1;
        default:
            return 0;
    }
}

std::int64_t QuestionDiscreteSource::Highest() const
{
    switch (parameters.group) {
        case FieldGroup::Binomial:
            return parameters.n;
        case FieldGroup::Hypergeometric:
            return std::min(parameters.n, parameters.M);
        default:
            return kLargestFieldK;
    }
}

extended QuestionDiscreteSource::Between(std::int64_t k1, std::int64_t k2) const
{
    return questions::IntervalValue(parameters, static_cast<extended>(k1), static_cast<extended>(k2));
}

std::int64_t QuestionDiscreteSource::Quantile(extended q) const
{
    const double k = questions::QuantileValue(parameters, q);
    if (!(k < static_cast<double>(Highest()))) return Highest();
    return std::max(Lowest(), static_cast<std::int64_t>(k));
}

QuestionContinuousSource::QuestionContinuousSource(const questions::Parameters& parameters)
    : parameters(parameters)
{
}

extended QuestionContinuousSource::Lowest() const
{
    if (parameters.group == FieldGroup::Exponential) return 0;
    return -std::numeric_limits<extended>::infinity();
}

// The density and the quantile in extended, not as the questions' doubles
// for drawing: a deviation beyond 10^308 or below 10^-308, and a rate beyond
// or below those, put the curve's x or its height beyond a double, but
// mostly within extended.
extended QuestionContinuousSource::Density(extended x) const
{
    const FloatingPointScope floatingPoint;
    return bounded::ToExtended(questions::ContinuousDensity(parameters, x).value);
}

extended QuestionContinuousSource::Quantile(extended q) const
{
    const FloatingPointScope floatingPoint;
    return questions::ContinuousQuantile(parameters, q);
}

std::string QuestionContinuousSource::DensityName() const
{
    return parameters.group == FieldGroup::Normal ? "Dichte φ(x)" : "Dichte f(x)";
}

std::string ChartTitle(const questions::Parameters& p)
{
    std::string values;
    switch (p.group) {
        case FieldGroup::Binomial:
            values = "n = " + Whole(p.n) + ", p = " + Number(p.p);
            break;
        case FieldGroup::Hypergeometric:
            values = "N = " + Whole(p.NGr) + ", M = " + Whole(p.M) + ", n = " + Whole(p.n);
            break;
        case FieldGroup::Poisson:
            values = "λ = " + Number(p.mu);
            break;
        case FieldGroup::Geometric:
            values = "p = " + Number(p.p);
            break;
        case FieldGroup::Normal:
            values = "μ = " + Number(p.mu) + ", σ = " + Number(p.sigma);
            break;
        case FieldGroup::Exponential:
            values = "λ = " + Number(p.lambda);
            break;
    }
    return std::string(DistributionName(p.group)) + ": " + values;
}

Chart QuestionChart(const questions::Parameters& parameters, const ChartRequest& request)
{
    if (questions::IsDiscrete(parameters.group))
        return DiscreteChart(QuestionDiscreteSource(parameters), request);
    return ContinuousChart(QuestionContinuousSource(parameters), request);
}

std::vector<std::string> TableRangeOf(const questions::Parameters& parameters)
{
    ChartRequest request;
    const Chart shown = QuestionChart(parameters, request);
    if (!shown.message.empty())
        throw questions::QuestionError(
            "Die Tabelle hat für diese Parameter keinen voreingestellten Bereich; bitte von, bis und "
            "Schrittweite eingeben"_cp1252);
    const auto text = [](extended value) { return ReellAlsText(value, 15, 0); };
    if (questions::IsDiscrete(parameters.group)) {
        constexpr extended kRows = 51;
        const extended middle = std::floor((shown.shownFrom + shown.shownTo) / 2);
        const extended from = std::max(shown.shownFrom, middle - (kRows - 1) / 2);
        return {text(from), text(std::min(shown.shownTo, from + kRows - 1)), "1"};
    }
    // No step below the smallest normal number, which the texts write as
    // "0"; the ends rounded inward to multiples of it (+ 0: never "-0").
    const extended least =
        std::max((shown.shownTo - shown.shownFrom) / 20, std::numeric_limits<extended>::min());
    const extended step = StepValue(RoundStepAtLeast(least));
    return {text(std::ceil(shown.shownFrom / step) * step + 0),
            text(std::floor(shown.shownTo / step) * step + 0), text(step)};
}

}  // namespace kalmira
