// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/confidence_interval.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/run_control.h"
#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "questions/continuous_ranges.h"
#include "questions/discrete_ranges.h"
#include "questions/proven_probability.h"
#include "tasks/decided.h"
#include "tasks/moments.h"
#include "x87/fpu_setting.h"

namespace kalmira::tasks {

namespace {

using bounded::kU;
using bounded::quad;

[[noreturn]] void Refuse(const std::string& message)
{
    throw questions::QuestionError(message);
}

void Check(const ConfidenceTask& t)
{
    if (t.n < 1) Refuse("n muss mindestens 1 sein, ist aber " + GanzAlsText(t.n));
    if (t.k < 0 || t.k > t.n)
        Refuse("k muss zwischen 0 und n=" + GanzAlsText(t.n) + " liegen, ist aber " + GanzAlsText(t.k));
    if (!(t.gamma > 0.0L && t.gamma < 1.0L))
        Refuse("gamma muss größer als 0 und kleiner als 1 sein, ist aber "_cp1252 + ReellKurzText(t.gamma));
}

const char kNotProven[] =
    "Die Grenze des Konfidenzintervalls liegt zu nahe an einer Rundungsgrenze, um ihre 12 Stellen sicher "
    "anzugeben";

// The sign of P(a <= X <= b) - target under p, proven; the exact sum where
// the bound does not decide; nothing where neither does.
std::optional<int> SignAt(std::int32_t n, extended p, std::int64_t a, std::int64_t b, quad target)
{
    const questions::Parameters d = questions::Binomial(n, p);
    const bounded::Value v = questions::DiscreteRange(d, a, b);
    ClearFaultFlags();
    bool decided = false;
    const int sign = CompareBounded(v, target, decided);
    if (decided) return sign;
    if (const auto exact = questions::ExactDiscreteRange(d, a, b))
        return *exact < target ? -1 : *exact > target ? 1 : 0;
    return std::nullopt;
}

// The root of an increasing condition by halving [lo, hi] (sign(lo) < 0 <
// sign(hi)) until both ends give the same 12-digit text, which is then the
// root's (the texts are monotone in the value).
extended Halving(extended lo, extended hi, const std::function<std::optional<int>(extended)>& sign)
{
    for (;;) {
        PollCancel();
        if (ReellAlsText(lo, 12, 11) == ReellAlsText(hi, 12, 11)) return lo;
        const extended mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) Refuse(kNotProven);
        const std::optional<int> s = sign(mid);
        if (!s) Refuse(kNotProven);
        if (*s == 0) return mid;
        (*s < 0 ? lo : hi) = mid;
    }
}

// The root of value(p) = target by the secant method on the plain values
// (no proof: only to put a narrow bracket around it), from the guess.
extended SecantRoot(extended guess, const std::function<extended(extended)>& value, extended target)
{
    extended x0 = guess, x1 = guess + std::min(guess, 1 - guess) * 1e-3L;
    extended f0 = value(x0) - target, f1 = value(x1) - target;
    for (int i = 0; i < 30 && f1 != f0; ++i) {
        PollCancel();
        const extended x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        if (!(x2 > 0 && x2 < 1)) break;
        x0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = value(x1) - target;
        if (std::fabs(x1 - x0) <= 1e-16L * x1) break;
    }
    ClearFaultFlags();
    return x1 > 0 && x1 < 1 ? x1 : guess;
}

// A bracket around an estimate of the root, relatively `width` wide at
// first and widened until its ends' signs are proven, else the whole
// [0, 1].
void Bracket(extended guess, extended width, const std::function<std::optional<int>(extended)>& sign,
             extended& lo, extended& hi)
{
    for (extended w = width * guess; w < 1; w *= 64) {
        const extended a = std::max(0.0L, guess - w);
        const extended b = std::min(1.0L, guess + w);
        const std::optional<int> sa = a > 0 ? sign(a) : std::optional<int>(-1);
        if (!sa || *sa >= 0) continue;
        const std::optional<int> sb = b < 1 ? sign(b) : std::optional<int>(1);
        if (!sb || *sb <= 0) continue;
        lo = a;
        hi = b;
        return;
    }
    lo = 0;
    hi = 1;
}

struct SigmaRuleEnds {
    quad lower, upper;
};

// The roots of (n + c²) p² − (2k + c²) p + k²/n = 0: the upper one as
// (k + c²/2 + c √(k (n − k)/n + c²/4)) / (n + c²), a sum of positive
// terms; the lower one as their product k² / (n (n + c²)) divided by the
// upper, so that nothing cancels. Each a handful of quad roundings (with
// the root's 4u, below 20u): 64u is what the texts are proven with.
SigmaRuleEnds SigmaRule(std::int32_t n, std::int32_t k, extended c)
{
    const quad qn = n, qk = k, qc = c;
    const quad c2 = qc * qc;
    const quad denominator = qn + c2;
    const quad spread = static_cast<quad>(std::int64_t{k} * (std::int64_t{n} - k)) / qn + c2 / 4;
    const quad upper = (qk + c2 / 2 + qc * QuadSqrt(spread)) / denominator;
    const quad lower = k == 0 ? quad(0) : static_cast<quad>(std::int64_t{k} * k) / (qn * denominator) / upper;
    return {lower, upper};
}

std::string IntervalText(const Interval& i)
{
    return "[" + ProbabilityText(i.lower) + "; " + ProbabilityText(i.upper) + "]";
}

questions::Probability Exactly(extended v)
{
    return {ReellAlsText(v, 12, 11), static_cast<double>(v)};
}

}  // namespace

