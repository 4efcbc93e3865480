// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accurate elementary pieces the continuous distributions need beyond the
// numeric primitives, written out in extended arithmetic (no libm call), so
// every platform gives the same bits. Their measured errors against MPFR are
// checked by the accuracy tests.

#include "x87/extended.h"

namespace kalmira {

// erfc(a) for a >= 0: relative error below (4 + 2 a^2) units in the last
// place of extended (2^-64), most of it from e^(-a^2), whose argument's
// rounding is amplified by a^2; measured against MPFR at most 3.3 units below
// a = 0.5, 4.3 below 1, 17402 (9.4E-16) at a = 106.2, the end of the normal
// range. Exactly 0 from a = 108 on, where erfc(a) < 10^-5000.
extended Erfc(extended a);

// 1 - e^(-y) for 0 <= y <= 2^-20, that is -expm1(-y), by its Taylor series;
// relative error below 2 units in the last place.
extended OneMinusExpOfSmall(extended y);

}  // namespace kalmira
