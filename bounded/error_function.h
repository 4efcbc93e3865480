// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// erf and erfc in the wide arithmetic (bounded/wide.h), each with a bound on
// its relative error that the code beside it proves: erf's series below 2,
// Laplace's continued fraction for erfc from 2 on, the other as 1 minus it.

#include "bounded/wide.h"

namespace kalmira::bounded {

// For t >= 0 known within relative tRel: erf(t), erfc(t).
Value Erf(quad t, double tRel);
Value Erfc(quad t, double tRel);

}  // namespace kalmira::bounded
