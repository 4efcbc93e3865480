// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The refusal of a real parameter outside its domain. Each check shows a
// Meldung "<name>=<value>  (<condition>) nicht beachtet" and answers true when
// it refuses; the function that asked then returns 0 and the run goes on, as
// with the factorial's and the coefficients' guards. The check comes first in
// every function that takes the parameter, before anything else is computed
// or any other guard can speak, and a cumulative function checks once before
// its first term, so the box shows once for the whole sum.

#include "x87/extended.h"

namespace kalmira {

// Poisson: mu < 0.
bool RefusesPoissonMu(extended mu);

// Geometric: p < 0 or p > 1.
bool RefusesGeoP(extended p);

// Normal: sigma < 0 (sigma = 0 is left to the division, which faults).
bool RefusesNormalSigma(extended sigma);

// Exponential: lambda < 0.
bool RefusesExpoLambda(extended lambda);

}  // namespace kalmira
