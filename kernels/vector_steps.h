// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Step 4 of a binomial term, r := qm * r rounded to 64 bits, on the vector
// unit, eight terms to a 512-bit register. The x87 loop of step 3 spends most
// of its time waiting for its divisions while the vector unit has nothing to
// do; multiplications made there beside the loop cost it little.
//
// The vector unit keeps only the 64-bit significand X of r (bit 63 set).
// X times Q, qm's significand, is built exactly from 52-bit pieces (IFMA) as
// a 128-bit product; its top 64 bits after normalising, rounded to nearest
// with ties to even, are the new X: the x87 unit's rounding at 64 bits,
// bit for bit, as long as no result leaves the range (the vector unit has no
// range at all). The exponent is not carried along: ExponentAfterSteps finds
// it afterwards from the size the product must have.

#include <array>
#include <cstdint>

#include "x87/extended.h"

namespace kalmira {

// Whether this processor and its system run the vector steps (AVX-512 with
// DQ, IFMA and VBMI2), and no test has turned them off.
bool VectorStepsAllowed();

// Turns the vector steps off while it lives (tests compare both paths).
class ScopedVectorStepsOff {
public:
    ScopedVectorStepsOff();
    ~ScopedVectorStepsOff();
    ScopedVectorStepsOff(const ScopedVectorStepsOff&) = delete;
    ScopedVectorStepsOff& operator=(const ScopedVectorStepsOff&) = delete;

private:
    bool previous;
};

// A positive normal x as x = bits * 2^(exponent - 63), bit 63 of bits set.
struct Significand {
    std::uint64_t bits = 0;
    std::int64_t exponent = 0;
};
Significand SignificandOf(extended x);

// bits * 2^-63, a value in [1, 2) (bit 63 of bits set).
extended FromSignificand(std::uint64_t bits);

// The constants a step reads, broadcast into the vector registers: Q in two
// pieces of 52 and 12 bits, and three masks.
struct VectorStepConstants {
    std::uint64_t qLow = 0;
    std::uint64_t qHigh = 0;
    std::uint64_t low52 = (std::uint64_t{1} << 52) - 1;
    std::uint64_t one = 1;
    std::uint64_t top = std::uint64_t{1} << 63;
};
VectorStepConstants VectorStepConstantsFor(std::uint64_t q);

// The exponent e such that the value started at `in` (in [1, 2)), multiplied
// `steps` times by qm (in [1, 2), log2Qm its base-2 logarithm) with each
// product rounded to 64 bits, is FromSignificand(out) * 2^e. The roundings
// change the value by a factor within 2^(steps * 2^-63) of 1, so its
// logarithm, estimated to far better than 1/2, fixes e.
std::int64_t ExponentAfterSteps(extended in, extended log2Qm, std::int64_t steps, std::uint64_t out);

// `steps` multiplications of each of the eight significands by q's, each
// rounded as above: the very instructions the binomial kernel runs, on their
// own, for the tests. Requires VectorStepsAllowed().
void VectorSteps(std::array<std::uint64_t, 8>& x, std::uint64_t q, std::int32_t steps);

}  // namespace kalmira

// The constants into zmm18 .. zmm22 from the VectorStepConstants at operand
// %[vc]. Only zmm0 .. zmm5 and zmm16 .. zmm31 are used, which no calling
// convention asks a function to keep.
#define KALMIRA_VECTOR_CONSTANTS          \
    "vpbroadcastq 0(%[vc]), %%zmm18\n\t"  \
    "vpbroadcastq 8(%[vc]), %%zmm19\n\t"  \
    "vpbroadcastq 16(%[vc]), %%zmm20\n\t" \
    "vpbroadcastq 24(%[vc]), %%zmm21\n\t" \
    "vpbroadcastq 32(%[vc]), %%zmm22\n\t"

// One step of the eight significands in register XR ("zmm16" ...), with
// zmm0 .. zmm5, k1 and k2 for the pieces. X = x1 2^52 + x0 and
// Q = q1 2^52 + q0; the product is L2 2^104 + L1 2^52 + L0 with L0 below
// 2^52 and L1, L2 the sums of the pieces' halves; its top and bottom 64 bits
// are hi = L2 2^40 + L1 / 2^12 and lo = L1 2^52 + L0 (mod 2^64). With the top
// bit of hi set, X := hi and the rest is lo; otherwise both move up a bit.
// The rest decides the rounding: up when above one half, or exactly one half
// with X odd, which is when (rest | (X & 1)) > 2^63. Rounding all ones up
// gives 0; setting bit 63 then makes it 2^63, the carried-out product.
#define KALMIRA_VECTOR_STEP(XR)               \
    "vpandq %%zmm20, %%" XR                   \
    ", %%zmm0\n\t"                            \
    "vpsrlq $52, %%" XR                       \
    ", %%zmm1\n\t"                            \
    "vpxorq %%zmm2, %%zmm2, %%zmm2\n\t"       \
    "vpxorq %%zmm3, %%zmm3, %%zmm3\n\t"       \
    "vpxorq %%zmm4, %%zmm4, %%zmm4\n\t"       \
    "vpmadd52luq %%zmm18, %%zmm0, %%zmm2\n\t" \
    "vpmadd52huq %%zmm18, %%zmm0, %%zmm3\n\t" \
    "vpmadd52huq %%zmm19, %%zmm0, %%zmm4\n\t" \
    "vpmadd52luq %%zmm19, %%zmm0, %%zmm3\n\t" \
    "vpmadd52huq %%zmm18, %%zmm1, %%zmm4\n\t" \
    "vpmadd52luq %%zmm18, %%zmm1, %%zmm3\n\t" \
    "vpmadd52luq %%zmm19, %%zmm1, %%zmm4\n\t" \
    "vpsllq $40, %%zmm4, %%zmm4\n\t"          \
    "vpsrlq $12, %%zmm3, %%zmm5\n\t"          \
    "vpaddq %%zmm5, %%zmm4, %%zmm4\n\t"       \
    "vpsllq $52, %%zmm3, %%zmm3\n\t"          \
    "vporq %%zmm2, %%zmm3, %%zmm3\n\t"        \
    "vpmovq2m %%zmm4, %%k1\n\t"               \
    "vpshldq $1, %%zmm3, %%zmm4, %%" XR       \
    "\n\t"                                    \
    "vpsllq $1, %%zmm3, %%zmm5\n\t"           \
    "vmovdqa64 %%zmm4, %%" XR                 \
    "%{%%k1%}\n\t"                            \
    "vmovdqa64 %%zmm3, %%zmm5%{%%k1%}\n\t"    \
    "vpternlogq $0xF8, %%zmm21, %%" XR        \
    ", %%zmm5\n\t"                            \
    "vpcmpuq $6, %%zmm22, %%zmm5, %%k2\n\t"   \
    "vpaddq %%zmm21, %%" XR ", %%" XR         \
    "%{%%k2%}\n\t"                            \
    "vporq %%zmm22, %%" XR ", %%" XR "\n\t"

// What an asm statement with the steps must name as clobbered.
#define KALMIRA_VECTOR_CLOBBERS                                                                           \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", \
        "xmm22", "xmm23", "k1", "k2"

// Functions holding such a statement are compiled for these extensions.
#define KALMIRA_VECTOR_TARGET __attribute__((target("avx512f,avx512dq,avx512ifma,avx512vbmi2")))
