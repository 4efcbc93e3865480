// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/significance_test.h"

#include <algorithm>
#include <cmath>

#include "bounded/wide.h"
#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "questions/discrete_ranges.h"
#include "questions/proven_probability.h"
#include "tasks/decided.h"
#include "x87/fpu_setting.h"

namespace kalmira::tasks {

namespace {

using bounded::quad;
using questions::Parameters;
using questions::Probability;

[[noreturn]] void Refuse(const std::string& message)
{
    throw questions::QuestionError(message);
}

void Check(const SignificanceTest& t)
{
    if (t.n < 1) Refuse("n muss mindestens 1 sein, ist aber " + GanzAlsText(t.n));
    if (!(t.p0 >= 0.0L && t.p0 <= 1.0L))
        Refuse("p0 muss zwischen 0 und 1 liegen, ist aber " + ReellKurzText(t.p0));
    if (!(t.alpha > 0.0L && t.alpha < 1.0L))
        Refuse("alpha muss größer als 0 und kleiner als 1 sein, ist aber "_cp1252 + ReellKurzText(t.alpha));
    if (t.p1 && !(*t.p1 >= 0.0L && *t.p1 <= 1.0L))
        Refuse("p1 muss zwischen 0 und 1 liegen, ist aber " + ReellKurzText(*t.p1));
}

std::string Cp(std::int64_t k)
{
    return GanzAlsText(static_cast<std::int32_t>(k));
}

// Where the normal approximation puts the boundary, only to start the
// search near it.
std::int64_t Guess(std::int32_t n, extended p, double tail, bool lower)
{
    const double mean = n * static_cast<double>(p);
    const double deviation = std::sqrt(mean * (1 - static_cast<double>(p)));
    const double z = NormalQuantileGuess(lower ? tail : 1 - tail);
    return static_cast<std::int64_t>(
        std::clamp(std::round(mean + z * deviation), 0.0, static_cast<double>(n)));
}

// The largest g with P(X <= g) <= limit, -1 where even P(X = 0) is above.
std::int64_t LowerEnd(const Parameters& d, extended limit)
{
    const auto above = [&](std::int64_t g) {
        return CompareRange(d, 0, g, limit, "P(X <= "_cp1252 + Cp(g) + ")") > 0;
    };
    // P(X <= n) = 1 > limit: the search ends at n at the latest.
    return SmallestWhere(0, d.n, Guess(d.n, d.p, static_cast<double>(limit), true), above) - 1;
}

// The smallest g with P(X >= g) <= limit, n + 1 where even P(X = n) is
// above.
std::int64_t UpperEnd(const Parameters& d, extended limit)
{
    const auto within = [&](std::int64_t g) {
        return g > d.n || CompareRange(d, g, d.n, limit, "P(X >= "_cp1252 + Cp(g) + ")") <= 0;
    };
    return SmallestWhere(1, std::int64_t{d.n} + 1, Guess(d.n, d.p, static_cast<double>(limit), false) + 1,
                         within);
}

// The probability of k <= lower or k >= upper (two disjoint ranges), proven;
// the exact value where both ranges have one and their sum is exact.
Probability BothTails(const Parameters& d, std::int64_t lower, std::int64_t upper)
{
    const bounded::Value sum =
        bounded::Add(questions::DiscreteRange(d, 0, lower), questions::DiscreteRange(d, upper, d.n));
    return questions::ProvenProbability(sum, [&]() -> std::optional<quad> {
        const auto a = questions::ExactDiscreteRange(d, 0, lower);
        const auto b = questions::ExactDiscreteRange(d, upper, d.n);
        if (!a || !b) return std::nullopt;
        // The sum is exact where its rounding error (two-sum) is 0.
        const quad s = *a + *b;
        const quad bb = s - *a;
        if ((*a - (s - bb)) + (*b - bb) != 0) return std::nullopt;
        return s;
    });
}

Probability Range(const Parameters& d, std::int64_t a, std::int64_t b)
{
    return questions::ProvenProbability(questions::DiscreteRange(d, a, b),
                                        [&] { return questions::ExactDiscreteRange(d, a, b); });
}

std::string AtP(extended p)
{
    return " | p = " + RealText(p) + ")";
}

}  // namespace

TestAnswer AnswerSignificanceTest(const SignificanceTest& test)
{
    const FloatingPointScope floatingPoint;
    Check(test);
    const std::int32_t n = test.n;
    const Parameters d0 = questions::Binomial(n, test.p0);
    TestAnswer answer;
    answer.upperEnd = std::int64_t{n} + 1;

    // 1. The boundaries, each side with its share of α.
    const bool two = test.side == TestSide::TwoSided;
    const extended share = two ? test.alpha / 2 : test.alpha;
    const std::string shareName = two ? "α/2" : "α";
    if (test.side != TestSide::Right) answer.lowerEnd = LowerEnd(d0, share);
    if (test.side != TestSide::Left) answer.upperEnd = UpperEnd(d0, share);

    // 2. The regions.
    const std::int64_t lo = answer.lowerEnd, up = answer.upperEnd;
    std::string rejection;
    if (lo >= 0) rejection = IntegerSetText(0, lo);
    if (up <= n) rejection += (rejection.empty() ? "" : " ∪ ") + IntegerSetText(up, n);
    if (rejection.empty()) rejection = "∅";
    answer.lines.push_back({"Ablehnungsbereich", rejection});
    answer.lines.push_back({"Annahmebereich", IntegerSetText(lo + 1, up - 1)});
    if (test.side != TestSide::Right)
        answer.lines.push_back({"linke Grenze g (größtes g mit P(X ≤ g) ≤ " + shareName + ")",
                                lo >= 0 ? WholeText(lo) : "keine, schon P(X = 0) > " + shareName});
    if (test.side != TestSide::Left)
        answer.lines.push_back({"rechte Grenze g (kleinstes g mit P(X ≥ g) ≤ " + shareName + ")",
                                up <= n ? WholeText(up) : "keine, schon P(X = n) > " + shareName});

    // 3. The error of the first kind: each side's probability under p₀,
    // and their sum.
    if (test.side != TestSide::Right) {
        answer.lowerTail = Range(d0, 0, lo);
        if (lo >= 0)
            answer.lines.push_back(
                {"P(X ≤ " + WholeText(lo) + AtP(test.p0), ProbabilityText(*answer.lowerTail)});
    }
    if (test.side != TestSide::Left) {
        answer.upperTail = Range(d0, up, n);
        if (up <= n)
            answer.lines.push_back(
                {"P(X ≥ " + WholeText(up) + AtP(test.p0), ProbabilityText(*answer.upperTail)});
    }
    answer.firstKind =
        two ? BothTails(d0, lo, up) : *(answer.lowerTail ? answer.lowerTail : answer.upperTail);
    answer.lines.push_back({"Fehler 1. Art (tatsächlich, höchstens α)", ProbabilityText(answer.firstKind)});

    // 4. With a true p₁: the acceptance region's probability under it, and
    // the rejection region's (each summed directly, neither as 1 minus the
    // other).
    if (test.p1) {
        const Parameters d1 = questions::Binomial(n, *test.p1);
        answer.secondKind = Range(d1, lo + 1, up - 1);
        answer.power = BothTails(d1, lo, up);
        answer.lines.push_back(
            {"Fehler 2. Art β = P(" + WholeText(lo + 1) + " ≤ X ≤ " + WholeText(up - 1) + AtP(*test.p1),
             ProbabilityText(*answer.secondKind)});
        answer.lines.push_back({"Macht 1 − β", ProbabilityText(*answer.power)});
    }
    answer.chart = {
        d0, TaskChart::Shade::Tails, lo, up,
        "Ablehnungsbereich " + rejection + ", Fehler 1. Art " + ProbabilityText(answer.firstKind)};
    return answer;
}

}  // namespace kalmira::tasks