ConfidenceAnswer AnswerConfidence(const ConfidenceTask& task)
{
    const FloatingPointScope floatingPoint;
    Check(task);
    const std::int32_t n = task.n, k = task.k;
    ConfidenceAnswer answer;

    // 1. The sigma rule's c and interval (also the guess for the exact one).
    answer.c = questions::ContinuousQuantile(questions::Normal(0.0L, 1.0L), (1.0L + task.gamma) / 2);
    const SigmaRuleEnds rule = SigmaRule(n, k, answer.c);
    const double rel = 64 * kU;
    answer.sigmaRule.lower = questions::ProvenProbability({bounded::FromQuad(rule.lower).value, rel});
    answer.sigmaRule.upper = questions::ProvenProbability({bounded::FromQuad(rule.upper).value, rel});

    // 2. Clopper–Pearson: each tail's probability (1 − γ)/2 (exact in quad
    // for γ >= 2^-49).
    // Each end: the secant method on the plain values finds it within a
    // few units of 10^-16, a bracket of 10^-13 around that is proven, and
    // halving narrows it to the 12 digits: a dozen sums instead of the
    // sixty that halving all of [0, 1] would take.
    const quad target = (1 - static_cast<quad>(task.gamma)) / 2;
    const auto valueAt = [&](extended p, std::int64_t a, std::int64_t b) {
        return static_cast<extended>(
            bounded::ToDouble(questions::DiscreteRange(questions::Binomial(n, p), a, b).value));
    };
    const extended tail = static_cast<extended>(target);
    if (k == 0) {
        answer.clopperPearson.lower = Exactly(0.0L);
    } else {
        // P(X >= k) grows with p.
        const auto sign = [&](extended p) { return SignAt(n, p, k, n, target); };
        const extended root = SecantRoot(
            static_cast<extended>(rule.lower), [&](extended p) { return valueAt(p, k, n); }, tail);
        extended lo = 0, hi = 1;
        Bracket(root, 1e-13L, sign, lo, hi);
        answer.clopperPearson.lower = Exactly(Halving(lo, hi, sign));
    }
    if (k == n) {
        answer.clopperPearson.upper = Exactly(1.0L);
    } else {
        // P(X <= k) falls as p grows: its negative sign grows.
        const auto sign = [&](extended p) -> std::optional<int> {
            const std::optional<int> s = SignAt(n, p, 0, k, target);
            if (!s) return std::nullopt;
            return -*s;
        };
        const extended root = SecantRoot(
            static_cast<extended>(rule.upper), [&](extended p) { return valueAt(p, 0, k); }, tail);
        extended lo = 0, hi = 1;
        Bracket(root, 1e-13L, sign, lo, hi);
        answer.clopperPearson.upper = Exactly(Halving(lo, hi, sign));
    }

    // 3. The lines.
    const std::string gamma = RealText(task.gamma);
    answer.lines.push_back(
        {"Schätzwert h = k/n", ProbabilityText(questions::ProvenProbability(
                                   {bounded::FromQuad(static_cast<quad>(k) / static_cast<quad>(n)).value,
                                    kU * bounded::kBoundSlack}))});
    answer.lines.push_back({"Konfidenzintervall nach Clopper-Pearson (exakt, γ = " + gamma + ")",
                            IntervalText(answer.clopperPearson)});
    answer.lines.push_back({"c mit 2Φ(c) − 1 = γ", RealText(answer.c)});
    answer.lines.push_back({"Konfidenzintervall aus der Sigma-Regel |h − p| ≤ c·√(p·(1 − p)/n)",
                            IntervalText(answer.sigmaRule)});
    // The chart: the distribution at the estimate h, for orientation.
    answer.chart = {questions::Binomial(n, static_cast<extended>(k) / n), TaskChart::Shade::None, 0, -1,
                    "Clopper-Pearson " + IntervalText(answer.clopperPearson)};
    return answer;
}

}  // namespace kalmira::tasks
