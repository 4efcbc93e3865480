// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floating-point setting and the checked arithmetic built on it.
//
// All x87 exceptions stay masked; an operation that faults leaves its sticky
// flag set and delivers the IEEE default (inf, NaN). Checked operations read
// the flags right after the one operation and raise the matching error, so a
// fault ends the work at exactly that operation. Hot loops run Unchecked and
// look at the flags once at the end; if anything faulted they are replayed
// Checked, which stops at the first faulting operation in program order.
// Underflow, denormal operands and inexact results are never looked at.

#include "x87/extended.h"

namespace kalmira {

// x87 status-word bits of the three faults that raise errors.
inline constexpr unsigned short kFaultInvalid = 0x01;
inline constexpr unsigned short kFaultZeroDivide = 0x04;
inline constexpr unsigned short kFaultOverflow = 0x08;
inline constexpr unsigned short kFaultMask = kFaultInvalid | kFaultZeroDivide | kFaultOverflow;

// 64-bit significand, round to nearest, all exceptions masked, no pending flag.
// Called at start-up and at the start of every calculation run.
void EstablishFloatingPointSetting();

inline void ClearFaultFlags()
{
    asm volatile("fnclex");
}

// The status word, read only after `after` has been computed.
inline unsigned short StatusWordAfter(extended after)
{
    unsigned short sw;
    asm volatile("fnstsw %0" : "=a"(sw) : "f"(after));
    return sw;
}

// Clears the flags and throws EInvalidOp, EZeroDivide or EOverflow.
[[noreturn]] void RaiseFault(unsigned short statusWord);

// Raises if the computation of `result` (or anything before it) faulted.
inline void RaiseOnFault(extended result)
{
    const unsigned short sw = StatusWordAfter(result);
    if (sw & kFaultMask) [[unlikely]]
        RaiseFault(sw);
}

// True if anything since the last clear faulted; for the unchecked fast paths.
inline bool FaultedBy(extended result)
{
    return (StatusWordAfter(result) & kFaultMask) != 0;
}

// The same for results that went to memory: every store before this point
// has happened, and so has the computation behind it.
inline bool FaultedSoFar()
{
    unsigned short sw;
    asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
    return (sw & kFaultMask) != 0;
}

// Keeps the compiler from computing with `v` before this point (for example
// before a preceding ClearFaultFlags or check).
inline void Pin(extended& v)
{
    asm volatile("" : "+t"(v));
}

// One operation, rounded once, checked at once. The inputs pass through an
// empty volatile asm so the operation can move neither before the previous
// check nor after this one.
struct Checked {
    static extended Add(extended a, extended b)
    {
        asm volatile("" : "+t"(a), "+u"(b));
        const extended r = a + b;
        RaiseOnFault(r);
        return r;
    }
    static extended Sub(extended a, extended b)
    {
        asm volatile("" : "+t"(a), "+u"(b));
        const extended r = a - b;
        RaiseOnFault(r);
        return r;
    }
    static extended Mul(extended a, extended b)
    {
        asm volatile("" : "+t"(a), "+u"(b));
        const extended r = a * b;
        RaiseOnFault(r);
        return r;
    }
    static extended Div(extended a, extended b)
    {
        asm volatile("" : "+t"(a), "+u"(b));
        const extended r = a / b;
        RaiseOnFault(r);
        return r;
    }
};

// The same operations without the check; the caller tests FaultedBy at the end.
struct Unchecked {
    static extended Add(extended a, extended b) { return a + b; }
    static extended Sub(extended a, extended b) { return a - b; }
    static extended Mul(extended a, extended b) { return a * b; }
    static extended Div(extended a, extended b) { return a / b; }
};

// What a computation that stands on its own (a question's answer, a chart's
// numbers) begins and ends with: the run's floating-point setting, and no
// fault flag left behind for a checked operation of the caller's to see (an
// overflow read on purpose, say, as beyond a table's end).
class FloatingPointScope {
public:
    FloatingPointScope() { EstablishFloatingPointSetting(); }
    ~FloatingPointScope() { ClearFaultFlags(); }
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;
};

// For ReellAusText: within its lifetime no fault raises anything; the caller
// asks Faulted() itself. Restores the control word and the flags it found.
class SilentFaults {
public:
    SilentFaults();
    ~SilentFaults();
    SilentFaults(const SilentFaults&) = delete;
    SilentFaults& operator=(const SilentFaults&) = delete;

    // An overflow or invalid operation since construction (zero divide cannot
    // happen in a text conversion, but counts too).
    bool Faulted(extended after) const { return FaultedBy(after); }

private:
    unsigned char savedEnvironment[28];
};

}  // namespace kalmira
