// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The continuous distributions: densities and distribution functions of the
// normal and the exponential distribution.

#include "numbertext/extended.h"

namespace kalmira {

// e^(-z^2/2) / sigma / sqrt(2 pi), z = (x - mu) / sigma.
extended NormalVertDichte(extended x, extended mu, extended sigma);

// StdNormalPhi((x - mu) / sigma).
extended NormalVertPhi(extended x, extended mu, extended sigma);

// (GaussFehlerFkt(z / sqrt 2) + 1) / 2.
extended StdNormalPhi(extended z);

// erf(x) by the Chebyshev approximation of erfc (fractional error < 1.2E-7);
// GaussFehlerFkt(0) is about -3E-8, not 0.
extended GaussFehlerFkt(extended x);

// e^(-lambda x) * lambda.
extended ExpoVertDichte(extended lambda, extended x);

// 1 - e^(-lambda x).
extended ExpoVertVerteilung(extended lambda, extended x);

}  // namespace kalmira
