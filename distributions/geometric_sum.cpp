// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "distributions/UDiskrVerteilungen.h"
#include "distributions/cumulative_sums.h"
#include "distributions/parameter_domains.h"
#include "distributions/power_tables.h"
#include "distributions/term_engine.h"
#include "x87/fpu_setting.h"

namespace kalmira {

extended FastGeoVertSumme(std::int32_t k, extended p)
{
    if (k <= 0) return 0.0L;
    const auto plain = [&](std::int64_t i) { return GeoVert(static_cast<std::int32_t>(i), p); };
    // The plain GeoVert forms 1 - p afresh in every term; it is the same value
    // each time and cannot fault for a finite p.
    const bool finite = std::isfinite(p);
    const extended q = finite ? 1.0L - p : 0.0L;
    const PowerTables powers(q);
    return SumInOrder(1, k, 8.0, [&](std::int64_t a, std::int64_t b, Block& block) {
        // Term i is (1 - p)^(i - 1) * p; runs of 256 exponents share their
        // high bits.
        for (std::int64_t run = a; run < b;) {
            const auto m = static_cast<std::uint32_t>(run - 1);
            const std::int64_t end = std::min<std::int64_t>(b, run + (256 - (m & 0xFF)));
            const auto lastM = static_cast<std::uint32_t>(end - 2);
            if (finite && powers.Covers(static_cast<std::int32_t>(lastM))) {
                ClearFaultFlags();
                powers.Powers(m, lastM, [&](std::uint32_t mm, extended w) { block.Value(mm + 1, w * p); });
                if (!FaultedSoFar()) {
                    run = end;
                    continue;
                }
            }
            for (std::int64_t i = run; i < end; ++i) block.Store(i, Captured([&] { return plain(i); }));
            run = end;
        }
    });
}

extended plain::GeoVertSumme(std::int32_t k, extended p)
{
    // A refused p shows its box once for the whole sum.
    if (RefusesGeoP(p)) return 0.0L;
    extended s = 0.0L;
    for (std::int64_t i = 1; i <= k; ++i) s = Checked::Add(s, GeoVert(static_cast<std::int32_t>(i), p));
    return s;
}

}  // namespace kalmira
