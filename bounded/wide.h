// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wide arithmetic every bounded function here is written in, and the
// value type they return.
//
// GCC's __float128 (113-bit significand, rounding unit u = 2^-113), its four
// operations only, which libgcc's soft-fp rounds correctly on every x86-64
// target (MinGW-w64 too); no libquadmath call. Every +, -, *, / of two quads
// is the exact result times (1 + d), |d| <= u, while it stays in the normal
// range; the code keeps it there, and values far below every floating-point
// range are carried as a significand with a separate 64-bit binary exponent
// (Wide). A value carries a bound on its relative error (Value). Bounds are
// carried in double and made a little larger than the derivation asks
// (kBoundSlack and the factors noted), which also covers the double roundings
// of the bounds themselves (relative 2^-53 each, a few hundred at most).
//
// Table of contents (wide.cpp, in this order):
//  1. The quad: its bits, exact powers of two and exponent splits.
//  2. Wide and Value, the named values (one, zero, negligible, unusable).
//  3. Conversions: from extended and quad; to quad, double and extended,
//     the last also rounded outward around a value's bound.
//  4. Products, quotients, sums and differences of values, 1 - U.

#include <cstdint>
#include <cstring>
#include <limits>

#include "x87/extended.h"

namespace kalmira::bounded {

// ---------------------------------------------------------------------------
// 1. The quad.

using quad = __float128;

inline constexpr double kU = 0x1p-113;
inline constexpr double kInf = std::numeric_limits<double>::infinity();
// Bounds are rounded up by this factor (the double roundings of the bounds).
inline constexpr double kBoundSlack = 1 + 1e-12;

inline unsigned __int128 Bits(quad x)
{
    unsigned __int128 b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline quad FromBits(unsigned __int128 b)
{
    quad x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 2^e for -16382 <= e <= 16383, exactly.
inline quad Pow2(int e)
{
    return FromBits(static_cast<unsigned __int128>(e + 16383) << 112);
}

// x > 0 finite: x = m 2^e with m in [1/2, 1), exactly.
inline quad Frexp(quad x, std::int64_t& e)
{
    unsigned __int128 b = Bits(x);
    int biased = static_cast<int>((b >> 112) & 0x7fff);
    std::int64_t adjust = 0;
    if (biased == 0) {  // subnormal: scale into the normal range first (exact)
        x *= Pow2(113);
        b = Bits(x);
        biased = static_cast<int>((b >> 112) & 0x7fff);
        adjust = -113;
    }
    e = biased - 16382 + adjust;
    const unsigned __int128 exponentField = static_cast<unsigned __int128>(0x7fff) << 112;
    return FromBits((b & ~exponentField) | (static_cast<unsigned __int128>(16382) << 112));
}

inline quad Abs(quad x)
{
    return x < 0 ? -x : x;
}

// |x| as a double, for bounds (x of moderate size; beyond DBL_MAX infinity).
inline double Mag(quad x)
{
    return static_cast<double>(Abs(x));
}

// ---------------------------------------------------------------------------
// 2. Values.

// m * 2^e with m in [1/2, 1), or m = 0 (the value 0).
struct Wide {
    quad m = 0;
    std::int64_t e = 0;
};

// An accurate value: |value - exact| <= relError * exact. relError >= 1
// means the value says nothing beyond being between 0 and 2 * value (used
// for results below 2^(-2^46), far under every text but "0"); an infinite
// relError says nothing at all (the caller then cannot decide from it).
struct Value {
    Wide value;
    double relError = 0.0;
};

// x * 2^e with the significand in [1/2, 1) (x >= 0; 0 stays 0).
inline Wide Normalized(quad x, std::int64_t e)
{
    if (x == 0) return {};
    std::int64_t shift = 0;
    const quad m = Frexp(x, shift);
    return {m, e + shift};
}

// An exact 1 and an exact 0.
Value One();
Value Zero();
// Far below every text but "0": at most 2^(-2^46) (see Value).
Value Negligible();
// A value that says nothing: an infinite bound.
Value Unusable();
// True where the value says nothing but "below 2^(-2^40)".
bool IsNegligible(const Value& v);
// Compares two wide numbers: -1, 0 or 1.
int Compare(const Wide& a, const Wide& b);

// ---------------------------------------------------------------------------
// 3. Conversions.

// x >= 0 exactly (extended has 64 significant bits).
Value FromExtended(extended x);
// q >= 0 (a quad) exactly.
Value FromQuad(quad q);
// 2^e for any e in [-16382 - 16382, 16383], exactly where the result is
// normal (two exact factors).
quad Pow2Wide(std::int64_t e);
// The value as a quad: 0 below 2^-16400, infinity above 2^16383.
quad ToQuad(const Wide& w);
// Nearest double (0 and infinity outside its range).
double ToDouble(const Wide& w);
// The value as the nearest extended (0 far below the denormals).
extended ToExtended(const Wide& w);
// The ends of the interval that holds every x with |x - exact| <= widen *
// exact + eta, rounded outward to extended (the lower end 0 where it reaches
// 0). widen >= 0, 0 <= eta <= 2^-16000.
extended LowerExtended(const Value& v, double widen, double log2Eta);
extended UpperExtended(const Value& v, double widen, double log2Eta);
// The value as a logarithm base 10, for picking the shown digit's unit
// (-infinity for 0).
double Log10Of(const Wide& w);

// ---------------------------------------------------------------------------
// 4. Arithmetic of values.

Value Mul(const Value& a, const Value& b);
Value Div(const Value& a, const Value& b);
Value Add(const Value& a, const Value& b);
// a - b for a >= b >= 0; the bound grows by (a + b) / (a - b) where they
// cancel. An unusable result (a - b not positive, an operand without a
// bound below 1) says so by an infinite bound. A negligible b leaves a as it
// is, and a negligible a gives a negligible difference, whatever their bounds.
Value Sub(const Value& a, const Value& b);
// 1 - U for a value U below 1, which may be negligible: a U below 2^-16300
// leaves 1 within 10^-300.
Value OneMinus(const Value& upper);

}  // namespace kalmira::bounded
