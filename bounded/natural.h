// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact natural numbers of any size, for what no rounding may touch: the
// decimal digits of a value decided against a rounding boundary, and the
// exact sums that settle a value lying on one. Only the few operations these
// need, schoolbook, in 32-bit words (little-endian); nothing here rounds,
// faults or touches the x87 unit.
//
// Table of contents (natural.cpp, in this order):
//  1. Making one: from a machine integer, a power of two.
//  2. Products: by a small factor, by a power of five, by another natural,
//     shifts.
//  3. Sums and differences.
//  4. An exact quotient by a small divisor.
//  5. Comparison, size and leading bits.

#include <cstdint>
#include <vector>

namespace kalmira::bounded {

class Natural {
public:
    // 1.
    Natural() = default;
    explicit Natural(unsigned __int128 v);
    static Natural PowerOfTwo(std::int64_t e);

    // 2.
    Natural& MulSmall(std::uint32_t f);
    Natural& MulU64(std::uint64_t f);
    Natural& MulWide(unsigned __int128 f);
    Natural& MulPow5(std::int64_t q);
    Natural& ShiftLeft(std::int64_t bits);
    friend Natural operator*(const Natural& a, const Natural& b);

    // 3.
    Natural& operator+=(const Natural& b);
    // *this - b for b <= *this.
    Natural& operator-=(const Natural& b);

    // 4. *this / d for d > 0; gives the remainder (0 where it divides).
    std::uint32_t DivSmall(std::uint32_t d);
    // The same for 0 < d < 2^96.
    unsigned __int128 DivWide(unsigned __int128 d);

    // 5.
    friend int Compare(const Natural& a, const Natural& b);
    bool IsZero() const { return words.empty(); }
    // The number of bits (0 for zero).
    std::int64_t BitLength() const;
    // The value as m 2^e with m the leading 64 bits (cut, not rounded): for
    // estimates only.
    long double Approximate(std::int64_t& e) const;

private:
    void Trim();
    std::vector<std::uint32_t> words;
};

}  // namespace kalmira::bounded
