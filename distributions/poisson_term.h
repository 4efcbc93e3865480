// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of PoissonVert's (e^(-mu) * mu^k) / k! shared by PoissonVert and
// the cumulative kernel, so that both give the same bits.

#include <cstdint>

#include "distributions/scaled_product.h"
#include "x87/extended.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

// From this mu on the term is 0 without computing it: e^(-mu) is below
// 2^(-1.44 * 2^32), mu^k below 2^(16384 * 1754) and k! at least 1, so the
// value is far below half the smallest denormal. Below it, e^(-mu)'s binary
// exponent fits easily in 64 bits.
inline constexpr extended kPoissonNegligibleMu = 0x1p32L;

// The arithmetic as plain extended values, for a refused factorial (f = 0):
// the box has been shown and the division by that 0 raises as it always has.
inline extended PoissonPlain(std::int32_t k, extended mu, extended f)
{
    const extended w = Power(mu, static_cast<extended>(k));
    const extended g = Exp(-mu);
    return Checked::Div(Checked::Mul(g, w), f);
}

// e^(-mu) as Exp computes it, without the final scaling, for |mu| < 2^32
// (so that the whole exponent u is far below 2^63).
inline ScaledProduct ScaledExpMinus(extended mu)
{
    const ExpParts parts = ExpSplit(-mu);
    return Normalized({parts.g, WholeNumber(parts.u)});
}

// mu^k by Power's cases and binary method, as a scaled product (k >= 0).
inline ScaledProduct ScaledPower(extended mu, std::int32_t k)
{
    if (k == 0) return {1.0L, 0};
    if (mu == 0.0L) return {0.0L, 0};
    return ScaledIntPower(mu, static_cast<std::uint32_t>(k));
}

// (g * w) / f, each operation rounded once as the plain one would be.
inline ScaledProduct PoissonQuotient(ScaledProduct g, ScaledProduct w, extended f)
{
    return Over(Times(g, w), Split(f));
}

}  // namespace kalmira
