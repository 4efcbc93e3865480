// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/parameter_domains.h"
#include "kernels/cumulative_sums.h"
#include "kernels/power_tables.h"
#include "kernels/term_engine.h"
#include "x87/fpu_setting.h"

namespace kalmira {

extended FastGeoVertSumme(std::int32_t k, extended p)
{
    if (k <= 0) return 0.0L;
    const auto plain = [&](std::int64_t i) { return GeoVert(static_cast<std::int32_t>(i), p); };
    // Term i is (1 - p)^(i - 1) * p. GeoVert forms 1 - p afresh in every term;
    // it is the same value each time. For p in [0, 1] the powers come from the
    // tables, and no operation of a term can fault (every product stays within
    // [0, 1]). Any other p (refused by every term, or not a number) makes the
    // tables unusable, as does a table without memory, and the terms are
    // GeoVert's own.
    const bool inDomain = p >= 0.0L && p <= 1.0L;
    const PowerTables powers(inDomain ? 1.0L - p : -1.0L, static_cast<std::uint32_t>(k - 1));
    return SumInOrder(1, k, 8.0, [&](std::int64_t a, std::int64_t b, Block& block) {
        if (!powers.Usable()) {
            for (std::int64_t i = a; i < b; ++i) block.Store(i, Captured([&] { return plain(i); }));
            return;
        }
        powers.PowersTimes(static_cast<std::uint32_t>(a - 1), static_cast<std::size_t>(b - a), p,
                           block.values.data() + (a - block.from));
    });
}

}  // namespace kalmira
