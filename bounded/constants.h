// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The constants of the bounded functions, each with how exactly it is held.

#include "bounded/wide.h"

namespace kalmira::bounded {

// ln 2 = kLn2Hi + kLn2Lo + d, kLn2Hi with 64 significant bits (so e kLn2Hi is
// exact for |e| < 2^49), |kLn2Lo| < 2^-65 rounded to 64 bits: |d| < 2^-129.
inline const quad kLn2Hi = 0xb.17217f7d1cf79acp-4L;
inline const quad kLn2Lo = -0xd.871319ff0342543p-70L;
// Only picks an exponential's reduction k; its error costs nothing.
inline const quad kInvLn2 = 1.4426950408889634074L;
// Where a logarithm's significand is moved from [1/2, 1) to [sqrt(1/2),
// sqrt(2)); any nearby value would do.
inline const quad kSqrtHalf = 0.7071067811865475244L;
// ln sqrt(2 pi), within 2^-113 relative (hi + lo rounded once).
inline const quad kLnSqrtTwoPi =
    static_cast<quad>(0xe.b3f8e4325f5a535p-4L) + static_cast<quad>(-0xd.686dffd77cdbfb8p-69L);
// 1 / sqrt(pi) as a 64-bit head and a 64-bit tail (MPFR, 300 bits): their
// quad sum is within kConstRel relative.
inline const quad kInvSqrtPi =
    static_cast<quad>(0x9.06eba8214db688dp-4L) + static_cast<quad>(0xe.3a914fed7fd8688p-69L);
inline constexpr double kConstRel = 0x1p-112;

}  // namespace kalmira::bounded
