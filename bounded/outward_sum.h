// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sum of terms walked outward from the mode of a log-concave
// distribution by their ratios, in the wide arithmetic (bounded/wide.h),
// with its proven bound: what the accurate sums and the questions' ranges
// are built from.

#include <cstdint>

#include "bounded/wide.h"
#include "common/run_control.h"

namespace kalmira::bounded {

// t_i = 1, t_j for j = i + step, i + 2 step, ... up to `end` by the ratios
// ratio(j) = t_{j + step} / t_j, which fall monotonically along the way (all
// uses go away from the mode of a log-concave distribution), each computed
// within ratioRel. Stops where the rest is provably below 10^-30 of the sum:
// once a ratio r < 1, every later one is at most r and the rest at most
// t r / (1 - r) (counted twice for the rounding of r). Term j steps out
// carries j (ratioRel + u) relative error (its j ratios and j products), the
// in-order sum of positive terms steps * u of the sum. A run longer than
// kMaxSteps gives up (never reached within the parameter ranges: at most
// about 12 deviations of the distribution, below 10^6 steps). A run that is
// asked to stop stops between two terms (PollCancelEvery).
struct Walk {
    quad sum;
    double rel;
};
inline constexpr std::int64_t kMaxSteps = 50'000'000;

template <class Ratio>
Walk SumOutward(std::int64_t i, std::int64_t end, int step, double ratioRel, const Ratio& ratio)
{
    const quad tolerance = quad(1e-30);
    quad s = 1, t = 1;
    std::int64_t steps = 0;
    double truncation = 0;
    std::uint64_t polls = 0;
    while (i != end) {
        PollCancelEvery(polls);
        const quad r = ratio(i);
        // The rest is bounded only every 16th step (it costs as much as the
        // step itself; the bound holds wherever it is taken, a later stop
        // only adds terms), and at every step where r < 10^-3, so that no
        // term formed after a missed stop can fall out of the quad's normal
        // range (15 such steps lose at most 10^-45 against the stopping
        // term, itself at least 10^-30 of the sum times (1 - r) / r).
        if (r < 1 && ((steps & 15) == 0 || r < quad(1e-3))) {
            const quad rest = t * r / (1 - r);
            if (rest <= tolerance * s) {
                truncation = 2 * Mag(rest / s);
                break;
            }
        }
        t *= r;
        s += t;
        i += step;
        if (++steps > kMaxSteps) return {s, kInf};
    }
    const double n = static_cast<double>(steps);
    return {s, (n * (ratioRel + kU) + n * kU) * 1.01 + truncation};
}

}  // namespace kalmira::bounded
