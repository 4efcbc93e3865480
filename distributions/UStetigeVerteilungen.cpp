// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/UStetigeVerteilungen.h"

#include <cmath>

#include "distributions/primitives.h"
#include "numbertext/fpu_setting.h"

namespace kalmira {

namespace {
constexpr extended kTwoPi = 6.283185307179586477L;
constexpr extended kErfcOffset = 1.26551223L;
constexpr extended kErfcFirst = 0.17087277L;
// The further coefficients in the order the evaluation adds them.
constexpr extended kErfcFurther[8] = {-0.82215223L, 1.48851587L, -1.13520398L, 0.27886807L,
                                      -0.18628806L, 0.09678418L, 0.37409196L, 1.00002368L};
}  // namespace

extended NormalVertDichte(extended x, extended mu, extended sigma)
{
    const extended z = Checked::Div(Checked::Sub(x, mu), sigma);
    const extended t = Checked::Div(Checked::Mul(-z, z), 2.0L);
    const extended d = Checked::Div(Exp(t), sigma);
    return Checked::Div(d, Sqrt(kTwoPi));
}

extended NormalVertPhi(extended x, extended mu, extended sigma)
{
    return StdNormalPhi(Checked::Div(Checked::Sub(x, mu), sigma));
}

extended StdNormalPhi(extended z)
{
    const extended erf = GaussFehlerFkt(Checked::Div(z, Sqrt(2.0L)));
    return Checked::Div(Checked::Add(erf, 1.0L), 2.0L);
}

extended GaussFehlerFkt(extended x)
{
    // 1.
    const extended a = std::fabs(x);
    // 2.
    const extended t = Checked::Div(1.0L, Checked::Add(Checked::Mul(a, 0.5L), 1.0L));
    // 3.
    extended s = Checked::Sub(Checked::Mul(-a, a), kErfcOffset);
    // 4. Horner's scheme.
    extended h = Checked::Mul(t, kErfcFirst);
    for (const extended c : kErfcFurther) {
        h = Checked::Add(h, c);
        h = Checked::Mul(h, t);
    }
    // 5.
    s = Checked::Add(s, h);
    // 6. q approximates erfc(a).
    const extended q = Checked::Mul(Exp(s), t);
    // 7.
    return x >= 0.0L ? Checked::Sub(1.0L, q) : Checked::Sub(q, 1.0L);
}

extended ExpoVertDichte(extended lambda, extended x)
{
    return Checked::Mul(Exp(Checked::Mul(-lambda, x)), lambda);
}

extended ExpoVertVerteilung(extended lambda, extended x)
{
    return Checked::Sub(1.0L, Exp(Checked::Mul(-lambda, x)));
}

}  // namespace kalmira
