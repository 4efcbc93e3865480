// SPDX-License-Identifier: GPL-3.0-or-later
#include "x87/primitives.h"

namespace kalmira {

namespace {

constexpr extended kExpIsZeroAtOrBelow = -0x1p20L;

// y * log2(x), rounded once.
extended YLog2X(extended y, extended x)
{
    asm volatile("" : "+t"(x), "+u"(y));
    extended r;
    asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    RaiseOnFault(r);
    return r;
}

}  // namespace

extended IntPower(extended b, std::int32_t m)
{
    ClearFaultFlags();
    Pin(b);
    const extended fast = IntPowerSteps<Unchecked>(b, m);
    if (!FaultedBy(fast)) return fast;
    ClearFaultFlags();
    return IntPowerSteps<Checked>(b, m);
}

extended Power(extended b, extended w)
{
    if (w == 0.0L) return 1.0L;
    if (b == 0.0L && w > 0.0L) return 0.0L;
    // A whole w within 32 bits. Comparing before converting keeps the
    // conversion in range; only -2^31 and whole numbers beyond fall through.
    if (w >= -2147483647.0L && w <= 2147483647.0L) {
        const auto m = static_cast<std::int32_t>(w);
        if (static_cast<extended>(m) == w) return IntPower(b, m);
    }
    return Exp(Checked::Mul(w, Ln(b)));
}

ExpParts ExpSplit(extended x)
{
    extended log2e;
    asm("fldl2e" : "=t"(log2e));
    const extended y = Checked::Mul(x, log2e);
    extended u;
    asm("frndint" : "=t"(u) : "0"(y));
    // Exact: |f| <= 1/2.
    extended f = Checked::Sub(y, u);
    asm("f2xm1" : "+t"(f));
    return {Checked::Add(f, 1.0L), u};
}

extended Exp(extended x)
{
    // e^x for x <= -2^20 lies below 2^(-1.5E6), far under half the smallest
    // denormal (2^-16446): the rounded result is +0. The steps below give the
    // same +0 wherever x * log2(e) stays in range, but from x below about
    // -8.2E4931 on that product alone overflows, and a value that rounds to
    // 0 would end the run with the overflow error. (-infinity lands here as
    // well: e^-inf = 0.)
    if (x <= kExpIsZeroAtOrBelow) return 0.0L;
    const ExpParts parts = ExpSplit(x);
    // Exact unless the result leaves the range: above it is the overflow
    // error, below it a tiny value or 0 without one.
    extended r;
    asm("fscale" : "=t"(r) : "0"(parts.g), "u"(parts.u));
    RaiseOnFault(r);
    return r;
}

extended Log10(extended x)
{
    extended lg2;
    asm("fldlg2" : "=t"(lg2));
    return YLog2X(lg2, x);
}

extended Ln(extended x)
{
    extended ln2;
    asm("fldln2" : "=t"(ln2));
    return YLog2X(ln2, x);
}

extended Sqrt(extended x)
{
    asm volatile("" : "+t"(x));
    asm("fsqrt" : "+t"(x));
    RaiseOnFault(x);
    return x;
}

}  // namespace kalmira
