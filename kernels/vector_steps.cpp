// SPDX-License-Identifier: GPL-3.0-or-later
#include "kernels/vector_steps.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace kalmira {

namespace {

std::atomic<bool> turnedOff{false};

bool ProcessorRunsVectorSteps()
{
    __builtin_cpu_init();
    // The checks include the system's support for the 512-bit registers.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512ifma") && __builtin_cpu_supports("avx512vbmi2");
}

}  // namespace

bool VectorStepsAllowed()
{
    static const bool available = ProcessorRunsVectorSteps();
    return available && !turnedOff.load(std::memory_order_relaxed);
}

ScopedVectorStepsOff::ScopedVectorStepsOff() : previous(turnedOff.exchange(true)) {}

ScopedVectorStepsOff::~ScopedVectorStepsOff()
{
    turnedOff.store(previous);
}

Significand SignificandOf(extended x)
{
    static_assert(sizeof(extended) >= 10, "the 80-bit layout: 64-bit significand, then sign and exponent");
    unsigned char bytes[sizeof(extended)];
    std::memcpy(bytes, &x, sizeof bytes);
    Significand s;
    std::memcpy(&s.bits, bytes, 8);
    std::uint16_t signAndExponent = 0;
    std::memcpy(&signAndExponent, bytes + 8, 2);
    s.exponent = static_cast<std::int64_t>(signAndExponent & 0x7FFF) - 16383;
    return s;
}

extended FromSignificand(std::uint64_t bits)
{
    unsigned char bytes[sizeof(extended)] = {};
    std::memcpy(bytes, &bits, 8);
    const std::uint16_t exponent = 16383;
    std::memcpy(bytes + 8, &exponent, 2);
    extended x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

VectorStepConstants VectorStepConstantsFor(std::uint64_t q)
{
    VectorStepConstants c;
    c.qLow = q & c.low52;
    c.qHigh = q >> 52;
    return c;
}

std::int64_t ExponentAfterSteps(extended in, extended log2Qm, std::int64_t steps, std::uint64_t out)
{
    // log2Qm is within a few units of 2^-64 of its value, so steps (below
    // 2^32) of it are within 2^-29; the logarithms of the two significands in
    // double are within 2^-50 each. The estimate is within 2^-28 of the
    // whole number it stands for.
    const double in2 = std::log2(static_cast<double>(in));
    const double out2 = std::log2(static_cast<double>(FromSignificand(out)));
    return std::llround(static_cast<extended>(steps) * log2Qm + static_cast<extended>(in2 - out2));
}

KALMIRA_VECTOR_TARGET void VectorSteps(std::array<std::uint64_t, 8>& x, std::uint64_t q, std::int32_t steps)
{
    const VectorStepConstants constants = VectorStepConstantsFor(q);
    std::int64_t left = steps;
    asm volatile(
        KALMIRA_VECTOR_CONSTANTS
        "vmovdqu64 (%[x]), %%zmm16\n\t"
        "test %[left], %[left]\n\t"
        "jle 2f\n"
        "1:\n\t"
        KALMIRA_VECTOR_STEP("zmm16")
        "dec %[left]\n\t"
        "jnz 1b\n"
        "2:\n\t"
        "vmovdqu64 %%zmm16, (%[x])\n\t"
        "vzeroupper"
        : [left] "+r"(left)
        : [x] "r"(x.data()), [vc] "r"(&constants)
        : "memory", "cc", KALMIRA_VECTOR_CLOBBERS);
}

}  // namespace kalmira
