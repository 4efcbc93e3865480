// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The x87 instructions the program uses one at a time, each as a small
// inline function: every piece of inline assembly outside the kernels' own
// loops lives here.

#include <cstdint>

#include "x87/extended.h"

namespace kalmira {

// x * 2^e, exactly, for a result in the normal range (fscale: no rounding,
// and a few cycles instead of a library call).
inline extended TimesPowerOfTwo(extended x, std::int64_t e)
{
    const auto power = static_cast<extended>(e);
    extended r;
    asm("fscale" : "=t"(r) : "0"(x), "u"(power));
    return r;
}

// A whole number (|w| < 2^63) as an integer: fistp rounds by the current
// mode, which leaves a whole number as it is, so the mode need not be
// switched to truncation as a C++ conversion would (two fldcw, each of
// which waits for every operation before it).
inline std::int64_t WholeNumber(extended w)
{
    std::int64_t i;
    asm("fistpll %0" : "=m"(i) : "t"(w) : "st");
    return i;
}

// A normal x split exactly into its significand (1 <= |s| < 2) and its
// exponent, a whole number (fxtract; it would flag a denormal).
struct Extracted {
    extended significand;
    extended exponent;
};
inline Extracted ExtractExponent(extended x)
{
    Extracted r;
    asm("fxtract" : "=t"(r.significand), "=u"(r.exponent) : "0"(x));
    return r;
}

// Rounds to a whole number under the current rounding mode (frndint).
inline extended RoundToWhole(extended v)
{
    asm("frndint" : "+t"(v));
    return v;
}

// log10(2) * log2(v) = log10(v) (fldlg2, fyl2x): two instructions, each
// rounded once.
inline extended Log10ByLog2(extended v)
{
    extended lg2;
    asm("fldlg2" : "=t"(lg2));
    extended r;
    asm("fyl2x" : "=t"(r) : "0"(v), "u"(lg2) : "st(1)");
    return r;
}

// The status word now, read after every store before this point.
inline unsigned short StatusWordAfterStores()
{
    unsigned short sw;
    asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
    return sw;
}

// The status word once `after` has been computed and every store before this
// point has been made (StatusWordAfter, fpu_setting.h, waits for `after`
// only).
inline unsigned short StatusWordAfterStoresAnd(extended after)
{
    unsigned short sw;
    asm volatile("fnstsw %0" : "=a"(sw) : "f"(after) : "memory");
    return sw;
}

// Clears the flags before anything is read from memory: a computation that
// uses a value from memory cannot move before it.
inline void ClearFlagsBeforeReading()
{
    asm volatile("fnclex" : : : "memory");
}

// Keeps v in a register up to this point: the computation of v cannot move
// past it.
inline void Computed(extended v)
{
    asm volatile("" : : "f"(v));
}

// The control word, and putting one back (with the flags cleared first, so
// that restoring cannot raise a pending fault).
inline unsigned short ControlWord()
{
    unsigned short cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void RestoreControlWord(const unsigned short& cw)
{
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw));
}

// A value as the exact sum of two doubles: the x87 unit loads two doubles
// and adds them far sooner than it loads one 80-bit value.
struct DoublePair {
    double high;
    double low;
};

// The exact value of a pair: the sum of two doubles whose bits do not
// overlap is an extended number.
inline extended Joined(const DoublePair& pair)
{
    return static_cast<extended>(pair.high) + static_cast<extended>(pair.low);
}

// Stores v as a pair straight from the register: high is v rounded to
// double, low the rest, exact while both are normal doubles. If one is not,
// the flags show it (overflow or underflow on the store, a denormal operand
// on the load).
inline void StorePair(DoublePair& pair, extended v)
{
    asm("fstl %0\n\t"
        "fsubl %0\n\t"
        "fstpl %1"
        : "=m"(pair.high), "=m"(pair.low)
        : "t"(v)
        : "st");
}

}  // namespace kalmira
