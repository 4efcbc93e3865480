// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/smallest_n.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "questions/discrete_ranges.h"
#include "questions/proven_probability.h"
#include "tasks/decided.h"
#include "x87/fpu_setting.h"

namespace kalmira::tasks {

namespace {

using questions::Parameters;
using questions::Probability;

constexpr std::int64_t kMaxN = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void Refuse(const std::string& message)
{
    throw questions::QuestionError(message);
}

void Check(const SmallestNTask& t)
{
    if (!(t.p > 0.0L && t.p <= 1.0L))
        Refuse("p muss größer als 0 und höchstens 1 sein, ist aber "_cp1252 + ReellKurzText(t.p));
    if (!(t.beta > 0.0L && t.beta < 1.0L))
        Refuse("beta muss größer als 0 und kleiner als 1 sein, ist aber "_cp1252 + ReellKurzText(t.beta));
    if (t.k < 0) Refuse("k muss mindestens 0 sein, ist aber " + GanzAlsText(t.k));
}

// The range of X the condition is about, at n: [k, n] or [0, k].
struct Range {
    std::int64_t a, b;
};
Range RangeAt(const SmallestNTask& t, std::int64_t n)
{
    return t.condition == SmallestNCondition::AtLeastK ? Range{t.k, n} : Range{0, t.k};
}

std::string Name(const SmallestNTask& t, std::int64_t n)
{
    return (t.condition == SmallestNCondition::AtLeastK ? "P(X >= "_cp1252 : "P(X <= "_cp1252) +
           GanzAlsText(t.k) + ") bei n = " + GanzAlsText(static_cast<std::int32_t>(n));
}

// Whether the condition holds at n.
bool Holds(const SmallestNTask& t, std::int64_t n)
{
    const Parameters d = questions::Binomial(static_cast<std::int32_t>(n), t.p);
    const Range r = RangeAt(t, n);
    const int sign = CompareRange(d, r.a, r.b, t.beta, Name(t, n));
    return t.condition == SmallestNCondition::AtLeastK ? sign >= 0 : sign <= 0;
}

// Where the normal approximation (with continuity correction) puts n: n p
// - w sqrt(n p q) = c solved for sqrt(n); only to start the search near it.
std::int64_t Guess(const SmallestNTask& t)
{
    const double p = static_cast<double>(t.p), q = 1 - p;
    const double z = NormalQuantileGuess(static_cast<double>(t.beta));
    const bool atLeast = t.condition == SmallestNCondition::AtLeastK;
    if (atLeast && t.k == 1 && q > 0)
        return static_cast<std::int64_t>(
            std::ceil(std::log1p(-static_cast<double>(t.beta)) / std::log1p(-p)));
    const double w = atLeast ? z : -z;
    const double c = atLeast ? t.k - 0.5 : t.k + 0.5;
    const double root = std::sqrt(std::max(0.0, w * w * p * q + 4 * p * c));
    const double s = (w * std::sqrt(p * q) + root) / (2 * p);
    return static_cast<std::int64_t>(std::clamp(std::round(s * s), 0.0, static_cast<double>(kMaxN)));
}

Probability At(const SmallestNTask& t, std::int64_t n)
{
    const Parameters d = questions::Binomial(static_cast<std::int32_t>(n), t.p);
    const Range r = RangeAt(t, n);
    return questions::ProvenProbability(questions::DiscreteRange(d, r.a, r.b),
                                        [&] { return questions::ExactDiscreteRange(d, r.a, r.b); });
}

}  // namespace

SmallestNAnswer AnswerSmallestN(const SmallestNTask& task)
{
    const FloatingPointScope floatingPoint;
    Check(task);
    const bool atLeast = task.condition == SmallestNCondition::AtLeastK;

    // 1. The range of n: below k (P(X >= k) = 0) and up to k (P(X <= k) =
    // 1) the condition cannot hold; above 2^31 - 1 no n is computed. An n
    // where it holds, from the guess by doubling.
    const std::int64_t low = atLeast ? task.k : std::int64_t{task.k} + 1;
    const char* beyond =
        "Die Mindestanzahl liegt über 2147483647: auch dort gilt die Bedingung noch nicht"_cp1252;
    if (low > kMaxN) Refuse(beyond);
    const std::int64_t guess = std::clamp(Guess(task), low, kMaxN);
    std::int64_t high = guess;
    while (!Holds(task, high)) {
        if (high == kMaxN) Refuse(beyond);
        high = std::min(kMaxN, 2 * high + 1);
    }

    // 2. The first n where it holds.
    SmallestNAnswer answer;
    const std::int64_t n = SmallestWhere(low, high, guess, [&](std::int64_t m) { return Holds(task, m); });
    answer.n = static_cast<std::int32_t>(n);
    answer.atN = At(task, n);
    if (n >= 1) answer.beforeN = At(task, n - 1);

    // 3. The lines: the condition as the search read it (≥ β and ≤ β count
    // as reached), n, and the values at n and n - 1.
    const std::string event =
        atLeast ? "P(X ≥ " + WholeText(task.k) + ")" : "P(X ≤ " + WholeText(task.k) + ")";
    const std::string condition = event + (atLeast ? " ≥ β" : " ≤ β");
    answer.lines.push_back(
        {"kleinstes n mit " + condition + " (β = " + RealText(task.beta) + ")", WholeText(n)});
    answer.lines.push_back({event + " bei n = " + WholeText(n), ProbabilityText(answer.atN)});
    if (answer.beforeN)
        answer.lines.push_back({event + " bei n = " + WholeText(n - 1), ProbabilityText(*answer.beforeN)});
    const Range r = RangeAt(task, n);
    answer.chart = {questions::Binomial(answer.n, task.p), TaskChart::Shade::Interval, r.a, r.b,
                    event + " bei n = " + WholeText(n) + ": " + ProbabilityText(answer.atN)};
    return answer;
}

}  // namespace kalmira::tasks
