// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/hypergeometric_refusals.h"

#include <algorithm>
#include <array>
#include <limits>

#include "distributions/count_arithmetic.h"

namespace kalmira {

HypRefusal HypGeoRefusal(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    if (M < k) return HypRefusal::MBelowK;
    if (WrapSub(NGr, M) < WrapSub(n, k)) return HypRefusal::RestBelowNMinusK;
    if (n > NGr) return HypRefusal::NAboveNGr;
    return HypRefusal::None;
}

std::int64_t EndOfSameRefusal(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int64_t i,
                              std::int64_t last)
{
    // Over the terms 0 .. 2^31 - 1 the three conditions can change only at a
    // few points: M < j from j = M + 1 on; n - j, wrapped to 32 bits, falls by
    // one per term except once, where it wraps from -2^31 to 2^31 - 1 (after
    // j = n + 2^31), so NGr - M < n - j changes where n - j passes NGr - M on
    // either side of the wrap; n > NGr never changes. Between two such points
    // every term has the same refusal, so looking at the points suffices.
    constexpr std::int64_t kWrap = std::int64_t{1} << 32;
    const std::int64_t rest = WrapSub(NGr, M);
    const std::int64_t afterWrap = std::int64_t{n} - std::numeric_limits<std::int32_t>::min() + 1;
    std::array<std::int64_t, 4> changes{std::int64_t{M} + 1, std::int64_t{n} - rest, afterWrap,
                                        std::int64_t{n} + kWrap - rest};
    std::sort(changes.begin(), changes.end());
    const HypRefusal first = HypGeoRefusal(n, NGr, M, static_cast<std::int32_t>(i));
    for (const std::int64_t j : changes) {
        if (j <= i || j > last) continue;
        if (HypGeoRefusal(n, NGr, M, static_cast<std::int32_t>(j)) != first) return j - 1;
    }
    return last;
}

}  // namespace kalmira
