// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one real type of the program: x87 double-extended, 64-bit significand.

#include <limits>

namespace kalmira {

using extended = long double;

static_assert(std::numeric_limits<extended>::radix == 2 && std::numeric_limits<extended>::digits == 64 &&
                  std::numeric_limits<extended>::max_exponent == 16384,
              "extended must be the x87 double-extended type (64-bit significand)");

}  // namespace kalmira
