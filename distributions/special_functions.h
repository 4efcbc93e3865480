// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accurate elementary pieces the continuous distributions need beyond the
// numeric primitives, written out in extended arithmetic (no libm call), so
// every platform gives the same bits. Their measured errors against MPFR are
// checked by the accuracy tests.

#include "numbertext/extended.h"

namespace kalmira {

// erfc(a) for a >= 0, with a relative error below 3 units in the last place
// of extended plus the error of e^(-a^2) (below a^2 * 2^-63), and exactly 0
// from a = 108 on, where erfc(a) < 10^-5000.
extended Erfc(extended a);

// 1 - e^(-y) for 0 <= y <= 2^-20, that is -expm1(-y), by its Taylor series;
// relative error below 2 units in the last place.
extended OneMinusExpOfSmall(extended y);

}  // namespace kalmira
