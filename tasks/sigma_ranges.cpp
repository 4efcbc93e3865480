// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/sigma_ranges.h"

#include <algorithm>
#include <cmath>

#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "questions/proven_probability.h"
#include "tasks/exact_decimal.h"
#include "tasks/moments.h"
#include "x87/fpu_setting.h"

namespace kalmira::tasks {

namespace {

[[noreturn]] void Refuse(const std::string& message)
{
    throw questions::QuestionError(message);
}

void Check(const SigmaRange& r)
{
    if (r.n < 1) Refuse("n muss mindestens 1 sein, ist aber " + GanzAlsText(r.n));
    if (!(r.p >= 0.0L && r.p <= 1.0L))
        Refuse("p muss zwischen 0 und 1 liegen, ist aber " + ReellKurzText(r.p));
    if (!(r.c > 0.0L && r.c <= 100.0L))
        Refuse("c muss größer als 0 und höchstens 100 sein, ist aber "_cp1252 + ReellKurzText(r.c));
}

// (k − n p)² ≤ c² n p (1 − p) with p = P / 10^a and c = C / 10^b, times
// 10^(2a + 2b): (k 10^a − n P)² 10^(2b) ≤ C² n P (10^a − P).
class ExactInside {
public:
    ExactInside(std::int32_t n, extended p, extended c) : n(n)
    {
        const DecimalFraction dp = TypedDecimal(p), dc = TypedDecimal(c);
        P = dp.digits;
        D = BigUnsigned::PowerOfTen(dp.scale);
        const BigUnsigned nn(static_cast<std::uint64_t>(n));
        nP = nn * P;
        E2 = BigUnsigned::PowerOfTen(2 * dc.scale);
        radius = dc.digits * dc.digits * nP * (D - P);
        variance = nP * (D - P);
    }

    bool Inside(std::int64_t k) const
    {
        const BigUnsigned kD = BigUnsigned(static_cast<std::uint64_t>(k)) * D;
        const BigUnsigned distance = Compare(kD, nP) >= 0 ? kD - nP : nP - kD;
        return Compare(distance * distance * E2, radius) <= 0;
    }

    // σ > 3: n P (10^a − P) > 9 · 10^(2a).
    bool Laplace() const { return Compare(variance, BigUnsigned(9) * D * D) > 0; }

private:
    std::int32_t n;
    BigUnsigned P, D, nP, E2, radius, variance;
};

}  // namespace

SigmaRangeAnswer AnswerSigmaRange(const SigmaRange& range)
{
    const FloatingPointScope floatingPoint;
    Check(range);
    const ExactInside exact(range.n, range.p, range.c);
    const Moments m = BinomialMoments(range.n, range.p);

    // 1. The ends: from the double estimate of μ ± cσ, moved by single
    // steps until the exact test agrees. k is inside when it lies between
    // them, so the first is the smallest k >= 0 inside and the last the
    // largest k <= n (an empty range where μ ± cσ holds no integer).
    const double mean = static_cast<double>(m.meanNearest);
    const double radius = static_cast<double>(range.c) * static_cast<double>(m.deviationNearest);
    const auto clampK = [&](double x) {
        return static_cast<std::int64_t>(std::clamp(x, 0.0, static_cast<double>(range.n)));
    };
    const std::int64_t centre = clampK(std::round(mean));
    SigmaRangeAnswer answer;
    std::int64_t first = clampK(std::ceil(mean - radius));
    std::int64_t last = clampK(std::floor(mean + radius));
    if (!exact.Inside(centre) && !exact.Inside(std::min<std::int64_t>(centre + 1, range.n)) &&
        !exact.Inside(std::max<std::int64_t>(centre - 1, 0))) {
        // No integer within cσ of μ: the nearest integers are outside.
        first = 1;
        last = 0;
    } else {
        while (first > 0 && exact.Inside(first - 1)) --first;
        while (!exact.Inside(first)) ++first;
        while (last < range.n && exact.Inside(last + 1)) ++last;
        while (!exact.Inside(last)) --last;
    }
    answer.first = first;
    answer.last = last;

    // 2. The probabilities: the exact one of the integers inside, and the
    // normal approximation's 2Φ(c) − 1, both proven.
    answer.exact = first <= last
                       ? questions::Interval(questions::Binomial(range.n, range.p),
                                             static_cast<extended>(first), static_cast<extended>(last))
                       : questions::Probability{ReellAlsText(0.0L, 12, 11), 0.0};
    answer.approximate = questions::Interval(questions::Normal(0.0L, 1.0L), -range.c, range.c);
    answer.laplace = exact.Laplace();

    // 3. The lines.
    const std::string c = RealText(range.c);
    answer.lines.push_back({"μ = n·p", ProbabilityText(questions::ProvenProbability(m.mean))});
    answer.lines.push_back(
        {"σ = √(n·p·(1 − p))", ProbabilityText(questions::ProvenProbability(m.deviation))});
    answer.lines.push_back({"Werte k mit μ − " + c + "σ ≤ k ≤ μ + " + c + "σ", IntegerSetText(first, last)});
    answer.lines.push_back({first <= last ? "P(" + WholeText(first) + " ≤ X ≤ " + WholeText(last) + ")"
                                          : std::string("P(X in ∅)"),
                            ProbabilityText(answer.exact)});
    answer.lines.push_back({"Näherung 2Φ(" + c + ") − 1", ProbabilityText(answer.approximate)});
    answer.lines.push_back({"Laplace-Bedingung σ > 3", answer.laplace ? "erfüllt" : "nicht erfüllt"});
    answer.chart = {
        questions::Binomial(range.n, range.p), TaskChart::Shade::Interval, first, last,
        "μ ± " + c + "σ: " + IntegerSetText(first, last) + ", P = " + ProbabilityText(answer.exact)};
    return answer;
}

}  // namespace kalmira::tasks
