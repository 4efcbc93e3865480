// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/decided.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/run_control.h"
#include "encoding/cp1252_literal.h"
#include "questions/discrete_ranges.h"
#include "x87/fpu_setting.h"

namespace kalmira::tasks {

using bounded::quad;
using bounded::Value;
using bounded::Wide;

int CompareBounded(const Value& value, quad limit, bool& decided)
{
    decided = true;
    const Wide target = bounded::FromQuad(limit).value;
    // A negligible value lies below 2^(-2^40), far below every limit an
    // extended can hold.
    if (bounded::IsNegligible(value)) return limit > 0 ? -1 : 0;
    if (value.relError < 1) {
        // The ends of the bound, widened by a few roundings of their own
        // products (2^-110 against the quad's 2^-113).
        const quad r = value.relError;
        const Wide low = bounded::Normalized(value.value.m * (1 - r) * (1 - quad(0x1p-110)), value.value.e);
        const Wide high = bounded::Normalized(value.value.m * (1 + r) * (1 + quad(0x1p-110)), value.value.e);
        if (bounded::Compare(low, target) > 0) return 1;
        if (bounded::Compare(high, target) < 0) return -1;
    }
    decided = false;
    return 0;
}

int CompareRange(const questions::Parameters& parameters, std::int64_t a, std::int64_t b, extended limit,
                 const std::string& what)
{
    const Value value = questions::DiscreteRange(parameters, a, b);
    // The wide arithmetic may leave x87 flags behind that are no fault of
    // the answer (as in the questions' own proofs).
    ClearFaultFlags();
    bool decided = false;
    const int sign = CompareBounded(value, static_cast<quad>(limit), decided);
    if (decided) return sign;
    if (const std::optional<quad> exact = questions::ExactDiscreteRange(parameters, a, b)) {
        const quad l = limit;
        return *exact < l ? -1 : *exact > l ? 1 : 0;
    }
    throw questions::QuestionError(
        what + " liegt zu nahe an der Grenze, um sicher zu entscheiden, auf welcher Seite es liegt"_cp1252);
}

std::int64_t SmallestWhere(std::int64_t low, std::int64_t high, std::int64_t guess,
                           const std::function<bool(std::int64_t)>& holds)
{
    std::int64_t lo = low, hi = high;
    guess = std::clamp(guess, low, high);
    // Bracket the answer in (lo - 1, hi] by steps that double away from
    // the guess.
    if (holds(guess)) {
        hi = guess;
        for (std::int64_t step = 1; hi - step >= lo; step *= 2) {
            PollCancel();
            if (!holds(hi - step)) {
                lo = hi - step + 1;
                break;
            }
            hi -= step;
        }
    } else {
        lo = guess + 1;
        for (std::int64_t step = 1; lo - 1 + step < hi; step *= 2) {
            PollCancel();
            if (holds(lo - 1 + step)) {
                hi = lo - 1 + step;
                break;
            }
            lo = lo + step;
        }
    }
    while (lo < hi) {
        PollCancel();
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (holds(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

double NormalQuantileGuess(double q)
{
    // Halving on the double erfc: P(Z > z) = 1 - q.
    const double tail = q < 0.5 ? q : 1 - q;
    double a = 0, b = 40;
    for (int i = 0; i < 60; ++i) {
        const double mid = (a + b) / 2;
        (0.5 * std::erfc(mid / std::sqrt(2.0)) > tail ? a : b) = mid;
    }
    return q < 0.5 ? -a : a;
}

}  // namespace kalmira::tasks
