// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the fuzz targets: a failed property aborts with a message, which
// libFuzzer reports as a crash together with the input.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                            \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "property violated: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace kalmira::fuzz {

// The x87 control word and the six sticky exception flags.
struct FpuState {
    unsigned short control;
    unsigned short flags;
    bool operator==(const FpuState&) const = default;
};

inline FpuState ReadFpuState()
{
    unsigned short cw;
    unsigned short sw;
    asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
    asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
    return {cw, static_cast<unsigned short>(sw & 0x3F)};
}

}  // namespace kalmira::fuzz
