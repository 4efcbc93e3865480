// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A number as the user typed it: the shortest decimal that the program's
// scan (ReellAusText) reads as the same extended, as an exact fraction
// digits / 10^scale. School numbers are decimals (p = 0,2, c = 1,96): where
// a task's answer hangs on whether μ − 2σ is exactly 12, it is decided for
// those decimals, not for the binary number nearest to them, which lies a
// little to one side.
//
// With the unsigned integers of any length that deciding needs.

#include <cstdint>
#include <string>
#include <vector>

#include "x87/extended.h"

namespace kalmira::tasks {

// An unsigned integer of any length, 32 bits a limb, least significant
// first, no leading zero limb.
class BigUnsigned {
public:
    BigUnsigned() = default;
    explicit BigUnsigned(std::uint64_t value);
    static BigUnsigned PowerOfTen(int exponent);
    BigUnsigned operator*(const BigUnsigned& other) const;
    BigUnsigned operator+(const BigUnsigned& other) const;
    // this - other for this >= other.
    BigUnsigned operator-(const BigUnsigned& other) const;
    friend int Compare(const BigUnsigned& a, const BigUnsigned& b);

private:
    void Trim();
    std::vector<std::uint32_t> limbs;
};
int Compare(const BigUnsigned& a, const BigUnsigned& b);

// digits / 10^scale, scale >= 0.
struct DecimalFraction {
    BigUnsigned digits;
    int scale = 0;
};

// The shortest decimal (1 to 18 significant digits, fewest first) whose
// text scans back to `value` (>= 0, finite) with the calling thread's
// separator; where none does (a value typed with more digits), the
// 18-digit decimal nearest to it.
DecimalFraction TypedDecimal(extended value);

}  // namespace kalmira::tasks
