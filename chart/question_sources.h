// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart's sources for the six distributions: what a chart asks, answered
// by the program's questions (questions/questions.h) with the parameters of
// one group; and the texts a chart of them shows.

#include <memory>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "questions/questions.h"

namespace kalmira {

class QuestionDiscreteSource : public DiscreteSource {
public:
    // `parameters` must have passed questions::CheckParameters.
    explicit QuestionDiscreteSource(const questions::Parameters& parameters);
    std::int64_t Lowest() const override;
    std::int64_t Highest() const override;
    extended Between(std::int64_t k1, std::int64_t k2) const override;
    std::int64_t Quantile(extended q) const override;

private:
    questions::Parameters parameters;
};

class QuestionContinuousSource : public ContinuousSource {
public:
    explicit QuestionContinuousSource(const questions::Parameters& parameters);
    extended Lowest() const override;
    extended Density(extended x) const override;
    extended Quantile(extended q) const override;
    std::string DensityName() const override;

private:
    questions::Parameters parameters;
};

// The chart's title: the name and the parameters as number texts
// ("Binomialverteilung: n = 20, p = 0,7"), UTF-8.
std::string ChartTitle(const questions::Parameters& parameters);

// The chart of the group's distribution: bars or curve by its kind.
Chart QuestionChart(const questions::Parameters& parameters, const ChartRequest& request);

// The table's range where none is typed, as the texts of its fields (from,
// to, step; Windows-1252): the middle of the range the chart shows, every k
// there (at most 51 rows: a row of a distribution with large parameters can
// take a tenth of a second), or x at a round step giving about 20 rows.
// Where the chart shows no range (its message says why), there is none:
// questions::QuestionError, saying so in German.
std::vector<std::string> TableRangeOf(const questions::Parameters& parameters);

}  // namespace kalmira
