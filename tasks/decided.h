// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The integer answers of the tasks, decided exactly: a binomial range's
// probability compared with a limit (α, β, a confidence level's tail) from
// its proven bound, and where the bound holds the limit, from the exact sum
// (questions/discrete_ranges.h); where neither decides, a refusal that says
// so. And the search for the first integer at which a monotone condition
// holds.

#include <cstdint>
#include <functional>
#include <string>

#include "bounded/wide.h"
#include "questions/questions.h"

namespace kalmira::tasks {

// The sign of P(a <= X <= b) - limit for a discrete distribution (-1, 0 or
// 1; 0 only where the exact sum equals the limit). `what` names the
// probability in the refusal (Windows-1252, "P(X <= 41)"), which is
// questions::QuestionError.
int CompareRange(const questions::Parameters& parameters, std::int64_t a, std::int64_t b, extended limit,
                 const std::string& what);

// The sign of value - limit where the bound decides it, else 0 with
// `decided` false (for values without an exact sum).
int CompareBounded(const bounded::Value& value, bounded::quad limit, bool& decided);

// The smallest i in [low, high] for which `holds` is true, where `holds`
// is false up to some i and true from there on, and true at `high`: from
// `guess` outward by doubling steps, then by halving (a few dozen
// evaluations, each near the answer). Polls for a stop between evaluations.
std::int64_t SmallestWhere(std::int64_t low, std::int64_t high, std::int64_t guess,
                           const std::function<bool(std::int64_t)>& holds);

// z with P(Z <= z) = q for the standard normal distribution, in double:
// for guesses only (the searches start there).
double NormalQuantileGuess(double q);

}  // namespace kalmira::tasks
