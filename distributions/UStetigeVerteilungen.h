// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The continuous distributions: densities and distribution functions of the
// normal and the exponential distribution. A parameter outside its domain
// (sigma < 0, lambda < 0) is refused with a Meldung and gives 0.

#include "x87/extended.h"

namespace kalmira {

// e^(-z^2/2) / sigma / sqrt(2 pi), z = (x - mu) / sigma; through the
// logarithms where e^(-z^2/2) is below the normal range or e^(-z^2/2) / sigma
// alone would overflow, 0 where |z| >= 215 (the exact value is far below the
// smallest denormal there).
extended NormalVertDichte(extended x, extended mu, extended sigma);

// StdNormalPhi((x - mu) / sigma); where x - mu or the quotient leaves the
// range, Phi of the exact quotient (0 or 1 beyond the range).
extended NormalVertPhi(extended x, extended mu, extended sigma);

// (GaussFehlerFkt(z / sqrt 2) + 1) / 2 for z >= 0; for z < 0 erfc(|z| / sqrt 2)
// / 2, which keeps the left tail's relative accuracy down to the underflow.
extended StdNormalPhi(extended z);

// erf(x) as 1 - erfc(|x|), with the sign of x; exactly 0 at 0.
extended GaussFehlerFkt(extended x);

// e^(-lambda x) * lambda for x >= 0, 0 for x < 0.
extended ExpoVertDichte(extended lambda, extended x);

// 1 - e^(-lambda x) for x >= 0, 0 for x < 0; -expm1(-lambda x) where the
// subtraction would cancel shown digits.
extended ExpoVertVerteilung(extended lambda, extended x);

}  // namespace kalmira
