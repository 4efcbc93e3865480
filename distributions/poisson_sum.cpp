// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <optional>
#include <vector>

#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/cumulative_sums.h"
#include "distributions/kernel_support.h"
#include "distributions/parameter_domains.h"
#include "distributions/poisson_term.h"
#include "distributions/power_tables.h"
#include "distributions/term_engine.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

extended FastPoissonVertSumme(std::int32_t k, extended mu)
{
    if (k < 0) return 0.0L;
    const auto plain = [&](std::int64_t i) { return PoissonVert(static_cast<std::int32_t>(i), mu); };

    // Fakultaet(i) multiplies 2, 3, ..., i into 1 with the same guard before
    // every factor, so its partial products and guard decisions are the same
    // for every i: i! is the i-th of them, and once the guard refuses a factor
    // it refuses it for every larger i.
    std::vector<extended> factorial{1.0L, 1.0L};
    std::int64_t refusedFrom = -1;
    for (std::int64_t j = 2; j <= k; ++j) {
        const extended r = factorial.back();
        const auto factor = static_cast<extended>(j);
        if (!(r < kGuardSafe) && Checked::Add(Log10(r), Log10(factor)) > Log10Grenze) {
            refusedFrom = j;
            break;
        }
        factorial.push_back(Checked::Mul(r, factor));
    }
    // A refused factorial is a box followed by a division by 0: that term
    // ends the sum, and nothing after it is ever reached.
    const std::int64_t last = refusedFrom >= 0 ? refusedFrom : k;

    // e^(-mu) is the same in every term; below kPoissonNegligibleMu it
    // cannot fault, and from there on the plain function is quick.
    const bool fast = std::fabs(mu) < kPoissonNegligibleMu;
    const ScaledProduct g = fast ? ScaledExpMinus(mu) : ScaledProduct{};
    const ScaledPowerTables powers(fast && mu != 0.0L ? mu : 1.0L);
    return SumInOrder(0, last, 12.0, [&](std::int64_t a, std::int64_t b, Block& block) {
        ChunkedTerms(
            a, b, block,
            [&](std::int64_t i) -> std::optional<extended> {
                if (!fast || i == refusedFrom) return std::nullopt;
                const auto m = static_cast<std::int32_t>(i);
                // ScaledPower's own cases for m = 0 and the base 0.
                const ScaledProduct w =
                    m == 0 || mu == 0.0L ? ScaledPower(mu, m) : powers.Power(static_cast<std::uint32_t>(m));
                return RoundedValue<Unchecked>(PoissonQuotient(g, w, factorial[static_cast<std::size_t>(i)]));
            },
            plain);
    });
}

extended plain::PoissonVertSumme(std::int32_t k, extended mu)
{
    // A refused mean shows its box once for the whole sum.
    if (RefusesPoissonMu(mu)) return 0.0L;
    extended s = 0.0L;
    for (std::int64_t i = 0; i <= k; ++i) s = Checked::Add(s, PoissonVert(static_cast<std::int32_t>(i), mu));
    return s;
}

}  // namespace kalmira
