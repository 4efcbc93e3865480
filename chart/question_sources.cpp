// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/question_sources.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "encoding/codepage.h"
#include "numbertext/number_texts.h"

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

extended QuestionContinuousSource::Density(extended x) const
{
    return questions::PointValue(parameters, x);
}

extended QuestionContinuousSource::Quantile(extended q) const
{
    return questions::QuantileValue(parameters, q);
}

std::string QuestionContinuousSource::DensityName() const
{
    return parameters.group == FieldGroup::Normal ? "Dichte φ(x)" : "Dichte f(x)";
}

std::string DistributionName(FieldGroup group)
{
    switch (group) {
        case FieldGroup::Binomial:
            return "Binomialverteilung";
        case FieldGroup::Hypergeometric:
            return "Hypergeometrische Verteilung";
        case FieldGroup::Poisson:
            return "Poissonverteilung";
        case FieldGroup::Geometric:
            return "Geometrische Verteilung";
        case FieldGroup::Normal:
            return "Normalverteilung";
        case FieldGroup::Exponential:
            break;
    }
    return "Exponentialverteilung";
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
    return DistributionName(p.group) + ": " + values;
}

Chart QuestionChart(const questions::Parameters& parameters, const ChartRequest& request)
{
    if (questions::IsDiscrete(parameters.group))
        return DiscreteChart(QuestionDiscreteSource(parameters), request);
    return ContinuousChart(QuestionContinuousSource(parameters), request);
}

}  // namespace kalmira
