// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/UKombinatorikTools.h"

#include "common/meldung.h"
#include "distributions/count_arithmetic.h"
#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

namespace {

// The guard: refuses only when the rounded sum exceeds the limit; equality
// passes.
bool ProductTooLarge(extended a, extended b)
{
    return Checked::Add(Log10(a), Log10(b)) > Log10Grenze;
}

}  // namespace

extended Fakultaet(std::int32_t n, bool& ok)
{
    // 1. 0! and 1! are 1.
    ok = true;
    if (n < 2) return 1.0L;
    // 2. The test comes before every multiplication.
    extended r = 1.0L;
    for (std::int64_t i = 2; i <= n; ++i) {
        const auto factor = static_cast<extended>(i);
        if (ProductTooLarge(r, factor)) {
            Meldung(ReellKurzText(static_cast<extended>(n)) + "! zu groß für extended"_cp1252);
            ok = false;
            return 0.0L;
        }
        r = Checked::Mul(r, factor);
    }
    // 3. The product.
    return r;
}

extended BinomKoeff(std::int32_t n, std::int32_t k, bool& ok)
{
    // 1. Assume the coefficient can be formed.
    ok = true;
    // 2. Silent refusal outside 0 <= k <= n.
    if (k > n || k < 0) {
        ok = false;
        return 0.0L;
    }
    // 3. The smaller half, in exact integers: 2k may not fit in 32 bits.
    if (std::int64_t{n} < 2 * std::int64_t{k}) k = n - k;
    // 4. C(n, 0) = 1 and C(n, 1) = n need no pass.
    if (k == 0) return 1.0L;
    if (k == 1) return static_cast<extended>(n);
    // 5. After the pass for i, v = C(n - k + i, i).
    const std::int32_t nMinusK = WrapSub(n, k);
    extended v = static_cast<extended>(WrapAdd(nMinusK, 1));
    // 6. Bound the product before the division.
    for (std::int64_t i = 2; i <= k; ++i) {
        const auto factor = static_cast<extended>(WrapAdd(nMinusK, static_cast<std::int32_t>(i)));
        if (ProductTooLarge(v, factor)) {
            Meldung(ReellKurzText(static_cast<extended>(n)) + " über "_cp1252 +
                    ReellKurzText(static_cast<extended>(k)) + " zu groß für extended"_cp1252);
            ok = false;
            return 0.0L;
        }
        v = Checked::Mul(v, factor);
        v = Checked::Div(v, static_cast<extended>(i));
    }
    // 7. The coefficient.
    return v;
}

}  // namespace kalmira
