// SPDX-License-Identifier: GPL-3.0-or-later
#include "x87/fpu_setting.h"

#include "x87/errors.h"

namespace kalmira {

namespace {
// Precision control 11 (64 bits), rounding control 00 (nearest), all six
// exception masks set.
constexpr unsigned short kControlWord = 0x037F;
}  // namespace

void EstablishFloatingPointSetting()
{
    unsigned short cw = kControlWord;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw));
}

void RaiseFault(unsigned short statusWord)
{
    ClearFaultFlags();
    // One x87 operation sets at most one of these; the order only matters for
    // flags gathered over several operations, which callers replay instead.
    if (statusWord & kFaultInvalid) throw EInvalidOp();
    if (statusWord & kFaultZeroDivide) throw EZeroDivide();
    throw EOverflow();
}

SilentFaults::SilentFaults()
{
    asm volatile("fnstenv %0" : "=m"(savedEnvironment));
    // fnstenv masks all exceptions as a side effect; set our setting anyway so
    // the conversion always runs at 64 bits and round to nearest.
    EstablishFloatingPointSetting();
}

SilentFaults::~SilentFaults()
{
    // Restore only the control word and the six exception flags: the tag word
    // and the stack top belong to the compiler's live registers (the result
    // may sit on the stack right now), so they are taken from the present.
    unsigned char now[28];
    asm volatile("fnstenv %0" : "=m"(now));
    const auto word = [](const unsigned char* env, int at) {
        return static_cast<unsigned short>(env[at] | (env[at + 1] << 8));
    };
    const auto put = [](unsigned char* env, int at, unsigned short w) {
        env[at] = static_cast<unsigned char>(w & 0xFF);
        env[at + 1] = static_cast<unsigned char>(w >> 8);
    };
    constexpr int kControl = 0, kStatus = 4;
    constexpr unsigned short kFlags = 0x3F;
    put(now, kControl, word(savedEnvironment, kControl));
    put(now, kStatus,
        static_cast<unsigned short>((word(now, kStatus) & ~kFlags) |
                                    (word(savedEnvironment, kStatus) & kFlags)));
    asm volatile("fldenv %0" : : "m"(now));
}

}  // namespace kalmira
